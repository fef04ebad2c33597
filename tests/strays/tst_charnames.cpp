// Names of bytes and characters for the status line and the inventory.
#include "charnames.h"

#include <QtTest>

class TestCharNames : public QObject {
    Q_OBJECT

private slots:
    void byteDescriptions_data();
    void byteDescriptions();
    void bytesThroughACodePage_data();
    void bytesThroughACodePage();
    void codePointNames_data();
    void codePointNames();
};

void TestCharNames::byteDescriptions_data()
{
    // In these rows a byte below 0x80 gets its bare name; 0x80 to 0x9F gets the Windows-1252
    // character where there is one and otherwise its Latin-1 control name; 0xA0 and up gets the
    // Latin-1 name; and each label is "0x" plus two upper-case hex digits.
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("description");
    QTest::newRow("NUL") << 0x00 << "0x00 NULL";
    QTest::newRow("TAB") << 0x09 << "0x09 TAB";
    QTest::newRow("LF") << 0x0A << "0x0A LINE FEED";
    QTest::newRow("CR") << 0x0D << "0x0D CARRIAGE RETURN";
    QTest::newRow("ESC") << 0x1B << "0x1B ESCAPE";
    QTest::newRow("printable") << 0x41 << "0x41 LATIN CAPITAL LETTER A";
    QTest::newRow("space") << 0x20 << "0x20 SPACE";
    QTest::newRow("DEL") << 0x7F << "0x7F DELETE";
    QTest::newRow("euro") << 0x80 << "0x80 EURO SIGN in Windows-1252";
    QTest::newRow("hole in Windows-1252") << 0x81 << "0x81 HIGH OCTET PRESET in Latin-1";
    QTest::newRow("NEL is an ellipsis in Windows-1252") << 0x85 << "0x85 HORIZONTAL ELLIPSIS in Windows-1252";
    QTest::newRow("another hole") << 0x9D << "0x9D OPERATING SYSTEM COMMAND in Latin-1";
    QTest::newRow("left double quote") << 0x93 << "0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252";
    QTest::newRow("last of Windows-1252") << 0x9F << "0x9F LATIN CAPITAL LETTER Y WITH DIAERESIS in Windows-1252";
    QTest::newRow("no-break space") << 0xA0 << "0xA0 NO-BREAK SPACE in Latin-1";
    QTest::newRow("e acute") << 0xE9 << "0xE9 LATIN SMALL LETTER E WITH ACUTE in Latin-1";
    QTest::newRow("y diaeresis") << 0xFF << "0xFF LATIN SMALL LETTER Y WITH DIAERESIS in Latin-1";
}

void TestCharNames::byteDescriptions()
{
    QFETCH(int, byte);
    QFETCH(QString, description);
    // The std::string result is converted to QString only so that QCOMPARE can show both sides on
    // failure.
    QCOMPARE(QString::fromStdString(ByteDescription(std::uint8_t(byte))), description);
}

// A byte read through a single-byte code page names the character it is
// there, and the code page; other encodings, and none, name it as above.
void TestCharNames::bytesThroughACodePage_data()
{
    // ASCII bytes and controls carry no code page suffix even through a page; a byte the page does
    // not map becomes "0x.., no character in ..."; and Shift_JIS, an unknown name and an empty
    // name all fall back to the default description.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("description");
    QTest::newRow("Windows-1251") << "windows-1251" << 0xE9 << "0xE9 CYRILLIC SMALL LETTER SHORT I in Windows-1251";
    QTest::newRow("Windows-1251, another") << "windows-1251" << 0xF9 << "0xF9 CYRILLIC SMALL LETTER SHCHA in Windows-1251";
    QTest::newRow("Windows-1251, ASCII as it is") << "windows-1251" << 0x41 << "0x41 LATIN CAPITAL LETTER A";
    QTest::newRow("Windows-1251, a control") << "windows-1251" << 0x09 << "0x09 TAB";
    QTest::newRow("KOI8-R") << "KOI8-R" << 0xC1 << "0xC1 CYRILLIC SMALL LETTER A in KOI8-R";
    QTest::newRow("ISO-8859-7") << "ISO-8859-7" << 0xE1 << "0xE1 GREEK SMALL LETTER ALPHA in ISO-8859-7";
    QTest::newRow("Windows-1253, unmapped") << "windows-1253" << 0xD2 << "0xD2, no character in Windows-1253";
    // ICU's converter, and so the conversion, passes it through as a control.
    QTest::newRow("Windows-1250, a hole") << "windows-1250" << 0x81 << "0x81 HIGH OCTET PRESET in Windows-1250";
    QTest::newRow("Shift_JIS is not one") << "Shift_JIS" << 0x93 << "0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252";
    QTest::newRow("unknown") << "no-such" << 0xE9 << "0xE9 LATIN SMALL LETTER E WITH ACUTE in Latin-1";
    QTest::newRow("none") << "" << 0xE9 << "0xE9 LATIN SMALL LETTER E WITH ACUTE in Latin-1";
}

void TestCharNames::bytesThroughACodePage()
{
    QFETCH(QString, encoding);
    QFETCH(int, byte);
    QFETCH(QString, description);
    // An unknown or empty encoding name must not throw here, unlike TUtf8Conversion, since those
    // rows expect the default text.
    const TByteCodePage page(encoding.toStdString());
    QCOMPARE(QString::fromStdString(ByteDescription(std::uint8_t(byte), page)), description);
}

void TestCharNames::codePointNames_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<QString>("name");
    // 0x85 as a code point is NEXT LINE, although the byte 0x85 is described as an ellipsis
    // through Windows-1252 above. For 0x01A2 the expected name is the corrected alias, not the
    // original one. Unassigned values and those above 0x10FFFF give an empty string.
    QTest::newRow("C1 control") << 0x85u << "NEXT LINE";
    QTest::newRow("byte order mark") << 0xFEFFu << "ZERO WIDTH NO-BREAK SPACE";
    QTest::newRow("replacement") << 0xFFFDu << "REPLACEMENT CHARACTER";
    QTest::newRow("corrected name") << 0x01A2u << "LATIN CAPITAL LETTER GHA";
    QTest::newRow("beyond the BMP") << 0x1F600u << "GRINNING FACE";
    QTest::newRow("unassigned") << 0x0378u << "";
    QTest::newRow("not a code point") << 0x110000u << "";
}

void TestCharNames::codePointNames()
{
    QFETCH(uint, codePoint);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(CodePointName(char32_t(codePoint))), name);
}

QTEST_APPLESS_MAIN(TestCharNames)
#include "tst_charnames.moc"
