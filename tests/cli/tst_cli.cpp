// The command line, run as the user runs it: sorvane --check / --fix on
// files and standard input, its exit statuses, its exact output, the fix
// against the library's "Fix all", and files larger than one read block.
#include "byteclassscan.h"
#include "fixall.h"
#include "markingmode.h"
#include "options.h"
#include "substitutions.h"
#include "utf8decoder.h"

#include "tempdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unicode/ucnv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The default ranges: everything but printable ASCII, LF and CR.
const QByteArray DefaultConfig = "[Sorvane]\n"
                                 "Range1Start=0\nRange1End=9\n"
                                 "Range2Start=11\nRange2End=12\n"
                                 "Range3Start=14\nRange3End=31\n"
                                 "Range4Start=127\nRange4End=255\n";

struct TRunResult {
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

QString SorvaneBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane")).canonicalFilePath();
}

// Runs the program (through wrapper, when given) in folder with the input on
// standard input.
TRunResult Run(const QString &folder, const QStringList &arguments, const QByteArray &input = {},
               const QStringList &wrapper = {}, const QString &program = SorvaneBinary())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QStringList all = wrapper;
    all << program << arguments;
    process.start(all.takeFirst(), all);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The default ranges, written out: everything but printable ASCII, LF and CR.
TByteSet DefaultMarkedBytes()
{
    TByteSet set = TByteSet::All();
    set.RemoveRange(0x20, 0x7E);
    set.Remove('\n');
    set.Remove('\r');
    return set;
}

bool IsMarkedByte(std::uint8_t value)
{
    return DefaultMarkedBytes().Contains(value);
}

TUtf8Rules DefaultUtf8Rules()
{
    TUtf8Rules rules;
    rules.MarkedAscii = DefaultMarkedBytes();
    return rules;
}

// The library's "Fix all" of the whole content at once, as the window runs
// it.
QByteArray LibraryFixAll(const QByteArray &content, bool utf8)
{
    const TDocumentSpans spans = {TByteSpan{reinterpret_cast<const std::uint8_t *>(content.constData()),
                                            std::size_t(content.size())},
                                  TByteSpan{}};
    const TFixAllResult fixed =
        utf8 ? FixAllUtf8WithTable(spans, TUtf8Marker(DefaultUtf8Rules()), DefaultSubstitutions())
             : FixAllBytesWithTable(spans, DefaultMarkedBytes(), DefaultSubstitutions());
    return QByteArray(reinterpret_cast<const char *>(fixed.Bytes.Data()), qsizetype(fixed.Bytes.Size()));
}

// "LINE:COLUMN:OFFSET" of every marked unit, worked out the plain way: a
// line ends at LF and at a CR that no LF follows; a column counts bytes or
// units from the start of its line.
QStringList ReferencePositions(const QByteArray &content, bool utf8)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(content.constData());
    const std::size_t size = std::size_t(content.size());
    const TDocumentSpans spans = {TByteSpan{data, size}, TByteSpan{}};
    const TUtf8Marker marker(DefaultUtf8Rules());
    QStringList positions;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    for (std::size_t pos = 0; pos < size;) {
        std::size_t length = 1;
        bool marked = IsMarkedByte(data[pos]);
        if (utf8) {
            const TUtf8Unit unit = DecodeUtf8UnitAt(spans, pos, marker);
            length = unit.Length;
            marked = unit.Marked();
        }
        if (marked)
            positions << QStringLiteral("%1:%2:%3").arg(line).arg(column).arg(pos);
        const bool lineEnd = data[pos] == '\n' || (data[pos] == '\r' && (pos + 1 == size || data[pos + 1] != '\n'));
        line += lineEnd ? 1 : 0;
        column = lineEnd ? 1 : column + 1;
        pos += length;
    }
    return positions;
}

// The same from the program's text lines.
QStringList ReportedPositions(const QByteArray &out)
{
    static const QRegularExpression finding(QStringLiteral("^.*:(\\d+):(\\d+): offset 0x([0-9A-F]+): "));
    QStringList positions;
    for (const QByteArray &line : out.split('\n')) {
        const QRegularExpressionMatch match = finding.match(QString::fromUtf8(line));
        if (match.hasMatch())
            positions << QStringLiteral("%1:%2:%3")
                             .arg(match.captured(1), match.captured(2))
                             .arg(match.captured(3).toULongLong(nullptr, 16));
    }
    return positions;
}

// Text made of ASCII lines with every kind of line end, marked bytes and
// characters of one to three bytes, dense enough that read blocks end on
// each of them.
QByteArray MixedText(qsizetype size)
{
    static const char *const pieces[] = {"abc",   "defgh", " ",     "\r\n",         "\n",           "\r",
                                         "\x01",  "\xFF",  "\x93",  "\xC2\xA0",     "\xC3\xA9",     "\t",
                                         "\xE2\x80\x8B",   "\xE2\x80\x94", "\xEF\xBB\xBF", "\xE2\x82", "xyz"};
    QRandomGenerator random(12);
    QByteArray text;
    text.reserve(size + 8);
    while (text.size() < size)
        text += pieces[random.bounded(int(std::size(pieces)))];
    // Around every multiple of the read block (256 KiB), where the blocks of
    // a file end give or take the bytes each one keeps for the next: CRLFs,
    // lone CRs and marked characters of every length, byte after byte.
    const QByteArray dense = "\r\n\x01\r\r\n\xC2\xA0\r\n\xE2\x80\x8B\r\x7F\n\xF0\x9F\x98\x80\r\n";
    constexpr qsizetype block = 256 * 1024;
    for (qsizetype at = block - 48; at + 96 < text.size(); at += block)
        for (qsizetype i = 0; i < 96; ++i)
            text[at + i] = dense[i % dense.size()];
    // Where the first blocks end exactly: a CRLF, a four-byte character, a
    // marked two-byte one and a lone CR cut in two.
    text.replace(1 * block - 1, 2, "\r\n");
    text.replace(2 * block - 2, 4, "\xF0\x9F\x98\x80");
    text.replace(3 * block - 1, 2, "\xC2\xA0");
    text.replace(4 * block - 1, 2, "\rx");
    return text;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FConfig;

    QString Path(const QString &name) const { return FDir.filePath(name); }

private slots:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void unreadableFile();
    void exactOutput_data();
    void exactOutput();
    void fix_data();
    void fix();
    void fullDiskLeavesOriginal();
    void fixLeavesAFileChangedWhileItWasRead_data();
    void fixLeavesAFileChangedWhileItWasRead();
    void fixRefusesAFifoWithoutReadingIt();
    void largeFile_data();
    void largeFile();
    void missingConfigIsNotCreated();
    void windowOrCommandLine_data();
    void windowOrCommandLine();
    void namesAsTheWindowDoes_data();
    void namesAsTheWindowDoes();
    void fixesAnyName();
    void namesInTheOutput_data();
    void namesInTheOutput();
    void fixTellsOfOtherHardLinks();
    void fixWithALongTextStaysInBoundedMemory();
    void fixNeverJoinsInvalidBytes_data();
    void fixNeverJoinsInvalidBytes();
    void fixesWithEverySubstitutionSection();
    void bytesModeLeavesCharactersWhole();
    void markOptionChoosesClasses_data();
    void markOptionChoosesClasses();
    void fixesTypographyWhenChosen();
    void judgesAcrossBlockEdges_data();
    void judgesAcrossBlockEdges();
    void convertsFromAnotherEncoding_data();
    void convertsFromAnotherEncoding();
    void checkNamesTheLikelyEncoding();
};

void TestCli::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY(QFileInfo::exists(SorvaneBinary()));
    // Open to every user, for the run as an unprivileged one.
    QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    FConfig = Path(QStringLiteral("sorvane.ini"));
    WriteTestFile(FConfig, DefaultConfig);
    WriteTestFile(Path(QStringLiteral("utf8.ini")), DefaultConfig + "Encoding=UTF-8\n");
    WriteTestFile(Path(QStringLiteral("zero.ini")), "[Sorvane]\n");
    WriteTestFile(Path(QStringLiteral("clean.txt")), "plain text\r\nonly\n");
    WriteTestFile(Path(QStringLiteral("marked.txt")), "one \x01 byte\n");
    WriteTestFile(Path(QStringLiteral("empty.txt")), "");
    WriteTestFile(Path(QStringLiteral("small.txt")), "ok\tx\x93\r\n\xC2\xA0y\xE2\x80\x8Bz\n\xFF");
    QDir(FDir.path()).mkdir(QStringLiteral("folder"));
    WriteTestFile(Path(QStringLiteral("big.ini")), DefaultConfig + QByteArray(1 << 20, ';'));
}

void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // A part of standard output, and of standard error.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QString check = QStringLiteral("--check");
    QTest::newRow("clean") << QStringList{check, "clean.txt"} << QByteArray() << 0
                           << QByteArray("clean.txt: no marked bytes") << QByteArray();
    QTest::newRow("marked") << QStringList{check, "marked.txt"} << QByteArray() << 1
                            << QByteArray("marked.txt:1:5: offset 0x4: 0x01 START OF HEADING (01)") << QByteArray();
    QTest::newRow("empty") << QStringList{check, "empty.txt"} << QByteArray() << 0
                           << QByteArray("empty.txt: no marked bytes") << QByteArray();
    QTest::newRow("missing") << QStringList{check, "missing.txt"} << QByteArray() << 2 << QByteArray()
                             << QByteArray("sorvane: missing.txt: No such file or directory");
    QTest::newRow("directory") << QStringList{check, "folder"} << QByteArray() << 2 << QByteArray()
                               << QByteArray("sorvane: folder: Is a directory");
    QTest::newRow("stdin clean") << QStringList{check, "-"} << QByteArray("a\r\nb") << 0
                                 << QByteArray("<stdin>: no marked bytes") << QByteArray();
    QTest::newRow("stdin marked") << QStringList{check, "-"} << QByteArray("a\r\n\x7F") << 1
                                  << QByteArray("<stdin>:2:1: offset 0x3: 0x7F DELETE (7F)") << QByteArray();
    QTest::newRow("the other files still checked")
        << QStringList{check, "missing.txt", "marked.txt", "clean.txt"} << QByteArray() << 2
        << QByteArray("marked.txt: 1 marked byte\nclean.txt: no marked bytes\n"
                      "total: 1 marked byte in 1 of 3 files; 1 could not be read")
        << QByteArray("missing.txt: No such file or directory");
    QTest::newRow("quiet") << QStringList{check, "-q", "marked.txt"} << QByteArray() << 1 << QByteArray()
                           << QByteArray();
    QTest::newRow("no files") << QStringList{check} << QByteArray() << 2 << QByteArray()
                              << QByteArray("sorvane: no files given");
    QTest::newRow("unknown option") << QStringList{check, "--colour", "clean.txt"} << QByteArray() << 2
                                    << QByteArray() << QByteArray("unknown option '--colour'");
    QTest::newRow("bad encoding") << QStringList{check, "--encoding=latin1", "clean.txt"} << QByteArray() << 2
                                  << QByteArray() << QByteArray("--encoding must be bytes, utf-8 or auto");
    QTest::newRow("fix from stdin") << QStringList{"--fix", "-"} << QByteArray("a") << 2 << QByteArray()
                                    << QByteArray("cannot take standard input");
    QTest::newRow("config marking only 0")
        << QStringList{check, "--config=zero.ini", "clean.txt"} << QByteArray() << 2 << QByteArray()
        << QByteArray("zero.ini: INI Error. Please delete sorvane.ini file");
    QTest::newRow("missing config") << QStringList{check, "--config=none.ini", "clean.txt"} << QByteArray() << 2
                                    << QByteArray() << QByteArray("none.ini: No such file or directory");
    // A configuration that is not a readable regular file under 1 MiB is
    // a message naming it, never an abort.
    QTest::newRow("config is a device") << QStringList{check, "--config=/dev/null", "clean.txt"} << QByteArray() << 2
                                        << QByteArray() << QByteArray("\"/dev/null\". It is not a regular file");
    QTest::newRow("config over 1 MiB") << QStringList{check, "--config=big.ini", "clean.txt"} << QByteArray() << 2
                                       << QByteArray() << QByteArray("big.ini\". It is larger than 1 MiB");
    QTest::newRow("abbreviated option") << QStringList{"--chec", "marked.txt"} << QByteArray() << 1
                                        << QByteArray("marked.txt: 1 marked byte") << QByteArray();
    QTest::newRow("no value from --") << QStringList{check, "--conf", "--", "-h"} << QByteArray() << 2 << QByteArray()
                                      << QByteArray("option '--conf' needs a value");
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0
                          << QByteArray("FILE:LINE:COLUMN: offset 0xOFFSET: NAME (BYTES)") << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << QByteArray("sorvane 1.")
                             << QByteArray();
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    if (!arguments.join(' ').contains(QStringLiteral("--config")))
        arguments << QStringLiteral("--config=") + FConfig;
    const TRunResult run = Run(FDir.path(), arguments, input);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    QVERIFY2(run.Err.contains(err), run.Err.constData());
    if (arguments.contains(QStringLiteral("-q")))
        QCOMPARE(run.Out, QByteArray());
}

void TestCli::unreadableFile()
{
    // Root reads any file whatever its mode, so the run drops to a user
    // whom the mode bits stop.
    QStringList wrapper;
    if (geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            QSKIP("running as root and there is no user \"nobody\" to run as");
        wrapper = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                   QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                   QStringLiteral("--")};
    }
    const QString locked = Path(QStringLiteral("locked.txt"));
    WriteTestFile(locked, "secret\n");
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const TRunResult run =
        Run(FDir.path(), {"--check", "--config=" + FConfig, "locked.txt", "marked.txt"}, {}, wrapper);
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("sorvane: locked.txt: Permission denied"), run.Err.constData());
    QVERIFY2(run.Out.contains("marked.txt: 1 marked byte"), run.Out.constData());
}

void TestCli::exactOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("bytes, text") << QStringList{"--encoding=bytes", "small.txt"}
                                 << QByteArray("small.txt:1:3: offset 0x2: 0x09 TAB (09) [controls]\n"
                                               "small.txt:1:5: offset 0x4: 0x93 LEFT DOUBLE QUOTATION MARK in "
                                               "Windows-1252 (93) [nonascii]\n"
                                               "small.txt:2:1: offset 0x7: 0xC2 LATIN CAPITAL LETTER A WITH "
                                               "CIRCUMFLEX in Latin-1 (C2) [nonascii]\n"
                                               "small.txt:2:2: offset 0x8: 0xA0 NO-BREAK SPACE in Latin-1 (A0) [nonascii]\n"
                                               "small.txt:2:4: offset 0xA: 0xE2 LATIN SMALL LETTER A WITH "
                                               "CIRCUMFLEX in Latin-1 (E2) [nonascii]\n"
                                               "small.txt:2:5: offset 0xB: 0x80 EURO SIGN in Windows-1252 (80) [nonascii]\n"
                                               "small.txt:2:6: offset 0xC: 0x8B SINGLE LEFT-POINTING ANGLE "
                                               "QUOTATION MARK in Windows-1252 (8B) [nonascii]\n"
                                               "small.txt:3:1: offset 0xF: 0xFF LATIN SMALL LETTER Y WITH "
                                               "DIAERESIS in Latin-1 (FF) [nonascii]\n"
                                               "small.txt: 8 marked bytes\n"
                                               "total: 8 marked bytes in 1 of 1 file\n");
    QTest::newRow("bytes, json, two listed")
        << QStringList{"--format=json", "--max-per-file=2", "small.txt", "clean.txt"}
        << QByteArray("{\"file\":\"small.txt\",\"encoding\":\"bytes\",\"findings\":["
                      "{\"line\":1,\"column\":3,\"offset\":2,\"name\":\"0x09 TAB\",\"bytes\":\"09\",\"class\":\"controls\"},"
                      "{\"line\":1,\"column\":5,\"offset\":4,\"name\":\"0x93 LEFT DOUBLE QUOTATION MARK in "
                      "Windows-1252\",\"bytes\":\"93\",\"class\":\"nonascii\"}],\"marked\":8,\"listed\":2,"
                      "\"detected\":\"windows-1250\",\"detectedConfidence\":23}\n"
                      "{\"file\":\"clean.txt\",\"encoding\":\"bytes\",\"findings\":[],\"marked\":0,\"listed\":0}\n");
    QTest::newRow("utf-8 from the configuration, text")
        << QStringList{"--config=utf8.ini", "small.txt"}
        << QByteArray("small.txt:1:3: offset 0x2: U+0009 TAB (09) [controls]\n"
                      "small.txt:1:5: offset 0x4: invalid: stray continuation byte (93) [invalid]\n"
                      "small.txt:2:1: offset 0x7: U+00A0 NO-BREAK SPACE (C2 A0) [spaces]\n"
                      "small.txt:2:3: offset 0xA: U+200B ZERO WIDTH SPACE (E2 80 8B) [invisible]\n"
                      "small.txt:3:1: offset 0xF: invalid: invalid byte (FF) [invalid]\n"
                      "small.txt: 5 marked characters\n"
                      "total: 5 marked characters in 1 of 1 file\n");
    QTest::newRow("utf-8, json") << QStringList{"--encoding=utf-8", "--format=json", "small.txt"}
                                 << QByteArray("{\"file\":\"small.txt\",\"encoding\":\"utf-8\",\"findings\":["
                                               "{\"line\":1,\"column\":3,\"offset\":2,\"name\":\"U+0009 TAB\","
                                               "\"bytes\":\"09\",\"class\":\"controls\"},"
                                               "{\"line\":1,\"column\":5,\"offset\":4,\"name\":\"invalid: stray "
                                               "continuation byte\",\"bytes\":\"93\",\"class\":\"invalid\"},"
                                               "{\"line\":2,\"column\":1,\"offset\":7,\"name\":\"U+00A0 NO-BREAK "
                                               "SPACE\",\"bytes\":\"C2 A0\",\"class\":\"spaces\"},"
                                               "{\"line\":2,\"column\":3,\"offset\":10,\"name\":\"U+200B ZERO "
                                               "WIDTH SPACE\",\"bytes\":\"E2 80 8B\",\"class\":\"invisible\"},"
                                               "{\"line\":3,\"column\":1,\"offset\":15,\"name\":\"invalid: "
                                               "invalid byte\",\"bytes\":\"FF\",\"class\":\"invalid\"}],\"marked\":5,\"listed\":5,"
                                               "\"detected\":\"windows-1250\",\"detectedConfidence\":23}\n");
}

void TestCli::exactOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    arguments.prepend(QStringLiteral("--check"));
    if (!arguments.join(' ').contains(QStringLiteral("--config")))
        arguments << QStringLiteral("--config=") + FConfig;
    const TRunResult run = Run(FDir.path(), arguments);
    QCOMPARE(run.Out, expected);
    QCOMPARE(run.Status, 1);
    QCOMPARE(run.Err, QByteArray());
}

void TestCli::fix_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<QByteArray>("content");

    // No-break spaces, a zero-width space and Windows-1252 quotes, which
    // have substitutions; an em dash, which is not marked in UTF-8; bytes
    // and an invalid unit that have none.
    const QByteArray content = "a\xC2\xA0" "b\xE2\x80\x8B" "c\xE2\x80\x94" "d\x93q\x94\r\n\xFF\x01\n";
    QTest::newRow("bytes") << QStringLiteral("bytes") << false << content;
    QTest::newRow("bytes, dry run") << QStringLiteral("bytes") << true << content;
    QTest::newRow("utf-8") << QStringLiteral("utf-8") << false << content;
    QTest::newRow("utf-8, dry run") << QStringLiteral("utf-8") << true << content;
}

void TestCli::fix()
{
    QFETCH(QString, encoding);
    QFETCH(bool, dryRun);
    QFETCH(QByteArray, content);
    const QString file = Path(QStringLiteral("fix.txt"));
    const QString clean = Path(QStringLiteral("fixclean.txt"));
    WriteTestFile(file, content);
    WriteTestFile(clean, "nothing to do\n");
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(clean).constData(), &before), 0);

    QStringList arguments = {"--fix", "--encoding=" + encoding, "--config=" + FConfig, "fix.txt", "fixclean.txt"};
    if (dryRun)
        arguments.insert(1, QStringLiteral("--dry-run"));
    const TRunResult run = Run(FDir.path(), arguments);

    const QByteArray fixed = LibraryFixAll(content, encoding == QLatin1String("utf-8"));
    QVERIFY(fixed != content);
    QCOMPARE(ReadTestFile(file), dryRun ? content : fixed);
    struct stat fixedStat {};
    QCOMPARE(stat(QFile::encodeName(file).constData(), &fixedStat), 0);
    QCOMPARE(fixedStat.st_mode & 07777, 0640u);
    // Something is left without a substitution (0x01, 0xFF).
    QCOMPARE(run.Status, 1);
    // UTF-8 mode replaces the no-break space; Bytes mode the Windows-1252
    // quotes, and not the A0 of the UTF-8 no-break space.
    const QByteArray replaced = encoding == QLatin1String("utf-8") ? "replaced by \" \" (20)" : "replaced by \"\"\" (22)";
    QVERIFY2(run.Out.contains((dryRun ? ": would be " : ": ") + replaced), run.Out.constData());
    QVERIFY2(run.Out.contains("fixclean.txt: 0 "), run.Out.constData());
    QCOMPARE(run.Err, QByteArray());
    // The file without a change is not rewritten.
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(clean).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".fix")), QStringList());
}

void TestCli::fullDiskLeavesOriginal()
{
    if (geteuid() != 0)
        QSKIP("a full disk needs a 64 KiB tmpfs, and mounting one needs root");
    const QString disk = Path(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "none", disk}) != 0)
        QSKIP("this machine does not let root mount a tmpfs");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    // 48 KiB whose fixed form, 32 KiB, does not fit beside it.
    QByteArray content;
    while (content.size() < 48 * 1024)
        content += "x\xC2\xA0";
    const QString file = disk + QStringLiteral("/full.txt");
    WriteTestFile(file, content);
    const TRunResult run = Run(disk, {"--fix", "--encoding=utf-8", "--config=" + FConfig, "full.txt"});
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("full.txt") && run.Err.contains("No space left on device"), run.Err.constData());
    QCOMPARE(ReadTestFile(file), content);
    QCOMPARE(QDir(disk).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot), QStringList{"full.txt"});
}

void TestCli::fixLeavesAFileChangedWhileItWasRead_data()
{
    QTest::addColumn<QString>("command"); // what another program does to "$1"
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::newRow("replaced") << QStringLiteral("printf 'new\\302\\240' > \"$1.new\" && mv \"$1.new\" \"$1\"")
                              << QByteArray("new\xC2\xA0");
    QTest::newRow("written in place")
        << QStringLiteral("printf XX | dd of=\"$1\" bs=1 seek=1 conv=notrunc status=none") << QByteArray("aXXb\xC2\xA0.\n");
    QTest::newRow("truncated") << QStringLiteral("truncate -s 2 \"$1\"") << QByteArray("a\xC2");
}

// Another program changes the file after --fix has read it and before the
// fixed copy replaces it (the fix is held at its flush to disk, in a
// debugger): the file keeps that program's bytes, and the run says so.
void TestCli::fixLeavesAFileChangedWhileItWasRead()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, fileAfter);
    const QString file = Path(QStringLiteral("raced.txt"));
    WriteTestFile(file, "a\xC2\xA0" "b\xC2\xA0.\n");
    const QString held = QStringLiteral("shell sh -c '%1' sh '%2'").arg(QString(command).replace("'", "'\\''"), file);
    // A leak checker cannot run under a debugger: in a checked build it
    // stays off for this run.
    const QByteArray checks = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", checks + (checks.isEmpty() ? "" : ":") + "detect_leaks=0");
    const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", checks); });
    const TRunResult run = Run(FDir.path(), {"-batch", "-nx", "-q", "-ex", "set breakpoint pending on", "-ex",
                                             "break fsync", "-ex", "run", "-ex", held, "-ex", "continue", "--args",
                                             SorvaneBinary(), "--fix", "--encoding=utf-8", "--config=" + FConfig,
                                             "raced.txt"},
                               {}, {QStringLiteral("gdb")});
    QVERIFY2(run.Out.contains("exited with code 02"), run.Out.constData());
    QVERIFY2(run.Err.contains("raced.txt") && run.Err.contains("Another program changed it while it was read"),
             run.Err.constData());
    QVERIFY2(run.Out.contains("total: 0 replaced, 2 marked characters left in 1 of 1 file; 1 could not be fixed"),
             run.Out.constData());
    QCOMPARE(ReadTestFile(file), fileAfter);
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral("raced")),
             QStringList{QStringLiteral("raced.txt")});
}

void TestCli::fixRefusesAFifoWithoutReadingIt()
{
    const QByteArray fifo = QFile::encodeName(Path(QStringLiteral("fifo")));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // Without a writer: refused at once, not waiting for one.
    TRunResult run = Run(FDir.path(), {"--fix", "--config=" + FConfig, "fifo"});
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("fifo: not a regular file"), run.Err.constData());
    // With data waiting in it: refused, and the data stays for its reader.
    const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    const int writer = open(fifo.constData(), O_WRONLY);
    QVERIFY(reader >= 0 && writer >= 0);
    QCOMPARE(write(writer, "x\x01", 2), 2);
    run = Run(FDir.path(), {"--fix", "--config=" + FConfig, "fifo"});
    QCOMPARE(run.Status, 2);
    char buffer[8];
    QCOMPARE(read(reader, buffer, sizeof buffer), 2);
    close(writer);
    close(reader);
}

void TestCli::largeFile_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("standardInput");
    QTest::newRow("bytes, file") << false << false;
    QTest::newRow("bytes, standard input") << false << true;
    QTest::newRow("utf-8, file") << true << false;
    QTest::newRow("utf-8, standard input") << true << true;
}

void TestCli::largeFile()
{
    QFETCH(bool, utf8);
    QFETCH(bool, standardInput);
    // Eight read blocks and a bit; a pipe delivers it in smaller ones.
    static const QByteArray content = MixedText(2 * 1024 * 1024 + 777);
    const QString file = Path(QStringLiteral("large.txt"));
    if (!QFileInfo::exists(file))
        WriteTestFile(file, content);
    const QString encoding = utf8 ? QStringLiteral("--encoding=utf-8") : QStringLiteral("--encoding=bytes");
    const TRunResult run = Run(FDir.path(), {"--check", encoding, "--config=" + FConfig,
                                             standardInput ? QStringLiteral("-") : QStringLiteral("large.txt")},
                               standardInput ? content : QByteArray());
    QCOMPARE(run.Status, 1);
    const QStringList expected = ReferencePositions(content, utf8);
    const QStringList reported = ReportedPositions(run.Out);
    QVERIFY(expected.size() > 100000);
    QCOMPARE(reported.size(), expected.size());
    QCOMPARE(reported, expected);
    if (standardInput)
        return;
    // Fixed block by block, it is what "Fix all" makes of the whole.
    const QString copy = Path(QStringLiteral("largefix.txt"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(file, copy));
    const TRunResult fix = Run(FDir.path(), {"--fix", "-q", encoding, "--config=" + FConfig, "largefix.txt"});
    QCOMPARE(fix.Status, 1);
    QVERIFY(ReadTestFile(copy) == LibraryFixAll(content, utf8));
}

void TestCli::missingConfigIsNotCreated()
{
    // A copy of the program in a folder it could write, and a user
    // configuration folder without the file: the check must create neither.
    const QString bin = Path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString program = bin + QStringLiteral("/sorvane");
    QFile::remove(program);
    QVERIFY(QFile::copy(SorvaneBinary(), program));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("home"))));
    const TRunResult run = Run(FDir.path(), {"--check", "marked.txt"}, {}, {}, program);
    qunsetenv("XDG_CONFIG_HOME");
    // The defaults apply: the byte 0x01 is marked.
    QCOMPARE(run.Status, 1);
    QVERIFY(!QFileInfo::exists(bin + QStringLiteral("/sorvane.ini")));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("home"))));
}


void TestCli::windowOrCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QString>("error");
    QTest::newRow("a file") << QStringList{"notes.txt"} << false << QString();
    QTest::newRow("a file after --") << QStringList{"--", "--check"} << false << QString();
    QTest::newRow("abbreviated") << QStringList{"--chec", "notes.txt"} << true << QString();
    QTest::newRow("short options joined") << QStringList{"-qh"} << true << QString();
    QTest::newRow("unknown, then ours") << QStringList{"--colour", "--check", "a"} << true
                                        << QStringLiteral("unknown option '--colour'");
    QTest::newRow("value from --") << QStringList{"--check", "--conf", "--", "-h"} << true
                                   << QStringLiteral("option '--conf' needs a value");
    QTest::newRow("value -- given with =") << QStringList{"--check", "--config=--", "a"} << true << QString();
}

// One parser decides: whatever it takes as an option never reaches the
// window as a file name, and a "--" is never an option's value.
void TestCli::windowOrCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    QFETCH(QString, error);
    arguments.prepend(QStringLiteral("sorvane"));
    std::vector<QByteArray> bytes;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    QCOMPARE(IsCommandLineRequest(int(argv.size()), argv.data()), commandLine);
    if (commandLine)
        QCOMPARE(QString::fromStdString(ParseCliOptions(int(argv.size()), argv.data()).Error), error);
}

void TestCli::namesAsTheWindowDoes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("name");

    // One-byte invalid units whose kind depends on the byte after them.
    QTest::newRow("E0 before 80") << QByteArray("a\xE0\x80z") << 1 << QByteArray("invalid: overlong form (E0)");
    QTest::newRow("ED before A0") << QByteArray("a\xED\xA0z") << 1 << QByteArray("invalid: surrogate (ED)");
    QTest::newRow("F0 before 8F") << QByteArray("a\xF0\x8Fz") << 1 << QByteArray("invalid: overlong form (F0)");
    QTest::newRow("F4 before 90") << QByteArray("a\xF4\x90z") << 1 << QByteArray("invalid: above U+10FFFF (F4)");
    QTest::newRow("E0 at the end") << QByteArray("a\xE0") << 1 << QByteArray("invalid: truncated sequence (E0)");
    // The same across the edge of the command line's 256 KiB blocks.
    const int edge = (256 << 10) - 1;
    QTest::newRow("F4 before 90 at a block edge")
        << QByteArray(edge, 'a') + "\xF4\x90z" << edge << QByteArray("invalid: above U+10FFFF (F4)");
    QTest::newRow("no-break space") << QByteArray("a\xC2\xA0") << 1 << QByteArray("U+00A0 NO-BREAK SPACE (C2 A0)");
}

// --check names a unit as the window's marking mode describes it.
void TestCli::namesAsTheWindowDoes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, offset);
    QFETCH(QByteArray, name);
    WriteTestFile(Path(QStringLiteral("names.txt")), content);
    const TRunResult run = Run(FDir.path(), {"--check", "--encoding=utf-8", "--config=" + FConfig, "names.txt"});
    QCOMPARE(run.Status, 1);

    TMarkingMode window;
    window.SetEncoding(TEncoding::Utf8);
    window.SetMarkedBytes(DefaultMarkedBytes());
    const TDocumentSpans spans = {
        TByteSpan{reinterpret_cast<const std::uint8_t *>(content.constData()), std::size_t(content.size())},
        TByteSpan{}};
    window.Rebuild(spans);
    const TMarkUnit unit = window.UnitAt(spans, std::size_t(offset));
    QVERIFY(unit.Marked);
    QCOMPARE(QByteArray::fromStdString(window.Describe(spans, unit)), name);
    const QByteArray line = ": offset 0x" + QByteArray::number(offset, 16).toUpper() + ": " + name + " ["
                            + window.ClassName(unit) + "]\n";
    QVERIFY2(run.Out.contains(line), run.Out.right(400).constData());
}

// A name that is not valid UTF-8 is fixed like any other: the program takes
// the system's bytes as they are.
void TestCli::fixesAnyName()
{
    const QByteArray native = QFile::encodeName(FDir.path()) + "/caf\xE9.txt";
    const int handle = open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(handle >= 0);
    QCOMPARE(write(handle, "x\x93y\n", 4), ssize_t(4));
    close(handle);
    const TRunResult run = Run(FDir.path(), {"-c", "exec \"$0\" --fix --config=sorvane.ini \"$(printf 'caf\\351.txt')\"",
                                            SorvaneBinary()},
                               {}, {}, QStringLiteral("sh"));
    QVERIFY2(run.Status == 0, run.Err.constData());
    char bytes[8] = {};
    const int reread = open(native.constData(), O_RDONLY);
    QVERIFY(reread >= 0);
    const ssize_t size = read(reread, bytes, sizeof bytes);
    close(reread);
    QCOMPARE(QByteArray(bytes, int(size)), QByteArray("x\"y\n"));
}

void TestCli::namesInTheOutput_data()
{
    QTest::addColumn<QByteArray>("name"); // bytes of the file name
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("out");
    // A line feed in a name would forge a finding line of its own.
    QTest::newRow("line feed, text") << QByteArray("x\nfake.txt:9:9: y") << QStringLiteral("text")
                                     << QByteArray("$'x\\nfake.txt:9:9: y':1:2: offset 0x1: ");
    QTest::newRow("tab and quote, text") << QByteArray("it's\tq") << QStringLiteral("text")
                                         << QByteArray("$'it\\'s\\tq': 1 marked byte\n");
    QTest::newRow("plain, text") << QByteArray("plain name") << QStringLiteral("text")
                                 << QByteArray("plain name: 1 marked byte\n");
    // Two names that differ only in bytes that are not UTF-8 stay apart.
    QTest::newRow("not UTF-8, json") << QByteArray("n\xE9") << QStringLiteral("json")
                                     << QByteArray("{\"file\":\"n\xEF\xBF\xBD\",\"fileBytes\":\"6E E9\",");
    QTest::newRow("UTF-8, json") << QByteArray("n\xC3\xA9") << QStringLiteral("json")
                                 << QByteArray("{\"file\":\"n\xC3\xA9\",\"encoding\"");
}

void TestCli::namesInTheOutput()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, format);
    QFETCH(QByteArray, out);
    const QByteArray native = QFile::encodeName(FDir.path()) + '/' + name;
    const int handle = open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(handle >= 0);
    QCOMPARE(write(handle, "a\x01", 2), ssize_t(2));
    close(handle);
    // The name's bytes reach the program as printf makes them from octal escapes.
    QString escaped;
    for (const char c : name)
        escaped += QStringLiteral("\\%1").arg(uint(std::uint8_t(c)), 3, 8, QLatin1Char('0'));
    const TRunResult run = Run(FDir.path(),
                               {"-c", "exec \"$0\" --check --config=sorvane.ini --format=\"$1\" \"$(printf \"$2\")\"",
                                SorvaneBinary(), format, escaped},
                               {}, {}, QStringLiteral("sh"));
    unlink(native.constData());
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    if (format == QLatin1String("text"))
        QCOMPARE(run.Out.count('\n'), 3); // the finding, the file's summary, the total
}

// --fix replaces the file by a new one: another hard link keeps the old
// bytes, and the run says so.
void TestCli::fixTellsOfOtherHardLinks()
{
    const QString file = Path(QStringLiteral("linked.txt"));
    const QString other = Path(QStringLiteral("linked-too.txt"));
    WriteTestFile(file, "a\x93z\n");
    QVERIFY(link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
    const TRunResult run = Run(FDir.path(), {"--fix", "--config=" + FConfig, "linked.txt"});
    QCOMPARE(run.Status, 0);
    QCOMPARE(ReadTestFile(file), QByteArray("a\"z\n"));
    QCOMPARE(ReadTestFile(other), QByteArray("a\x93z\n"));
    QVERIFY2(run.Err.contains("linked.txt: it has 2 hard links; only this name has the fixed contents"),
             run.Err.constData());
}

// A substitution of 900 KB for each of 300 no-break spaces: the fixed file
// (270 MB) is written without being held whole in memory.
void TestCli::fixWithALongTextStaysInBoundedMemory()
{
    const QByteArray text(900000, 'x');
    WriteTestFile(Path(QStringLiteral("long.ini")), DefaultConfig + "[Substitutions]\nU+00A0=" + text + "\n");
    QByteArray content;
    for (int i = 0; i < 300; ++i)
        content += "a\xC2\xA0";
    const QString file = Path(QStringLiteral("long.txt"));
    WriteTestFile(file, content);
    // Its peak memory is read while it runs (VmHWM only grows).
    QProcess process;
    process.setWorkingDirectory(FDir.path());
    process.start(SorvaneBinary(), {"--fix", "-q", "--encoding=utf-8", "--config=long.ini", "long.txt"});
    QVERIFY(process.waitForStarted());
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    qint64 peakKiB = 0;
    do {
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakKiB = std::max(peakKiB, line.mid(6).trimmed().split(' ').first().toLongLong());
            status.close();
        }
    } while (!process.waitForFinished(10));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QFileInfo(file).size(), qint64(300) * (1 + text.size()));
    QVERIFY2(peakKiB > 0 && peakKiB < 160 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peakKiB)));
    QFile::remove(file);
}

void TestCli::fixNeverJoinsInvalidBytes_data()
{
    QTest::addColumn<int>("before"); // bytes before C3: where the read blocks end
    for (const int before : {0, 262144 - 5, 262144 - 4, 262144 - 3, 262144 - 2, 262144 - 1, 262144})
        QTest::newRow(qPrintable(QString::number(before))) << before;
}

// Removing the zero-width spaces between an invalid C3 and a stray A9 would
// make "é" of them: the last removal before A9 is left out, also where a
// read block ends among them, and what is left is counted on the result.
void TestCli::fixNeverJoinsInvalidBytes()
{
    QFETCH(int, before);
    const QByteArray zwsp = "\xE2\x80\x8B";
    const QByteArray text = QByteArray(before, 'a') + "\xC3" + zwsp + zwsp + "\xA9\n";
    const QString file = Path(QStringLiteral("joined.txt"));
    WriteTestFile(file, text);
    const TRunResult fix = Run(FDir.path(), {"--fix", "--encoding=utf-8", "--config=" + FConfig, "joined.txt"});
    QCOMPARE(fix.Status, 1);
    QCOMPARE(ReadTestFile(file), QByteArray(before, 'a') + "\xC3" + zwsp + "\xA9\n");
    QVERIFY2(fix.Out.contains("joined.txt: 1 replaced, 3 marked characters left"), fix.Out.constData());
    QVERIFY2(fix.Err.contains("joined.txt: 1 removal(s) left out"), fix.Err.constData());
    const TRunResult check = Run(FDir.path(), {"--check", "--encoding=utf-8", "--config=" + FConfig, "joined.txt"});
    QVERIFY2(check.Out.contains("joined.txt: 3 marked characters"), check.Out.constData());
}

// [Substitutions] written twice is read as one section, as the window reads
// it: the bytes of both are fixed.
void TestCli::fixesWithEverySubstitutionSection()
{
    WriteTestFile(Path(QStringLiteral("twice.ini")),
              DefaultConfig + "[Substitutions]\n0x93=<\n[Other]\n0x94=no\n[substitutions]\n0x94=>\n");
    WriteTestFile(Path(QStringLiteral("twice.txt")), "a\x93q\x94z\n");
    const TRunResult run = Run(FDir.path(), {"--fix", "--config=twice.ini", "twice.txt"});
    QVERIFY2(run.Status == 0, run.Out + run.Err);
    QCOMPARE(ReadTestFile(Path(QStringLiteral("twice.txt"))), QByteArray("a<q>z\n"));
}

// Bytes mode fixes single bytes, never the bytes of a UTF-8 character: the
// no-break space C2 A0 and the em dash E2 80 94 stay, and each is listed as
// left with the reason; the lone A0 and 94 of Windows-1252 text are fixed.
void TestCli::bytesModeLeavesCharactersWhole()
{
    WriteTestFile(Path(QStringLiteral("whole.txt")), "a\xC2\xA0" "b\xE2\x80\x94" "c\xA0" "d\x94\n");
    const TRunResult run = Run(FDir.path(), {"--fix", "--encoding=bytes", "--config=" + FConfig, "whole.txt"});
    QCOMPARE(run.Status, 1);
    QCOMPARE(ReadTestFile(Path(QStringLiteral("whole.txt"))), QByteArray("a\xC2\xA0" "b\xE2\x80\x94" "c d\"\n"));
    QVERIFY2(run.Out.contains("offset 0x2: 0xA0 NO-BREAK SPACE in Latin-1 (A0) [nonascii]: left, part of U+00A0 NO-BREAK "
                              "SPACE (C2 A0); --encoding=utf-8 fixes characters\n"),
             run.Out.constData());
    QVERIFY2(run.Out.contains("offset 0x6: 0x94 RIGHT DOUBLE QUOTATION MARK in Windows-1252 (94) [nonascii]: left, part of "
                              "U+2014 EM DASH (E2 80 94)"),
             run.Out.constData());
    QVERIFY2(run.Out.contains("whole.txt: 2 replaced, 5 marked bytes left"), run.Out.constData());
}

void TestCli::markOptionChoosesClasses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ini");  // "Mark=" of the configuration, "" for none
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");  // a part of the output
    QTest::addColumn<QByteArray>("err");  // a part of the errors

    // An em dash, a right-to-left override left open, a Cyrillic a in a
    // Latin word.
    const QByteArray rlo = "mark.txt:1:4: offset 0x5: unterminated U+202E RIGHT-TO-LEFT OVERRIDE (E2 80 AE) [bidi]";
    QTest::newRow("default classes") << QStringList{} << QByteArray() << 1 << rlo + "\nmark.txt:1:6: offset 0x9: "
        "U+0430 CYRILLIC SMALL LETTER A, looks like a (D0 B0) [lookalikes]\nmark.txt: 2 marked" << QByteArray();
    QTest::newRow("typography and bidi") << QStringList{"--mark=Typography, bidi"} << QByteArray() << 1
        << "mark.txt:1:2: offset 0x1: U+2014 EM DASH (E2 80 94) [typography]\n" + rlo + "\nmark.txt: 2 marked"
        << QByteArray();
    QTest::newRow("the option overrides Mark=") << QStringList{"--mark=invalid"} << QByteArray("bidi") << 0
        << QByteArray("mark.txt: no marked characters") << QByteArray();
    QTest::newRow("Mark= of the configuration") << QStringList{} << QByteArray("lookalikes") << 1
        << QByteArray("mark.txt: 1 marked character") << QByteArray();
    QTest::newRow("JSON carries the class") << QStringList{"--mark=bidi", "--format=json"} << QByteArray() << 1
        << QByteArray("\"name\":\"unterminated U+202E RIGHT-TO-LEFT OVERRIDE\",\"bytes\":\"E2 80 AE\","
                      "\"class\":\"bidi\"}]") << QByteArray();
    QTest::newRow("bad option value") << QStringList{"--mark=bidi,quotes"} << QByteArray() << 2 << QByteArray()
        << QByteArray("--mark: 'quotes' is not a class; use a list of invalid,controls,invisible,bidi,spaces,"
                      "lookalikes,typography,nonascii or all");
    QTest::newRow("bad Mark= value") << QStringList{} << QByteArray("bidi quotes") << 2 << QByteArray()
        << QByteArray("the value \"bidi quotes\" of \"Mark\" is not valid: \"quotes\" is not a class");
    QTest::newRow("help names the option") << QStringList{"--help"} << QByteArray() << 0
        << QByteArray("--mark=LIST") << QByteArray();
}

void TestCli::markOptionChoosesClasses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ini);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    WriteTestFile(Path(QStringLiteral("mark.txt")), "a\xE2\x80\x94" "b\xE2\x80\xAE" "p\xD0\xB0yz\n");
    const QString config = Path(QStringLiteral("mark.ini"));
    WriteTestFile(config, DefaultConfig + (ini.isEmpty() ? QByteArray() : "Mark=" + ini + "\n"));
    const TRunResult run = Run(FDir.path(), QStringList{"--check", "--encoding=utf-8", "--config=" + config}
                                                + arguments + QStringList{"mark.txt"});
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    QVERIFY2(run.Err.contains(err), run.Err.constData());
    QCOMPARE(run.Status, status);
}

// With typography chosen, --fix gives smart quotes, dashes and the ellipsis
// their [Substitutions] texts.
void TestCli::fixesTypographyWhenChosen()
{
    WriteTestFile(Path(QStringLiteral("quotes.txt")),
                  "\xE2\x80\x9Cok\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s 5\xE2\x80\xB2\xE2\x80\xA6\n");
    const TRunResult run = Run(FDir.path(), {"--fix", "--encoding=utf-8", "--mark=typography", "--config=" + FConfig,
                                             "quotes.txt"});
    QCOMPARE(run.Status, 0);
    QCOMPARE(ReadTestFile(Path(QStringLiteral("quotes.txt"))), QByteArray("\"ok\" -- it's 5'...\n"));
}

void TestCli::judgesAcrossBlockEdges_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<int>("marked");

    // A joiner that a Persian word needs, and one between Latin letters.
    QTest::newRow("ZWNJ in a Persian word") << QByteArray("\u0645\u06CC\u200C\u062E\u0648") << 0;
    QTest::newRow("ZWNJ between Latin letters") << QByteArray("pay\u200Cpal") << 1;
    // A right-to-left mark judged by a Hebrew word 3000 bytes before it.
    QTest::newRow("RLM far from Hebrew") << QByteArray("\u05E9\u05DC\u05D5\u05DD") + QByteArray(3000, ' ') + "1\u200F" << 0;
    QTest::newRow("RLM in ASCII") << QByteArray(3000, ' ') + "1\u200F" << 1;
}

// The command line reads 256 KiB blocks; a character near a block's edge
// is judged with the same neighbours as in the window, wherever the edge
// falls.
void TestCli::judgesAcrossBlockEdges()
{
    QFETCH(QByteArray, fixture);
    QFETCH(int, marked);
    const int block = 256 << 10;
    for (int shift = -4200; shift <= 200; shift += 397) {
        const QByteArray content = QByteArray(block + shift - fixture.size(), 'x') + ' ' + fixture + " end\n";
        WriteTestFile(Path(QStringLiteral("edge.txt")), content);
        const TRunResult run =
            Run(FDir.path(), {"--check", "--encoding=utf-8", "--format=json", "--config=" + FConfig, "edge.txt"});
        QVERIFY2(run.Out.contains(",\"marked\":" + QByteArray::number(marked) + ","),
                 (QByteArray::number(shift) + ": " + run.Out.right(200)).constData());
    }
}

// A French text in Windows-1252: the conversion that names it or finds it
// gives the UTF-8 text; one that is UTF-8 already, holds a byte the
// encoding does not map, or is too short to tell is left as it was.
void TestCli::convertsFromAnotherEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("said");
    const QByteArray latin = "Le caf\xE9 \xE9tait ferm\xE9 ; nous avons pris un th\xE9 \xE0 l\x92h\xF4tel, pr\xE8s de "
                             "la fen\xEAtre, o\xF9 l\x92on voyait la mer \x96 \xAB na\xEF" "f \xBB.\r\n";
    const QByteArray utf8 = QString::fromUtf8("Le café était fermé ; nous avons pris un thé à l’hôtel, près de la "
                                              "fenêtre, où l’on voyait la mer – « naïf ».\r\n").toUtf8();
    QTest::newRow("named") << latin << QStringList{"--convert-from=windows-1252"} << 0 << utf8
                           << "converted from Windows-1252 to UTF-8";
    QTest::newRow("found") << latin << QStringList{"--convert-from=auto"} << 0 << utf8
                           << "converted from Windows-1252 to UTF-8";
    QTest::newRow("dry run") << latin << QStringList{"--convert-from=auto", "--dry-run"} << 0 << latin
                             << "would be converted from Windows-1252";
    QTest::newRow("UTF-8 already") << utf8 << QStringList{"--convert-from=windows-1252"} << 0 << utf8
                                   << "already UTF-8; left as it is";
    QTest::newRow("unmapped") << QByteArray("a\xD2" "b\xFF") << QStringList{"--convert-from=windows-1253"} << 2
                              << QByteArray("a\xD2" "b\xFF") << "at offset 0x1, 0x3; nothing was converted";
    QTest::newRow("too short to tell") << QByteArray("Caf\xE9\n") << QStringList{"--convert-from=auto"} << 2
                                       << QByteArray("Caf\xE9\n") << "name it with --convert-from=ENC";
    QTest::newRow("unknown encoding") << latin << QStringList{"--convert-from=no-such"} << 2 << latin
                                      << "unknown encoding \"no-such\"";
}

void TestCli::convertsFromAnotherEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, after);
    QFETCH(QString, said);
    const QString file = Path(QStringLiteral("text.txt"));
    WriteTestFile(file, before);
    const TRunResult run = Run(FDir.path(), QStringList{"--fix"} + options + QStringList{"--", "text.txt"});
    QCOMPARE(run.Status, status);
    QCOMPARE(ReadTestFile(file), after);
    QVERIFY2((run.Out + run.Err).contains(said.toUtf8()), (run.Out + run.Err).constData());
}

// --check says once per file what encoding a file that is not UTF-8 looks
// like, in text and in JSON.
void TestCli::checkNamesTheLikelyEncoding()
{
    const QString file = Path(QStringLiteral("russian.txt"));
    const QString russian = QStringLiteral("Вчера вечером мы долго гуляли по городу, смотрели на реку и "
                                           "разговаривали о книгах, которые прочитали этим летом. Потом мы "
                                           "пили чай на веранде и слушали, как шумит дождь.\n");
    std::string bytes(std::size_t(russian.size()) * 2, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const QByteArray utf8 = russian.toUtf8();
    bytes.resize(std::size_t(ucnv_convert("windows-1251", "UTF-8", bytes.data(), int32_t(bytes.size()),
                                          utf8.constData(), int32_t(utf8.size()), &error)));
    QVERIFY(U_SUCCESS(error));
    WriteTestFile(file, QByteArray::fromStdString(bytes));
    const TRunResult text = Run(FDir.path(), {"--check", "--config=" + FConfig, "russian.txt"});
    QVERIFY2(text.Out.contains("russian.txt: looks like Windows-1251 (confidence "), text.Out.constData());
    QVERIFY2(text.Out.contains("--fix --convert-from=windows-1251"), text.Out.constData());
    const TRunResult json = Run(FDir.path(), {"--check", "--format=json", "--config=" + FConfig, "russian.txt"});
    QVERIFY2(json.Out.contains("\"detected\":\"windows-1251\",\"detectedConfidence\":"), json.Out.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
