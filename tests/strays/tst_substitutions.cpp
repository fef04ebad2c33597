// Reading the [Substitutions] lines: good lines of both kinds, each kind of
// bad line with its message, the quoting of values that the INI reader
// would trim, and the default table.
#include "substitutions.h"

#include <QtTest>

class TestSubstitutions : public QObject {
    Q_OBJECT

private slots:
    void goodLinesGiveTheirEntry_data();
    void goodLinesGiveTheirEntry();
    void badLinesAreReportedAndLeftOut_data();
    void badLinesAreReportedAndLeftOut();
    void quotedValuesSurviveTrimming_data();
    void quotedValuesSurviveTrimming();
    void defaultsAreTheListedTable();
};

void TestSubstitutions::goodLinesGiveTheirEntry_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");  // "U+XXXX" or "0xNN" as the table holds it
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("code point") << QByteArray("U+2014=--") << "U+2014" << QByteArray("--");
    // Lower-case u+, blanks around key and value, a tab after = and a trailing CR all go. The
    // quoted space keeps its one space, and the key is stored as U+00A0.
    QTest::newRow("lower case, blanks, CR") << QByteArray("  u+00a0 =\t\" \"\r") << "U+00A0" << QByteArray(" ");
    // A leading zero in six digits still gives code point U+1F600.
    QTest::newRow("six digits") << QByteArray("U+01F600=:-)") << "U+1F600" << QByteArray(":-)");
    // An empty value is kept as an entry with empty text, the form a removal takes.
    QTest::newRow("removal") << QByteArray("U+200B=") << "U+200B" << QByteArray();
    QTest::newRow("UTF-8 text") << QByteArray("U+2212=\xE2\x88\x92-") << "U+2212" << QByteArray("\xE2\x88\x92-");
    // Three quotes: the outer pair is stripped, leaving one double quote, as the quoting rows
    // below write it.
    QTest::newRow("byte") << QByteArray("0x93=\"\"\"") << "0x93" << QByteArray("\"");
    // Upper-case 0X and a single hex digit give byte 0x0A.
    QTest::newRow("byte, one digit") << QByteArray("0XA=x") << "0x0A" << QByteArray("x");
}

void TestSubstitutions::goodLinesGiveTheirEntry()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    // A comment line and a blank line around the tested one must add nothing, so the two tables
    // together hold exactly one entry.
    const TSubstitutionParse parse = ParseSubstitutions({{1, "; a comment"}, {2, ""}, {3, line.toStdString()}});
    QVERIFY(parse.Errors.empty());
    QCOMPARE(parse.Table.CodePoints.size() + parse.Table.Bytes.size(), std::size_t(1));
    const std::string *found = nullptr;
    // mid(2) drops the U+ or 0x prefix, and the rest is read as hex to look the entry up in the
    // table of its kind.
    if (key.startsWith(QLatin1String("U+")))
        found = parse.Table.ForCodePoint(char32_t(key.mid(2).toUInt(nullptr, 16)));
    else
        found = parse.Table.ForByte(std::uint8_t(key.mid(2).toUInt(nullptr, 16)));
    QVERIFY(found);
    QCOMPARE(QByteArray::fromStdString(*found), text);
}

void TestSubstitutions::badLinesAreReportedAndLeftOut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");

    QTest::newRow("no equals sign") << QByteArray("U+2014 --")
                                    << "sorvane.ini, line 7: \"U+2014 --\" is not a line KEY=TEXT";
    // One message covers bad hex, surrogates, values above U+10FFFF, bytes above 0xFF and an empty
    // key, quoting the key as written.
    QTest::newRow("not hex") << QByteArray("U+20G4=-")
                             << "sorvane.ini, line 7: \"U+20G4\" is neither a code point U+XXXX (up to U+10FFFF, "
                                "no surrogate) nor a byte 0xNN";
    QTest::newRow("surrogate") << QByteArray("U+DC00=x")
                               << "sorvane.ini, line 7: \"U+DC00\" is neither a code point U+XXXX (up to U+10FFFF, "
                                  "no surrogate) nor a byte 0xNN";
    QTest::newRow("above U+10FFFF") << QByteArray("U+110000=x")
                                    << "sorvane.ini, line 7: \"U+110000\" is neither a code point U+XXXX (up to "
                                       "U+10FFFF, no surrogate) nor a byte 0xNN";
    QTest::newRow("byte above 0xFF") << QByteArray("0x100=x")
                                     << "sorvane.ini, line 7: \"0x100\" is neither a code point U+XXXX (up to "
                                        "U+10FFFF, no surrogate) nor a byte 0xNN";
    QTest::newRow("no key") << QByteArray("=x")
                            << "sorvane.ini, line 7: \"\" is neither a code point U+XXXX (up to U+10FFFF, no "
                               "surrogate) nor a byte 0xNN";
    QTest::newRow("invalid UTF-8 text") << QByteArray("U+2014=\xC0\xAF")
                                        << "sorvane.ini, line 7: the text for \"U+2014\" is not valid UTF-8";
    QTest::newRow("key again") << QByteArray("u+00a0=_") << "sorvane.ini, line 7: \"u+00a0\" is given again; "
                                                            "line 3 is used";
}

void TestSubstitutions::badLinesAreReportedAndLeftOut()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    const TSubstitutionParse parse = ParseSubstitutions({{3, "U+00A0=\" \""}, {7, line.toStdString()}});
    QCOMPARE(parse.Errors.size(), std::size_t(1));
    // SubstitutionErrorText prefixes the file name and the line number of the error.
    QCOMPARE(QString::fromStdString(SubstitutionErrorText("sorvane.ini", parse.Errors.front())), message);
    QCOMPARE(parse.Table.CodePoints.size(), std::size_t(1));
    QCOMPARE(*parse.Table.ForCodePoint(0xA0), std::string(" "));
    QVERIFY(parse.Table.Bytes.empty());
}

// A value is written quoted exactly when the INI reader's trimming or the
// unquoting would change it, and reads back as it was.
void TestSubstitutions::quotedValuesSurviveTrimming_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("--") << QByteArray("--");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // A lone space would be trimmed by the INI reader, so it is wrapped in quotes.
    QTest::newRow("space") << QByteArray(" ") << QByteArray("\" \"");
    // A value with quotes at its edges is wrapped too, so unquoting removes only the added outer
    // pair.
    QTest::newRow("double quote") << QByteArray("\"") << QByteArray("\"\"\"");
    QTest::newRow("quoted word") << QByteArray("\"a\"") << QByteArray("\"\"a\"\"");
    // A quote inside the value is left as it is, since neither trimming nor unquoting would touch
    // it.
    QTest::newRow("quote inside") << QByteArray("a\"b") << QByteArray("a\"b");
    QTest::newRow("trailing tab") << QByteArray("a\t") << QByteArray("\"a\t\"");
    // QString::trimmed treats U+00A0 as white space, so the no-break space is quoted as well.
    QTest::newRow("no-break space") << QByteArray("\xC2\xA0") << QByteArray("\"\xC2\xA0\"");
}

void TestSubstitutions::quotedValuesSurviveTrimming()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::string value = QuoteSubstitutionValue(text.toStdString());
    QCOMPARE(QByteArray::fromStdString(value), written);
    // What the INI reader gives back: the value with blanks trimmed.
    const QByteArray read = QString::fromUtf8(written).trimmed().toUtf8();
    QCOMPARE(QByteArray::fromStdString(UnquoteSubstitutionValue(read.toStdString())), text);
}

void TestSubstitutions::defaultsAreTheListedTable()
{
    std::map<char32_t, std::string> codePoints;
    // Fills the expected table over an inclusive code point range, all with the same text.
    const auto expect = [&](char32_t first, char32_t last, const char *text) {
        for (char32_t c = first; c <= last; ++c)
            codePoints[c] = text;
    };
    expect(0x00A0, 0x00A0, " ");
    expect(0x2000, 0x200A, " ");
    expect(0x202F, 0x202F, " ");
    expect(0x205F, 0x205F, " ");
    expect(0x3000, 0x3000, " ");
    expect(0x2010, 0x2013, "-");
    expect(0x2212, 0x2212, "-");
    expect(0x2014, 0x2015, "--");
    expect(0x2018, 0x201B, "'");
    expect(0x2032, 0x2032, "'");
    expect(0x201C, 0x201F, "\"");
    expect(0x2033, 0x2033, "\"");
    expect(0x2026, 0x2026, "...");
    // These code points map to empty text in the default table, so they are removed.
    for (const char32_t removed : {0x200B, 0x200C, 0x200D, 0x2060, 0x00AD, 0x061C, 0x200E, 0x200F, 0x202A, 0x202B,
                                   0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF})
        codePoints[removed] = "";
    // Single-byte defaults, for bytes 0x85, 0x91 to 0x97 and 0xA0.
    const std::map<std::uint8_t, std::string> bytes = {
        {0x91, "'"}, {0x92, "'"}, {0x93, "\""}, {0x94, "\""}, {0x95, "*"},
        {0x96, "-"}, {0x97, "--"}, {0x85, "..."}, {0xA0, " "},
    };
    QVERIFY(DefaultSubstitutions().CodePoints == codePoints);
    QVERIFY(DefaultSubstitutions().Bytes == bytes);

    // The section text written when it is missing reads back without error
    // through the same parser.
    std::vector<TIniLineText> lines;
    const QList<QByteArray> written = QByteArray::fromStdString(DefaultSubstitutionSection()).split('\n');
    QCOMPARE(written.first(), QByteArray("[Substitutions]"));
    for (qsizetype i = 1; i < written.size(); ++i)
        lines.push_back({std::size_t(i + 1), QString::fromUtf8(written.at(i)).trimmed().toStdString()});
    const TSubstitutionParse parse = ParseSubstitutions(lines);
    QVERIFY(parse.Errors.empty());
    QVERIFY(parse.Table.CodePoints == codePoints);
    QVERIFY(parse.Table.Bytes == bytes);
}

QTEST_GUILESS_MAIN(TestSubstitutions)
#include "tst_substitutions.moc"
