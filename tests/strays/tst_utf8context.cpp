// Characters judged with their neighbours: small texts in many scripts,
// both ways (what writing needs stays unmarked, the same character out of
// place is marked), and real text that nobody here wrote: Unicode's emoji
// test file, the locale data of many languages and spelling dictionaries.
#include "markingmode.h"
#include "utf8scan.h"
#include "utf8testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// UTF-8 mode with TAB allowed, as in a configuration for text with
// indentation.
void SetUtf8Mode(TMarkingMode &mode)
{
    // Every byte starts out marked; then printable ASCII 0x20 to 0x7E is taken out, so only
    // control bytes and bytes 0x80 and above stay in the marked byte set.
    mode.SetEncoding(TEncoding::Utf8);
    TByteSet marked = TByteSet::All();
    marked.RemoveRange(0x20, 0x7E);
    // Tab, line feed and carriage return are also taken out of the marked bytes, so ordinary line
    // ends and indentation are not findings.
    for (std::uint8_t allowed : {'\t', '\n', '\r'})
        marked.Remove(allowed);
    mode.SetMarkedBytes(marked);
    // Runs after both the encoding and the byte set are in place, so whatever it derives sees the
    // final values of both.
    mode.UpdateRules();
}

// The code points of the marked units, in order.
QList<uint> MarkedCodePoints(const TMarkingMode &mode, const QByteArray &text)
{
    // The whole text becomes spans and is scanned from offset 0 to TotalSize, so every marked unit
    // is collected, in byte order.
    const TDocumentSpans spans = SpansOf(text);
    QList<uint> marked;
    // The callback returns true so the scan keeps going. realTextKeepsItsWriting returns false
    // instead to stop early.
    ForEachMarkedUtf8(spans, 0, TotalSize(spans), mode.Marker(), [&](const TUtf8Unit &unit) {
        marked << uint(unit.CodePoint);
        return true;
    });
    return marked;
}

} // namespace

// Data-driven checks that a character's judgement depends on its neighbours: the same code point
// stays unmarked where a script needs it and is marked elsewhere.
class TestUtf8Context : public QObject {
    Q_OBJECT

private slots:
    // Each row holds UTF-8 text and the code points expected to be marked, in order of appearance.
    // `none` is the empty list for rows where nothing may be marked.
    void judgedByNeighbours_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<uint>>("marked");

        const QList<uint> none;
        // Joiners.
        QTest::newRow("ZWNJ in a Persian word") << QByteArray("می\u200Cخواهم") << none;
        QTest::newRow("ZWJ after a Sinhala virama") << QByteArray("ශ්\u200Dරී") << none;
        QTest::newRow("ZWJ after a Malayalam virama, word end") << QByteArray("അവന്\u200D ") << none;
        QTest::newRow("ZWNJ between Devanagari letters") << QByteArray("क\u200Cष") << none;
        QTest::newRow("ZWJ asks for the joined form") << QByteArray("ه\u200D.ق.") << none;
        // The same ZWNJ that is unmarked inside the Persian word is marked between Latin letters.
        QTest::newRow("ZWNJ between Latin letters") << QByteArray("pay\u200Cpal") << QList<uint>{0x200C};
        QTest::newRow("ZWJ at the start of a word") << QByteArray("a \u200Dword") << QList<uint>{0x200D};
        // A space before the joiner leaves it nothing to join on that side, so it is marked even
        // in Persian.
        QTest::newRow("ZWNJ after a space in Persian") << QByteArray("می \u200Cخواهم") << QList<uint>{0x200C};
        // Two ZWNJs in a row: the expected list has a single entry, so only one of the pair is
        // marked.
        QTest::newRow("ZWNJ doubled") << QByteArray("می\u200C\u200Cخواهم") << QList<uint>{0x200C};
        QTest::newRow("ZWJ between Cyrillic letters") << QByteArray("при\u200Dвет") << QList<uint>{0x200D};
        // Emoji.
        QTest::newRow("family") << QByteArray("👨\u200D👩\u200D👧") << none;
        QTest::newRow("heart on fire") << QByteArray("❤\uFE0F\u200D🔥") << none;
        QTest::newRow("skin tone and ZWJ") << QByteArray("🧑🏽\u200D💻") << none;
        QTest::newRow("keycap") << QByteArray("1\uFE0F\u20E3") << none;
        // Tag characters ending in U+E007F, following the black flag, form one flag sequence.
        QTest::newRow("flag of Scotland")
            << QByteArray("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F") << none;
        QTest::newRow("lone VS16") << QByteArray("a\uFE0Fb") << QList<uint>{0xFE0F};
        QTest::newRow("ZWJ between non-emoji") << QByteArray("x\u200D y") << QList<uint>{0x200D};
        // The same kind of tags without a flag before them are both marked.
        QTest::newRow("tags without a flag") << QByteArray("a\U000E0061\U000E007F")
                                             << QList<uint>{0xE0061, 0xE007F};
        // Word separators.
        QTest::newRow("ZWSP between Thai words") << QByteArray("สวัสดี\u200Bครับ") << none;
        QTest::newRow("ZWSP between Khmer words") << QByteArray("ម៉ោង\u200Bនៅ") << none;
        QTest::newRow("ZWSP between Japanese words") << QByteArray("日本語\u200Bです") << none;
        QTest::newRow("ZWSP between Latin letters") << QByteArray("pass\u200Bword") << QList<uint>{0x200B};
        QTest::newRow("ZWSP after a space") << QByteArray("ສະ \u200Bບາຍ") << QList<uint>{0x200B};
        // Bidi marks and controls.
        QTest::newRow("RLM in Hebrew text") << QByteArray("שלום\u200F 2024") << none;
        QTest::newRow("ALM by Arabic digits") << QByteArray("العدد \u061C-٥") << none;
        // The same right-to-left mark that is fine in Hebrew is marked inside an ASCII expression.
        QTest::newRow("RLM in an ASCII line") << QByteArray("if (a\u200F == b)") << QList<uint>{0x200F};
        // An override and its closing PDF are marked even inside Arabic text.
        QTest::newRow("override in Arabic text") << QByteArray("مرحبا \u202Eabc\u202C") << QList<uint>{0x202E, 0x202C};
        // Spaces.
        QTest::newRow("French punctuation") << QByteArray("Bonjour\u00A0! « oui\u202F» ; 10\u202F000\u00A0€")
                                            << none;
        QTest::newRow("German abbreviation") << QByteArray("z.\u202FB. S.\u00A05") << none;
        QTest::newRow("Russian preposition") << QByteArray("в\u00A0Москве, из\u00A05 книг") << none;
        QTest::newRow("number and unit") << QByteArray("5\u00A0kg, {0}\u202F°C") << none;
        QTest::newRow("ideographic space") << QByteArray("\u3000日本語") << none;
        QTest::newRow("between ASCII words") << QByteArray("hello\u00A0world") << QList<uint>{0xA0};
        QTest::newRow("in code") << QByteArray("x =\u00A0y;") << QList<uint>{0xA0};
        // The soft hyphens inside the word stay unmarked; only the one after '-' is expected in
        // the list.
        QTest::newRow("soft hyphen in a word") << QByteArray("Reyk\u00ADja\u00ADvík, -\u00AD") << QList<uint>{0xAD};
        // Look-alikes in Latin words; words of one script stay unmarked.
        QTest::newRow("Cyrillic a in paypal") << QByteArray("pay: p\u0430ypal.com") << QList<uint>{0x430};
        QTest::newRow("Cyrillic EN in sayHello") << QByteArray("say\u041Dello") << QList<uint>{0x41D};
        QTest::newRow("Greek omicrons") << QByteArray("g\u03BF\u03BFgle") << QList<uint>{0x3BF, 0x3BF};
        // é counts as a Latin letter, so the Cyrillic es that follows it is judged as a look-alike
        // in a Latin word.
        QTest::newRow("after a Latin letter with accent") << QByteArray("caf\u00E9\u0441") << QList<uint>{0x441};
        QTest::newRow("Russian words") << QByteArray("Привет, мир; сорок") << none;
        QTest::newRow("Greek words") << QByteArray("Καλημέρα κόσμε") << none;
        // A Cyrillic suffix on a Latin brand, and Latin words among Russian ones, stay unmarked.
        QTest::newRow("Cyrillic word with a Latin brand") << QByteArray("iPhone-ом и Wi-Fi") << none;
        // Rendered blank although not a space.
        QTest::newRow("braille blank and object replacement") << QByteArray("a\u2800b\uFFFCc")
                                                              << QList<uint>{0x2800, 0xFFFC};
    }
    void judgedByNeighbours()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<uint>, marked);
        TMarkingMode mode;
        SetUtf8Mode(mode);
        // First the judgement from the forward scan over the whole text.
        QCOMPARE(MarkedCodePoints(mode, text), marked);
        // Unit by unit, as the cursor sees them.
        QList<uint> decoded;
        const TDocumentSpans whole = SpansOf(text);
        // Steps unit by unit through the text. The loop relies on every decoded unit having a
        // Length of at least one.
        for (std::size_t pos = 0; pos < TotalSize(whole);) {
            const TUtf8Unit unit = DecodeUtf8UnitAt(whole, pos, mode.Marker());
            if (unit.Marked())
                decoded << uint(unit.CodePoint);
            pos += unit.Length;
        }
        QCOMPARE(decoded, marked);
        // The same judgement from the unit under the cursor and when the
        // text is cut in two anywhere.
        for (std::size_t at = 0; at <= std::size_t(text.size()); ++at) {
            const auto *data = reinterpret_cast<const std::uint8_t *>(text.constData());
            // Both spans point into `text`'s buffer, so `text` must stay alive while they are in
            // use.
            const TDocumentSpans spans{TByteSpan{data, at}, TByteSpan{data + at, std::size_t(text.size()) - at}};
            QCOMPARE(CountMarkedUtf8(spans, 0, TotalSize(spans), mode.Marker()), std::size_t(marked.size()));
        }
    }

    // A look-alike is named with the letter it imitates, and "Fix all"
    // replaces it with that letter, but not the same letter in a Russian
    // word.
    void lookAlikesAreNamedAndFixed()
    {
        TMarkingMode mode;
        SetUtf8Mode(mode);
        // Byte 1 is the Cyrillic а (D0 B0) inside a Latin word. The Russian word after the space
        // uses the same letter.
        const QByteArray text("p\u0430ypal \u0430\u0431\u0432");
        const TDocumentSpans spans = SpansOf(text);
        const TMarkUnit unit = mode.UnitAt(spans, 1);
        QVERIFY(unit.Marked);
        QCOMPARE(mode.ValueName(unit.Value), std::string("U+0430 CYRILLIC SMALL LETTER A, looks like a"));
        // Describe appends the unit's bytes in hex to the same name that ValueName gives.
        QCOMPARE(mode.Describe(spans, unit), std::string("U+0430 CYRILLIC SMALL LETTER A, looks like a (D0 B0)"));
        QCOMPARE(*mode.Substitution(unit.Value), std::string("a"));
        // Replaces the look-alike with "a" only where it was marked: the Cyrillic а in the Russian
        // word stays as it is.
        const TFixAllResult fixed = mode.FixAll(spans, unit.Value, "a");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(fixed.Bytes.Data()), qsizetype(fixed.Bytes.Size())),
                 QByteArray("paypal \u0430\u0431\u0432"));
        // Called with empty arguments, the fix still counts exactly one replacement: the single
        // marked look-alike.
        const TFixAllResult table = mode.FixAllWithTable(spans, {}, {});
        QCOMPARE(table.Count, std::size_t(1));
    }

    // Every sequence of the emoji test file, one per line as it is written
    // there, and the file itself: nothing inside an emoji is marked.
    void emojiSequencesStayWhole()
    {
        // Reads the system copy of the emoji test file. A missing file gives empty bytes, and the
        // next check fails with its message.
        const QByteArray file = ReadAll(QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt"));
        QVERIFY2(!file.isEmpty(), "emoji-test.txt of Debian's unicode-data is missing");
        TMarkingMode mode;
        SetUtf8Mode(mode);
        // The file as written, comments and names included, must contain no marked unit.
        QCOMPARE(MarkedCodePoints(mode, file), QList<uint>());
        QByteArray sequences;
        int count = 0;
        // Each fully-qualified line has the emoji after "# " followed by a space, a version and a
        // name. The first space-separated field is the emoji itself, and it is collected one per
        // line.
        for (const QByteArray &line : file.split('\n')) {
            if (!line.contains("; fully-qualified"))
                continue;
            sequences += line.mid(line.indexOf('#') + 2).split(' ').first() + '\n';
            ++count;
        }
        // Guards against a format change that would make the loop collect next to nothing and the
        // check below pass vacuously.
        QVERIFY(count > 3000);
        QCOMPARE(MarkedCodePoints(mode, sequences), QList<uint>());
    }

    // Locale data of many languages and spelling dictionaries: an invisible
    // character, a bidi mark or a no-break space between two letters of a
    // word written in a script other than Latin is never marked.
    void realTextKeepsItsWriting_data()
    {
        QTest::addColumn<QString>("path");
        // One CLDR locale file per language; %1 is the language code.
        const QString cldr = QStringLiteral("/usr/share/unicode/cldr/common/main/%1.xml");
        for (const char *language : {"fa", "ur", "ar", "ps", "he", "hi", "mr", "ne", "bn", "pa", "gu", "ta", "te",
                                     "kn", "ml", "si", "th", "lo", "km", "my", "bo", "zh", "ja", "ko", "am", "ka",
                                     "hy", "ru", "uk", "el", "fr", "de"})
            QTest::newRow(language) << cldr.arg(QLatin1String(language));
        // Hunspell dictionaries of scripts whose words need joiners or have no spaces between
        // them.
        for (const char *dictionary : {"fa_IR", "ar", "he_IL", "hi_IN", "bn_BD", "ml_IN", "si_LK", "th_TH", "lo_LA"})
            QTest::newRow(dictionary) << QStringLiteral("/usr/share/hunspell/%1.dic").arg(QLatin1String(dictionary));
    }
    void realTextKeepsItsWriting()
    {
        QFETCH(QString, path);
        // canonicalPath resolves symbolic links and is empty when the file does not exist, so a
        // missing file reads as empty text.
        const QByteArray text = ReadAll(QDir(path).canonicalPath());
        QVERIFY2(!text.isEmpty(), qPrintable(path + QStringLiteral(" is missing (scripts/setup.sh installs it)")));
        TMarkingMode mode;
        SetUtf8Mode(mode);
        const TDocumentSpans spans = SpansOf(text);
        QStringList wrong;
        ForEachMarkedUtf8(spans, 0, TotalSize(spans), mode.Marker(), [&](const TUtf8Unit &unit) {
            // Units at the very start, or with no byte after them, lack a neighbour on one side
            // and are skipped.
            if (unit.Start == 0 || unit.Start + unit.Length >= std::size_t(text.size()))
                return true;
            // The units just before and just after the marked one, judged by the mode.
            const TMarkUnit before = mode.UnitAt(spans, unit.Start - 1);
            const TMarkUnit after = mode.UnitAt(spans, unit.Start + unit.Length);
            const auto letter = [](const TMarkUnit &u) {
                // Counts as a letter only if it is a valid decoded character at or above U+0370
                // (Greek onward, so Basic Latin and Latin-1 are excluded) and Qt sees a letter or
                // a number.
                return !u.Value.IsByte && u.Value.Char.Invalid == TInvalidUtf8::None && u.Value.Char.CodePoint >= 0x370
                       && QChar::isLetterOrNumber(u.Value.Char.CodePoint);
            };
            // A combining mark before is accepted too, so a joiner after a virama or vowel sign
            // counts as between letters.
            const auto mark = [](const TMarkUnit &u) { return QChar::isMark(u.Value.Char.CodePoint); };
            // Only these three reasons are checked here; look-alikes and other findings in this
            // text are not judged by this test.
            const bool invisibleOrSpace = unit.Mark == TUtf8MarkReason::Invisible
                                          || unit.Mark == TUtf8MarkReason::NonAsciiSpace
                                          || unit.Mark == TUtf8MarkReason::BidiControl;
            if ((letter(before) || mark(before)) && letter(after) && invisibleOrSpace)
                wrong << QStringLiteral("U+%1 at %2").arg(uint(unit.CodePoint), 4, 16, QLatin1Char('0')).arg(unit.Start);
            // Returning false stops the scan once ten findings are collected, which keeps the
            // failure message short.
            return wrong.size() < 10;
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }
};

QTEST_APPLESS_MAIN(TestUtf8Context)
#include "tst_utf8context.moc"
