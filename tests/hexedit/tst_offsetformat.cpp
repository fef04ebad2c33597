// Number conversion, the offset-format grammar and the ruler texts, as plain
// functions without a control.
#include "hexeditor_types.h"
#include "offsetformat.h"

#include <QtTest>
#include <functional>

namespace {

// The message of the EHexEditor the call raises, or "(none)".
QString ErrorOf(const std::function<void()> &call)
{
    // Only EHexEditor is caught. Any other exception escapes and fails the test on its own.
    try {
        call();
    } catch (const EHexEditor &e) {
        return e.Message();
    }
    // A call that does not throw gives this marker, so a row that expects a message fails visibly.
    return QStringLiteral("(none)");
}

// The three numbers are bytes per row, bytes per column and the ruler unit in use. R, C and a
// missing unit in a format take their byte counts from these.
THexOffsetFormat Parsed(const QString &text, int bytesPerRow = 16, int bytesPerColumn = 2, int usedUnit = 1)
{
    THexOffsetFormat fmt;
    ParseOffsetFormat(fmt, text, {bytesPerRow, bytesPerColumn, usedUnit});
    return fmt;
}

} // namespace

// The slots are only declared here and are defined below the class.
class TestOffsetFormat : public QObject {
    Q_OBJECT

private slots:
    void intToRadixWritesDigitsPaddedToMinimumLength_data();
    void intToRadixWritesDigitsPaddedToMinimumLength();
    void radixToIntReadsEitherCaseAndWrapsAt32Bits_data();
    void radixToIntReadsEitherCaseAndWrapsAt32Bits();
    void radixToIntRejectsCharactersOutsideTheRadix_data();
    void radixToIntRejectsCharactersOutsideTheRadix();
    void theDefaultFormatParsesToAutoWidthHexWithPrefix();
    void formatsParseIntoFlagsAndUnit_data();
    void formatsParseIntoFlagsAndUnit();
    void offsetTextsFollowTheFormat_data();
    void offsetTextsFollowTheFormat();
    void malformedFormatsRaiseTheirMessage_data();
    void malformedFormatsRaiseTheirMessage();
    void emptyFormatGivesEmptyTexts();
    void autoWidthFitsTheDigitsOfTheLargestOffset_data();
    void autoWidthFitsTheDigitsOfTheLargestOffset();
    void rulerTextsShowUnitIndicesPerField_data();
    void rulerTextsShowUnitIndicesPerField();
};

// Zero gives "0" even with a minimum length of 0. The base 13 row checks 168 = 12*13 + 12, which
// gives "CC". Hex letters come out in upper case.
void TestOffsetFormat::intToRadixWritesDigitsPaddedToMinimumLength_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("radix");
    QTest::addColumn<int>("minLen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0u << 16 << 0 << "0";
    QTest::newRow("hex upper case") << 0xABCu << 16 << 0 << "ABC";
    QTest::newRow("binary") << 255u << 2 << 0 << "11111111";
    QTest::newRow("padded octal") << 7u << 8 << 3 << "007";
    QTest::newRow("longer than minimum") << 1234u << 10 << 2 << "1234";
    QTest::newRow("unsigned maximum") << 0xFFFFFFFFu << 16 << 0 << "FFFFFFFF";
    QTest::newRow("unsigned maximum base 2") << 0xFFFFFFFFu << 2 << 0 << QString(32, QLatin1Char('1'));
    QTest::newRow("base 13") << 168u << 13 << 0 << "CC";
}

void TestOffsetFormat::intToRadixWritesDigitsPaddedToMinimumLength()
{
    QFETCH(uint, value);
    QFETCH(int, radix);
    QFETCH(int, minLen);
    QFETCH(QString, expected);
    // The radix and the minimum length are narrowed to Byte for the call.
    QCOMPARE(IntToRadix(value, Byte(radix), Byte(minLen)), expected);
}

// Empty text reads as 0. "100000001" in hex is 2^32 + 1, and only the low 32 bits survive, giving
// 1. All ones as an int reads as -1.
void TestOffsetFormat::radixToIntReadsEitherCaseAndWrapsAt32Bits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("radix");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << 16 << 0;
    QTest::newRow("lower case hex") << "ff" << 16 << 255;
    QTest::newRow("mixed case hex") << "aB" << 16 << 171;
    QTest::newRow("octal") << "777" << 8 << 511;
    QTest::newRow("binary") << "101" << 2 << 5;
    QTest::newRow("all ones is -1") << "FFFFFFFF" << 16 << -1;
    QTest::newRow("wraps past 32 bits") << "100000001" << 16 << 1;
}

void TestOffsetFormat::radixToIntReadsEitherCaseAndWrapsAt32Bits()
{
    QFETCH(QString, text);
    QFETCH(int, radix);
    QFETCH(int, expected);
    QCOMPARE(RadixToInt(text, Byte(radix)), expected);
}

// The message upper-cases the bad character (g becomes G) and writes the radix in hex with an h:
// 16 is 10h, 8 is 8h and 10 is Ah. A space is reported as itself.
void TestOffsetFormat::radixToIntRejectsCharactersOutsideTheRadix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("radix");
    QTest::addColumn<QString>("message");
    QTest::newRow("letter beyond F") << "12G" << 16 << "Invalid character G, cannot convert using radix 10h";
    QTest::newRow("lower case reported upper") << "1g" << 16 << "Invalid character G, cannot convert using radix 10h";
    QTest::newRow("digit beyond octal") << "78" << 8 << "Invalid character 8, cannot convert using radix 8h";
    QTest::newRow("letter in decimal") << "9a" << 10 << "Invalid character A, cannot convert using radix Ah";
    QTest::newRow("space") << "1 " << 16 << "Invalid character  , cannot convert using radix 10h";
}

void TestOffsetFormat::radixToIntRejectsCharactersOutsideTheRadix()
{
    QFETCH(QString, text);
    QFETCH(int, radix);
    QFETCH(QString, message);
    QCOMPARE(ErrorOf([&] { RadixToInt(text, Byte(radix)); }), message);
}

// In the rows here, an optional unit followed by % comes first, then a width in hex or - for auto,
// then !, then the radix in hex, then :, then the prefix, a bar and the suffix. "-!10:0x|" is auto
// width with minimum 1, radix 16, prefix 0x and an empty suffix.
void TestOffsetFormat::theDefaultFormatParsesToAutoWidthHexWithPrefix()
{
    const THexOffsetFormat fmt = Parsed(QStringLiteral("-!10:0x|"));
    QCOMPARE(fmt.Format, QStringLiteral("-!10:0x|"));
    QCOMPARE(int(fmt.Flags), int(ffDefaultUnit | ffAutoWidth));
    QCOMPARE(int(fmt.UnitBytes), 1);
    QCOMPARE(fmt.MinWidth, 1);
    QCOMPARE(int(fmt.Radix), 16);
    QCOMPARE(fmt.Prefix, QStringLiteral("0x"));
    QCOMPARE(fmt.Suffix, QString());
}

void TestOffsetFormat::formatsParseIntoFlagsAndUnit_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("usedRulerUnit");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("unitBytes");
    QTest::addColumn<int>("minWidth");
    // With no unit, or a bare % or !, the ruler unit is taken and ffDefaultUnit is set. R takes
    // the 8 bytes per row and C the 2 bytes per column, with either letter case. 1A is read as
    // hex, a width of 26.
    QTest::newRow("no unit follows the ruler unit") << "10:|" << 4 << int(ffDefaultUnit) << 4 << 1;
    QTest::newRow("lone percent follows the ruler unit") << "%10:|" << 2 << int(ffDefaultUnit) << 2 << 1;
    QTest::newRow("explicit unit") << "8%10:|" << 1 << 0 << 8 << 1;
    QTest::newRow("row unit, lower case") << "r%10:|" << 1 << int(ffRowUnit) << 8 << 1;
    QTest::newRow("column unit") << "C%10:|" << 1 << int(ffColumnUnit) << 2 << 1;
    QTest::newRow("lone bang") << "!10:|" << 1 << int(ffDefaultUnit) << 1 << 1;
    QTest::newRow("width in hex digits") << "1A!10:|" << 1 << int(ffDefaultUnit) << 1 << 26;
}

void TestOffsetFormat::formatsParseIntoFlagsAndUnit()
{
    QFETCH(QString, format);
    QFETCH(int, usedRulerUnit);
    QFETCH(int, flags);
    QFETCH(int, unitBytes);
    QFETCH(int, minWidth);
    // Passes 8 bytes per row and 2 per column, so row and column units can be told apart from the
    // default unit.
    const THexOffsetFormat fmt = Parsed(format, 8, 2, usedRulerUnit);
    QCOMPARE(int(fmt.Flags), flags);
    QCOMPARE(int(fmt.UnitBytes), unitBytes);
    QCOMPARE(fmt.MinWidth, minWidth);
}

// A width of 0 writes nothing for position 0, but 16 still shows as "10". A unit of 2 divides 32
// into 16, which is "10" in hex, padded to "0010h". Row units turn position 24 into row 3 at 8
// bytes per row. Only the first bar splits prefix from suffix. Lower case touches digits only,
// never the affixes.
void TestOffsetFormat::offsetTextsFollowTheFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<uint>("position");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8-digit decimal") << "8!A:|" << 16 << 255u << false << "00000255";
    QTest::newRow("zero width hides zero") << "0!10:|" << 16 << 0u << false << "";
    QTest::newRow("zero width shows sixteen") << "0!10:|" << 16 << 16u << false << "10";
    QTest::newRow("unit two with suffix") << "2%4!10:|h" << 16 << 32u << false << "0010h";
    QTest::newRow("row numbers") << "R%-!10:|" << 8 << 24u << false << "3";
    QTest::newRow("octal") << "4!8:|" << 16 << 8u << false << "0010";
    QTest::newRow("suffix keeps later bars") << "10:[|a|b" << 16 << 1u << false << "[1a|b";
    QTest::newRow("lower case digits, affixes kept") << "10:0X|H" << 16 << 255u << true << "0XffH";
    QTest::newRow("upper case digits") << "10:0x|" << 16 << 0xabcu << false << "0xABC";
    QTest::newRow("largest position") << "10:|" << 16 << 0xFFFFFFFFu << false << "FFFFFFFF";
}

void TestOffsetFormat::offsetTextsFollowTheFormat()
{
    QFETCH(QString, format);
    QFETCH(int, bytesPerRow);
    QFETCH(uint, position);
    QFETCH(bool, lowerCase);
    QFETCH(QString, expected);
    QCOMPARE(FormatOffset(Parsed(format, bytesPerRow), position, lowerCase), expected);
}

// Radix 11 is 17 in hex, above the allowed 2..16, and radix 1 is below it. In "0x|" the 0 is read
// as the radix, and x is found where : must be. A row unit at 16 bytes per row gives 16, outside
// 1, 2, 4 and 8.
void TestOffsetFormat::malformedFormatsRaiseTheirMessage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<QString>("message");
    QTest::newRow("no bar") << "10:0x" << 16 << "Missing char in offset format: |";
    QTest::newRow("no radix") << ":0x|" << 16 << "Missing char in offset format: number radix";
    QTest::newRow("semicolon for colon") << "10;0x|" << 16 << "Missing char in offset format: :";
    QTest::newRow("radix run then x") << "0x|" << 16 << "Missing char in offset format: :";
    QTest::newRow("radix ends the text") << "-!10" << 16 << "Missing char in offset format: :";
    QTest::newRow("radix 17") << "11:|" << 16 << "Invalid radix in offset format (11h), allowed: 02h..10h";
    QTest::newRow("radix 1") << "1:|" << 16 << "Invalid radix in offset format (1h), allowed: 02h..10h";
    QTest::newRow("row unit of 16") << "R%-!10:|" << 16 << "Invalid bytes per unit value 16, allowed: 1,2,4,8";
    QTest::newRow("unit of 3") << "3%10:|" << 16 << "Invalid bytes per unit value 3, allowed: 1,2,4,8";
}

void TestOffsetFormat::malformedFormatsRaiseTheirMessage()
{
    QFETCH(QString, format);
    QFETCH(int, bytesPerRow);
    QFETCH(QString, message);
    // Starts from a valid format, so the check below can see that a failed parse left it alone.
    THexOffsetFormat fmt = Parsed(QStringLiteral("-!10:0x|"));
    QCOMPARE(ErrorOf([&] { ParseOffsetFormat(fmt, format, {bytesPerRow, 2, 1}); }), message);
    // The text in force is written only by a complete parse.
    QCOMPARE(fmt.Format, QStringLiteral("-!10:0x|"));
}

// Parses a non-empty format first, so the test shows that an empty text clears the flags. After
// that, any position formats to an empty string.
void TestOffsetFormat::emptyFormatGivesEmptyTexts()
{
    THexOffsetFormat fmt = Parsed(QStringLiteral("8!A:x|y"));
    ParseOffsetFormat(fmt, QString(), {16, 2, 1});
    QCOMPARE(fmt.Format, QString());
    QCOMPARE(int(fmt.Flags), 0);
    QCOMPARE(FormatOffset(fmt, 0, false), QString());
    QCOMPARE(FormatOffset(fmt, 1234, false), QString());
}

// FitAutoWidth sizes the auto width to the digits of the largest offset. 288 is 0x120, three
// digits, so position 0 becomes "0x000". With a largest of 0, one digit remains. In units of two,
// 2000 becomes 1000 (four decimal digits), and position 20 becomes unit 10, giving "0010". A fixed
// width of 2 stays 2 even though 0xFFFF needs four digits.
void TestOffsetFormat::autoWidthFitsTheDigitsOfTheLargestOffset_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<uint>("largest");
    QTest::addColumn<uint>("position");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no data") << "-!10:0x|" << 0u << 0u << "0x0";
    QTest::newRow("300 bytes, first row") << "-!10:0x|" << 288u << 0u << "0x000";
    QTest::newRow("300 bytes, last row") << "-!10:0x|" << 288u << 288u << "0x120";
    QTest::newRow("in units of two") << "2%-!A:|" << 2000u << 20u << "0010";
    QTest::newRow("fixed width untouched") << "2!10:|" << 0xFFFFu << 1u << "01";
}

void TestOffsetFormat::autoWidthFitsTheDigitsOfTheLargestOffset()
{
    QFETCH(QString, format);
    QFETCH(uint, largest);
    QFETCH(uint, position);
    QFETCH(QString, expected);
    THexOffsetFormat fmt = Parsed(format);
    FitAutoWidth(fmt, largest);
    QCOMPARE(FormatOffset(fmt, position, false), expected);
}

// Each unit gets two hex digits per byte in the hex ruler, and its index's last digits. In binary,
// indices 0..7 at two digits give 00, 01, 10, 11 and repeat. The character ruler shows the index's
// last digit, right-aligned in one character per byte. Unicode uses one character per two bytes. A
// 6-byte row holds only one whole unit of 4.
void TestOffsetFormat::rulerTextsShowUnitIndicesPerField_data()
{
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("chars");
    QTest::newRow("defaults") << 16 << 1 << 16 << false << false
                              << "000102030405060708090A0B0C0D0E0F" << "0123456789ABCDEF";
    QTest::newRow("lower case") << 16 << 1 << 16 << true << false
                                << "000102030405060708090a0b0c0d0e0f" << "0123456789abcdef";
    QTest::newRow("units of four") << 16 << 4 << 16 << false << false
                                   << "00000000000000010000000200000003" << "   0   1   2   3";
    QTest::newRow("decimal") << 16 << 1 << 10 << false << false
                             << "00010203040506070809101112131415" << "0123456789012345";
    QTest::newRow("binary keeps the last digits") << 8 << 1 << 2 << false << false
                                                  << "0001101100011011" << "01010101";
    QTest::newRow("unicode halves the char width") << 8 << 2 << 16 << false << true
                                                   << "0000000100020003" << "0123";
    QTest::newRow("row not a multiple of the unit") << 6 << 4 << 16 << false << false << "00000000" << "   0";
}

void TestOffsetFormat::rulerTextsShowUnitIndicesPerField()
{
    QFETCH(int, bytesPerRow);
    QFETCH(int, unit);
    QFETCH(int, base);
    QFETCH(bool, lowerCase);
    QFETCH(bool, unicode);
    QFETCH(QString, hex);
    QFETCH(QString, chars);
    const TRulerTexts texts = BuildRulerTexts(bytesPerRow, unit, base, lowerCase, unicode);
    QCOMPARE(texts.Hex, hex);
    QCOMPARE(texts.Chars, chars);
}

// No QApplication is built, since these functions need no widgets or event loop.
QTEST_APPLESS_MAIN(TestOffsetFormat)
#include "tst_offsetformat.moc"
