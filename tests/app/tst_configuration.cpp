// sorvane.ini: where it lives, its defaults, and the set it gives.
#include "configuration.h"
#include "dialogs.h"
#include "inifile.h"
#include "range.h"
#include "sysutils.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <bitset>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exact bytes a newly created file must hold: ten ranges numbered in order, with ranges 5 to
// 10 written as 0 to 0. The missing-file test compares byte for byte, so any change in the
// writer's key order, spacing or line endings shows up there.
const QByteArray DefaultFile = "[Sorvane]\n"
                               "Range1Start=0\nRange1End=9\n"
                               "Range2Start=11\nRange2End=12\n"
                               "Range3Start=14\nRange3End=31\n"
                               "Range4Start=127\nRange4End=255\n"
                               "Range5Start=0\nRange5End=0\n"
                               "Range6Start=0\nRange6End=0\n"
                               "Range7Start=0\nRange7End=0\n"
                               "Range8Start=0\nRange8End=0\n"
                               "Range9Start=0\nRange9End=0\n"
                               "Range10Start=0\nRange10End=0\n";
// The set the default file gives. Ranges 5 to 10 add only value 0, which 0-9 already holds, so
// they do not appear here.
const QString DefaultSet = QStringLiteral("0-9,11-12,14-31,127-255");
// In every row of the table below, this dialog text is expected exactly when the resulting set is
// value 0 alone.
const QString IniError = QStringLiteral("INI Error. Please delete sorvane.ini file");

// "3,7-9" as a set of values; "" is the empty set.
std::bitset<256> ValueSet(const QString &text)
{
    std::bitset<256> values;
    // SkipEmptyParts makes "" the empty set. A part without '-' splits into one bound, so first
    // and last are the same value: "3" sets only 3, while "7-9" sets 7, 8 and 9.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bounds = part.split(QLatin1Char('-'));
        for (int v = bounds.first().toInt(); v <= bounds.last().toInt(); ++v)
            values[v] = true;
    }
    return values;
}

// Asks the range about each of the 256 byte values. Tests can then compare whole memberships with
// ValueSet, however TRange stores its ranges.
std::bitset<256> Members(const TRange &range)
{
    std::bitset<256> members;
    for (int value = 0; value < 256; ++value)
        members[value] = range.Contains(std::uint8_t(value));
    return members;
}

// Section Sorvane with ranges 1, 2, ... given as (start, end) texts.
QByteArray Ranges(std::initializer_list<std::pair<const char *, const char *>> ranges)
{
    // Ranges are numbered from 1 in list order. The texts go into the file unchanged, so forms
    // such as "0x1F", "" or "12abc" reach the parser exactly as written.
    QByteArray text = "[Sorvane]\n";
    int n = 0;
    for (const auto &[start, end] : ranges) {
        ++n;
        text += "Range" + QByteArray::number(n) + "Start=" + start + "\n";
        text += "Range" + QByteArray::number(n) + "End=" + end + "\n";
    }
    return text;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // The placeholder on a failed open keeps a missing file from comparing equal to an expected
    // empty one, as in the "empty file" row.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first, so that files can be placed at config/sorvane/sorvane.ini,
    // which init does not create.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

// Before each test, a fresh temporary directory holds bin/ but no config/. Dialog requests are
// recorded in FMessages instead of being shown.
class TestConfiguration : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    QStringList FMessages;

    TConfigPlaces Places() const
    {
        // The executable path bin/sorvane names a file that is never created. The user
        // configuration home is config, under the temporary directory.
        return {FDir->filePath(QStringLiteral("bin/sorvane")), FDir->filePath(QStringLiteral("config"))};
    }
    QString BesideExecutable() const { return FDir->filePath(QStringLiteral("bin/sorvane.ini")); }
    QString InUserFolder() const { return FDir->filePath(QStringLiteral("config/sorvane/sorvane.ini")); }

private slots:
    void init()
    {
        // Runs before every test, so no file, folder or message carries over from one test to the
        // next.
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("bin"))));
        FMessages.clear();
        // Each request's text is recorded and a default answer is returned, so a dialog never
        // waits for a user.
        SetDialogResponder([this](const TDialogRequest &request) {
            FMessages << request.Text;
            return TDialogAnswer();
        });
    }
    void cleanup()
    {
        SetDialogResponder({});
        FDir.reset();
    }

    // Beyond the exact content, the test expects that no message is shown and that the user folder
    // is not even created when the executable's folder is writable.
    void aMissingFileIsCreatedBesideTheExecutableWithTheDefaultsInOrder()
    {
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(ReadFile(BesideExecutable()), DefaultFile);
        QCOMPARE(Members(range), ValueSet(DefaultSet));
        QCOMPARE(FMessages, QStringList());
        QVERIFY(!QFileInfo::exists(FDir->filePath(QStringLiteral("config"))));
    }

    // Values reduce modulo 256 and a start above its end adds nothing. Keys that are missing read
    // as 0, so each absent range adds value 0, which is why 0 appears in most sets.
    void anExistingFileGivesItsSetAndIsNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("iniError");

        QTest::newRow("defaults") << DefaultFile << DefaultSet << false;
        QTest::newRow("empty file") << QByteArray() << "0" << true;
        QTest::newRow("no section") << QByteArray("Range1Start=5\nRange1End=9\n") << "0" << true;
        QTest::newRow("another section") << QByteArray("[Other]\nRange1Start=5\nRange1End=9\n") << "0" << true;
        QTest::newRow("keys after another section header")
            << QByteArray("[Sorvane]\nRange1Start=3\n[Other]\nRange1End=9\n") << "0" << true;
        // Every range is reversed, which gives the empty set with no message. Compare the next
        // row, where value 0 alone brings the error.
        QTest::newRow("all ten reversed")
            << Ranges({{"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"},
                       {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"200", "100"}})
            << "" << false;
        QTest::newRow("only zero, the rest reversed")
            << Ranges({{"0", "0"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"},
                       {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}})
            << "0" << true;
        // 256 reduces to 0, so range 4 runs from 127 to 0 and is empty. The missing ranges 5 to 10
        // add only 0.
        QTest::newRow("Range4End=256 reduces to 0")
            << Ranges({{"0", "9"}, {"11", "12"}, {"14", "31"}, {"127", "256"}}) << "0-9,11-12,14-31" << false;
        QTest::newRow("-1 reduces to 255")
            << Ranges({{"-1", "255"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"},
                       {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}, {"9", "1"}})
            << "255" << false;
        // 300 - 256 = 44, so range 1 runs from 44 to 50. The missing ranges 2 to 10 each add 0.
        QTest::newRow("300 reduces to 44") << Ranges({{"300", "50"}}) << "0,44-50" << false;
        QTest::newRow("0x1F") << Ranges({{"0", "0x1F"}}) << "0-31" << false;
        QTest::newRow("$1F") << Ranges({{"0", "$1F"}}) << "0-31" << false;
        QTest::newRow("x1F") << Ranges({{"0", "x1F"}}) << "0-31" << false;
        QTest::newRow("0X1f") << Ranges({{"0", "0X1f"}}) << "0-31" << false;
        // "+3" reads as 3, and "-0x1" is -1, which reduces to 255, giving 3-255. The missing
        // ranges add 0.
        QTest::newRow("signs") << Ranges({{"+3", "-0x1"}}) << "0,3-255" << false;
        // A start of "abc" reads as 0 with no message. The next row expects a trailing "abc" to
        // yield only value 0 and the error.
        QTest::newRow("abc reads as 0") << Ranges({{"abc", "5"}}) << "0-5" << false;
        QTest::newRow("trailing letters read as 0") << Ranges({{"3", "12abc"}}) << "0" << true;
        QTest::newRow("empty value reads as 0") << Ranges({{"4", ""}}) << "0" << true;
        // 2147483648 is 2^31, one past the largest 32-bit signed value.
        QTest::newRow("decimal beyond 32 bits") << Ranges({{"3", "2147483648"}}) << "0" << true;
        QTest::newRow("hexadecimal beyond 32 bits") << Ranges({{"3", "0x100000000"}}) << "0" << true;
        // -2147483648 is -2^31, a multiple of 256, so it reduces to 0. 2147483647 reduces to 255,
        // giving the full range.
        QTest::newRow("32-bit extremes") << Ranges({{"-2147483648", "2147483647"}}) << "0-255" << false;
        QTest::newRow("missing keys read as 0")
            << QByteArray("[Sorvane]\nRange1End=5\nRange2Start=7\n") << "0-5" << false;
        QTest::newRow("CRLF") << QByteArray("[Sorvane]\r\nRange1Start=3\r\nRange1End=4\r\n") << "0,3-4" << false;
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Sorvane]\nRange1Start=3\nRange1End=4\n") << "0,3-4" << false;
        QTest::newRow("other letter case") << QByteArray("[sORVANE]\nRANGE1START=3\nrange1end=4\n") << "0,3-4" << false;
        QTest::newRow("blanks around names and values")
            << QByteArray("  [ Sorvane ]  \n  Range1Start  =  3  \n\tRange1End\t=\t4\t\n") << "0,3-4" << false;
        QTest::newRow("comment line") << QByteArray("[Sorvane]\n;Range1Start=5\nRange1End=9\n") << "0-9" << false;
        // With a duplicated key, the first occurrence wins: Range1End is 4, not 9.
        QTest::newRow("first of two equal keys") << QByteArray("[Sorvane]\nRange1Start=3\nRange1End=4\nRange1End=9\n")
                                                 << "0,3-4" << false;
        // The explicit length of 13 is needed because the literal begins with a NUL byte, which
        // would otherwise end the array at once.
        QTest::newRow("binary junk") << QByteArray("\x00\xFF[\x01=\n=\n[]\n\xC3(", 13) << "0" << true;
    }
    // The final comparison checks that loading leaves the file's bytes untouched, even for content
    // that brings the error.
    void anExistingFileGivesItsSetAndIsNeverWritten()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        QFETCH(bool, iniError);
        WriteFile(BesideExecutable(), ini);
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(Members(range), ValueSet(expected));
        QCOMPARE(FMessages, iniError ? QStringList{IniError} : QStringList());
        QCOMPARE(ReadFile(BesideExecutable()), ini);
    }

    // Each kind ends up at bin/sorvane.ini. Reading /dev/zero would never end, and opening a FIFO
    // for reading blocks until a writer appears, so these must be refused without being read.
    void aFileThatIsNoConfigurationIsReportedAndTheDefaultsAreUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notRegular = QStringLiteral("It is not a regular file");
        const QString tooLarge = QStringLiteral("It is larger than 1 MiB, too large for a configuration file");
        QTest::newRow("FIFO that no one writes") << "fifo" << notRegular;
        QTest::newRow("link to an endless device") << "/dev/zero" << notRegular;
        QTest::newRow("link to an empty device") << "/dev/null" << notRegular;
        // A comment line of 1 MiB of 'x' pushes the file past the limit. The parseable ranges
        // before it must still be ignored in favour of the defaults.
        QTest::newRow("one byte over 1 MiB") << "large" << tooLarge;
    }
    void aFileThatIsNoConfigurationIsReportedAndTheDefaultsAreUsed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = QFile::encodeName(BesideExecutable());
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(path.constData(), 0644), 0);
        else if (kind == QLatin1String("large"))
            WriteFile(BesideExecutable(), Ranges({{"3", "4"}}) + ';' + QByteArray(1 << 20, 'x'));
        else
            QCOMPARE(symlink(QFile::encodeName(kind).constData(), path.constData()), 0);
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(Members(range), ValueSet(DefaultSet));
        QCOMPARE(FMessages, QStringList{QStringLiteral("Cannot read \"%1\". %2. Sorvane goes on with the default "
                                                       "set of marked bytes.")
                                            .arg(BesideExecutable(), reason)});
    }

    // The comment is padded so the file is exactly 1 << 20 = 1048576 bytes. Since ';' starts a
    // comment line, the x's do not change the set 0,3-4.
    void aFileOfExactly1MiBIsRead()
    {
        QByteArray ini = Ranges({{"3", "4"}}) + ';';
        ini += QByteArray((1 << 20) - ini.size(), 'x');
        WriteFile(BesideExecutable(), ini);
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(Members(range), ValueSet(QStringLiteral("0,3-4")));
        QCOMPARE(FMessages, QStringList());
    }

    // With bin unwritable, the default file is expected under config/sorvane, whose folders the
    // writer has to create.
    void anUnwritableExecutableFolderFallsBackToTheUserFolder()
    {
        const TUnwritableDir bin(FDir->filePath(QStringLiteral("bin")));
        QVERIFY2(bin.Ready(), "cannot make the executable's folder unwritable");
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(ReadFile(InUserFolder()), DefaultFile);
        QCOMPARE(Members(range), ValueSet(DefaultSet));
        QCOMPARE(FMessages, QStringList());
    }

    // An existing user file is read, and its bytes are expected to stay unchanged.
    void anExistingUserFileIsReadWhenTheExecutableFolderIsUnwritable()
    {
        const QByteArray ini = Ranges({{"3", "4"}});
        WriteFile(InUserFolder(), ini);
        const TUnwritableDir bin(FDir->filePath(QStringLiteral("bin")));
        QVERIFY2(bin.Ready(), "cannot make the executable's folder unwritable");
        TRange range;
        LoadMarkedBytes(range, Places());
        QCOMPARE(Members(range), ValueSet(QStringLiteral("0,3-4")));
        QCOMPARE(ReadFile(InUserFolder()), ini);
    }

    // With both places unwritable, the exception names the user-folder path. The range is left
    // empty, and no dialog is shown.
    void noWritablePlaceRaisesTheWriteErrorAndLeavesTheSetEmpty()
    {
        const TUnwritableDir bin(FDir->filePath(QStringLiteral("bin")));
        const TUnwritableDir config(FDir->filePath(QStringLiteral("config")));
        QVERIFY2(bin.Ready() && config.Ready(), "cannot make the folders unwritable");
        TRange range;
        QString message;
        try {
            LoadMarkedBytes(range, Places());
        } catch (const EIniFileException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Unable to write to ") + InUserFolder());
        QVERIFY(Members(range).none());
        QCOMPARE(FMessages, QStringList());
    }

    void aWriteFailingHalfwayLeavesNoHalfWrittenFile()
    {
        // A file-size limit lets the first keys in and stops a later write.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // 60 bytes is less than the default file, so the write stops partway through.
        small.rlim_cur = 60;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            WriteDefaultConfig(BesideExecutable());
        } catch (const EIniFileException &e) {
            message = e.Message();
        }
        // The limit and the signal are restored before any QCOMPARE, since a failing compare
        // returns at once and would leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
        QCOMPARE(message, QStringLiteral("Unable to write to ") + BesideExecutable());
        QVERIFY(!QFileInfo::exists(BesideExecutable()));
    }

    void iniWritesPutNewKeysAtTheEndOfTheirSectionAndKeepTheRest_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new key before the next section")
            << QByteArray("[Sorvane]\nA=1\n\n[Other]\nB=2\n") << "C" << QByteArray("[Sorvane]\nA=1\nC=7\n\n[Other]\nB=2\n");
        QTest::newRow("existing key in another letter case")
            << QByteArray("[SORVANE]\n a = 1 \nB=2\n") << "A" << QByteArray("[SORVANE]\nA=7\nB=2\n");
        QTest::newRow("missing section")
            << QByteArray("[Other]\nB=2\n") << "C" << QByteArray("[Other]\nB=2\n\n[Sorvane]\nC=7\n");
        QTest::newRow("CRLF and byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[Sorvane]\r\nA=1\r\n") << "C"
            << QByteArray("\xEF\xBB\xBF[Sorvane]\r\nA=1\r\nC=7\r\n");
        QTest::newRow("bytes that are not UTF-8 kept")
            << QByteArray("; caf\xE9\n[Sorvane]\n") << "C" << QByteArray("; caf\xE9\n[Sorvane]\nC=7\n");
    }
    // Reading the key back through "sorvane" in lower case also checks that section lookup ignores
    // letter case.
    void iniWritesPutNewKeysAtTheEndOfTheirSectionAndKeepTheRest()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, ident);
        QFETCH(QByteArray, after);
        WriteFile(BesideExecutable(), before);
        TIniFile ini(BesideExecutable());
        ini.WriteInteger(QStringLiteral("Sorvane"), ident, 7);
        QCOMPARE(ReadFile(BesideExecutable()), after);
        QCOMPARE(ini.ReadInteger(QStringLiteral("sorvane"), ident, -1), 7);
    }

    void systemPlacesUseTheXdgConfigurationHome_data()
    {
        // A null QByteArray stands for an unset variable, and an empty but non-null one for a
        // variable set to "". The rows expect these two to behave alike.
        QTest::addColumn<QByteArray>("variable"); // null: unset
        QTest::addColumn<QString>("expected");
        const QString fallback = QDir::homePath() + QStringLiteral("/.config");
        QTest::newRow("set") << QByteArray("/srv/conf") << "/srv/conf";
        QTest::newRow("unset") << QByteArray() << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
        // A relative value is expected to be ignored, just like an empty one.
        QTest::newRow("relative") << QByteArray("conf") << fallback;
    }
    void systemPlacesUseTheXdgConfigurationHome()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, expected);
        // Both the value and whether the variable was set are saved, because set-but-empty and
        // unset are different states to restore.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        if (variable.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", variable);
        const TConfigPlaces places = SystemConfigPlaces();
        // The environment is restored before comparing, so a failing comparison cannot leave the
        // changed variable in place for later tests.
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(places.UserConfigHome, expected);
        QCOMPARE(places.ExecutablePath, QCoreApplication::applicationFilePath());
        QCOMPARE(UserConfigFile(places), expected + QStringLiteral("/sorvane/sorvane.ini"));
        QCOMPARE(ExecutableConfigFile(places), QCoreApplication::applicationDirPath() + QStringLiteral("/sorvane.ini"));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
