// The gap buffer that holds the document: random operations checked against
// a plain byte vector, with positions at the gap's edges, empty requests and
// requests that span the gap; and Prev and Next finding marked bytes on
// either side of the gap without closing it.
#include "configuration.h"
#include "hexeditor.h"
#include "hexmemorystream.h"
#include "leasedfile.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#include <vector>

namespace {

using TModel = std::vector<Byte>;

QByteArray Joined(const TDocumentSpans &spans)
{
    QByteArray bytes;
    for (const TByteSpan &piece : spans)
        bytes.append(reinterpret_cast<const char *>(piece.Data), qsizetype(piece.Size));
    return bytes;
}

QByteArray Bytes(const Byte *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Random operations on a store and on its model, with positions chosen near
// the gap's edges, the document's ends, or anywhere.
class TStoreExercise {
public:
    // Large exercises insert up to megabytes at once, so that the gap
    // grows past its reserve and large gaps give memory back.
    TStoreExercise(unsigned seed, bool large) : FRandom(seed), FLarge(large) {}

    // Starts from the file, mapped; its pages are replaced by the store's
    // own memory at random steps in between.
    bool MapFile(const QString &path, const QByteArray &bytes)
    {
        std::unique_ptr<TLeasedFile> file = TLeasedFile::Take(path);
        if (!file || !FStore.MapFile(std::move(file), [] {}))
            return false;
        FModel.assign(bytes.begin(), bytes.end());
        FStore.StartFileDetach();
        FEmptyingChance = 1000; // emptying the store ends the mapping

        return true;
    }

    // Puts the rest of the store's own memory in place.
    void FinishMapping() { FStore.WaitFileDetached(); }
    bool FileDetached() const { return FStore.FileDetached(); }

    void Step()
    {
        if (Pick(50) == 0)
            FStore.AdoptFilePieces();
        switch (Pick(7)) {
        case 0: Insert(); break;
        case 1: Remove(); break;
        case 2: Move(); break;
        case 3: Read(); break;
        case 4: Write(); break;
        case 5: Contiguous(); break;
        default: Resize(); break;
        }
    }

    // The store holds the model's bytes.
    bool Matches() const
    {
        return FStore.Size() == std::int64_t(FModel.size())
               && Joined(FStore.Spans()) == Bytes(FModel.data(), FModel.size());
    }

    QString Last() const { return FLast; }

private:
    int Pick(int n) { return int(FRandom() % unsigned(n)); }

    // A position in 0..limit, often at the gap or the ends.
    std::int64_t Position(std::int64_t limit)
    {
        const std::int64_t gap = FStore.GapPosition();
        std::int64_t pos = 0;
        switch (Pick(6)) {
        case 0: pos = gap; break;
        case 1: pos = gap - 1 - Pick(3); break;
        case 2: pos = gap + 1 + Pick(3); break;
        case 3: pos = limit; break;
        case 4: pos = 0; break;
        default: pos = limit > 0 ? std::int64_t(FRandom() % std::uint64_t(limit + 1)) : 0; break;
        }
        return std::clamp<std::int64_t>(pos, 0, limit);
    }

    // A count from pos within size, often 0, 1, or one that spans the gap.
    std::int64_t Count(std::int64_t pos, std::int64_t size)
    {
        const std::int64_t room = size - pos;
        std::int64_t count = 0;
        switch (Pick(4)) {
        case 0: count = 0; break;
        case 1: count = 1; break;
        case 2: count = FStore.GapPosition() - pos + 1 + Pick(5); break; // across the gap
        default: count = room > 0 ? std::int64_t(FRandom() % std::uint64_t(room + 1)) : 0; break;
        }
        return std::clamp<std::int64_t>(count, 0, room);
    }

    TModel RandomBytes(std::int64_t count)
    {
        TModel bytes{TModel(std::size_t(count))};
        for (Byte &b : bytes)
            b = Byte(FRandom());
        return bytes;
    }

    void Insert()
    {
        const std::int64_t pos = Position(FStore.Size());
        const std::int64_t count = Pick(3) == 0 ? Pick(FLarge ? 3 << 20 : 5000) : Pick(4);
        const TModel bytes = RandomBytes(count);
        const bool zero = Pick(5) == 0;
        FLast = QStringLiteral("insert %1 at %2").arg(count).arg(pos);
        FStore.Insert(pos, zero ? nullptr : bytes.data(), count);
        FModel.insert(FModel.begin() + pos, std::size_t(count), 0);
        if (!zero)
            std::copy(bytes.begin(), bytes.end(), FModel.begin() + pos);
    }

    void Remove()
    {
        const std::int64_t pos = Position(FStore.Size());
        const std::int64_t count = Count(pos, FStore.Size());
        FLast = QStringLiteral("remove %1 at %2").arg(count).arg(pos);
        FStore.Remove(pos, count);
        FModel.erase(FModel.begin() + pos, FModel.begin() + pos + count);
    }

    void Move()
    {
        const std::int64_t from = Position(FStore.Size());
        const std::int64_t count = Count(from, FStore.Size());
        const std::int64_t to = std::min(Position(FStore.Size()), FStore.Size() - count);
        FLast = QStringLiteral("move %1 from %2 to %3").arg(count).arg(from).arg(to);
        FStore.MoveData(to, from, count);
        const TModel moved(FModel.begin() + from, FModel.begin() + from + count);
        std::copy(moved.begin(), moved.end(), FModel.begin() + to);
    }

    void Read()
    {
        const std::int64_t pos = Position(FStore.Size());
        const std::int64_t count = Count(pos, FStore.Size());
        const std::int64_t gap = FStore.GapPosition();
        TModel out{TModel(std::size_t(count))};
        FLast = QStringLiteral("read %1 at %2").arg(count).arg(pos);
        FStore.CopyOut(pos, out.data(), count);
        QCOMPARE(FStore.GapPosition(), gap); // reading never moves the gap
        QCOMPARE(out, TModel(FModel.begin() + pos, FModel.begin() + pos + count));
    }

    void Write()
    {
        const std::int64_t pos = Position(FStore.Size());
        const std::int64_t count = Count(pos, FStore.Size());
        const std::int64_t gap = FStore.GapPosition();
        const TModel bytes = RandomBytes(count);
        FLast = QStringLiteral("write %1 at %2").arg(count).arg(pos);
        FStore.CopyIn(pos, bytes.data(), count);
        QCOMPARE(FStore.GapPosition(), gap);
        std::copy(bytes.begin(), bytes.end(), FModel.begin() + pos);
    }

    void Contiguous()
    {
        const std::int64_t pos = Position(FStore.Size());
        const std::int64_t count = Count(pos, FStore.Size());
        FLast = QStringLiteral("contiguous %1 at %2").arg(count).arg(pos);
        const Byte *data = FStore.Contiguous(pos, count);
        const std::int64_t gap = FStore.GapPosition();
        QVERIFY2(gap <= pos || gap >= pos + count, "the gap lies inside a contiguous range");
        QCOMPARE(Bytes(data, std::size_t(count)), Bytes(FModel.data() + pos, std::size_t(count)));
    }

    void Resize()
    {
        const std::int64_t size = Pick(FEmptyingChance) == 0 ? 0 : Position(FStore.Size() + 100);
        FLast = QStringLiteral("set size %1").arg(size);
        const std::int64_t kept = std::min<std::int64_t>(size, FModel.size());
        FStore.SetSize(size);
        FModel.resize(std::size_t(size));
        // Added bytes have no defined value: give both the same.
        if (size > kept) {
            const TModel bytes = RandomBytes(size - kept);
            FStore.CopyIn(kept, bytes.data(), size - kept);
            std::copy(bytes.begin(), bytes.end(), FModel.begin() + kept);
        }
    }

    std::mt19937 FRandom;
    bool FLarge;
    int FEmptyingChance = 4; // one in this many resizes empties the store
    THexMemoryStream FStore;
    TModel FModel;
    QString FLast;
};

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("bin"))));
        SetConfigPlaces(TConfigPlaces{FDir.filePath(QStringLiteral("bin/sorvane")), FDir.filePath(QStringLiteral("config"))});
    }

    void cleanupTestCase() { SetConfigPlaces(std::nullopt); }

    void randomOperationsMatchAByteVector_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("mappedFileSize"); // 0: the store starts empty
        for (unsigned seed : {1u, 2u, 3u})
            QTest::addRow("small, seed %u", seed) << seed << false << 20000 << 0;
        for (unsigned seed : {4u, 5u})
            QTest::addRow("large, seed %u", seed) << seed << true << 400 << 0;
        // Pieces of the file are replaced while the operations go on.
        QTest::addRow("mapped file, small, seed 6") << 6u << false << 20000 << (9 << 20) + 123;
        QTest::addRow("mapped file, large, seed 7") << 7u << true << 400 << (17 << 20) + 4096;
    }

    void randomOperationsMatchAByteVector()
    {
        QFETCH(unsigned, seed);
        QFETCH(bool, large);
        QFETCH(int, steps);
        QFETCH(int, mappedFileSize);
        TStoreExercise exercise(seed, large);
        if (mappedFileSize > 0) {
            QByteArray bytes(mappedFileSize, Qt::Uninitialized);
            for (int i = 0; i < mappedFileSize; ++i)
                bytes[i] = char(i * 13 + (i >> 12));
            const QString path = FDir.filePath(QStringLiteral("mapped.bin"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            QVERIFY2(exercise.MapFile(path, bytes), "the file could not be mapped");
            QVERIFY(exercise.Matches());
        }
        for (int i = 0; i < steps; ++i) {
            exercise.Step();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1: %2").arg(i).arg(exercise.Last())));
            QVERIFY2(exercise.Matches(), qPrintable(QStringLiteral("after step %1: %2").arg(i).arg(exercise.Last())));
        }
        exercise.FinishMapping();
        QVERIFY(exercise.FileDetached());
        QVERIFY(exercise.Matches());
    }

    void requestsOutsideTheDocumentAreRefused()
    {
        THexMemoryStream store;
        store.Insert(0, "abcdef", 6);
        store.Insert(3, "XY", 2); // the gap now lies after "abcXY"
        Byte out[16];
        for (const auto &call : std::vector<std::function<void()>>{
                 [&] { store.CopyOut(-1, out, 2); }, [&] { store.CopyOut(7, out, 2); },
                 [&] { store.CopyOut(0, out, -1); }, [&] { store.Remove(4, 5); },
                 [&] { store.Insert(9, "z", 1); }, [&] { store.MoveData(0, 7, 2); },
                 [&] { store.Contiguous(2, 7); }, [&] { store.ByteAddress(8); }})
            QCOMPARE(ErrorOf(call), QStringLiteral("Data position/length out of data bounds"));
        QCOMPARE(Joined(store.Spans()), QByteArray("abcXYdef"));
    }

    // Prev and Next scan both sides of the gap in place: a marked byte on
    // the far side is found, and the gap stays where typing left it.
    void prevAndNextFindMarkedBytesAcrossTheGap_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("marked");
        QTest::newRow("Next from before the gap to after it") << "Next" << 3 << 300;
        QTest::newRow("Next from after the gap") << "Next" << 250 << 300;
        QTest::newRow("Next to the first byte after the gap") << "Next" << 3 << 201;
        QTest::newRow("Prev from after the gap to before it") << "Prev" << 300 << 10;
        QTest::newRow("Prev to the last byte before the gap") << "Prev" << 300 << 200;
        QTest::newRow("Prev within the part before the gap") << "Prev" << 150 << 10;
    }

    void prevAndNextFindMarkedBytesAcrossTheGap()
    {
        QFETCH(QString, button);
        QFETCH(int, start);
        QFETCH(int, marked);
        TForm1 form;
        form.show();
        THexEditor &editor = *form.HexEditor1;
        QByteArray bytes(400, 'a');
        bytes[marked] = 0x01;
        LoadBytes(editor, bytes.left(200) + bytes.mid(201));
        // Typing the byte at 200 puts the gap right after it.
        editor.InsertBuffer(bytes.constData() + 200, 1, 200);
        QCOMPARE(editor.DataSpans()[0].Size, std::size_t(201));
        QCOMPARE(Joined(editor.DataSpans()), bytes);

        editor.Seek(start, 0);
        QTest::mouseClick(button == QLatin1String("Next") ? form.Button3 : form.Button2, Qt::LeftButton);
        QCOMPARE(editor.GetCursorPos(), marked);
        QCOMPARE(editor.DataSpans()[0].Size, std::size_t(201)); // the scan left the gap alone
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
