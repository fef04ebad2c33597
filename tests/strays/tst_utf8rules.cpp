// What UTF-8 mode marks: a table of byte sequences decoded at every split
// into two pieces and from every byte of the unit, the ICU-built table
// against ICU itself, and the settings read from their INI values.
#include "markingmode.h"
#include "utf8decoder.h"
#include "utf8names.h"
#include "utf8testsupport.h"

#include <QtTest>

namespace {

// Options of a case: "markall", "allow=U+00E9 U+00A0" (or both, ';'-separated).
TUtf8Rules RulesFor(const QString &options)
{
    // Starts from the default rules. Options are applied in order, and any option that is neither
    // markall nor allow= is ignored.
    TUtf8Rules rules = DefaultUtf8Rules();
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // markall adds the NonAscii class, so every non-ASCII character becomes a finding unless
        // it is allowed.
        if (option == QLatin1String("markall"))
            rules.Classes = rules.Classes.With(TMarkClass::NonAscii);
        else if (option.startsWith(QLatin1String("allow=")))
            rules.Allow = ParseAllowSetting(option.mid(6).toStdString(), "test").Value;
    }
    return rules;
}

} // namespace

// Checks the UTF-8 rules on their own: decoding and reasons per unit, the property table against
// ICU, class choice, bidi pairing, INI parsing, incomplete tails and unit descriptions.
class TestUtf8Rules : public QObject {
    Q_OBJECT

private slots:
    void unitsAreDecodedAndMarked_data();
    void unitsAreDecodedAndMarked();
    void propertyTableAgreesWithIcu();
    void classesChooseWhatIsMarked_data();
    void classesChooseWhatIsMarked();
    void openBidiControlsAreNamedUnterminated_data();
    void openBidiControlsAreNamedUnterminated();
    void settingsAreReadFromTheirIniValues_data();
    void settingsAreReadFromTheirIniValues();
    void incompleteTailIsOnlyAValidBeginning_data();
    void incompleteTailIsOnlyAValidBeginning();
    void unitsAreNamedWithTheirBytes_data();
    void unitsAreNamedWithTheirBytes();
};

void TestUtf8Rules::unitsAreDecodedAndMarked_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("codePoint");
    // Each row names the bytes, the start of the unit under test, the rule options, and the
    // expected length and code point. The code point is checked only for valid units.
    QTest::addColumn<QString>("why");  // the invalid kind, the mark reason, or "" when not marked

    // One table row. `options` uses the syntax of RulesFor; an empty `why` means the unit must not
    // be marked.
    struct TCase {
        const char *name;
        QByteArray data;
        int start;
        const char *options;
        int length;
        uint codePoint;
        const char *why;
    };
    // Invalid units are one byte long, except truncated sequences, which cover the lead and the
    // continuations seen. For example, E2 80 followed by 'A' is one unit of two bytes, while D0
    // followed by D0 90 is a one-byte unit followed by U+0410.
    const TCase cases[] = {
        {"ASCII letter", "A", 0, "", 1, 'A', ""},
        {"line feed", "\n", 0, "", 1, '\n', ""},
        {"tab in the marked set", "\t", 0, "", 1, '\t', "marked ASCII byte"},
        {"tab allowed", "\t", 0, "allow=U+0009", 1, '\t', ""},
        {"accented letter", "\xC3\xA9", 0, "", 2, 0xE9, ""},
        {"accented letter, all non-ASCII marked", "\xC3\xA9", 0, "markall", 2, 0xE9, "non-ASCII character"},
        {"accented letter allowed", "\xC3\xA9", 0, "markall;allow=U+00E9", 2, 0xE9, ""},
        {"em dash", "\xE2\x80\x94", 0, "", 3, 0x2014, ""},
        {"em dash, all non-ASCII marked", "\xE2\x80\x94", 0, "markall", 3, 0x2014, "non-ASCII character"},
        {"four-byte character", "\xF0\x9F\x98\x80", 0, "", 4, 0x1F600, ""},
        {"C1 control", "\xC2\x85", 0, "", 2, 0x85, "C1 control"},
        {"no-break space", "\xC2\xA0", 0, "", 2, 0xA0, "non-ASCII white space"},
        {"no-break space allowed", "\xC2\xA0", 0, "allow=U+00E9, U+00A0", 2, 0xA0, ""},
        {"thin space", "\xE2\x80\x89", 0, "", 3, 0x2009, "non-ASCII white space"},
        {"ideographic space", "\xE3\x80\x80", 0, "", 3, 0x3000, "non-ASCII white space"},
        {"soft hyphen", "\xC2\xAD", 0, "", 2, 0xAD, "invisible or format character"},
        {"zero-width space", "\xE2\x80\x8B", 0, "", 3, 0x200B, "invisible or format character"},
        {"word joiner", "\xE2\x81\xA0", 0, "", 3, 0x2060, "invisible or format character"},
        {"right-to-left override left open", "\xE2\x80\xAE", 0, "", 3, 0x202E,
         "bidirectional control not closed on its line"},
        {"right-to-left override closed", "\xE2\x80\xAE" "ab\xE2\x80\xAC", 0, "", 3, 0x202E, "bidirectional control"},
        {"left-to-right isolate closed", "\xE2\x81\xA6" "a\xE2\x81\xA9", 0, "", 3, 0x2066, "bidirectional control"},
        {"Arabic letter mark", "\xD8\x9C", 0, "", 2, 0x61C, "bidirectional control"},
        {"byte-order mark at the start", "\xEF\xBB\xBFx", 0, "", 3, 0xFEFF, ""},
        {"byte-order mark elsewhere", "x\xEF\xBB\xBF", 1, "", 3, 0xFEFF, "byte-order mark not at the start"},
        {"noncharacter U+FFFF", "\xEF\xBF\xBF", 0, "", 3, 0xFFFF, "noncharacter"},
        {"noncharacter U+FDD0", "\xEF\xB7\x90", 0, "", 3, 0xFDD0, "noncharacter"},
        {"unassigned U+0378", "\xCD\xB8", 0, "", 2, 0x378, "unassigned code point"},
        {"stray continuation", "a\x80z", 1, "", 1, 0, "stray continuation byte"},
        {"overlong two-byte form: C0", "\xC0\xAF", 0, "", 1, 0, "overlong form"},
        {"overlong two-byte form: its tail", "\xC0\xAF", 1, "", 1, 0, "stray continuation byte"},
        {"overlong three-byte form", "\xE0\x80\xAF", 0, "", 1, 0, "overlong form"},
        {"overlong four-byte form", "\xF0\x80\x80\xAF", 0, "", 1, 0, "overlong form"},
        {"surrogate", "\xED\xA0\x80", 0, "", 1, 0, "surrogate"},
        {"above U+10FFFF after F4", "\xF4\x90\x80\x80", 0, "", 1, 0, "above U+10FFFF"},
        {"above U+10FFFF: F5", "\xF5\x80", 0, "", 1, 0, "above U+10FFFF"},
        {"invalid byte FF", "\xFF", 0, "", 1, 0, "invalid byte"},
        {"truncated by ASCII", "\xE2\x80" "A", 0, "", 2, 0, "truncated sequence"},
        {"truncated by the end", "\xF0\x9F\x98", 0, "", 3, 0, "truncated sequence"},
        {"truncated by another lead", "\xD0\xD0\x90", 0, "", 1, 0, "truncated sequence"},
        {"character after a truncated lead", "\xD0\xD0\x90", 1, "", 2, 0x410, ""},
        {"fourth continuation byte in a row", "\xF0\x9F\x98\x80\x80", 4, "", 1, 0, "stray continuation byte"},
    };
    // QString::fromLatin1 keeps the ASCII option and reason texts unchanged.
    for (const TCase &c : cases)
        QTest::newRow(c.name) << c.data << c.start << QString::fromLatin1(c.options) << c.length << c.codePoint
                              << QString::fromLatin1(c.why);
}

void TestUtf8Rules::unitsAreDecodedAndMarked()
{
    QFETCH(QByteArray, data);
    QFETCH(int, start);
    QFETCH(QString, options);
    QFETCH(int, length);
    QFETCH(uint, codePoint);
    QFETCH(QString, why);
    const TUtf8Marker marker(RulesFor(options));
    // Every split of the data into two pieces, and every byte inside the expected unit, must give
    // the same unit. So a lookup that starts from a continuation byte, or across the cut, finds
    // the same start.
    for (qsizetype split = 0; split <= data.size(); ++split) {
        const TTwoPieces pieces(data, split);
        for (int pos = start; pos < start + length; ++pos) {
            const TUtf8Unit unit = Utf8UnitContaining(pieces.Spans(), std::size_t(pos), marker);
            const QByteArray where = "split " + QByteArray::number(split) + ", byte " + QByteArray::number(pos);
            QVERIFY2(unit.Start == std::size_t(start), where);
            QVERIFY2(unit.Length == length, where);
            // Valid units report their mark reason and invalid ones their invalid kind, which
            // matches how the `why` column is written.
            const QString reason = QString::fromLatin1(unit.Valid() ? Utf8MarkReasonText(unit.Mark)
                                                                    : InvalidUtf8Text(unit.Invalid));
            QVERIFY2(reason == why, where + ": " + reason.toLatin1());
            // A unit is marked exactly when a reason is expected.
            QVERIFY2(unit.Marked() == !why.isEmpty(), where);
            if (unit.Valid())
                QVERIFY2(unit.CodePoint == codePoint, where);
        }
    }
}

// The scans test a bitmap built from ICU's property sets; the reference
// classification asks ICU about each code point.
void TestUtf8Rules::propertyTableAgreesWithIcu()
{
    // The default classes, typography added, and each class left out of
    // all but nonascii.
    std::vector<TMarkClasses> choices{DefaultMarkClasses, DefaultMarkClasses.With(TMarkClass::Typography)};
    // Adds one choice per class c below MarkClassCount - 1: all classes without NonAscii and
    // without c.
    for (int c = 0; c < MarkClassCount - 1; ++c)
        choices.push_back(TMarkClasses::All().Without(TMarkClass::NonAscii).Without(TMarkClass(c)));
    for (const TMarkClasses classes : choices) {
        TUtf8Rules rules = DefaultUtf8Rules();
        rules.Classes = classes;
        const TUtf8Marker marker(rules);
        // Every non-ASCII scalar value up to U+10FFFF is compared. Surrogates are skipped because
        // they are not characters.
        for (char32_t c = 0x80; c < 0x110000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // Stops at the first disagreement, naming the code point and the class list in effect.
            if (marker.ReasonFor(c, false) != ClassifyCodePoint(rules, c, false))
                QFAIL(qPrintable(QStringLiteral("U+%1 with %2").arg(uint(c), 4, 16, QLatin1Char('0'))
                                     .arg(QString::fromStdString(MarkClassList(classes)))));
        }
        // ASCII is compared too, with QCOMPARE.
        for (char32_t c = 0; c < 0x80; ++c)
            QCOMPARE(marker.ReasonFor(c, false), ClassifyCodePoint(rules, c, false));
        // The only call that passes true, made for U+FEFF.
        QCOMPARE(marker.ReasonFor(0xFEFF, true), ClassifyCodePoint(rules, 0xFEFF, true));
    }
}

// A fixture per class: the finding at `at` is of the class when it is
// chosen, and not marked when it is not (nor is nonascii).
void TestUtf8Rules::classesChooseWhatIsMarked_data()
{
    // `at` is the byte offset of the unit under test; `className` is the class name expected for
    // it.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("className");
    QTest::newRow("invalid byte") << QByteArray("a\xFFz") << 1 << "invalid";
    // An unassigned code point belongs to the invalid class, like malformed bytes.
    QTest::newRow("unassigned") << QByteArray("a\xCD\xB8z") << 1 << "invalid";
    QTest::newRow("tab") << QByteArray("a\tz") << 1 << "controls";
    QTest::newRow("C1 control") << QByteArray("a\xC2\x85z") << 1 << "controls";
    QTest::newRow("zero width space between Latin letters") << QByteArray("a\xE2\x80\x8Bz") << 1 << "invisible";
    QTest::newRow("braille blank") << QByteArray("a\xE2\xA0\x80z") << 1 << "invisible";
    QTest::newRow("byte-order mark inside") << QByteArray("a\xEF\xBB\xBFz") << 1 << "invisible";
    QTest::newRow("right-to-left override") << QByteArray("a\xE2\x80\xAEz") << 1 << "bidi";
    QTest::newRow("no-break space in code") << QByteArray("a\xC2\xA0z") << 1 << "spaces";
    QTest::newRow("Cyrillic a in a Latin word") << QByteArray("p\xD0\xB0ypal") << 1 << "lookalikes";
    QTest::newRow("Greek omicron in a Latin word") << QByteArray("g\xCE\xBFogle") << 1 << "lookalikes";
    QTest::newRow("em dash") << QByteArray("a\xE2\x80\x94z") << 1 << "typography";
    QTest::newRow("left double quotation mark") << QByteArray("\xE2\x80\x9Cz") << 0 << "typography";
    QTest::newRow("horizontal ellipsis") << QByteArray("a\xE2\x80\xA6") << 1 << "typography";
    QTest::newRow("prime") << QByteArray("5\xE2\x80\xB2") << 1 << "typography";
    // Plain accented letters and Cyrillic words are marked only through nonascii.
    QTest::newRow("accented letter") << QByteArray("\xC3\xA9t\xC3\xA9") << 0 << "nonascii";
    QTest::newRow("Cyrillic word") << QByteArray("\xD0\xB0\xD0\xB1") << 0 << "nonascii";
}

void TestUtf8Rules::classesChooseWhatIsMarked()
{
    QFETCH(QByteArray, data);
    QFETCH(int, at);
    QFETCH(QString, className);
    TMarkClasses chosen;
    std::string bad;
    // Turns the expected class name into a set, and fails the row if the name is not a class.
    QVERIFY(ParseMarkClasses(className.toStdString(), chosen, bad));
    // On: the default classes with typography (and nonascii for its own
    // rows); off: every class but this one and nonascii.
    const TMarkClasses on = DefaultMarkClasses.With(TMarkClass::Typography).With(
        chosen.Has(TMarkClass::NonAscii) ? TMarkClass::NonAscii : TMarkClass::Typography);
    // Removing every class the name stands for, and NonAscii, leaves nothing that could mark the
    // row's character.
    TMarkClasses off = TMarkClasses::All().Without(TMarkClass::NonAscii);
    for (int c = 0; c < MarkClassCount; ++c)
        if (chosen.Has(TMarkClass(c)))
            off = off.Without(TMarkClass(c));
    for (const bool choose : {true, false}) {
        TMarkingMode mode;
        mode.SetEncoding(TEncoding::Utf8);
        // Only bytes 0 to 31 are marked as bytes; in the off run the row's class is removed as
        // well.
        mode.SetMarkedBytes(TByteSet::Range(0, 31));
        mode.SetUtf8Options(choose ? on : off, {});
        for (qsizetype split = 0; split <= data.size(); ++split) {
            const TTwoPieces pieces(data, split);
            // The mode is rebuilt for every split, so its state and Total() come from these very
            // pieces.
            mode.Rebuild(pieces.Spans());
            const TMarkUnit unit = mode.UnitAt(pieces.Spans(), std::size_t(at));
            const QByteArray where = (choose ? "on" : "off") + QByteArray(", split ") + QByteArray::number(split);
            QVERIFY2(unit.Marked == choose, where);
            // Total() must be zero in the off run: besides the unit at `at`, nothing else in the
            // row may be marked either.
            QVERIFY2((mode.Total() > 0) == choose, where);
            if (choose)
                QCOMPARE(QString::fromLatin1(mode.ClassName(unit)), className);
        }
    }
}

// Embeddings, overrides and isolates are closed as the bidi algorithm pairs
// them, on their own line only.
void TestUtf8Rules::openBidiControlsAreNamedUnterminated_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("name");
    // UTF-8 forms of RLO U+202E, LRE U+202A and PDF U+202C, then RLI U+2067 and PDI U+2069.
    const QByteArray rlo("\xE2\x80\xAE"), lre("\xE2\x80\xAA"), pdf("\xE2\x80\xAC");
    const QByteArray rli("\xE2\x81\xA7"), pdi("\xE2\x81\xA9");
    const QString openRlo = "unterminated U+202E RIGHT-TO-LEFT OVERRIDE";
    const QString closedRlo = "U+202E RIGHT-TO-LEFT OVERRIDE";
    const QString openRli = "unterminated U+2067 RIGHT-TO-LEFT ISOLATE";
    const QString closedRli = "U+2067 RIGHT-TO-LEFT ISOLATE";
    // `at` is 1 because an 'x' comes before the override.
    QTest::newRow("override closed by PDF") << "x" + rlo + "abc" + pdf + "y" << 1 << closedRlo;
    QTest::newRow("override left open") << "x" + rlo + "abc" << 1 << openRlo;
    // A line feed, a carriage return or U+2029 ends the line, so a PDF after it closes nothing.
    QTest::newRow("override closed on the next line only") << "x" + rlo + "ab\n" + pdf << 1 << openRlo;
    QTest::newRow("override closed after CR") << "x" + rlo + "ab\r" + pdf << 1 << openRlo;
    QTest::newRow("override closed after U+2029") << "x" + rlo + "ab\xE2\x80\xA9" + pdf << 1 << openRlo;
    // The LRE takes the only PDF, which leaves the override open.
    QTest::newRow("override's PDF taken by a nested embedding") << rlo + lre + pdf << 0 << openRlo;
    QTest::newRow("nested embedding and override closed") << rlo + lre + pdf + pdf << 0 << closedRlo;
    // A PDF inside an isolate cannot close an override opened outside it.
    QTest::newRow("override's PDF inside an isolate") << rlo + rli + pdf + pdi << 0 << openRlo;
    // `at` 3 is the override after the three-byte RLI. The isolate's PDI closes everything opened
    // inside the isolate, the override included.
    QTest::newRow("override closed by the PDI of its isolate") << rli + rlo + "a" + pdi << 3 << closedRlo;
    QTest::newRow("PDI without its isolate closes nothing") << rlo + "a" + pdi << 0 << openRlo;
    QTest::newRow("isolate closed by PDI") << rli + "abc" + pdi << 0 << closedRli;
    QTest::newRow("isolate left open") << rli + "abc" << 0 << openRli;
    QTest::newRow("isolate not closed by PDF") << rli + "abc" + pdf << 0 << openRli;
    QTest::newRow("isolate's PDI taken by a nested one") << rli + rli + pdi << 0 << openRli;
    QTest::newRow("nested isolates closed") << rli + rli + pdi + pdi << 0 << closedRli;
    // A lone PDF is still marked as bidi, but never named unterminated.
    QTest::newRow("pop directional formatting is never unterminated") << pdf << 0 << "U+202C POP DIRECTIONAL FORMATTING";
}

void TestUtf8Rules::openBidiControlsAreNamedUnterminated()
{
    QFETCH(QByteArray, data);
    QFETCH(int, at);
    QFETCH(QString, name);
    TMarkingMode mode;
    mode.SetEncoding(TEncoding::Utf8);
    // Each split rebuilds the mode, so the pairing must come out the same wherever the text is
    // cut.
    for (qsizetype split = 0; split <= data.size(); ++split) {
        const TTwoPieces pieces(data, split);
        mode.Rebuild(pieces.Spans());
        const TMarkUnit unit = mode.UnitAt(pieces.Spans(), std::size_t(at));
        QVERIFY(unit.Marked);
        QCOMPARE(QString::fromStdString(mode.ValueName(unit.Value)), name);
        // Open or closed, every unit in these rows belongs to the bidi class.
        QCOMPARE(QString::fromLatin1(mode.ClassName(unit)), QStringLiteral("bidi"));
    }
}

void TestUtf8Rules::settingsAreReadFromTheirIniValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");  // the value read, as text
    // `value` is what was read, rendered as text; `error` is the full message, or empty when the
    // value is valid.
    QTest::addColumn<QString>("error");  // "" when valid

    QTest::newRow("Encoding Bytes") << "Encoding" << "Bytes" << "Bytes" << "";
    QTest::newRow("Encoding UTF-8") << "Encoding" << "utf-8" << "UTF-8" << "";
    // An empty value falls back to Bytes without an error.
    QTest::newRow("Encoding empty") << "Encoding" << "" << "Bytes" << "";
    // An unknown value also reads as Bytes, but with a message that lists the accepted values.
    QTest::newRow("Encoding unknown") << "Encoding" << "Latin-1" << "Bytes"
                                      << "sorvane.ini: the value \"Latin-1\" of \"Encoding\" is not valid: "
                                         "use \"Bytes\", \"UTF-8\" or \"Auto\"";
    QTest::newRow("MarkAllNonAscii 1") << "MarkAllNonAscii" << "1" << "1" << "";
    QTest::newRow("MarkAllNonAscii empty") << "MarkAllNonAscii" << "" << "0" << "";
    QTest::newRow("MarkAllNonAscii yes") << "MarkAllNonAscii" << "yes" << "0"
                                         << "sorvane.ini: the value \"yes\" of \"MarkAllNonAscii\" is not valid: "
                                            "use 0 or 1";
    // Names are case-insensitive and may be separated by commas or spaces. The result follows
    // class order, not input order.
    QTest::newRow("Mark list") << "Mark" << "Bidi, typography lookalikes" << "bidi,lookalikes,typography" << "";
    QTest::newRow("Mark all") << "Mark" << "all" << MarkClassList(TMarkClasses::All()).c_str() << "";
    QTest::newRow("Mark empty") << "Mark" << "" << MarkClassList(DefaultMarkClasses).c_str() << "";
    // One unknown name rejects the whole list: the default classes are read, with an error.
    QTest::newRow("Mark unknown") << "Mark" << "bidi, quotes" << MarkClassList(DefaultMarkClasses).c_str()
                                  << "sorvane.ini: the value \"bidi, quotes\" of \"Mark\" is not valid: \"quotes\" is "
                                     "not a class; use a list of invalid,controls,invisible,bidi,spaces,lookalikes,"
                                     "mojibake,typography,nonascii or all";
    // A lower-case u+ is accepted and labelled back in upper case.
    QTest::newRow("Allow list") << "Allow" << "U+00E9 u+2014,U+1F600" << "U+00E9 U+2014 U+1F600" << "";
    QTest::newRow("Allow empty") << "Allow" << " " << "" << "";
    // One bad code point rejects the whole value, so even U+00E9 is not read.
    QTest::newRow("Allow surrogate") << "Allow" << "U+00E9 U+D800" << ""
                                     << "sorvane.ini: the value \"U+00E9 U+D800\" of \"Allow\" is not valid: "
                                        "\"U+D800\" is not a code point written U+XXXX";
    QTest::newRow("Allow above U+10FFFF") << "Allow" << "U+110000" << ""
                                          << "sorvane.ini: the value \"U+110000\" of \"Allow\" is not valid: "
                                             "\"U+110000\" is not a code point written U+XXXX";
    QTest::newRow("Allow without U+") << "Allow" << "00E9" << ""
                                      << "sorvane.ini: the value \"00E9\" of \"Allow\" is not valid: "
                                         "\"00E9\" is not a code point written U+XXXX";
}

void TestUtf8Rules::settingsAreReadFromTheirIniValues()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const std::string input = text.toStdString();
    std::string read, message;
    // Each key has its own parser. Every key other than Encoding, Mark and MarkAllNonAscii goes to
    // the Allow parser.
    if (key == QLatin1String("Encoding")) {
        const auto result = ParseEncodingSetting(input, "sorvane.ini");
        // Any result other than Utf8 is shown as "Bytes".
        read = result.Value == TEncoding::Utf8 ? "UTF-8" : "Bytes";
        message = result.Error;
    } else if (key == QLatin1String("Mark")) {
        const auto result = ParseMarkSetting(input, "sorvane.ini");
        read = MarkClassList(result.Value);
        message = result.Error;
    } else if (key == QLatin1String("MarkAllNonAscii")) {
        const auto result = ParseMarkAllNonAsciiSetting(input, "sorvane.ini");
        read = result.Value ? "1" : "0";
        message = result.Error;
    } else {
        const auto result = ParseAllowSetting(input, "sorvane.ini");
        for (const char32_t c : result.Value)
            read += (read.empty() ? "" : " ") + CodePointLabel(c);
        message = result.Error;
    }
    QCOMPARE(QString::fromStdString(read), value);
    QCOMPARE(QString::fromStdString(message), error);
}

void TestUtf8Rules::incompleteTailIsOnlyAValidBeginning_data()
{
    QTest::addColumn<QByteArray>("data");
    // `tail` is the number of bytes at the end that form the valid beginning of a sequence still
    // missing its continuation bytes.
    QTest::addColumn<int>("tail");
    QTest::newRow("complete") << QByteArray("ab\xC3\xA9") << 0;
    QTest::newRow("two-byte lead") << QByteArray("ab\xC3") << 1;
    QTest::newRow("three of four bytes") << QByteArray("a\xF0\x9F\x98") << 3;
    // ED A0 can only begin a surrogate, so it is not counted as a beginning.
    QTest::newRow("surrogate start is no beginning") << QByteArray("a\xED\xA0") << 0;
    QTest::newRow("stray continuation") << QByteArray("a\x80") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestUtf8Rules::incompleteTailIsOnlyAValidBeginning()
{
    QFETCH(QByteArray, data);
    QFETCH(int, tail);
    // The answer must not depend on where the data is cut into two pieces.
    for (qsizetype split = 0; split <= data.size(); ++split)
        QCOMPARE(Utf8IncompleteTail(TTwoPieces(data, split).Spans()), std::size_t(tail));
}

void TestUtf8Rules::unitsAreNamedWithTheirBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("description");
    QTest::newRow("em dash") << QByteArray("\xE2\x80\x94") << "U+2014 EM DASH (E2 80 94)";
    QTest::newRow("tab") << QByteArray("\t") << "U+0009 TAB (09)";
    QTest::newRow("unassigned") << QByteArray("\xCD\xB8") << "U+0378 (CD B8)";
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << "invalid: overlong form (C0)";
    QTest::newRow("truncated") << QByteArray("\xF0\x9F\x98") << "invalid: truncated sequence (F0 9F 98)";
}

void TestUtf8Rules::unitsAreNamedWithTheirBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, description);
    // The first byte is in the first piece and the rest in the second, so the description reads
    // across the cut. For the one-byte tab row, the second piece is empty.
    const TTwoPieces pieces(data, 1);
    // Decoded at offset 0 with the default rules.
    const TUtf8Unit unit = DecodeUtf8UnitAt(pieces.Spans(), 0, TUtf8Marker(DefaultUtf8Rules()));
    QCOMPARE(QString::fromStdString(Utf8UnitDescription(pieces.Spans(), unit)), description);
}

QTEST_GUILESS_MAIN(TestUtf8Rules)
#include "tst_utf8rules.moc"
