// Byte-class scans: fixed edge cases on every path, bounds of the memory they
// read, and a randomized comparison of the vector paths with the table loop.
#include "byteclassscan.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

// Registering the path enum and the set type lets them serve as QTest data columns and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TByteScanPath)
Q_DECLARE_METATYPE(TByteSet)

namespace {

// Each pair is an inclusive range, so SetOf({{0, 9}, {11, 12}}) holds the values 0 to 9, 11 and 12
// but not 10; a pair with first above last adds nothing.
TByteSet SetOf(std::initializer_list<std::pair<int, int>> ranges)
{
    TByteSet set{};
    for (const auto &[first, last] : ranges)
        set.AddRange(std::uint8_t(first), std::uint8_t(last));
    return set;
}

TByteSet DefaultMarkedSet()
{
    // Leaves out 10, 13 and the printable values 32 to 126, so '\n', '\r', '~' and the filler 'a'
    // are never marked, while tab (9), NUL and every value from 127 up are.
    return SetOf({{0, 9}, {11, 12}, {14, 31}, {127, 255}});
}

const char *PathName(TByteScanPath path)
{
    // Gives the names used in row names and failure messages; any value outside the three cases
    // yields "?".
    switch (path) {
    case TByteScanPath::Table: return "table";
    case TByteScanPath::Ssse3: return "ssse3";
    case TByteScanPath::Avx2: return "avx2";
    }
    return "?";
}

std::vector<TByteScanPath> AvailablePaths()
{
    std::vector<TByteScanPath> paths;
    // Paths are tried in this fixed order and only available ones are kept, so Table comes first
    // when available; bestPathIsAvailable compares with back(), and the randomized test takes
    // fewer than two entries to mean no vector path.
    for (TByteScanPath path : {TByteScanPath::Table, TByteScanPath::Ssse3, TByteScanPath::Avx2})
        if (ByteScanPathAvailable(path))
            paths.push_back(path);
    return paths;
}

// A buffer of `size` bytes of 'a' with the given bytes placed in it.
QByteArray Buffer(int size, std::initializer_list<std::pair<int, int>> placed)
{
    // Positions must lie inside size; each value is stored through a char cast, so 0xFF becomes
    // the byte 255.
    QByteArray data(size, 'a');
    for (const auto &[position, value] : placed)
        data[position] = char(value);
    return data;
}

const std::uint8_t *Bytes(const QByteArray &data)
{
    // The pointer is only good while data lives and is not modified, which holds for each QFETCHed
    // copy during one test row.
    return reinterpret_cast<const std::uint8_t *>(data.constData());
}

} // namespace

class TestByteClassScan : public QObject {
    Q_OBJECT

private slots:
    void scansFindTheFirstAndLastMarkedByteInTheRange_data();
    void scansFindTheFirstAndLastMarkedByteInTheRange();
    void scansNeverReadOutsideTheRange();
    void vectorPathsAgreeWithTheTableLoopOnRandomInput();
    void bestPathIsAvailable();
    void twoPieceScansAgreeWithOneBlockAtEverySplit();
};

void TestByteClassScan::scansFindTheFirstAndLastMarkedByteInTheRange_data()
{
    // Columns run in the same order as the values streamed in by addRow below.
    QTest::addColumn<TByteScanPath>("path");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<TByteSet>("set");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // first and last are indexes into the whole buffer, -1 when no byte matches; the range is
    // half-open, so [7, 8) scans only index 7 and [17, 283) with the full set ends at 282.
    struct TCase {
        const char *name;
        QByteArray data;
        int from, to;
        TByteSet set;
        int first, last;
    };
    const TByteSet marked = DefaultMarkedSet();
    // In the "marks only outside the range" case the marked bytes sit at 10 and 290, one before
    // from and exactly at to, so both scans must return -1; the next case moves them to 11 and
    // 289, just inside. In the nibble case only 0xC8 is in the set, and 0x48, 0xC9, 0x88 and 0x08
    // each share one nibble with it, so a scan matching on part of the value would report 10, 20,
    // 30 or 300 instead of 200 and 400.
    const TCase cases[] = {
        {"empty range on a marked byte", Buffer(100, {{40, 0}}), 40, 40, marked, -1, -1},
        {"reversed range", Buffer(100, {{40, 0}}), 60, 20, marked, -1, -1},
        {"empty buffer", QByteArray(), 0, 0, marked, -1, -1},
        {"nothing marked", Buffer(300, {{0, '\n'}, {150, '\r'}, {299, '~'}}), 0, 300, marked, -1, -1},
        {"marks only outside the range", Buffer(300, {{10, 0x7F}, {290, 0x80}}), 11, 290, marked, -1, -1},
        {"match at first and last position", Buffer(300, {{11, 0xFF}, {289, 0x01}}), 11, 290, marked, 11, 289},
        {"one match in a short range", Buffer(40, {{5, 0x1F}}), 3, 9, marked, 5, 5},
        {"one byte range", Buffer(40, {{7, 0x80}}), 7, 8, marked, 7, 7},
        {"unaligned ends, long range", Buffer(1000, {{1, 200}, {3, 14}, {997, 12}, {998, 'z'}}), 1, 999, marked, 1, 997},
        {"match in the last partial block", Buffer(1000, {{990, 0xC3}}), 5, 995, marked, 990, 990},
        {"match in the first partial block", Buffer(1000, {{7, 0xC3}}), 5, 995, marked, 7, 7},
        {"high value among its nibble neighbours",
         Buffer(500, {{10, 0x48}, {20, 0xC9}, {30, 0x88}, {200, 0xC8}, {300, 0x08}, {400, 0xC8}}),
         0, 500, SetOf({{0xC8, 0xC8}}), 200, 400},
        {"low value, not its high twin", Buffer(500, {{10, 0xC8}, {250, 0x48}, {490, 0xC8}}), 0, 500,
         SetOf({{0x48, 0x48}}), 250, 250},
        {"only values above 127", Buffer(500, {{50, 0x7F}, {60, 0x80}, {70, 0xFF}, {80, 0x00}}), 0, 500,
         SetOf({{128, 255}}), 60, 70},
        {"full set", Buffer(300, {}), 17, 283, SetOf({{0, 255}}), 17, 282},
        {"empty set", Buffer(300, {{3, 0}, {100, 255}}), 0, 300, TByteSet{}, -1, -1},
    };
    // Every case is added once per available path, giving rows such as "table: empty buffer".
    for (TByteScanPath path : AvailablePaths())
        for (const TCase &c : cases)
            QTest::addRow("%s: %s", PathName(path), c.name)
                << path << c.data << c.from << c.to << c.set << c.first << c.last;
}

void TestByteClassScan::scansFindTheFirstAndLastMarkedByteInTheRange()
{
    QFETCH(TByteScanPath, path);
    QFETCH(QByteArray, data);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(TByteSet, set);
    QFETCH(int, first);
    QFETCH(int, last);
    // Both scans get the buffer start plus indexes, not a pointer to from, so the expected results
    // are absolute positions.
    QCOMPARE(FindFirstInByteClass(path, Bytes(data), std::size_t(from), std::size_t(to), set),
             std::ptrdiff_t(first));
    QCOMPARE(FindLastInByteClass(path, Bytes(data), std::size_t(from), std::size_t(to), set),
             std::ptrdiff_t(last));
}

// Ranges that touch an unreadable page on either side: any read past the
// range ends the test with a fault.
void TestByteClassScan::scansNeverReadOutsideTheRange()
{
    // Three pages are mapped and the outer two made unreadable, leaving a readable middle page
    // filled with 'a', which the default set never marks, so every correct scan returns -1.
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    void *mapping = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mapping != MAP_FAILED);
    auto *base = static_cast<std::uint8_t *>(mapping);
    std::uint8_t *middle = base + page;
    std::fill(middle, middle + page, std::uint8_t('a'));
    QCOMPARE(mprotect(base, page, PROT_NONE), 0);
    QCOMPARE(mprotect(middle + page, page, PROT_NONE), 0);
    const TByteSet set = DefaultMarkedSet();
    for (TByteScanPath path : AvailablePaths()) {
        // Lengths 0 to 200 span several vector widths; atStart begins right after the first guard
        // page and atEnd ends right where the second begins, so a read past either end of the
        // range touches a guard page.
        for (std::size_t length = 0; length <= 200; ++length) {
            const std::uint8_t *atStart = middle;
            const std::uint8_t *atEnd = middle + page - length;
            QCOMPARE(FindFirstInByteClass(path, atStart, 0, length, set), std::ptrdiff_t(-1));
            QCOMPARE(FindLastInByteClass(path, atStart, 0, length, set), std::ptrdiff_t(-1));
            QCOMPARE(FindFirstInByteClass(path, atEnd, 0, length, set), std::ptrdiff_t(-1));
            QCOMPARE(FindLastInByteClass(path, atEnd, 0, length, set), std::ptrdiff_t(-1));
        }
    }
    munmap(mapping, 3 * page);
}

void TestByteClassScan::vectorPathsAgreeWithTheTableLoopOnRandomInput()
{
    const std::vector<TByteScanPath> paths = AvailablePaths();
    if (paths.size() < 2)
        QSKIP("this processor has no vector path");
    // The seed comes from the global generator and appears in every failure message, so a failing
    // round can be rerun by seeding QRandomGenerator with it.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 20000; ++round) {
        // Sets from empty to full; data mostly outside the set so that the
        // first and last matches fall anywhere, including near the ends.
        TByteSet set{};
        // setDensity is a percentage from 0 to 100; since bounded(100) is always below 100, a
        // density of 100 gives the full set and 0 the empty one.
        const int setDensity = random.bounded(101);
        for (int value = 0; value < 256; ++value)
            if (int(random.bounded(100)) < setDensity)
                set.Add(std::uint8_t(value));
        // inside and outside split the 256 values between them, so together they always hold all
        // 256.
        std::vector<std::uint8_t> inside, outside;
        for (int value = 0; value < 256; ++value)
            (set.Contains(std::uint8_t(value)) ? inside : outside).push_back(std::uint8_t(value));
        // data has one byte beyond size; from and to are at most size, so that byte never falls
        // inside a range.
        const int size = random.bounded(400);
        // Half the rounds draw 0 to 19 hits per thousand bytes for sparse matches, the other half
        // 0 to 1000.
        const int hitPerMille = random.bounded(2) ? random.bounded(20) : random.bounded(1001);
        std::vector<std::uint8_t> data(std::size_t(size) + 1);
        for (auto &byte : data) {
            // With an empty set the pool is always outside, and with a full set it is always
            // inside, so pool is never empty.
            const bool hit = inside.size() && (outside.empty() || int(random.bounded(1000)) < hitPerMille);
            const auto &pool = hit ? inside : outside;
            byte = pool[random.bounded(int(pool.size()))];
        }
        // from and to are drawn independently, so about half the ranges are reversed or empty and
        // must give -1 on every path.
        const std::size_t from = random.bounded(size + 1);
        const std::size_t to = random.bounded(size + 1);
        // The table loop's results are the reference each available path must match.
        const std::ptrdiff_t first = FindFirstInByteClass(TByteScanPath::Table, data.data(), from, to, set);
        const std::ptrdiff_t last = FindLastInByteClass(TByteScanPath::Table, data.data(), from, to, set);
        for (TByteScanPath path : paths) {
            const QString where = QStringLiteral("seed %1 round %2 path %3 range [%4, %5)")
                                      .arg(seed).arg(round).arg(QLatin1String(PathName(path)))
                                      .arg(from).arg(to);
            QVERIFY2(FindFirstInByteClass(path, data.data(), from, to, set) == first, qPrintable(where));
            QVERIFY2(FindLastInByteClass(path, data.data(), from, to, set) == last, qPrintable(where));
        }
    }
}

void TestByteClassScan::bestPathIsAvailable()
{
    // The chosen path has to be both available and the last one AvailablePaths lists.
    const TByteScanPath best = BestByteScanPath();
    QVERIFY(ByteScanPathAvailable(best));
    // No available path is faster than the chosen one.
    QCOMPARE(best, AvailablePaths().back());
}

void TestByteClassScan::twoPieceScansAgreeWithOneBlockAtEverySplit()
{
    // 100 bytes with marked values at 0, 31, 32, 63 and 99; every split
    // point and a spread of ranges, including ranges that cross the split.
    std::vector<std::uint8_t> data(100, 'a');
    // Marks sit at both ends of the data and at 31, 32 and 63; the set holds only 0x01, so 'a'
    // never matches.
    for (int pos : {0, 31, 32, 63, 99})
        data[std::size_t(pos)] = 0x01;
    const TByteSet set = TByteSet::Of(0x01);
    // Splits run from 0 to 100, so the first and the last piece are each empty once.
    for (std::size_t split = 0; split <= data.size(); ++split) {
        const TDocumentSpans spans{TByteSpan{data.data(), split},
                                   TByteSpan{data.data() + split, data.size() - split}};
        // from steps by 7 and to by 5 from from, giving ranges such as [0, 0), [0, 5) and [7, 12),
        // many of which cross the split.
        for (std::size_t from = 0; from <= data.size(); from += 7) {
            for (std::size_t to = from; to <= data.size(); to += 5) {
                // The span overloads take no path, and their results must equal those of the
                // single-pointer overloads on the same data.
                QCOMPARE(FindFirstInByteClass(spans, from, to, set), FindFirstInByteClass(data.data(), from, to, set));
                QCOMPARE(FindLastInByteClass(spans, from, to, set), FindLastInByteClass(data.data(), from, to, set));
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestByteClassScan)
#include "tst_byteclassscan.moc"
