// Files in another encoding: what ICU's detection makes of real sentences,
// and the conversion to UTF-8 in pieces, against ICU's own conversion of
// the whole text.
#include "conversionpreview.h"
#include "encodingguess.h"
#include "utf8conversion.h"

#include <QtTest>
#include <unicode/ucnv.h>

namespace {

// The sentence in the encoding, by ICU.
QByteArray Encoded(const QString &text, const char *encoding)
{
    // ucnv_convert takes the target encoding first and the source second; the output buffer allows
    // 4 bytes per UTF-16 unit plus 16, and any failure gives an empty array, which the tests
    // reject with QVERIFY(!bytes.isEmpty()).
    UErrorCode error = U_ZERO_ERROR;
    std::string bytes(std::size_t(text.size()) * 4 + 16, '\0');
    const int32_t length = ucnv_convert(encoding, "UTF-16LE", bytes.data(), int32_t(bytes.size()),
                                        reinterpret_cast<const char *>(text.utf16()), int32_t(text.size() * 2),
                                        &error);
    if (U_FAILURE(error))
        return {};
    return QByteArray(bytes.data(), length);
}

TDocumentSpans Spans(const QByteArray &bytes)
{
    // The whole array is the first span and the second is empty, as a document not split in two.
    return {TByteSpan{reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())},
            TByteSpan{}};
}

// A change as "E9 é ×2 at 1:2 (0x1)", or "93 FA 日 ×2 at 1:1" for a
// character of the result ("-" for no bytes).
QString ChangeText(const TConversionChange &change)
{
    // Bytes are shown as upper-case hex pairs separated by spaces, a change without a character
    // reads "(unmapped)", and the hex offset is added only when the change has one.
    QString text = change.Bytes.empty() ? QStringLiteral("-")
                                        : QString::fromLatin1(QByteArray::fromStdString(change.Bytes).toHex(' ').toUpper());
    text += QStringLiteral(" %1 ×%2 at %3:%4")
                .arg(change.Character.empty() ? QStringLiteral("(unmapped)") : QString::fromStdString(change.Character))
                .arg(change.Count)
                .arg(change.First.Line)
                .arg(change.First.Column);
    if (change.Offset)
        text += QStringLiteral(" (0x%1)").arg(*change.Offset, 0, 16);
    return text;
}

} // namespace

// Registering the two enums lets them serve as data columns.
Q_DECLARE_METATYPE(TByteScanPath)
Q_DECLARE_METATYPE(TByteOrderMark)

class TestEncodings : public QObject {
    Q_OBJECT

private slots:
    // Sentences of some length in their languages' usual encodings are
    // named; ASCII and UTF-8 get no guess; a word or two only a weak one.
    void guessesTheEncoding_data()
    {
        // An empty expected name means no guess; sure is only checked when a name was guessed.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // empty: no guess
        QTest::addColumn<bool>("sure");
        const QString french = QStringLiteral("Le café de la gare était fermé ; nous avons pris un thé à l’hôtel, "
                                              "près de la fenêtre, où l’on voyait la mer et les bateaux – « naïf », "
                                              "disait-elle.");
        const QString russian = QStringLiteral("Вчера вечером мы долго гуляли по городу, смотрели на реку и "
                                               "разговаривали о книгах, которые прочитали этим летом.");
        const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, když se večer vracel domů "
                                             "přes řeku a louky plné čerstvé trávy.");
        const QString czechMore = QStringLiteral(" Na náměstí stál starý kostel, u kterého se lidé scházeli každou "
                                                 "neděli ráno a povídali si o všem, co se v týdnu stalo.");
        const QString greek = QStringLiteral("Η γρήγορη καφέ αλεπού πηδά πάνω από τον τεμπέλη σκύλο, και μετά "
                                             "τρέχει στο δάσος για να βρει την οικογένειά της.");
        // The Czech text guessed with certainty is two sentences long, while the same encoding on
        // only the first sentence must be named but not sure.
        QTest::newRow("French, Windows-1252") << Encoded(french, "windows-1252") << "windows-1252" << true;
        QTest::newRow("Russian, Windows-1251") << Encoded(russian, "windows-1251") << "windows-1251" << true;
        QTest::newRow("Russian, KOI8-R") << Encoded(russian, "KOI8-R") << "KOI8-R" << true;
        QTest::newRow("Czech, Windows-1250") << Encoded(czech + czechMore, "windows-1250") << "windows-1250" << true;
        QTest::newRow("Czech, one sentence: unsure") << Encoded(czech, "windows-1250") << "windows-1250" << false;
        QTest::newRow("Greek, ISO-8859-7") << Encoded(greek, "ISO-8859-7") << "ISO-8859-7" << true;
        // The two bytes FF FE come before the little-endian text as its byte-order mark.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + Encoded(french, "UTF-16LE") << "UTF-16LE"
                                           << true;
        // Valid UTF-8, plain ASCII and a single word with one high byte all expect no name.
        QTest::newRow("UTF-8") << french.toUtf8() << QString() << false;
        QTest::newRow("ASCII") << QByteArray("plain text\n") << QString() << false;
        QTest::newRow("one word") << QByteArray("Caf\xE9\n") << QString() << false;
    }
    void guessesTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, sure);
        // An empty array here means Encoded failed, not that an empty input was intended.
        QVERIFY(!bytes.isEmpty());
        const TEncodingGuess guess = GuessEncoding(Spans(bytes));
        QCOMPARE(QString::fromStdString(guess.Name), expected);
        // guess.Sure() is only meaningful once a name was found.
        if (guess.Known())
            QCOMPARE(guess.Sure(), sure);
    }

    // The conversion in two pieces, split anywhere, gives ICU's conversion
    // of the whole, on each path of single-byte encodings; bytes the
    // encoding does not map are counted at their offsets and nothing is
    // guessed for them.
    void convertsInPieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QList<quint64>>("unmapped");
        QTest::addColumn<TByteScanPath>("path");
        // Every single-byte row is added twice, once on Avx2 and once on Table, named "words".
        const auto row = [](const char *name, const QByteArray &bytes, const QString &encoding,
                            const QList<quint64> &unmapped) {
            QTest::addRow("%s, AVX2", name) << bytes << encoding << unmapped << TByteScanPath::Avx2;
            QTest::addRow("%s, words", name) << bytes << encoding << unmapped << TByteScanPath::Table;
        };
        // The longer text holds characters Windows-1252 lacks, so it is used only for the UTF-16
        // rows; the Windows-1252 row encodes a shorter sentence.
        const QString text = QStringLiteral("Grüße – “naïve” 𝄞 € 日本語 ok\r\n");
        row("Windows-1252", Encoded(QStringLiteral("Grüße – “naïve” € ok\r\n"), "windows-1252"), "windows-1252", {});
        // Every byte value, after runs of ASCII of every length from none
        // to past two blocks, and so on both sides of each block's end.
        QByteArray everyByte;
        // For each value v, a run of (v * 7) % 71 letters (0 to 70 long) comes before the byte (v
        // * 37) % 256; as 37 is odd, that byte covers all 256 values, once each. For v = 1 that is
        // seven 'b' then 0x25.
        for (int value = 0; value < 256; ++value) {
            everyByte += QByteArray((value * 7) % 71, char('a' + value % 26));
            everyByte += char((value * 37) % 256);
        }
        row("Windows-1252, every byte", everyByte, "windows-1252", {});
        row("ISO-8859-1, every byte", everyByte, "ISO-8859-1", {});
        // EBCDIC: ASCII is not kept as it is.
        row("IBM037, every byte", everyByte, "ibm-37", {});
        row("ISO-8859-2", Encoded(QStringLiteral("Łódź, żółw\n"), "ISO-8859-2"), "iso-8859-2", {});
        // Unmapped offsets count bytes of the whole input: 100 'x' put 0xD2 at 100, and 69 'y'
        // then put 0xFF at 170; 0xE1 at 171 maps and is not listed.
        row("Windows-1253, unmapped", QByteArray("a\xD2" "b\xFF"), "windows-1253", {1, 3});
        row("Windows-1253, unmapped far in", QByteArray(100, 'x') + "\xD2" + QByteArray(69, 'y') + "\xFF\xE1"
                                                  + QByteArray(40, 'z'),
            "windows-1253", {100, 170});
        // Rows for the multi-byte encodings run only on Avx2.
        QTest::newRow("UTF-16LE, a pair") << Encoded(text, "UTF-16LE") << "UTF-16LE" << QList<quint64>()
                                          << TByteScanPath::Avx2;
        QTest::newRow("UTF-16BE with BOM") << Encoded(QStringLiteral("\uFEFF") + text, "UTF-16BE") << "UTF-16BE"
                                           << QList<quint64>() << TByteScanPath::Avx2;
        QTest::newRow("Shift_JIS") << Encoded(QStringLiteral("日本語のテキスト\n"), "Shift_JIS") << "Shift_JIS"
                                   << QList<quint64>() << TByteScanPath::Avx2;
        // 82 A0 and 'z' convert, leaving 0xFF at byte 3 as the one unmapped byte.
        QTest::newRow("Shift_JIS, unmapped") << QByteArray("\x82\xA0z\xFF") << "Shift_JIS" << QList<quint64>{3}
                                             << TByteScanPath::Avx2;
    }
    void convertsInPieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QList<quint64>, unmapped);
        QFETCH(TByteScanPath, path);
        QVERIFY(!bytes.isEmpty());
        // If AVX2 is missing, every Avx2 row is skipped, not run on another path.
        if (!ByteScanPathAvailable(path))
            QSKIP("the processor lacks this path");
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        std::string expected;
        // ICU's reference is only built when nothing is unmapped; otherwise only the offsets and
        // their count are compared.
        if (unmapped.isEmpty()) {
            UErrorCode error = U_ZERO_ERROR;
            expected.resize(std::size_t(bytes.size()) * 4 + 16);
            const int32_t length = ucnv_convert("UTF-8", encoding.toLatin1().constData(), expected.data(),
                                                int32_t(expected.size()), bytes.constData(), int32_t(bytes.size()),
                                                &error);
            QVERIFY(U_SUCCESS(error));
            expected.resize(std::size_t(length));
        }
        TByteBuffer out;
        // Splits cover every cut, from an empty first piece to an empty last one, and a fresh
        // conversion each time keeps any state from carrying between splits.
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            TUtf8Conversion conversion(encoding.toStdString(), path);
            // What a piece adds comes after what the buffer held.
            out.Clear();
            // The "before" prefix checks that Convert appends to the buffer instead of overwriting
            // it.
            out.Append("before");
            // The flag is false for the first piece and true only for the final one.
            conversion.Convert(data, std::size_t(split), false, out);
            conversion.Convert(data + split, std::size_t(bytes.size() - split), true, out);
            const std::vector<std::uint64_t> &offsets = conversion.UnmappedOffsets();
            // The offsets must match for every split, so they count from the start of the whole
            // input, not from the piece they fall in.
            QCOMPARE(QList<quint64>(offsets.begin(), offsets.end()), unmapped);
            QCOMPARE(conversion.UnmappedCount(), std::uint64_t(unmapped.size()));
            if (unmapped.isEmpty())
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.Data()), qsizetype(out.Size())),
                         "before" + QByteArray::fromStdString(expected));
        }
    }

    // The byte-order mark at the start of the result is added or removed
    // as asked, wherever the pieces are cut, and never a second time.
    void addsOrRemovesTheByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<TByteOrderMark>("mark");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<TByteOrderMark>("change");
        // bom is the UTF-8 form of U+FEFF; utf16 is FF FE and then "hé\r\n" in little-endian
        // units, which converts to utf8.
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray("h\0\xE9\0\r\0\n\0", 8);
        const QByteArray latin("h\xE9\r\n");
        const QByteArray utf8("h\xC3\xA9\r\n");
        QTest::newRow("UTF-16LE, kept") << utf16 << "UTF-16LE" << TByteOrderMark::Keep << bom + utf8
                                        << TByteOrderMark::Keep;
        QTest::newRow("UTF-16LE, removed") << utf16 << "UTF-16LE" << TByteOrderMark::Remove << utf8
                                           << TByteOrderMark::Remove;
        // Add on a text that already begins with a mark outputs one mark and reports Keep;
        // likewise, Remove on Windows-1252 finds no mark and reports Keep.
        QTest::newRow("UTF-16LE, not added twice") << utf16 << "UTF-16LE" << TByteOrderMark::Add << bom + utf8
                                                   << TByteOrderMark::Keep;
        QTest::newRow("Windows-1252, added") << latin << "windows-1252" << TByteOrderMark::Add << bom + utf8
                                             << TByteOrderMark::Add;
        QTest::newRow("Windows-1252, none to remove") << latin << "windows-1252" << TByteOrderMark::Remove << utf8
                                                      << TByteOrderMark::Keep;
        // A mark later in the text is a character like any other.
        QTest::newRow("UTF-16LE, a mark inside stays")
            << QByteArray("a\0\xFF\xFE", 4) << "UTF-16LE" << TByteOrderMark::Remove << "a" + bom
            << TByteOrderMark::Keep;
        // Even empty input gets the mark when Add is asked.
        QTest::newRow("nothing, added") << QByteArray() << "windows-1252" << TByteOrderMark::Add << bom
                                        << TByteOrderMark::Add;
    }
    void addsOrRemovesTheByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(TByteOrderMark, mark);
        QFETCH(QByteArray, expected);
        QFETCH(TByteOrderMark, change);
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        TByteBuffer out;
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            // This constructor takes only the name, and the path is left to the class's own
            // choice.
            TUtf8Conversion conversion(encoding.toStdString());
            conversion.SetByteOrderMark(mark);
            out.Clear();
            conversion.Convert(data, std::size_t(split), false, out);
            conversion.Convert(data + split, std::size_t(bytes.size() - split), true, out);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.Data()), qsizetype(out.Size())), expected);
            QCOMPARE(conversion.ByteOrderMarkChange(), change);
            QCOMPARE(conversion.UnmappedCount(), std::uint64_t(0));
        }
    }

    // The preview lists each change with its count and where it first
    // stands, the same whatever the slices it is worked out in; what the
    // encoding does not map is counted over the whole document.
    void previewsTheChanges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<quint64>("unmapped");
        QTest::addColumn<qint64>("firstUnmapped"); // -1: none
        QTest::newRow("Windows-1252, three kinds of line end")
            << QByteArray("a\xE9\r\nb\x93\rc\x94\x93\nd\xE9") << "windows-1252"
            << QStringList{"E9 é ×2 at 1:2 (0x1)", "93 “ ×2 at 2:2 (0x5)", "94 ” ×1 at 3:2 (0x8)"} << quint64(0)
            << qint64(-1);
        QTest::newRow("Windows-1253, unmapped") << QByteArray("ab\n\xD2x\xFF\xD2\xE1") << "windows-1253"
                                                << QStringList{"D2 (unmapped) ×2 at 2:1 (0x3)",
                                                               "FF (unmapped) ×1 at 2:3 (0x5)", "E1 α ×1 at 2:5 (0x7)"}
                                                << quint64(3) << qint64(3);
        // Columns count characters, not bytes, so 本 is at column 2 though it begins at byte 2;
        // these changes carry no offset.
        QTest::newRow("Shift_JIS, characters of the result")
            << Encoded(QStringLiteral("日本\r\n語と日本\n"), "Shift_JIS") << "Shift_JIS"
            << QStringList{"93 FA 日 ×2 at 1:1", "96 7B 本 ×2 at 1:2", "8C EA 語 ×1 at 2:1", "82 C6 と ×1 at 2:2"}
            << quint64(0)
            << qint64(-1);
        QTest::newRow("UTF-16LE") << Encoded(QStringLiteral("a\ré\r\nxé\n𝄞"), "UTF-16LE") << "UTF-16LE"
                                  << QStringList{"E9 00 é ×2 at 2:1", "34 D8 1E DD 𝄞 ×1 at 4:1"} << quint64(0)
                                  << qint64(-1);
        // In this row the unmapped 0xFF is counted, with first offset 3, but is not listed as a
        // change.
        QTest::newRow("Shift_JIS, unmapped") << QByteArray("\x82\xA0z\xFF") << "Shift_JIS"
                                             << QStringList{"82 A0 あ ×1 at 1:1"} << quint64(1) << qint64(3);
        QTest::newRow("ASCII") << QByteArray("plain\n") << "windows-1252" << QStringList() << quint64(0)
                               << qint64(-1);
        QTest::newRow("empty") << QByteArray() << "UTF-16LE" << QStringList() << quint64(0) << qint64(-1);
    }
    void previewsTheChanges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QStringList, changes);
        QFETCH(quint64, unmapped);
        QFETCH(qint64, firstUnmapped);
        // The document in two pieces, cut in its middle, as the window holds it.
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        // The cut at half makes the first piece the shorter when the size is odd; an empty input
        // gives two empty pieces.
        const std::size_t half = std::size_t(bytes.size()) / 2;
        const TDocumentSpans spans{TByteSpan{data, half}, TByteSpan{data + half, std::size_t(bytes.size()) - half}};
        // Slices of 1, 2 and 3 bytes and one of 1 MiB, which takes the whole text at once, must
        // all produce the same preview.
        for (const std::size_t slice : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1) << 20}) {
            TConversionPreviewer previewer(spans, encoding.toStdString());
            int steps = 0;
            // More returns false while work remains; with a one-byte slice it must finish in at
            // most the input's size of calls, and on empty input its first call must already
            // return true.
            while (!previewer.More(slice))
                QVERIFY(++steps <= bytes.size());
            QCOMPARE(previewer.Percent(), 100);
            const TConversionPreview &preview = previewer.Preview();
            QStringList texts;
            for (const TConversionChange &change : preview.Changes)
                texts << ChangeText(change);
            QCOMPARE(texts, changes);
            QCOMPARE(preview.Unmapped, unmapped);
            // An absent first offset is compared as -1.
            QCOMPARE(preview.FirstUnmapped ? qint64(*preview.FirstUnmapped) : qint64(-1), firstUnmapped);
        }
    }

    void refusesAnUnknownEncoding()
    {
        // The constructor rejects an unknown name with std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TUtf8Conversion("no-such-encoding"));
    }
};

QTEST_APPLESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
