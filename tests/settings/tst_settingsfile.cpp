// The one reader of sorvane.ini that the window and the command line share:
// the values it returns, the errors it names, and its two writes.
#include "configplaces.h"
#include "settingsfile.h"
#include "sysutils.h"

#include "tempdirs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Every test writes sorvane.ini inside one temporary folder that lives as long as the test object.
class TestSettingsFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString Ini() const { return FDir.filePath(QStringLiteral("sorvane.ini")); }

private slots:
    // Runs before each test function, so no test reads a file another test left behind.
    void init() { QFile::remove(Ini()); }

    void markedBytes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("marked");

        // Range 1 marks 5, 6 and 7; a range whose keys are missing reads as 0 to 0 and marks byte
        // 0.
        QTest::newRow("missing keys read as 0") << QByteArray("[Sorvane]\nRange1Start=5\nRange1End=7\n")
                                                << QList<int>{0, 5, 6, 7};
        // Values keep only their low 8 bits: -1 becomes 255, while 258 and 257 become 2 and 1, a
        // reversed range that marks nothing.
        QTest::newRow("low 8 bits, reversed adds nothing")
            << QByteArray("[Sorvane]\nRange1Start=-1\nRange1End=-1\nRange2Start=258\nRange2End=257\n")
            << QList<int>{0, 255};
        // Keys under [Other] are ignored, the section name matches regardless of case, and "$10"
        // is read as hexadecimal 16.
        QTest::newRow("other sections do not count")
            << QByteArray("[Other]\nRange1Start=9\nRange1End=9\n[sorvane]\nRange3Start=$10\nRange3End=$10\n")
            << QList<int>{0, 16};
    }
    void markedBytes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, marked);
        WriteTestFile(Ini(), content);
        TByteSet expected;
        // Each listed value is narrowed to a byte before it is added, in the same way the reader
        // narrows its values.
        for (int value : marked)
            expected.Add(std::uint8_t(value));
        QCOMPARE(ReadMarkedBytes(Ini()), expected);
    }

    void defaultsWrittenAreTheDefaultsRead()
    {
        WriteDefaultConfig(Ini());
        QCOMPARE(ReadMarkedBytes(Ini()), DefaultMarkedBytes());
        // By default every byte is marked except printable ASCII from 0x20 to 0x7E and the line
        // ends LF and CR, so tab, for example, stays marked.
        TByteSet expected = TByteSet::All();
        expected.RemoveRange(0x20, 0x7E);
        expected.Remove('\n');
        expected.Remove('\r');
        QCOMPARE(DefaultMarkedBytes(), expected);
        const TMarkingSettings settings = ReadMarkingSettings(Ini());
        // The default file has no [Substitutions] section, yet the substitutions read from it
        // equal the built-in defaults.
        QVERIFY(!settings.HasSubstitutionSection);
        QVERIFY(settings.Errors.empty());
        QCOMPARE(settings.Substitutions.CodePoints, DefaultSubstitutions().CodePoints);
    }

    // "Mark" chooses the classes; the older "MarkAllNonAscii=1" adds
    // nonascii to them, with or without "Mark".
    void markClasses_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("classes");
        // With no keys the seven default classes apply, and nonascii is not among them.
        QTest::newRow("none") << QByteArray() << "invalid,controls,invisible,bidi,spaces,lookalikes,mojibake";
        // Class names match regardless of case, may have a space after the comma, and come out in
        // a fixed order rather than the order written.
        QTest::newRow("Mark") << QByteArray("Mark=bidi, Invalid\n") << "invalid,bidi";
        QTest::newRow("MarkAllNonAscii") << QByteArray("MarkAllNonAscii=1\n")
                                         << "invalid,controls,invisible,bidi,spaces,lookalikes,mojibake,nonascii";
        // Mark's list is kept, and MarkAllNonAscii only adds nonascii to it.
        QTest::newRow("both") << QByteArray("Mark=bidi\nMarkAllNonAscii=1\n") << "bidi,nonascii";
    }
    void markClasses()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QString, classes);
        WriteTestFile(Ini(), "[Sorvane]\n" + keys);
        const TMarkingSettings settings = ReadMarkingSettings(Ini());
        QCOMPARE(QString::fromStdString(MarkClassList(settings.Mark)), classes);
        QVERIFY(settings.Errors.empty());
    }

    // Every [Substitutions] section counts, in file order (a key given again
    // keeps its first text), with the bytes of its lines as written; the
    // keys of [Sorvane] are read with it, and each bad value or line is
    // named with the file and the line.
    void markingSettings()
    {
        WriteTestFile(Ini(), "\xEF\xBB\xBF[Sorvane]\r\nEncoding=UTF-8\r\nMarkAllNonAscii=2\r\nAllow=U+00E9, U+2014\r\n"
                         "[Substitutions]\r\n0x93=<\r\nU+12G4=x\r\n[Other]\r\n0x94=no\r\n"
                         "[substitutions]\r\n0x94=>\r\nU+00A0=\"\xE2\x80\xAF\"\r\n0x93=(\r\n0x85=\x93\x94\r\n");
        const TMarkingSettings settings = ReadMarkingSettings(Ini());
        QCOMPARE(settings.Encoding, TEncoding::Utf8);
        // MarkAllNonAscii=2 is neither 0 nor 1, so it is reported as an error and the default
        // classes stay unchanged.
        QCOMPARE(settings.Mark, DefaultMarkClasses);
        QCOMPARE(settings.Allow, (std::vector<char32_t>{0xE9, 0x2014}));
        QCOMPARE(settings.Errors.size(), std::size_t(1));
        QVERIFY2(settings.Errors[0].find("MarkAllNonAscii") != std::string::npos, settings.Errors[0].c_str());
        QVERIFY(settings.HasSubstitutionSection);
        // 0x93 keeps "<" from the first section, while 0x94 comes from the lower-case section,
        // because [Other] does not count.
        QCOMPARE(*settings.Substitutions.ForByte(0x93), std::string("<"));
        QCOMPARE(*settings.Substitutions.ForByte(0x94), std::string(">"));
        QVERIFY(settings.Substitutions.ForCodePoint(0xA0));
        // The enclosing quotes are dropped and the bytes between them are kept.
        QCOMPARE(*settings.Substitutions.ForCodePoint(0xA0), std::string("\xE2\x80\xAF"));
        // A text that is not UTF-8 reaches the table's check as its bytes
        // and is refused, never turned into U+FFFD.
        QVERIFY(!settings.Substitutions.ForByte(0x85));
        QCOMPARE(settings.SubstitutionErrors.size(), std::size_t(3));
        const std::string file = Ini().toStdString();
        QVERIFY2(settings.SubstitutionErrors[0].starts_with(file + ", line 7: "), settings.SubstitutionErrors[0].c_str());
        QVERIFY2(settings.SubstitutionErrors[1].starts_with(file + ", line 13: "), settings.SubstitutionErrors[1].c_str());
        QCOMPARE(settings.SubstitutionErrors[2], file + ", line 14: the text for \"0x85\" is not valid UTF-8");
    }

    void writes()
    {
        WriteTestFile(Ini(), "[Sorvane]\nAllow=U+00E9\n");
        // Adding a code point that is already present changes nothing, and new ones go after the
        // existing ones.
        AddAllowedCodePoint(Ini(), 0x2014);
        AddAllowedCodePoint(Ini(), 0xE9);
        AddAllowedCodePoint(Ini(), 0x2014);
        QCOMPARE(ReadMarkingSettings(Ini()).Allow, (std::vector<char32_t>{0xE9, 0x2014}));
        WriteDefaultSubstitutions(Ini());
        const TMarkingSettings settings = ReadMarkingSettings(Ini());
        QVERIFY(settings.HasSubstitutionSection);
        QVERIFY(settings.SubstitutionErrors.empty());
        QCOMPARE(settings.Substitutions.CodePoints, DefaultSubstitutions().CodePoints);
        QCOMPARE(settings.Substitutions.Bytes, DefaultSubstitutions().Bytes);
        // Allow is written back with spaces, although it was read with a comma, and [Sorvane]
        // stays at the top after the substitutions are written.
        QVERIFY(ReadTestFile(Ini()).startsWith("[Sorvane]\nAllow=U+00E9 U+2014\n"));
    }

    void unreadableFileRaises()
    {
        // A folder stands where a file is expected, so both readers throw EIniFileException
        // instead of falling back to defaults.
        QVERIFY(QDir().mkpath(Ini() + QStringLiteral(".d")));
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ReadMarkedBytes(Ini() + QStringLiteral(".d")));
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ReadMarkingSettings(Ini() + QStringLiteral(".d")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
