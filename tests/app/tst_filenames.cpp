// File names that are not valid UTF-8 reach open() and rename() with their
// very bytes, from the command line, a drop or the file dialog; a name that
// cannot be carried is refused, never replaced by another.
#include "dialogs.h"
#include "filenames.h"
#include "hexeditor.h"
#include "streams.h"
#include "testsupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates a file by its native name and returns false when it cannot.
bool CreateNative(const QByteArray &path, const QByteArray &content)
{
    // O_TRUNC leaves only the given content even if the file existed; the result is true only when
    // every byte was written and close succeeded.
    const int handle = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return false;
    const bool written = write(handle, content.constData(), std::size_t(content.size())) == content.size();
    return close(handle) == 0 && written;
}

QByteArray ReadNative(const QByteArray &path)
{
    // Reads at most 4096 bytes; a file that cannot be opened reads as <missing> so a comparison
    // shows the cause, and a failed read gives an empty result.
    QByteArray content(4096, '\0');
    const int handle = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return "<missing>";
    const ssize_t got = read(handle, content.data(), std::size_t(content.size()));
    close(handle);
    content.truncate(got < 0 ? 0 : got);
    return content;
}

// The entries of a folder as the system names them.
QList<QByteArray> NativeEntries(const QString &folder)
{
    QList<QByteArray> names;
    // readdir hands back the raw bytes of each name; . and .. are skipped, and the sort makes the
    // list independent of the system's order. A folder that cannot be opened gives an empty list.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    while (const dirent *entry = dir ? readdir(dir) : nullptr)
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    if (dir)
        closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a tree whose names Qt could not decode (QTemporaryDir cannot).
void RemoveTree(const QString &folder)
{
    // FTW_DEPTH removes the entries before their folder and FTW_PHYS does not follow symbolic
    // links; up to 16 descriptors stay open, and a failed remove stops the walk.
    nftw(QFile::encodeName(folder).constData(),
         [](const char *path, const struct stat *, int, FTW *) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

// One temporary folder serves all test functions; because some names in it do not decode,
// cleanupTestCase removes it by native bytes.
class TestFileNames : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QByteArray NativeDir() const { return QFile::encodeName(FDir.path()); }

private slots:
    // Clears the dialog responder after each test function so that an answer set by one cannot
    // reach the next.
    void cleanup() { SetDialogResponder({}); }
    void cleanupTestCase() { RemoveTree(FDir.path()); }

    // Each row is a native name that must survive the round trip byte for byte; apart from the
    // first two rows, none is valid UTF-8, each in a different way.
    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("ASCII") << QByteArray("/tmp/plain.txt");
        QTest::newRow("valid UTF-8") << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80");
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9.txt");
        QTest::newRow("0xFF and 0x80") << QByteArray("\xFF\x80");
        QTest::newRow("truncated sequence at the end") << QByteArray("a\xE2\x82");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    }
    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, native);
        const QString name = FileNameFromNative(native);
        // Native to QString and back must give the same bytes, even where Qt's own decoding would
        // lose them.
        QCOMPARE(NativeFileName(name), native);
        // Valid text reads as text; Qt's widgets show the rest as U+FFFD.
        QCOMPARE(DisplayFileName(name), QFile::decodeName(native));
    }

    void namesThatNameNoFileAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        // The empty name and an embedded NUL fail with ENOENT; the surrogates stand for no byte
        // and fail with EILSEQ.
        QTest::newRow("empty") << QString() << ENOENT;
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << ENOENT;
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << EILSEQ;
        QTest::newRow("low surrogate below the escapes") << QString(QChar(0xDC41)) << EILSEQ;
    }
    void namesThatNameNoFileAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        // errno is zeroed first, so the check proves that NativeFileName itself set it.
        errno = 0;
        QCOMPARE(NativeFileName(name), QByteArray());
        QCOMPARE(errno, error);
    }

    void aFileWhoseNameIsNotUtf8OpensAndSavesInPlace()
    {
        // Loading and saving must use the file under its exact bytes: the edit lands in it, and
        // the folder still holds only that one entry, with no file under a replaced name.
        const QByteArray path = NativeDir() + "/data-\xFF\xFE.bin";
        QVERIFY(CreateNative(path, "abc"));
        THexEditor editor;
        editor.LoadFromFile(FileNameFromNative(path));
        QCOMPARE(editor.DataSize(), 3);
        editor.SetData(0, 'x'); // an edit, saved under the name the control holds
        editor.SaveToFile(editor.FileName(), true);
        QCOMPARE(ReadNative(path), QByteArray("xbc"));
        QCOMPARE(NativeEntries(FDir.path()), QList<QByteArray>{"data-\xFF\xFE.bin"});
    }

    void aDroppedUrlNamesTheFileExactly_data()
    {
        QTest::addColumn<QByteArray>("url");
        // An empty native name means FileNameFromUrl must give no local file; otherwise
        // percent-encoded bytes must reach the native name unchanged, with localhost counted as
        // local.
        QTest::addColumn<QByteArray>("native"); // empty: no local file
        QTest::newRow("percent-encoded byte") << QByteArray("file:///tmp/a%FF%20b.bin") << QByteArray("/tmp/a\xFF b.bin");
        QTest::newRow("UTF-8") << QByteArray("file:///tmp/caf%C3%A9") << QByteArray("/tmp/caf\xC3\xA9");
        QTest::newRow("localhost") << QByteArray("file://localhost/tmp/x") << QByteArray("/tmp/x");
        QTest::newRow("another host") << QByteArray("file://server/tmp/x") << QByteArray();
        QTest::newRow("not a file") << QByteArray("https://example.org/x") << QByteArray();
    }
    void aDroppedUrlNamesTheFileExactly()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, native);
        const QString name = FileNameFromUrl(QUrl::fromEncoded(url));
        // An empty name is compared as empty bytes without passing through NativeFileName, which
        // refuses empty names.
        QCOMPARE(name.isEmpty() ? QByteArray() : NativeFileName(name), native);
    }

    void theDialogsShownNameIsMatchedBackToTheFile_data()
    {
        QTest::addColumn<bool>("saveDialog");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void theDialogsShownNameIsMatchedBackToTheFile()
    {
        QFETCH(bool, saveDialog);
        const QByteArray folder = NativeDir() + "/dialog-\xE9";
        QVERIFY(mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
        const QByteArray path = folder + "/chosen-\xFF.bin";
        QVERIFY(CreateNative(path, "abc"));
        // A second file with a valid name sits beside the chosen one, so the folder holds more
        // than one entry to match against.
        QVERIFY(CreateNative(folder + "/chosen-ok.bin", "other"));
        // The dialog shows, and hands back, names decoded as Qt decodes them.
        SetDialogResponder([&](const TDialogRequest &) { return TDialogAnswer{true, QFile::decodeName(path), {}}; });
        TOpenDialog openDialog;
        TSaveDialog saveDialog_;
        // Both kinds of dialog go through the same checks by way of the TFileDialog base.
        TFileDialog &dialog = saveDialog ? static_cast<TFileDialog &>(saveDialog_) : openDialog;
        QVERIFY(dialog.Execute());
        // The decoded name the dialog handed back must map to the native bytes of the one file
        // that shows it.
        QCOMPARE(NativeFileName(dialog.FileName()), path);

        // The name it starts with is shown the way its entries are.
        const QByteArray shownPath = NativeDir() + "/start-\xFF.bin";
        QVERIFY(CreateNative(shownPath, "abc"));
        // The name set holds the exact bytes, and the Qt dialog must preselect its decoded form,
        // the same form in which it lists entries.
        dialog.SetFileName(FileNameFromNative(shownPath));
        const auto shown = dialog.CreateDialog();
        QCOMPARE(shown->selectedFiles().value(0), QFile::decodeName(shownPath));
    }

    void aShownNameThatStandsForNoSingleFileIsRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<QString>("reason");
        // Both \xFF and \xFE decode to U+FFFD, so both files show as the same name; in the second
        // row, no file shows that name at all.
        QTest::newRow("two files show the same")
            << QList<QByteArray>{"twin-\xFF", "twin-\xFE"} << "more than one file shows that name";
        QTest::newRow("no file shows it") << QList<QByteArray>{} << "no file shows that name";
    }
    void aShownNameThatStandsForNoSingleFileIsRefused()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        for (const QByteArray &entry : entries)
            QVERIFY(CreateNative(QFile::encodeName(folder.path()) + '/' + entry, "x"));
        // The shown name ends in U+FFFD and cannot tell which bytes it stood for, so the save
        // dialog must throw EFOpenError with the reason instead of picking a file.
        const QString shown = folder.path() + QStringLiteral("/twin-") + QChar(QChar::ReplacementCharacter);
        SetDialogResponder([&](const TDialogRequest &) { return TDialogAnswer{true, shown, {}}; });
        TSaveDialog dialog;
        QString message;
        try {
            dialog.Execute();
        } catch (const EFOpenError &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Cannot use the name \"%1\" from the file dialog: it stands for bytes that "
                                         "are not valid UTF-8, and %2")
                              .arg(shown, reason));
        // The entries are counted before the folder is removed by bytes, which QTemporaryDir
        // cannot do for these names; an equal count means the dialog created no file.
        const qsizetype written = NativeEntries(folder.path()).size();
        RemoveTree(folder.path());
        QCOMPARE(written, entries.size()); // nothing written
    }
};

QTEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
