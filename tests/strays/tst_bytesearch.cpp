// The search for a run of bytes against a plain search, at every position
// around the vector blocks' edges and the buffer's end.
#include "bytesearch.h"

#include <QtTest>

#include <string>

class TestByteSearch : public QObject {
    Q_OBJECT
private slots:
    void findsWhereAPlainSearchDoes_data();
    void findsWhereAPlainSearchDoes();
};

void TestByteSearch::findsWhereAPlainSearchDoes_data()
{
    // Each row pairs a needle with a filler that is repeated to build the text.
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QByteArray>("filler");
    QTest::newRow("marker in text of its letters") << QByteArray("sorvane-allow") << QByteArray("sow sorvane allow ");
    // The filler has the needle's length and the same first and last bytes, differing only in the
    // middle, so a search that compares only the ends would report false matches.
    QTest::newRow("first and last bytes match, middle not") << QByteArray("sorvane-allow") << QByteArray("sorvane_allow");
    QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("aab bba ");
    QTest::newRow("one byte") << QByteArray("\xFF") << QByteArray("\x01\xFE");
    // "xxx." never holds "xxxx", but a placed needle can join a run of x before it: writing it at
    // 1 in "xxx.xxx." gives "xxxxxxx.", whose first match is at 0, not 1.
    QTest::newRow("repeated byte") << QByteArray("xxxx") << QByteArray("xxx.");
}

void TestByteSearch::findsWhereAPlainSearchDoes()
{
    QFETCH(QByteArray, needle);
    QFETCH(QByteArray, filler);
    // Sizes 0 to 99 place the text's end, and so the needle's, at every offset around block edges.
    for (int size = 0; size < 100; ++size) {
        QByteArray text;
        // The filler is repeated at least up to size and then cut to exactly size bytes.
        while (text.size() < size)
            text += filler;
        text.truncate(size);
        const std::string plain(text.constData(), std::size_t(text.size()));
        // FindBytes gets the raw bytes and the needle's exact length, so zero or high bytes in
        // either are searched like any other.
        const auto find = [&](const std::string &in) {
            return FindBytes(reinterpret_cast<const std::uint8_t *>(in.data()), in.size(),
                             std::string_view(needle.constData(), std::size_t(needle.size())));
        };
        const auto expected = [&](const std::string &in) {
            // The count form of find compares needle.size() bytes, and npos becomes -1 to match a
            // miss.
            const std::size_t at = in.find(needle.constData(), 0, std::size_t(needle.size()));
            return at == std::string::npos ? std::ptrdiff_t(-1) : std::ptrdiff_t(at);
        };
        QCOMPARE(find(plain), expected(plain));
        // The needle at every place in the text, one at a time.
        for (int at = 0; at + needle.size() <= size; ++at) {
            std::string with = plain;
            with.replace(std::size_t(at), std::size_t(needle.size()), needle.constData(), std::size_t(needle.size()));
            QCOMPARE(find(with), expected(with));
        }
    }
}

QTEST_APPLESS_MAIN(TestByteSearch)
#include "tst_bytesearch.moc"
