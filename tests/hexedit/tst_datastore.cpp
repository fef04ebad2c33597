// The data store, byte access, and loading and saving documents: progress
// reports, cancelling, the document state after each step, files that cannot
// be loaded, safe saving and the store's memory block.
#include "hexeditor.h"
#include "hexmemorystream.h"
#include "hexundostorage.h"
#include "streams.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <climits>
#include <cstring>
#include <functional>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The message of the exception of type E the call raises; "(none)" when it
// raises nothing and "(other) ..." for an exception of another type.
template <typename E>
QString ErrorOf(const std::function<void()> &call)
{
    // Catching E before the Exception base class reports an E by its own message; a throw of any
    // type not derived from Exception passes through.
    try {
        call();
    } catch (const E &e) {
        return e.Message();
    } catch (const Exception &e) {
        return QStringLiteral("(other) ") + e.Message();
    }
    return QStringLiteral("(none)");
}

QByteArray Pattern(qsizetype size, int seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return bytes;
}

// The store's document, read across its gap.
QByteArray StoreBytes(const THexMemoryStream &store, qsizetype count = -1)
{
    // A count of -1 reads the whole document; a smaller count reads only its front.
    QByteArray bytes(count < 0 ? store.Size() : count, Qt::Uninitialized);
    store.CopyOut(0, bytes.data(), bytes.size());
    return bytes;
}

QString TempPath(const QString &name)
{
    return TestTempDir() + QLatin1Char('/') + name;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns true only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // An unreadable file yields a marker value, so a comparison with the expected bytes fails
    // instead of matching an empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QByteArray Contents(const TCustomHexEditor &editor)
{
    QByteArray bytes(editor.DataSize(), Qt::Uninitialized);
    editor.ReadBuffer(bytes.data(), 0, editor.DataSize());
    return bytes;
}

QStringList DirectoryEntries(const QString &dir)
{
    // Hidden and system entries are listed too and sorted by name, so a leftover file of any kind
    // shows up and the list compares the same way each run.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A tmpfs mounted for one test and unmounted when it ends.
class TMountedTmpfs {
public:
    TMountedTmpfs(const QString &name, const char *options) : FPath(TempPath(name))
    {
        QDir().mkpath(FPath);
        // Mounting needs privilege; Mounted reports whether it worked, so a test can fail with a
        // clear message instead of writing into an ordinary folder.
        FMounted = mount("none", QFile::encodeName(FPath).constData(), "tmpfs", 0, options) == 0;
    }
    ~TMountedTmpfs()
    {
        // MNT_DETACH unmounts lazily, so a file still open on the mount does not keep it in place
        // after the test.
        if (FMounted)
            umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    bool RemountReadOnly()
    {
        // Remounting read-only makes writes fail for every user, which mode bits alone would not
        // do for root.
        return mount("none", QFile::encodeName(FPath).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString File(const QString &name) const { return FPath + QLatin1Char('/') + name; }
    const QString &Path() const { return FPath; }

private:
    QString FPath;
    bool FMounted = false;
};

// A stream over bytes in memory that remembers its position at each
// progress report.
class TRecordingStream : public TStream {
public:
    explicit TRecordingStream(QByteArray bytes = {}) : FBytes(std::move(bytes)) {}
    std::int64_t Read(void *buffer, std::int64_t count) override
    {
        // The count read is clamped to the bytes left after the position and never below zero, so
        // a read at or past the end returns 0.
        const std::int64_t done = std::max<std::int64_t>(0, std::min(count, Size() - FPosition));
        std::memcpy(buffer, FBytes.constData() + FPosition, std::size_t(done));
        FPosition += done;
        return done;
    }
    std::int64_t Write(const void *buffer, std::int64_t count) override
    {
        // A write past the end grows the bytes first, so memcpy always stays inside them.
        if (FPosition + count > Size())
            FBytes.resize(FPosition + count);
        std::memcpy(FBytes.data() + FPosition, buffer, std::size_t(count));
        FPosition += count;
        return count;
    }
    std::int64_t Size() const override { return FBytes.size(); }
    void SetSize(std::int64_t size) override { FBytes.resize(size); }
    const QByteArray &Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
};

// A control whose test can put it into the state editing leaves behind.
class TProbeEditor : public THexEditor {
public:
    // Running Loaded in the constructor gives each probe the untitled empty document a loaded
    // control starts with.
    TProbeEditor() { Loaded(); }
    // Marks a byte as changed, sets Modified and leaves an undo step, as an
    // overwrite edit does.
    void SimulateEdit(int pos)
    {
        FModifiedBytes.SetBit(pos, true);
        FModified = true;
        // The 34-byte record stands for one undo step; tests that read the undo storage size
        // expect 34 after one call.
        const QByteArray record(34, '\1');
        // The record is appended at the end of the undo storage, so earlier steps stay in place.
        FUndoStorage->SetPosition(FUndoStorage->Size());
        FUndoStorage->WriteBuffer(record.constData(), record.size());
    }
    // Sets the insert flag directly, without anything else SetInsertMode does, so HasChanged can
    // be checked with the marks still in place.
    void SetInsertFlag(bool on) { FInsertMode = on; }
};

struct TProgressCall {
    THexProgressKind Kind;
    QString Name;
    int Percent;
    // The cursor shape at the moment of the report, which lets tests see the wait cursor shown
    // during loading and saving.
    Qt::CursorShape Cursor;
};

// Records every progress report; cancels at the given report (0-based).
struct TProgressLog {
    QList<TProgressCall> Calls;
    int CancelAt = -1;
    std::function<void()> OnCall;

    void Attach(TCustomHexEditor &editor)
    {
        // The handler holds this log and the editor by reference, so the log must live as long as
        // the editor may report progress.
        editor.OnProgress = [this, &editor](QObject *, THexProgressKind kind, const QString &name, Byte percent,
                                            bool &cancel) {
            // The report is appended before OnCall runs, so OnCall sees the current call counted:
            // on the second report Calls.size() is 2.
            Calls.append({kind, name, percent, editor.CursorShape()});
            if (OnCall)
                OnCall();
            // Calls.size() - 1 is the 0-based index of the report just made, so CancelAt 0 cancels
            // at the first report.
            if (Calls.size() - 1 == CancelAt)
                cancel = true;
        };
    }
    QList<int> Percents() const
    {
        QList<int> result;
        for (const TProgressCall &call : Calls)
            result.append(call.Percent);
        return result;
    }
};

} // namespace

class TestDataStore : public QObject {
    Q_OBJECT

private slots:
    void loadAndSaveReportProgressPerBlock_data();
    void loadAndSaveReportProgressPerBlock();
    void progressRoundsHalvesToEvenAndSkipsUnchangedPercents();
    void cancellingTheFirstReportStopsLoadingAndSaving_data();
    void cancellingTheFirstReportStopsLoadingAndSaving();
    void documentStateFollowsEachStep_data();
    void documentStateFollowsEachStep();
    void suspendedUndoSurvivesALoadAndNestingStopsAtZero();
    void readOnlyFileLoadsButIsNotSavedUnderItsOwnName();
    void untitledDocumentIsNotSavedUnderItsName();
    void filesThatCannotBeLoadedAreRefusedAtOnce_data();
    void filesThatCannotBeLoadedAreRefusedAtOnce();
    void fileChangingWhileItLoadsNeverReadsBeyondItsStartSize_data();
    void fileChangingWhileItLoadsNeverReadsBeyondItsStartSize();
    void saveIntoAFullFileSystemKeepsTheOldFileAndLeavesNoTemporaryFile();
    void saveThatCannotCreateTheFileNamesItAndChangesNothing_data();
    void saveThatCannotCreateTheFileNamesItAndChangesNothing();
    void replacedFileKeepsItsModeAndASymbolicLinkStaysALink();
    void saveWorksForTheLongestFileName();
    void saveReplacesOnlyAFileTheUserMayWrite_data();
    void saveReplacesOnlyAFileTheUserMayWrite();
    void byteAccessChecksBounds_data();
    void byteAccessChecksBounds();
    void rawWritesAnnounceTheChangeButMarkNothing();
    void changeMarksAreHiddenWhileInsertModeIsOn();
    void storeKeepsItsBytesWhileItGrowsShrinksAndMovesData();
    void storeRefusesToGrowBeyondTheDocumentLimit();
};

// ---- progress -----------------------------------------------------------------------

void TestDataStore::loadAndSaveReportProgressPerBlock_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("percents");
    // Each block of 61440 bytes is reported at the percent where it starts, except that the last
    // block reports 100; 1000000 bytes form 17 blocks, block 4 starts at 245760 bytes, 24.576
    // percent, reported as 25, and block 16 is the last, reported as 100.
    QTest::newRow("empty") << 0 << QList<int>{};
    QTest::newRow("one byte") << 1 << QList<int>{100};
    QTest::newRow("one full block") << 61440 << QList<int>{100};
    // Two blocks: block 0 reports 0, and block 1, the last, reports 100 instead of the 61 it
    // starts at.
    QTest::newRow("two blocks") << 100000 << QList<int>{0, 100};
    QTest::newRow("seventeen blocks") << 1000000
                                      << QList<int>{0, 6, 12, 18, 25, 31, 37, 43, 49, 55, 61, 68, 74, 80, 86, 92, 100};
}

void TestDataStore::loadAndSaveReportProgressPerBlock()
{
    QFETCH(int, size);
    QFETCH(QList<int>, percents);
    const QString source = TempPath(QStringLiteral("progress-source"));
    const QString target = TempPath(QStringLiteral("progress-target"));
    const QByteArray bytes = Pattern(size);
    QVERIFY(WriteFile(source, bytes));

    TProbeEditor editor;
    int changes = 0;
    editor.OnChange = [&](QObject *) { ++changes; };
    TProgressLog load;
    load.Attach(editor);
    editor.LoadFromFile(source);
    QCOMPARE(load.Percents(), percents);
    // Loading announces one change, whatever the file's size.
    QCOMPARE(changes, 1);
    QCOMPARE(Contents(editor), bytes);
    for (const TProgressCall &call : load.Calls) {
        QCOMPARE(call.Kind, pkLoad);
        QCOMPARE(call.Name, source);
        QCOMPARE(call.Cursor, Qt::WaitCursor);
    }

    TProgressLog save;
    save.Attach(editor);
    editor.SaveToFile(target, false);
    QCOMPARE(save.Percents(), percents);
    QCOMPARE(ReadFile(target), bytes);
    for (const TProgressCall &call : save.Calls) {
        QCOMPARE(call.Kind, pkSave);
        QCOMPARE(call.Name, target);
        QCOMPARE(call.Cursor, Qt::WaitCursor);
    }
    QCOMPARE(changes, 1); // saving announces no change
    // Once saving ends the cursor is back to the I-beam.
    QCOMPARE(editor.CursorShape(), Qt::IBeamCursor);
}

void TestDataStore::progressRoundsHalvesToEvenAndSkipsUnchangedPercents()
{
    // 200 blocks: block k starts at k/2 percent, so every odd block starts at
    // a half; the bytes already copied show which block each report opens.
    const qsizetype blocks = 200;
    TRecordingStream source(Pattern(blocks * 61440));
    TProbeEditor editor;
    QList<QPair<int, qint64>> reports;
    editor.OnProgress = [&](QObject *, THexProgressKind, const QString &, Byte percent, bool &) {
        // The stream position is recorded at each report, which tells which block the report
        // opens.
        reports.append({percent, qint64(source.Position())});
    };
    editor.LoadFromStream(source);

    // Block k starts at k/2 percent and halves round to even: block 1 (0.5) rounds to 0,
    // unchanged, so no report; block 3 (1.5) gives 2; block 5 (2.5) gives 2 again and is skipped;
    // block 7 (3.5) gives 4.
    const QList<QPair<int, qint64>> first = {{0, 0},          {1, 2 * 61440},   {2, 3 * 61440},
                                             {3, 6 * 61440},  {4, 7 * 61440},   {5, 10 * 61440},
                                             {6, 11 * 61440}, {7, 14 * 61440}};
    QCOMPARE(reports.mid(0, first.size()), first);
    // Each percent from 0 to 100 is reported once, 101 reports in all; block 199 starts at 99.5,
    // which rounds to the even 100.
    QCOMPARE(reports.size(), 101);
    QCOMPARE(reports.at(99), (QPair<int, qint64>{99, 198 * 61440}));
    QCOMPARE(reports.last(), (QPair<int, qint64>{100, 199 * 61440}));
    QCOMPARE(Contents(editor), source.Bytes());
}

void TestDataStore::cancellingTheFirstReportStopsLoadingAndSaving_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestDataStore::cancellingTheFirstReportStopsLoadingAndSaving()
{
    QFETCH(bool, saving);
    const QString first = TempPath(QStringLiteral("cancel-first"));
    const QString second = TempPath(QStringLiteral("cancel-second"));
    const QString target = TempPath(QStringLiteral("cancel-dir/target"));
    // The target gets a folder of its own, so listing that folder shows whether a cancelled save
    // left a temporary file behind.
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(WriteFile(first, Pattern(100000, 1)));
    QVERIFY(WriteFile(second, Pattern(100000, 2)));
    QVERIFY(WriteFile(target, "old contents"));

    TProbeEditor editor;
    editor.LoadFromFile(first);
    // The first document is given an edit, so a cancelled load or save can be seen to leave the
    // edit, its mark and its undo step in place.
    editor.SimulateEdit(5);
    int changes = 0;
    editor.OnChange = [&](QObject *) { ++changes; };
    TProgressLog log;
    log.CancelAt = 0;
    log.Attach(editor);

    if (saving) {
        // Cancelling at the first report makes the save raise its message and leaves the old
        // target file as it was.
        QCOMPARE(ErrorOf<EHexEditor>([&] { editor.SaveToFile(target, true); }), QStringLiteral("Operation cancelled"));
        QCOMPARE(ReadFile(target), QByteArray("old contents"));
        QCOMPARE(DirectoryEntries(QFileInfo(target).path()), QStringList{QStringLiteral("target")});
        // The document is as it was.
        QCOMPARE(editor.FileName(), first);
        QCOMPARE(Contents(editor), Pattern(100000, 1));
        QVERIFY(editor.Modified());
        QVERIFY(editor.HasChanged(5));
        QCOMPARE(changes, 0);
    } else {
        QCOMPARE(ErrorOf<EHexCancelled>([&] { editor.LoadFromFile(second); }), QStringLiteral("Operation cancelled"));
        // The previous document stays as it was, edits and history included.
        QCOMPARE(editor.FileName(), first);
        QCOMPARE(Contents(editor), Pattern(100000, 1));
        QVERIFY(editor.Modified());
        QVERIFY(editor.HasChanged(5));
        QVERIFY(!editor.ReadOnlyFile());
        QVERIFY(editor.UndoStorage()->Size() > 0);
        QCOMPARE(changes, 0);
    }
    // Exactly one report was made, the one that cancelled.
    QCOMPARE(log.Calls.size(), 1);
    // The wait cursor is taken down even when the operation is cancelled.
    QCOMPARE(editor.CursorShape(), Qt::IBeamCursor);
}

// ---- the document state -------------------------------------------------------------

void TestDataStore::documentStateFollowsEachStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("fileName"); // "<source>", "<target>" or a name
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("undoEmpty");
    QTest::addColumn<int>("changes");

    // A control that never ran Loaded has the name "---"; after Loaded it is "Untitled", and both
    // count as read-only files with no data and no history.
    QTest::newRow("constructed") << "construct" << "---" << false << true << 0 << false << true << 0;
    QTest::newRow("untitled") << "loaded" << "Untitled" << false << true << 0 << false << true << 0;
    QTest::newRow("empty, named") << "empty named" << "Notes" << false << true << 0 << false << true << 1;
    QTest::newRow("empty, no name") << "empty unnamed" << "Untitled" << false << true << 0 << false << true << 1;
    QTest::newRow("file loaded") << "load" << "<source>" << false << false << 3000 << false << true << 1;
    // A load of a missing file keeps the previous document with its edit and undo step, but the
    // read-only verdict of the failed probe replaces the old one.
    QTest::newRow("load failed") << "load missing" << "<source>" << true << true << 3000 << true << false << 0;
    // A load that fails part-way leaves the previous document as it was.
    QTest::newRow("load cancelled") << "load cancelled" << "<source>" << true << false << 3000 << true << false << 0;
    // Saving keeps the undo history.
    QTest::newRow("saved, unmodify") << "save unmodify" << "<target>" << false << false << 3000 << false << false << 0;
    QTest::newRow("saved as copy") << "save copy" << "<source>" << true << false << 3000 << true << false << 0;
}

void TestDataStore::documentStateFollowsEachStep()
{
    QFETCH(QString, step);
    QFETCH(QString, fileName);
    QFETCH(bool, modified);
    QFETCH(bool, readOnlyFile);
    QFETCH(int, dataSize);
    QFETCH(bool, marked);
    QFETCH(bool, undoEmpty);
    QFETCH(int, changes);
    const QString source = TempPath(QStringLiteral("state-source"));
    const QString target = TempPath(QStringLiteral("state-target"));
    QVERIFY(WriteFile(source, Pattern(3000)));
    QFile::remove(target);

    THexEditor constructed;
    TProbeEditor editor;
    int changeCount = 0;
    THexEditor *subject = &editor;
    if (step == QLatin1String("construct")) {
        subject = &constructed;
    } else if (step == QLatin1String("loaded")) {
        // TProbeEditor ran Loaded.
    } else {
        // Every step that starts with load or save, except the plain load, first loads the source
        // and edits byte 7, so the row can show what survives the step.
        const bool fromFile = step.startsWith(QLatin1String("load")) || step.startsWith(QLatin1String("save"));
        if (fromFile && step != QLatin1String("load")) {
            editor.LoadFromFile(source);
            editor.SimulateEdit(7);
        }
        // The change counter and the progress log are attached only after that preparation, so its
        // own load is neither counted nor cancelled.
        editor.OnChange = [&](QObject *) { ++changeCount; };
        TProgressLog log;
        log.CancelAt = step == QLatin1String("load cancelled") ? 0 : -1;
        log.Attach(editor);
        if (step == QLatin1String("empty named"))
            editor.CreateEmptyFile(QStringLiteral("Notes"));
        else if (step == QLatin1String("empty unnamed"))
            editor.CreateEmptyFile(QString());
        else if (step == QLatin1String("load"))
            editor.LoadFromFile(source);
        else if (step == QLatin1String("load missing"))
            QVERIFY(ErrorOf<EFOpenError>([&] { editor.LoadFromFile(TempPath(QStringLiteral("missing"))); })
                        .startsWith(QLatin1String("Cannot open")));
        else if (step == QLatin1String("load cancelled"))
            QCOMPARE(ErrorOf<EHexEditor>([&] { editor.LoadFromFile(source); }), QStringLiteral("Operation cancelled"));
        else if (step == QLatin1String("save unmodify"))
            editor.SaveToFile(target, true);
        else if (step == QLatin1String("save copy"))
            editor.SaveToFile(target, false);
        else
            QFAIL("unknown step");
    }

    // The placeholders are replaced only here, once the temporary paths are known.
    fileName.replace(QLatin1String("<source>"), source).replace(QLatin1String("<target>"), target);
    QCOMPARE(subject->FileName(), fileName);
    QCOMPARE(subject->Modified(), modified);
    QCOMPARE(subject->ReadOnlyFile(), readOnlyFile);
    QCOMPARE(subject->DataSize(), dataSize);
    QCOMPARE(subject->HasChanged(7), marked);
    QCOMPARE(subject->UndoStorage()->Size() == 0, undoEmpty);
    QCOMPARE(changeCount, changes);
    if (step.startsWith(QLatin1String("save")))
        QCOMPARE(ReadFile(target), Pattern(3000));
}

void TestDataStore::suspendedUndoSurvivesALoadAndNestingStopsAtZero()
{
    const QString source = TempPath(QStringLiteral("suspended-source"));
    QVERIFY(WriteFile(source, Pattern(500)));
    TProbeEditor editor;
    editor.SimulateEdit(0);
    // UndoBeginUpdate nests and returns the depth: 1, then 2.
    QCOMPARE(editor.UndoBeginUpdate(), 1);
    QCOMPARE(editor.UndoBeginUpdate(), 2);
    editor.LoadFromFile(source);
    // While undo updates are suspended a load keeps the undo storage, still the 34 bytes of the
    // one simulated step.
    QCOMPARE(editor.UndoStorage()->Size(), 34);
    QCOMPARE(editor.UndoEndUpdate(), 1);
    QCOMPARE(editor.UndoEndUpdate(), 0);
    // The depth stops at 0: a further UndoEndUpdate still returns 0.
    QCOMPARE(editor.UndoEndUpdate(), 0);
    editor.LoadFromFile(source);
    // With the depth back at 0 the next load clears the undo storage.
    QCOMPARE(editor.UndoStorage()->Size(), 0);
}

// ---- read-only files ----------------------------------------------------------------

void TestDataStore::readOnlyFileLoadsButIsNotSavedUnderItsOwnName()
{
    // Mode bits do not stop root, so the file lies on a read-only mount.
    TMountedTmpfs mount(QStringLiteral("readonly-mount"), "size=1m");
    QVERIFY2(mount.Mounted(), "cannot mount a tmpfs for the read-only file");
    const QString file = mount.File(QStringLiteral("locked.bin"));
    QVERIFY(WriteFile(file, Pattern(4000)));
    QVERIFY2(mount.RemountReadOnly(), "cannot make the tmpfs read-only");

    TProbeEditor editor;
    editor.LoadFromFile(file);
    QVERIFY(editor.ReadOnlyFile());
    QCOMPARE(Contents(editor), Pattern(4000));

    TProgressLog log;
    log.Attach(editor);
    // Saving a read-only file under its own name is refused before any progress report, and the
    // document keeps its name.
    QCOMPARE(ErrorOf<EFOpenError>([&] { editor.SaveToFile(file, true); }),
             QStringLiteral("Cannot save readonly file %1.").arg(file));
    QCOMPARE(log.Calls.size(), 0);
    QCOMPARE(editor.FileName(), file);

    // Saved elsewhere, the copy becomes the document and can be saved again.
    const QString copy = TempPath(QStringLiteral("readonly-copy"));
    QFile::remove(copy);
    // Saving elsewhere with the second argument true makes the copy the document, which is no
    // longer read-only.
    editor.SaveToFile(copy, true);
    QVERIFY(!editor.ReadOnlyFile());
    QCOMPARE(editor.FileName(), copy);
    editor.SetData(0, 0xEE);
    editor.SaveToFile(copy, true);
    // The second save writes the edited first byte into the copy, while the file on the read-only
    // mount keeps its old bytes.
    QCOMPARE(ReadFile(copy).at(0), char(0xEE));
    QCOMPARE(ReadFile(file), Pattern(4000));
}

void TestDataStore::untitledDocumentIsNotSavedUnderItsName()
{
    TProbeEditor editor;
    // The untitled document counts as a read-only file, so a save under the relative name
    // "Untitled" is refused and creates nothing in the working folder.
    QCOMPARE(ErrorOf<EFOpenError>([&] { editor.SaveToFile(QStringLiteral("Untitled"), true); }),
             QStringLiteral("Cannot save readonly file Untitled."));
    QVERIFY(!QFile::exists(QStringLiteral("Untitled")));
}

// ---- files that cannot be loaded ----------------------------------------------------

void TestDataStore::filesThatCannotBeLoadedAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("directory") << "directory" << "Is a directory";
    QTest::newRow("fifo") << "fifo" << "Not a regular file";
    QTest::newRow("device") << "device" << "Not a regular file";
    QTest::newRow("over 2 GiB") << "sparse" << "File too large";
}

void TestDataStore::filesThatCannotBeLoadedAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = TempPath(QStringLiteral("refused-") + kind);
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        // /dev/null is a device that exists on the system, so no special file has to be created
        // for that row.
        path = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("sparse")) {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Resizing to 3 << 30 bytes, 3 GiB, makes a file over 2 GiB that takes no space on disk.
        QVERIFY(sparse.resize(qint64(3) << 30)); // no blocks are written
    }

    const QString previous = TempPath(QStringLiteral("refused-previous"));
    QVERIFY(WriteFile(previous, Pattern(777)));
    TProbeEditor editor;
    editor.LoadFromFile(previous);
    QVERIFY(!editor.ReadOnlyFile());
    int changes = 0;
    editor.OnChange = [&](QObject *) { ++changes; };
    TProgressLog log;
    log.Attach(editor);

    // Each kind is refused with the reason in the message, before any progress report and before
    // anything is read.
    QCOMPARE(ErrorOf<EFOpenError>([&] { editor.LoadFromFile(path); }),
             QStringLiteral("Cannot open %1.\r\n(%2.)").arg(path, reason));
    // The previous document stays untouched; only the probe's verdict moved.
    QCOMPARE(Contents(editor), Pattern(777));
    QCOMPARE(editor.FileName(), previous);
    // A refused file still changes the read-only verdict, though the previous contents and name
    // stay.
    QVERIFY(editor.ReadOnlyFile());
    QCOMPARE(changes, 0);
    QCOMPARE(log.Calls.size(), 0);
    // The sparse file claims 3 GiB, so it is removed once the row is done.
    if (kind == QLatin1String("sparse"))
        QFile::remove(path);
}

void TestDataStore::fileChangingWhileItLoadsNeverReadsBeyondItsStartSize_data()
{
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<bool>("loads");
    QTest::newRow("grows") << qint64(2000000) << true;
    QTest::newRow("shrinks") << qint64(300000) << false;
}

void TestDataStore::fileChangingWhileItLoadsNeverReadsBeyondItsStartSize()
{
    QFETCH(qint64, newSize);
    QFETCH(bool, loads);
    const QString path = TempPath(QStringLiteral("changing"));
    const QByteArray bytes = Pattern(1000000);
    QVERIFY(WriteFile(path, bytes));

    TProbeEditor editor;
    TProgressLog log;
    log.OnCall = [&] {
        // The second report comes when the first of the 17 blocks has been read; the file is
        // resized between that block and the next.
        if (log.Calls.size() == 2) {
            QFile file(path);
            if (file.open(QIODevice::ReadWrite))
                file.resize(newSize);
        }
    };
    log.Attach(editor);
    const QString error = ErrorOf<EStreamError>([&] { editor.LoadFromFile(path); });
    if (loads) {
        // A file that grew loads only the 1000000 bytes it held when loading began.
        QCOMPARE(error, QStringLiteral("(none)"));
        QCOMPARE(Contents(editor), bytes);
        QCOMPARE(editor.FileName(), path);
    } else {
        // A file that shrank to 300000 bytes comes up short before the 1000000 expected, so the
        // load raises a stream error and the editor is left empty and untitled.
        QCOMPARE(error,
                 QStringLiteral("Cannot read file \"%1\". It became shorter while it was read").arg(path));
        QCOMPARE(editor.DataSize(), 0);
        QCOMPARE(editor.FileName(), QStringLiteral("Untitled"));
    }
}

// ---- saving -------------------------------------------------------------------------

void TestDataStore::saveIntoAFullFileSystemKeepsTheOldFileAndLeavesNoTemporaryFile()
{
    // 64 KiB cannot hold the 200000-byte document, so writing it must run out of space.
    TMountedTmpfs mount(QStringLiteral("full-mount"), "size=64k");
    QVERIFY2(mount.Mounted(), "cannot mount a small tmpfs");
    const QString target = mount.File(QStringLiteral("kept.bin"));
    QVERIFY(WriteFile(target, Pattern(10000, 5)));
    const QString source = TempPath(QStringLiteral("full-source"));
    QVERIFY(WriteFile(source, Pattern(200000, 6)));

    TProbeEditor editor;
    editor.LoadFromFile(source);
    editor.SimulateEdit(3);
    const QString error = ErrorOf<EStreamError>([&] { editor.SaveToFile(target, true); });
    // The failed save names the target and the system's reason in its message.
    QCOMPARE(error, QStringLiteral("Cannot write file \"%1\". No space left on device").arg(target));
    QCOMPARE(ReadFile(target), Pattern(10000, 5));
    // The old file keeps its 10000 bytes and stands alone on the mount, so no partly written file
    // is left behind.
    QCOMPARE(DirectoryEntries(mount.Path()), QStringList{QStringLiteral("kept.bin")});
    // The document keeps its name, its Modified flag and its change mark, as if no save had been
    // tried.
    QCOMPARE(editor.FileName(), source);
    QVERIFY(editor.Modified());
    QVERIFY(editor.HasChanged(3));
}

void TestDataStore::saveThatCannotCreateTheFileNamesItAndChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << TempPath(QStringLiteral("no-such-folder/file")) << "No such file or directory";
    // Each row names a target that cannot be created as a regular file: a folder that does not
    // exist, the temporary folder itself and a device.
    QTest::newRow("a folder") << TestTempDir() << "Is a directory";
    QTest::newRow("a device") << "/dev/null" << "Not a regular file";
}

void TestDataStore::saveThatCannotCreateTheFileNamesItAndChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    TProbeEditor editor;
    QCOMPARE(ErrorOf<EFOpenError>([&] { editor.SaveToFile(target, true); }),
             QStringLiteral("Cannot create file \"%1\". %2").arg(target, reason));
    // A failed save leaves the untitled, read-only document as it was.
    QCOMPARE(editor.FileName(), QStringLiteral("Untitled"));
    QVERIFY(editor.ReadOnlyFile());
}

void TestDataStore::replacedFileKeepsItsModeAndASymbolicLinkStaysALink()
{
    const QString real = TempPath(QStringLiteral("mode-real"));
    const QString link = TempPath(QStringLiteral("mode-link"));
    QVERIFY(WriteFile(real, "old"));
    QCOMPARE(chmod(QFile::encodeName(real).constData(), 0640), 0);
    QFile::remove(link);
    // The link holds the relative name "mode-real", resolved against the folder the link lies in.
    QCOMPARE(symlink("mode-real", QFile::encodeName(link).constData()), 0); // a relative link

    const QString source = TempPath(QStringLiteral("mode-source"));
    QVERIFY(WriteFile(source, Pattern(5000)));
    TProbeEditor editor;
    editor.LoadFromFile(source);
    editor.SaveToFile(link, true);

    // The save writes through the link: the link is still a link and the real file holds the new
    // bytes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadFile(real), Pattern(5000));
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask 07777 keeps the permission and special bits and drops the file type, so the
    // replaced file is checked to keep mode 0640.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(editor.FileName(), link);
}

void TestDataStore::saveWorksForTheLongestFileName()
{
    // The 255-character name is the longest a single name may be on usual Linux file systems, and
    // the save must still replace the file under it.
    const QString target = TempPath(QString(255, QLatin1Char('n')));
    QVERIFY(WriteFile(target, "old"));
    TRecordingStream source(Pattern(300));
    TProbeEditor editor;
    editor.LoadFromStream(source);
    editor.SaveToFile(target, true);
    QCOMPARE(ReadFile(target), Pattern(300));
}

void TestDataStore::saveReplacesOnlyAFileTheUserMayWrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("read-only file") << 0444 << "Cannot create file \"%1\". Permission denied";
    QTest::newRow("writable file") << 0644 << "(none)";
}

void TestDataStore::saveReplacesOnlyAFileTheUserMayWrite()
{
    // Renaming over a file needs only the folder's permission, so the check
    // is the save's own. Mode bits do not stop root: the save runs with the
    // file-system identity of an unprivileged user who owns file and folder.
    QFETCH(int, mode);
    QFETCH(QString, error);
    // The test names the uid 65534 nobody and uses it as the owner of folder and file.
    const uid_t nobody = 65534;
    const QString folder = TempPath(QStringLiteral("owned-by-nobody"));
    const QString target = folder + QStringLiteral("/target");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFile(target, "old"));
    // Mode 0711 on the temporary folder lets nobody reach the inner folder without listing the
    // outer one.
    QCOMPARE(chmod(QFile::encodeName(TestTempDir()).constData(), 0711), 0);
    // The folder owned by nobody with mode 0755 lets nobody create and rename files in it, so only
    // the target's own mode decides.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QCOMPARE(chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    QCOMPARE(chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    QCOMPARE(chown(QFile::encodeName(target).constData(), nobody, nobody), 0);

    TRecordingStream source(Pattern(100));
    TProbeEditor editor;
    editor.LoadFromStream(source);
    // The group identity is set before the user identity; setfsuid returns the previous value, so
    // the third call returning nobody confirms the change took effect.
    setfsgid(nobody);
    setfsuid(nobody);
    QVERIFY2(setfsuid(nobody) == int(nobody), "cannot take an unprivileged file-system identity");
    // The error is caught into a string, so the identity below is restored even when the save
    // throws.
    const QString raised = ErrorOf<EFOpenError>([&] { editor.SaveToFile(target, false); });
    // The identity is restored before any QCOMPARE, since a failing QCOMPARE returns from the test
    // and would leave the process acting as nobody.
    setfsuid(0);
    setfsgid(0);
    QCOMPARE(raised, error.contains(QLatin1String("%1")) ? error.arg(target) : error);
    // Mode 0444 refuses the save and keeps "old"; mode 0644 lets the save replace the contents,
    // and the folder lists only the target either way.
    QCOMPARE(ReadFile(target), mode == 0444 ? QByteArray("old") : Pattern(100));
    QCOMPARE(DirectoryEntries(folder), QStringList{QStringLiteral("target")});
}

// ---- byte access and the store ------------------------------------------------------

void TestDataStore::byteAccessChecksBounds_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("allowed");
    // The document holds 10 bytes.
    QTest::newRow("read first") << "Data" << 0 << 1 << true;
    QTest::newRow("read last") << "Data" << 9 << 1 << true;
    // Positions run 0..9 for 10 bytes, so 10 and -1 are refused for single bytes.
    QTest::newRow("read at size") << "Data" << 10 << 1 << false;
    QTest::newRow("read before start") << "Data" << -1 << 1 << false;
    QTest::newRow("write at size") << "SetData" << 10 << 1 << false;
    // A block of length 0 at the size is allowed, and a block may end exactly at the end: 4 + 6 =
    // 10.
    QTest::newRow("nothing at size") << "ReadBuffer" << 10 << 0 << true;
    QTest::newRow("block to the end") << "ReadBuffer" << 4 << 6 << true;
    QTest::newRow("block past the end") << "ReadBuffer" << 4 << 7 << false;
    QTest::newRow("negative count") << "ReadBuffer" << 4 << -2 << false;
    // INT_MAX + 1 overflows an int sum; it must be refused rather than wrap to a small position.
    QTest::newRow("sum overflowing int") << "ReadBuffer" << INT_MAX << 1 << false;
    QTest::newRow("write block past end") << "WriteBuffer" << 8 << 3 << false;
    QTest::newRow("pointer past end") << "GetFastPointer" << 9 << 2 << false;
    // MoveData takes the destination first and the source second, so this row's call MoveData(0,
    // 1, 10) reads 1..10, one byte past the end.
    QTest::newRow("move source past end") << "MoveData" << 0 << 11 << false;
}

void TestDataStore::byteAccessChecksBounds()
{
    QFETCH(QString, access);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(bool, allowed);
    TRecordingStream source(Pattern(10));
    TProbeEditor editor;
    editor.LoadFromStream(source);
    QByteArray buffer(16, '\0');
    const std::function<void()> call = [&] {
        if (access == QLatin1String("Data")) {
            const Byte value = editor.Data(index);
            // The comparison runs only when Data returns, so a refused index never reaches
            // Pattern(10).at.
            QCOMPARE(value, Byte(Pattern(10).at(index)));
        }
        else if (access == QLatin1String("SetData"))
            editor.SetData(index, 1);
        else if (access == QLatin1String("ReadBuffer"))
            editor.ReadBuffer(buffer.data(), index, count);
        else if (access == QLatin1String("WriteBuffer"))
            editor.WriteBuffer(buffer.constData(), index, count);
        else if (access == QLatin1String("GetFastPointer")) {
            const Byte *pointer = editor.GetFastPointer(index, count);
            // The fast pointer for a position equals the pointer for 0 plus that position, so the
            // bytes it reaches lie together in memory.
            QCOMPARE(pointer, editor.GetFastPointer(0, 0) + index);
        }
        else if (access == QLatin1String("MoveData"))
            editor.MoveData(index, count - 10, 10);
    };
    QCOMPARE(ErrorOf<EHexEditor>(call),
             allowed ? QStringLiteral("(none)") : QStringLiteral("Data position/length out of data bounds"));
    // Allowed calls in these rows only read, so the contents must be unchanged in every row.
    QCOMPARE(Contents(editor), Pattern(10)); // a refused access changes nothing
}

void TestDataStore::rawWritesAnnounceTheChangeButMarkNothing()
{
    TRecordingStream source(Pattern(64));
    TProbeEditor editor;
    editor.LoadFromStream(source);
    int changes = 0;
    editor.OnChange = [&](QObject *sender) {
        QCOMPARE(sender, &editor);
        ++changes;
    };
    editor.SetData(3, 0xAB);
    editor.WriteBuffer("xyz", 60, 3);
    // SetData and WriteBuffer each announce one change.
    QCOMPARE(changes, 2);
    QCOMPARE(editor.Data(3), Byte(0xAB));
    // WriteBuffer at 60 replaced bytes 60..62 and left byte 63, the last of the 64, as it was.
    QCOMPARE(Contents(editor).right(4), QByteArray("xyz" + Pattern(64).mid(63, 1)));
    // Raw writes leave Modified, the change marks and the undo storage untouched.
    QVERIFY(!editor.Modified());
    QVERIFY(!editor.HasChanged(3));
    QCOMPARE(editor.UndoStorage()->Size(), 0);
}

void TestDataStore::changeMarksAreHiddenWhileInsertModeIsOn()
{
    TRecordingStream source(Pattern(64));
    TProbeEditor editor;
    editor.LoadFromStream(source);
    editor.SimulateEdit(10);
    QVERIFY(editor.HasChanged(10));
    QVERIFY(!editor.HasChanged(11));
    // A position beyond the marked range is reported as unchanged instead of being refused.
    QVERIFY(!editor.HasChanged(1000)); // beyond the marks
    editor.SetInsertFlag(true);
    QVERIFY(editor.InsertMode());
    // Marks are hidden while insert mode is on and show again when it is off, so they are kept,
    // not cleared.
    QVERIFY(!editor.HasChanged(10));
    editor.SetInsertFlag(false);
    QVERIFY(editor.HasChanged(10));
}

void TestDataStore::storeKeepsItsBytesWhileItGrowsShrinksAndMovesData()
{
    THexMemoryStream store;
    // 3 << 20 bytes is 3 MiB.
    const QByteArray bytes = Pattern(3 << 20); // beyond one huge page
    QByteArray expected;
    // Growing in steps of every size keeps what was written.
    for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1) {
        const qsizetype n = std::min(step, bytes.size() - at);
        store.SetPosition(store.Size());
        store.WriteBuffer(bytes.constData() + at, n);
        expected += bytes.mid(at, n);
    }
    QCOMPARE(StoreBytes(store), expected);
    // The memory reserved is never less than the bytes held.
    QVERIFY(store.Capacity() >= store.Size());

    // Overlapping moves in both directions.
    store.MoveData(10, 0, 1000);
    // Moving 1000 bytes from 0 to 10 overlaps with the destination after the source; mid takes a
    // copy first, so the expected bytes show a move that reads its source before overwriting it.
    expected.replace(10, 1000, expected.mid(0, 1000));
    store.MoveData(500000, 500010, 2000000);
    // This move overlaps the other way, with the destination 10 bytes before the source.
    expected.replace(500000, 2000000, expected.mid(500010, 2000000));
    QCOMPARE(StoreBytes(store), expected);

    // Shrinking gives memory back and keeps the front; growing again keeps it too.
    store.SetSize(5000);
    // Shrinking to 5000 bytes gives memory back, leaving less than 2 MiB reserved.
    QVERIFY(store.Capacity() < (2 << 20));
    store.SetSize(6 << 20);
    // Growing to 6 MiB after the shrink keeps the first 5000 bytes.
    QCOMPARE(StoreBytes(store, 5000), expected.left(5000));
    store.SetSize(0);
    // Size 0 frees all reserved memory and puts the position back at 0.
    QCOMPARE(store.Capacity(), 0);
    QCOMPARE(store.Position(), 0);
}

void TestDataStore::storeRefusesToGrowBeyondTheDocumentLimit()
{
    THexMemoryStream store;
    store.WriteBuffer("abc", 3);
    // MaxSize + 1 is 2147483648 bytes, so MaxSize is 2147483647.
    QVERIFY(ErrorOf<EHexEditor>([&] { store.SetSize(THexMemoryStream::MaxSize + 1); })
                .startsWith(u"The document would be too large: 2147483648 bytes"));
    // Inserting MaxSize - 2 bytes into 3 would give 3 + MaxSize - 2 = MaxSize + 1 = 2147483648
    // bytes, so the insert is refused as well.
    QVERIFY(ErrorOf<EHexEditor>([&] { store.Insert(1, nullptr, THexMemoryStream::MaxSize - 2); })
                .startsWith(u"The document would be too large: 2147483648 bytes"));
    // Both refusals leave the store at its 3 bytes with the same contents.
    QCOMPARE(store.Size(), 3);
    QCOMPARE(StoreBytes(store, 3), QByteArray("abc"));

    // A stream claiming more than the limit is refused before any copying.
    class THugeStream : public TStream {
    public:
        std::int64_t Read(void *, std::int64_t) override { return 0; }
        std::int64_t Write(const void *, std::int64_t) override { return 0; }
        // The stream claims 1 << 32 bytes, twice the limit, but reads nothing, so only its size
        // check can refuse it.
        std::int64_t Size() const override { return std::int64_t(1) << 32; }
        void SetSize(std::int64_t) override {}
    } huge;
    TProbeEditor editor;
    QVERIFY(ErrorOf<EHexEditor>([&] { editor.LoadFromStream(huge); }).startsWith(u"The document would be too large"));
    QCOMPARE(editor.DataSize(), 0);
}

QTEST_MAIN(TestDataStore)
#include "tst_datastore.moc"
