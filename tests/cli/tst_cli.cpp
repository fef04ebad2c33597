// The command line, run as the user runs it: sorvane --check / --fix on
// files and standard input, its exit statuses, its exact output, the fix
// against the library's "Fix all", and files larger than one read block.
#include "byteclassscan.h"
#include "diffhunks.h"
#include "fixall.h"
#include "ignorerules.h"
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
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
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

// What one run of a process leaves behind. The defaults make an empty TRunResult, which Run and
// Git return when the process never starts or never finishes; its status differs from every status
// the tests expect.
struct TRunResult {
    // The exit code after a normal exit. It is -1 when the process did not start, crashed or was
    // killed, so a crash never passes as status 0, 1 or 2.
    int Status = -1;
    // Standard output in full, read once the process has ended. Err below holds standard error the
    // same way; rows compare either whole or by substring.
    QByteArray Out;
    QByteArray Err;
};

// Looks for the program one level above the test binary's folder, in main. canonicalFilePath gives
// an empty string when nothing is there, and initTestCase turns that into a failure before any
// run.
QString SorvaneBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane")).canonicalFilePath();
}

// Runs the program (through wrapper, when given) in folder with the input on
// standard input.
TRunResult Run(const QString &folder, const QStringList &arguments, const QByteArray &input = {},
               const QStringList &wrapper = {}, const QString &program = SorvaneBinary())
{
    // Each call builds its own QProcess, so runs share no state. Each starts in the given folder,
    // which lets the rows name fixtures relatively.
    QProcess process;
    process.setWorkingDirectory(folder);
    // The wrapper comes first. With {"gdb"}, gdb is started and gets the program and its arguments
    // as its own. With no wrapper, takeFirst hands back the program itself and the rest become its
    // arguments.
    QStringList all = wrapper;
    all << program << arguments;
    process.start(all.takeFirst(), all);
    // A process that cannot be started gives the empty result, with Status -1.
    if (!process.waitForStarted())
        return {};
    // The input is written in full and the channel is then closed. A program reading "-" therefore
    // sees end of file after the last byte instead of waiting for more; with empty input it sees
    // end of file at once.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // The exit code counts only after a normal exit. A crash gives -1, while the output gathered
    // so far is still returned for the failure message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The default ranges, written out: everything but printable ASCII, LF and CR.
TByteSet DefaultMarkedBytes()
{
    // Starts from all 256 byte values and takes out 0x20..0x7E, LF and CR. That is the same set as
    // DefaultConfig's ranges 0-9, 11-12, 14-31 and 127-255: TAB (9), DEL (127) and 0x80 stay
    // marked, while LF (10), CR (13) and space (32) do not.
    TByteSet set = TByteSet::All();
    set.RemoveRange(0x20, 0x7E);
    set.Remove('\n');
    set.Remove('\r');
    return set;
}

// The bytes-mode test for one byte in ReferencePositions, against the default set.
bool IsMarkedByte(std::uint8_t value)
{
    return DefaultMarkedBytes().Contains(value);
}

// Only MarkedAscii is set, so ASCII is judged by the default ranges. Every other field keeps the
// value a fresh TUtf8Rules holds.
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
    // The document is passed as two spans, the content and an empty one, so the library sees one
    // contiguous run of bytes. The spans point into content, which outlives the call.
    const TDocumentSpans spans = {TByteSpan{reinterpret_cast<const std::uint8_t *>(content.constData()),
                                            std::size_t(content.size())},
                                  TByteSpan{}};
    // utf8 picks the library's UTF-8 fix, with a marker built from the default rules, or its bytes
    // fix over the default byte set. Both use DefaultSubstitutions, and the program runs compared
    // with this result are given configurations that have no [Substitutions] section.
    const TFixAllResult fixed =
        utf8 ? FixAllUtf8WithTable(spans, TUtf8Marker(DefaultUtf8Rules()), DefaultSubstitutions())
             : FixAllBytesWithTable(spans, DefaultMarkedBytes(), DefaultSubstitutions());
    // The fixed bytes are copied out before the result goes out of scope.
    return QByteArray(reinterpret_cast<const char *>(fixed.Bytes.Data()), qsizetype(fixed.Bytes.Size()));
}

// "LINE:COLUMN:OFFSET" of every marked unit, worked out the plain way: a
// line ends at LF and at a CR that no LF follows; a column counts bytes or
// units from the start of its line.
QStringList ReferencePositions(const QByteArray &content, bool utf8)
{
    // Walks the content once, unit by unit, with its own numbering kept apart from the program's.
    // In bytes mode every byte is a unit; in UTF-8 mode DecodeUtf8UnitAt gives each unit's length
    // and whether the marker marks it.
    const auto *data = reinterpret_cast<const std::uint8_t *>(content.constData());
    const std::size_t size = std::size_t(content.size());
    const TDocumentSpans spans = {TByteSpan{data, size}, TByteSpan{}};
    const TUtf8Marker marker(DefaultUtf8Rules());
    QStringList positions;
    // Lines and columns count from 1 and offsets from 0. The 64-bit counters leave no room for
    // wrapping on large texts.
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    for (std::size_t pos = 0; pos < size;) {
        std::size_t length = 1;
        // The bytes-mode answer is taken first and replaced in UTF-8 mode, where one unit can span
        // several bytes yet count as one column.
        bool marked = IsMarkedByte(data[pos]);
        if (utf8) {
            const TUtf8Unit unit = DecodeUtf8UnitAt(spans, pos, marker);
            length = unit.Length;
            marked = unit.Marked();
        }
        if (marked)
            positions << QStringLiteral("%1:%2:%3").arg(line).arg(column).arg(pos);
        // Only the unit's first byte is tested. LF always ends a line; CR ends one only when no LF
        // follows or when it is the last byte. For "a\r\nb\rc": a is 1:1, CR 1:2, LF 1:3, b 2:1,
        // the lone CR 2:2 and c 3:1, so a CRLF ends exactly one line.
        const bool lineEnd = data[pos] == '\n' || (data[pos] == '\r' && (pos + 1 == size || data[pos + 1] != '\n'));
        line += lineEnd ? 1 : 0;
        column = lineEnd ? 1 : column + 1;
        // Moving by the unit's length keeps the column counting units: a two-byte no-break space
        // moves pos by 2 and the column by 1.
        pos += length;
    }
    return positions;
}

// The same from the program's text lines.
QStringList ReportedPositions(const QByteArray &out)
{
    // The greedy ".*" lets a file name contain colons, because backtracking settles on the last
    // LINE:COLUMN before ": offset 0x". Summaries such as "large.txt: 5 marked bytes" lack that
    // text and are skipped.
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
    // The pieces mix the kinds the comment above lists, so random runs of them put every kind of
    // boundary at every distance from a block end.
    static const char *const pieces[] = {"abc",   "defgh", " ",     "\r\n",         "\n",           "\r",
                                         "\x01",  "\xFF",  "\x93",  "\xC2\xA0",     "\xC3\xA9",     "\t",
                                         "\xE2\x80\x8B",   "\xE2\x80\x94", "\xEF\xBB\xBF", "\xE2\x82", "xyz"};
    // A fixed seed makes every call draw the same sequence of pieces. The content, the expected
    // positions and any failure therefore repeat from run to run.
    QRandomGenerator random(12);
    QByteArray text;
    // The loop stops only once size is reached, so the text ends between size and size + 4 bytes,
    // "defgh" being the longest piece; the reserve covers that.
    text.reserve(size + 8);
    while (text.size() < size)
        text += pieces[random.bounded(int(std::size(pieces)))];
    // Around every multiple of the read block (256 KiB), where the blocks of
    // a file end give or take the bytes each one keeps for the next: CRLFs,
    // lone CRs and marked characters of every length, byte after byte.
    const QByteArray dense = "\r\n\x01\r\r\n\xC2\xA0\r\n\xE2\x80\x8B\r\x7F\n\xF0\x9F\x98\x80\r\n";
    constexpr qsizetype block = 256 * 1024;
    // Every multiple of 256 KiB that has 48 bytes of text after it gets 96 bytes of the dense
    // pattern, repeated, from 48 before it to 48 after it. The bound at + 96 < text.size() keeps
    // each write inside the text. For largeFile's 2 MiB + 777 bytes this covers all eight edges;
    // the last overlay starts at 2097104.
    for (qsizetype at = block - 48; at + 96 < text.size(); at += block)
        for (qsizetype i = 0; i < 96; ++i)
            text[at + i] = dense[i % dense.size()];
    // Where the first blocks end exactly: a CRLF, a four-byte character, a
    // marked two-byte one and a lone CR cut in two.
    text.replace(1 * block - 1, 2, "\r\n");
    // Two bytes of the four-byte character fall before the end of the second block and two after
    // it.
    text.replace(2 * block - 2, 4, "\xF0\x9F\x98\x80");
    // C2 ends the third block and A0 starts the fourth.
    text.replace(3 * block - 1, 2, "\xC2\xA0");
    // A CR ends the fourth block. Only the "x" at the start of the next block shows that it is a
    // lone CR, and so a line end.
    text.replace(4 * block - 1, 2, "\rx");
    return text;
}

// The README's pre-commit hook, as written there.
QByteArray ReadmeHook()
{
    // SORVANE_SOURCE_DIR is a string literal macro joined to the path, so the README comes from
    // the source tree.
    const QByteArray readme = ReadTestFile(QStringLiteral(SORVANE_SOURCE_DIR "/README.md"));
    const qsizetype at = readme.indexOf("As a git pre-commit hook");
    // Only the first "```sh" fence after the heading counts, so shell blocks earlier in the README
    // are never taken.
    const qsizetype begin = readme.indexOf("```sh\n", at);
    const qsizetype end = readme.indexOf("```", begin + 6);
    // Any failed search gives an empty hook, which preCommitHook rejects with its contains check.
    // begin + 6 skips the six bytes of the opening fence line, leaving exactly the script between
    // the fences.
    return at < 0 || begin < 0 || end < 0 ? QByteArray() : readme.mid(begin + 6, end - begin - 6);
}

// A fresh git repository in its own folder, whose commits and hooks run
// with a copy of the program first in PATH and an empty configuration
// folder, so that nothing of the user's setup counts.
class TGitRepository {
public:
    // Members are set up before this body, in declaration order. FDir therefore already exists,
    // and FEnvironment already holds the system environment, when the entries below change it.
    explicit TGitRepository(const QString &bin)
    {
        // The copy's folder goes first in PATH, so a hook that calls plain "sorvane" runs the
        // program under test and not an installed one.
        FEnvironment.insert(QStringLiteral("PATH"), bin + ':' + FEnvironment.value(QStringLiteral("PATH")));
        // Both XDG_CONFIG_HOME and HOME point inside the repository's temporary folder. HOME is
        // also where git looks for a user's .gitconfig, and GIT_CONFIG_NOSYSTEM drops git's
        // system-wide file.
        FEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral(".config")));
        FEnvironment.insert(QStringLiteral("HOME"), FDir.path());
        FEnvironment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        // Fixed identities let commits succeed on a machine where no git user is configured.
        for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
            FEnvironment.insert(QString::fromLatin1(name), QStringLiteral("Test"));
        for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
            FEnvironment.insert(QString::fromLatin1(name), QStringLiteral("test@example.org"));
        // Ok is false when the temporary folder could not be made or git init failed. "-b main"
        // fixes the first branch's name whatever git's default is.
        Ok = FDir.isValid() && Git({"init", "-q", "-b", "main"}).Status == 0;
    }
    // The repository's top folder, which is also the working folder of every Git call.
    QString Path() const { return FDir.path(); }
    // Runs git, or with program the given program, in the repository.
    TRunResult Git(const QStringList &arguments, const QString &program = QStringLiteral("git")) const
    {
        // Each call is its own process, running with the repository's environment and folder.
        // Passing "pre-commit" as the program runs that tool the same way.
        QProcess process;
        process.setProcessEnvironment(FEnvironment);
        process.setWorkingDirectory(FDir.path());
        process.start(program, arguments);
        // A process that cannot start, or that runs past two minutes, gives the empty result with
        // Status -1.
        if (!process.waitForStarted() || !process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // Names are relative to the repository's top, so "sub/c.txt" lands in a subfolder the caller
    // has made.
    void Write(const QString &name, const QByteArray &content) const { WriteTestFile(FDir.filePath(name), content); }
    // Set by the constructor; each test checks it before using the repository.
    bool Ok = false;

private:
    // The repository's own temporary folder, removed together with the object.
    QTemporaryDir FDir;
    // Starts as this process's environment. The constructor adds the overrides, and only Git
    // passes it on.
    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
};

} // namespace

// QTest calls the private slots in declaration order, each _data slot supplying rows first. All
// tests share FDir and the fixtures that initTestCase writes there.
class TestCli : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole run. It holds the configurations, the fixtures and the
    // files tests create, and is removed with the object.
    QTemporaryDir FDir;
    // Absolute path of sorvane.ini, which holds DefaultConfig. Runs pass it as --config so they
    // get the default ranges.
    QString FConfig;

    // A path inside FDir.
    QString Path(const QString &name) const { return FDir.filePath(name); }
    // A folder holding a copy of the program as "sorvane", for PATH.
    QString ProgramFolder()
    {
        const QString bin = Path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString program = bin + QStringLiteral("/sorvane");
        // QFile::copy does not overwrite an existing file, so the old copy is removed first. An
        // empty result tells the caller that the copy failed; missingConfigIsNotCreated uses the
        // same bin folder.
        QFile::remove(program);
        return QFile::copy(SorvaneBinary(), program) ? bin : QString();
    }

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
    void quietCheckOfAHugeFile_data();
    void quietCheckOfAHugeFile();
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
    void fixesMojibakeAsTheDryRunListed();
    void preCommitHook();
    void sarifValidates();
    void changedLinesOnly_data();
    void changedLinesOnly();
    void preCommitFramework();
    void diffHunks_data();
    void diffHunks();
    void editorConfig_data();
    void editorConfig();
    void staged_data();
    void staged();
    void globMatches_data();
    void globMatches();
    void walksFolders_data();
    void walksFolders();
    void jobsKeepTheOrder();
    void inlineAllowances_data();
    void inlineAllowances();
};

void TestCli::initTestCase()
{
    // Every later test writes into FDir and runs the program, so a missing folder or binary stops
    // the whole run here.
    QVERIFY(FDir.isValid());
    QVERIFY(QFileInfo::exists(SorvaneBinary()));
    // Open to every user, for the run as an unprivileged one.
    QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // The fixtures below are named relative to FDir, the working folder of most runs.
    FConfig = Path(QStringLiteral("sorvane.ini"));
    WriteTestFile(FConfig, DefaultConfig);
    // utf8.ini is the default ranges plus Encoding=UTF-8.
    WriteTestFile(Path(QStringLiteral("utf8.ini")), DefaultConfig + "Encoding=UTF-8\n");
    // zero.ini marks byte 0 alone, which the program rejects as a configuration.
    WriteTestFile(Path(QStringLiteral("zero.ini")), "[Sorvane]\nRange1Start=0\nRange1End=0\n");
    WriteTestFile(Path(QStringLiteral("only-utf8.ini")), "[Sorvane]\nEncoding=UTF-8\n");
    // The comment line before the section is part of the file; Allow is its only key.
    WriteTestFile(Path(QStringLiteral("only-allow.ini")), "; allows TAB\n[Sorvane]\nAllow=U+0009\n");
    // bad-value.ini has Encoding on the file's third line, which its error names. bad-key.ini's
    // error also names the third line, because the CRLF after Allow ends a single line.
    // bad-bound.ini's error names the fourth line, after the [Other] section.
    WriteTestFile(Path(QStringLiteral("bad-value.ini")), "[Sorvane]\n; comment\nEncoding=UTF8x\n");
    WriteTestFile(Path(QStringLiteral("bad-key.ini")), "[Sorvane]\nAllow=U+0009\r\nEncodng=UTF-8\n");
    WriteTestFile(Path(QStringLiteral("bad-bound.ini")), "[Other]\nx=1\n[Sorvane]\nRange1End=nine\n");
    // The name holds ",", ":" and "%", which GitHub's format escapes. The content holds 0x01, a
    // CRLF and two UTF-8 characters, the no-break space at offset 6.
    WriteTestFile(Path(QStringLiteral("a,b:c%.txt")), "x\x01\r\n\xC3\xA9\xC2\xA0");
    WriteTestFile(Path(QStringLiteral("dash.txt")), "a \xE2\x80\x94\tb\n");
    WriteTestFile(Path(QStringLiteral("clean.txt")), "plain text\r\nonly\n");
    WriteTestFile(Path(QStringLiteral("marked.txt")), "one \x01 byte\n");
    WriteTestFile(Path(QStringLiteral("empty.txt")), "");
    WriteTestFile(Path(QStringLiteral("-dash.txt")), "-\x01\n");
    // small.txt has a TAB at offset 2, a Windows-1252 quote byte at 4, a CRLF, a no-break space at
    // 7, a zero-width space at 10 and 0xFF alone on the last line with no LF after it. exactOutput
    // names each of them.
    WriteTestFile(Path(QStringLiteral("small.txt")), "ok\tx\x93\r\n\xC2\xA0y\xE2\x80\x8Bz\n\xFF");
    // An empty folder, checked as a folder that holds no files.
    QDir(FDir.path()).mkdir(QStringLiteral("folder"));
    // 1 MiB of comment characters after the defaults puts big.ini over the 1 MiB limit.
    WriteTestFile(Path(QStringLiteral("big.ini")), DefaultConfig + QByteArray(1 << 20, ';'));
}

void TestCli::exitStatus_data()
{
    // A row's out and err are substrings; an empty one matches any output.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // A part of standard output, and of standard error.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QString check = QStringLiteral("--check");
    // The statuses expected below: 0 when nothing is marked, 1 when something is, 2 when anything
    // could not be done, and 2 wins over 1.
    QTest::newRow("clean") << QStringList{check, "clean.txt"} << QByteArray() << 0
                           << QByteArray("clean.txt: no marked bytes") << QByteArray();
    QTest::newRow("marked") << QStringList{check, "marked.txt"} << QByteArray() << 1
                            << QByteArray("marked.txt:1:5: offset 0x4: 0x01 START OF HEADING (01)") << QByteArray();
    QTest::newRow("empty") << QStringList{check, "empty.txt"} << QByteArray() << 0
                           << QByteArray("empty.txt: no marked bytes") << QByteArray();
    QTest::newRow("missing") << QStringList{check, "missing.txt"} << QByteArray() << 2 << QByteArray()
                             << QByteArray("sorvane: missing.txt: No such file or directory");
    // A folder stands for the files in it: this one holds none.
    QTest::newRow("empty folder") << QStringList{check, "folder"} << QByteArray() << 0
                                  << QByteArray("total: no marked bytes in 0 of 0 files") << QByteArray();
    QTest::newRow("stdin clean") << QStringList{check, "-"} << QByteArray("a\r\nb") << 0
                                 << QByteArray("<stdin>: no marked bytes") << QByteArray();
    QTest::newRow("stdin marked") << QStringList{check, "-"} << QByteArray("a\r\n\x7F") << 1
                                  << QByteArray("<stdin>:2:1: offset 0x3: 0x7F DELETE (7F)") << QByteArray();
    // A missing file does not stop the others. Both remaining files are reported, the total counts
    // 3 files, and the status is 2 although the finding alone would give 1.
    QTest::newRow("the other files still checked")
        << QStringList{check, "missing.txt", "marked.txt", "clean.txt"} << QByteArray() << 2
        << QByteArray("marked.txt: 1 marked byte\nclean.txt: no marked bytes\n"
                      "total: 1 marked byte in 1 of 3 files; 1 could not be read")
        << QByteArray("missing.txt: No such file or directory");
    QTest::newRow("quiet") << QStringList{check, "-q", "marked.txt"} << QByteArray() << 1 << QByteArray()
                           << QByteArray();
    // -q stops reading a file at its first finding, not the run: a later
    // file that cannot be read still makes the status 2.
    QTest::newRow("quiet, then unreadable") << QStringList{check, "-q", "marked.txt", "missing.txt"} << QByteArray()
                                            << 2 << QByteArray() << QByteArray("missing.txt");
    // Naming no file is an error; it does not mean standard input.
    QTest::newRow("no files") << QStringList{check} << QByteArray() << 2 << QByteArray()
                              << QByteArray("sorvane: no files given");
    QTest::newRow("unknown option") << QStringList{check, "--colour", "clean.txt"} << QByteArray() << 2
                                    << QByteArray() << QByteArray("unknown option '--colour'");
    QTest::newRow("bad encoding") << QStringList{check, "--encoding=latin1", "clean.txt"} << QByteArray() << 2
                                  << QByteArray() << QByteArray("--encoding must be bytes, utf-8 or auto");
    QTest::newRow("fix from stdin") << QStringList{"--fix", "-"} << QByteArray("a") << 2 << QByteArray()
                                    << QByteArray("cannot take standard input");
    QTest::newRow("BOM without a conversion") << QStringList{"--fix", "--add-bom", "clean.txt"} << QByteArray() << 2
                                              << QByteArray() << QByteArray("--add-bom goes with --convert-from");
    QTest::newRow("add and remove the BOM")
        << QStringList{"--fix", "--convert-from=auto", "--remove-bom", "--add-bom", "clean.txt"} << QByteArray() << 2
        << QByteArray() << QByteArray("--add-bom and --remove-bom exclude each other");
    // A --config holds only the keys it wants; its errors name the line
    // and the key.
    QTest::newRow("config marking only 0")
        << QStringList{check, "--config=zero.ini", "clean.txt"} << QByteArray() << 2 << QByteArray()
        << QByteArray("sorvane: zero.ini:2: the ranges \"Range1Start\"..\"Range10End\" mark no byte but 0");
    // With only Encoding set, the default ranges still apply: the TAB is marked and the em dash is
    // not. The TAB is at offset 5 but column 4, because the em dash takes three bytes and one
    // column.
    QTest::newRow("config with only Encoding")
        << QStringList{check, "--config=only-utf8.ini", "dash.txt"} << QByteArray() << 1
        << QByteArray("dash.txt:1:4: offset 0x5: U+0009 TAB (09) [controls]\ndash.txt: 1 marked character")
        << QByteArray();
    // Allow=U+0009 takes the TAB out, leaving nothing marked.
    QTest::newRow("config with only Allow")
        << QStringList{check, "--config=only-allow.ini", "--encoding=utf-8", "dash.txt"} << QByteArray() << 0
        << QByteArray("dash.txt: no marked characters") << QByteArray();
    QTest::newRow("config value names line and key")
        << QStringList{check, "--config=bad-value.ini", "clean.txt"} << QByteArray() << 2 << QByteArray()
        << QByteArray("sorvane: bad-value.ini:3: the value \"UTF8x\" of \"Encoding\" is not valid");
    QTest::newRow("config unknown key") << QStringList{check, "--config=bad-key.ini", "clean.txt"} << QByteArray()
                                        << 2 << QByteArray()
                                        << QByteArray("sorvane: bad-key.ini:3: unknown key \"Encodng\" in [Sorvane]");
    QTest::newRow("config bound not a number")
        << QStringList{check, "--config=bad-bound.ini", "clean.txt"} << QByteArray() << 2 << QByteArray()
        << QByteArray("sorvane: bad-bound.ini:4: the value \"nine\" of \"Range1End\" is not valid: use a whole number");
    QTest::newRow("missing config") << QStringList{check, "--config=none.ini", "clean.txt"} << QByteArray() << 2
                                    << QByteArray() << QByteArray("none.ini: No such file or directory");
    // A configuration that is not a readable regular file under 1 MiB is
    // a message naming it, never an abort.
    QTest::newRow("config is a device") << QStringList{check, "--config=/dev/null", "clean.txt"} << QByteArray() << 2
                                        << QByteArray() << QByteArray("\"/dev/null\". It is not a regular file");
    QTest::newRow("config over 1 MiB") << QStringList{check, "--config=big.ini", "clean.txt"} << QByteArray() << 2
                                       << QByteArray() << QByteArray("big.ini\". It is larger than 1 MiB");
    // An unambiguous prefix of an option is accepted.
    QTest::newRow("abbreviated option") << QStringList{"--chec", "marked.txt"} << QByteArray() << 1
                                        << QByteArray("marked.txt: 1 marked byte") << QByteArray();
    // "--" ends the options, so --conf gets no value; neither "--" nor "-h" is taken as one.
    QTest::newRow("no value from --") << QStringList{check, "--conf", "--", "-h"} << QByteArray() << 2 << QByteArray()
                                      << QByteArray("option '--conf' needs a value");
    // After "--", a name starting with "-" is a file.
    QTest::newRow("a file named like an option after --")
        << QStringList{check, "--", "-dash.txt"} << QByteArray() << 1
        << QByteArray("-dash.txt:1:2: offset 0x1: 0x01 START OF HEADING (01)") << QByteArray();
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
    // A row without its own --config gets the defaults. Joining the arguments also finds
    // "--config" in its "--config=…" form.
    if (!arguments.join(' ').contains(QStringLiteral("--config")))
        arguments.prepend(QStringLiteral("--config=") + FConfig); // before any "--"
    // Every run starts in FDir, so the relative names in the rows find the fixtures.
    const TRunResult run = Run(FDir.path(), arguments, input);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    QVERIFY2(run.Err.contains(err), run.Err.constData());
    // -q must keep standard output empty whatever the status, including in the row that ends with
    // status 2.
    if (arguments.contains(QStringLiteral("-q")))
        QCOMPARE(run.Out, QByteArray());
}

void TestCli::unreadableFile()
{
    // Root reads any file whatever its mode, so the run drops to a user
    // whom the mode bits stop.
    QStringList wrapper;
    // setpriv switches the real and effective user and group to nobody and clears the
    // supplementary groups; "--" ends setpriv's own options. A run that is not root needs no
    // wrapper.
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
    // An empty permission set is mode 000, so only root can open the file.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const TRunResult run =
        Run(FDir.path(), {"--check", "--config=" + FConfig, "locked.txt", "marked.txt"}, {}, wrapper);
    // The readable file is still checked and reported, and the unreadable one raises the status
    // from 1 to 2.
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
    // --max-per-file caps the findings listed, not those counted: marked stays 8 while listed is
    // 2. A clean file still gets a JSON line of its own.
    QTest::newRow("bytes, json, two listed")
        << QStringList{"--format=json", "--max-per-file=2", "small.txt", "clean.txt"}
        << QByteArray("{\"file\":\"small.txt\",\"encoding\":\"bytes\",\"findings\":["
                      "{\"line\":1,\"column\":3,\"offset\":2,\"name\":\"0x09 TAB\",\"bytes\":\"09\",\"class\":\"controls\"},"
                      "{\"line\":1,\"column\":5,\"offset\":4,\"name\":\"0x93 LEFT DOUBLE QUOTATION MARK in "
                      "Windows-1252\",\"bytes\":\"93\",\"class\":\"nonascii\"}],\"marked\":8,\"listed\":2,"
                      "\"detected\":\"windows-1250\",\"detectedConfidence\":23}\n"
                      "{\"file\":\"clean.txt\",\"encoding\":\"bytes\",\"findings\":[],\"marked\":0,\"listed\":0}\n");
    // In UTF-8 mode the quote byte and 0xFF become invalid units, and the no-break space and
    // zero-width space are one finding each: 5 in all, not 8.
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
    // GitHub's escapes: ":" and "," in properties, "%" everywhere.
    QTest::newRow("github, escaped, bytes and utf-8")
        << QStringList{"--format=github", "--encoding=auto", "a,b:c%.txt", "small.txt", "--max-per-file=1"}
        << QByteArray("::error file=a%2Cb%3Ac%25.txt,line=1,col=2,title=sorvane%3A controls::"
                      "U+0001 START OF HEADING (01)\n"
                      "::error file=small.txt,line=1,col=3,title=sorvane%3A controls::0x09 TAB (09)\n");
}

void TestCli::exactOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // Every row checks files that have findings, so the status is 1 and standard error stays
    // empty. Standard output is compared byte for byte, summaries included.
    arguments.prepend(QStringLiteral("--check"));
    // --config goes at the end unless the row names its own; no row here holds a "--" it could end
    // up behind.
    if (!arguments.join(' ').contains(QStringLiteral("--config")))
        arguments << QStringLiteral("--config=") + FConfig;
    // In the github row, --max-per-file after the names still applies. --encoding=auto names the
    // first file's finding as UTF-8 (U+0001) and small.txt's as bytes (0x09).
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
    // The same content is run four times: in both modes, once written and once as a dry run.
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
    // Mode 0640 lets the check after the run show that the rewritten file kept its permission
    // bits.
    QCOMPARE(chmod(QFile::encodeName(file).constData(), 0640), 0);
    struct stat before {};
    // The inode and modification time of the untouched file, taken before the run.
    QCOMPARE(stat(QFile::encodeName(clean).constData(), &before), 0);

    QStringList arguments = {"--fix", "--encoding=" + encoding, "--config=" + FConfig, "fix.txt", "fixclean.txt"};
    // --dry-run goes right after --fix.
    if (dryRun)
        arguments.insert(1, QStringLiteral("--dry-run"));
    const TRunResult run = Run(FDir.path(), arguments);

    // The program's result must equal the library's fix of the whole content. fixed != content
    // makes sure each row really changes something.
    const QByteArray fixed = LibraryFixAll(content, encoding == QLatin1String("utf-8"));
    QVERIFY(fixed != content);
    // A dry run leaves the bytes exactly as they were.
    QCOMPARE(ReadTestFile(file), dryRun ? content : fixed);
    struct stat fixedStat {};
    QCOMPARE(stat(QFile::encodeName(file).constData(), &fixedStat), 0);
    // The mask 07777 keeps the permission, set-id and sticky bits and drops the file type.
    QCOMPARE(fixedStat.st_mode & 07777, 0640u);
    // Something is left without a substitution (0x01, 0xFF).
    QCOMPARE(run.Status, 1);
    // UTF-8 mode replaces the no-break space; Bytes mode the Windows-1252
    // quotes, and not the A0 of the UTF-8 no-break space.
    const QByteArray replaced = encoding == QLatin1String("utf-8") ? "replaced by \" \" (20)" : "replaced by \"\"\" (22)";
    // Dry-run lines say ": would be replaced by" and written runs say ": replaced by".
    QVERIFY2(run.Out.contains((dryRun ? ": would be " : ": ") + replaced), run.Out.constData());
    QVERIFY2(run.Out.contains("fixclean.txt: 0 "), run.Out.constData());
    QCOMPARE(run.Err, QByteArray());
    // The file without a change is not rewritten.
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(clean).constData(), &after), 0);
    // The same inode and the same nanosecond part of the modification time show that the clean
    // file was neither replaced nor written.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // No file, hidden or not, with ".fix" in its name may be left in FDir.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".fix")), QStringList());
}

void TestCli::fullDiskLeavesOriginal()
{
    if (geteuid() != 0)
        QSKIP("a full disk needs a 64 KiB tmpfs, and mounting one needs root");
    const QString disk = Path(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    // A 64 KiB tmpfs is mounted on a subfolder. If the mount fails, the test is skipped rather
    // than failed.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "none", disk}) != 0)
        QSKIP("this machine does not let root mount a tmpfs");
    // The guard unmounts when the function returns, including on an early return from a failed
    // QCOMPARE.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    // 48 KiB whose fixed form, 32 KiB, does not fit beside it.
    QByteArray content;
    // 16384 copies of "x" plus a no-break space make exactly 48 KiB. Each copy becomes "x " when
    // fixed, 32 KiB in all, and 48 + 32 KiB do not fit on a 64 KiB disk.
    while (content.size() < 48 * 1024)
        content += "x\xC2\xA0";
    const QString file = disk + QStringLiteral("/full.txt");
    WriteTestFile(file, content);
    const TRunResult run = Run(disk, {"--fix", "--encoding=utf-8", "--config=" + FConfig, "full.txt"});
    // The run fails with status 2 and the disk error. The file keeps every original byte, and no
    // other file, hidden or not, is left on the disk.
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("full.txt") && run.Err.contains("No space left on device"), run.Err.constData());
    QCOMPARE(ReadTestFile(file), content);
    QCOMPARE(QDir(disk).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot), QStringList{"full.txt"});
}

void TestCli::fixLeavesAFileChangedWhileItWasRead_data()
{
    QTest::addColumn<QString>("command"); // what another program does to "$1"
    QTest::addColumn<QByteArray>("fileAfter");
    // The name now points to a new file with other bytes.
    QTest::newRow("replaced") << QStringLiteral("printf 'new\\302\\240' > \"$1.new\" && mv \"$1.new\" \"$1\"")
                              << QByteArray("new\xC2\xA0");
    // dd writes "XX" over offsets 1 and 2 without truncating. "a", C2, A0, "b" … becomes "aXX"
    // followed by the untouched "b", the second no-break space, "." and LF.
    QTest::newRow("written in place")
        << QStringLiteral("printf XX | dd of=\"$1\" bs=1 seek=1 conv=notrunc status=none") << QByteArray("aXXb\xC2\xA0.\n");
    // Cut to two bytes: the "a" and the first byte of a no-break space.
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
    // gdb's "shell" command runs this through sh. The command is wrapped in single quotes, and
    // each single quote inside it is written as '\'' to survive that. The file becomes "$1"
    // because the first word after the script is "$0".
    const QString held = QStringLiteral("shell sh -c '%1' sh '%2'").arg(QString(command).replace("'", "'\\''"), file);
    // A leak checker cannot run under a debugger: in a checked build it
    // stays off for this run.
    const QByteArray checks = qgetenv("ASAN_OPTIONS");
    // The variable is changed in this process before Run, so gdb and the program it starts inherit
    // it. The guard puts the old value back afterwards.
    qputenv("ASAN_OPTIONS", checks + (checks.isEmpty() ? "" : ":") + "detect_leaks=0");
    const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", checks); });
    // gdb runs in batch mode without init files. "pending on" lets it accept the fsync breakpoint
    // before the program's libraries are loaded. At the first stop it runs the other program's
    // change, then lets the fix go on.
    const TRunResult run = Run(FDir.path(), {"-batch", "-nx", "-q", "-ex", "set breakpoint pending on", "-ex",
                                             "break fsync", "-ex", "run", "-ex", held, "-ex", "continue", "--args",
                                             SorvaneBinary(), "--fix", "--encoding=utf-8", "--config=" + FConfig,
                                             "raced.txt"},
                               {}, {QStringLiteral("gdb")});
    // gdb writes the program's status 2 as "02" on its own standard output.
    QVERIFY2(run.Out.contains("exited with code 02"), run.Out.constData());
    QVERIFY2(run.Err.contains("raced.txt") && run.Err.contains("Another program changed it while it was read"),
             run.Err.constData());
    // Nothing counts as replaced; both no-break spaces are counted as left, and the file as one
    // that could not be fixed.
    QVERIFY2(run.Out.contains("total: 0 replaced, 2 marked characters left in 1 of 1 file; 1 could not be fixed"),
             run.Out.constData());
    // The file holds exactly what the other program left, and no other file with "raced" in its
    // name remains.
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
    // Opening a FIFO for reading blocks until a writer appears, so a run that opened it that way
    // would hang until Run's two-minute limit rather than end here.
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("fifo: not a regular file"), run.Err.constData());
    // With data waiting in it: refused, and the data stays for its reader.
    const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    // The reader above opened without blocking, so this blocking write-only open finds a reader
    // and returns.
    const int writer = open(fifo.constData(), O_WRONLY);
    QVERIFY(reader >= 0 && writer >= 0);
    // Two bytes wait in the pipe while the program runs.
    QCOMPARE(write(writer, "x\x01", 2), 2);
    run = Run(FDir.path(), {"--fix", "--config=" + FConfig, "fifo"});
    QCOMPARE(run.Status, 2);
    char buffer[8];
    // Reading both bytes back shows that the program consumed none of them.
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
    // content is static, built once for all four rows. The file is written only when it is
    // missing, so also only once.
    const QString file = Path(QStringLiteral("large.txt"));
    if (!QFileInfo::exists(file))
        WriteTestFile(file, content);
    const QString encoding = utf8 ? QStringLiteral("--encoding=utf-8") : QStringLiteral("--encoding=bytes");
    // For standard input the content goes through Run's pipe, which hands it over in pieces
    // smaller than a read block.
    const TRunResult run = Run(FDir.path(), {"--check", encoding, "--config=" + FConfig,
                                             standardInput ? QStringLiteral("-") : QStringLiteral("large.txt")},
                               standardInput ? content : QByteArray());
    QCOMPARE(run.Status, 1);
    const QStringList expected = ReferencePositions(content, utf8);
    const QStringList reported = ReportedPositions(run.Out);
    // More than 100000 expected findings make sure the text really is dense with marked units.
    QVERIFY(expected.size() > 100000);
    // Comparing the sizes first gives a short message before the full comparison.
    QCOMPARE(reported.size(), expected.size());
    QCOMPARE(reported, expected);
    if (standardInput)
        return;
    // Fixed block by block, it is what "Fix all" makes of the whole.
    const QString copy = Path(QStringLiteral("largefix.txt"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(file, copy));
    // -q still writes the fixed file. The status is 1 because some marked units have no
    // substitution.
    const TRunResult fix = Run(FDir.path(), {"--fix", "-q", encoding, "--config=" + FConfig, "largefix.txt"});
    QCOMPARE(fix.Status, 1);
    QVERIFY(ReadTestFile(copy) == LibraryFixAll(content, utf8));
}

void TestCli::quietCheckOfAHugeFile_data()
{
    // Lines of 64 bytes; the middle is at a line start, and the second
    // half's own lines start two lines further.
    QTest::addColumn<QByteArrayList>("lines"); // "LINE:TEXT": the line's start replaced
    QTest::addColumn<int>("status");
    // Half of 1 Mi lines is 524288, whose first byte is at offset 524288 * 64 = 32 MiB.
    const int middle = (1 << 20) / 2; // in lines, of 1 Mi lines
    // A change is written as "LINE:TEXT", with LINE counted from 0; the text overwrites the start
    // of that line.
    const auto at = [](int line, const QByteArray &text) { return QByteArray::number(line) + ':' + text; };
    QTest::newRow("clean") << QByteArrayList{} << 0;
    QTest::newRow("a stray in the first line") << QByteArrayList{at(0, "\x01")} << 1;
    QTest::newRow("a stray in the last line") << QByteArrayList{at((1 << 20) - 1, "\x01")} << 1;
    // The "a" before the stray keeps it off the start of line middle + 1.
    QTest::newRow("a stray before the second half") << QByteArrayList{at(middle + 1, "a\x01")} << 1;
    QTest::newRow("a stray starting the second half") << QByteArrayList{at(middle + 2, "\x01")} << 1;
    // An allowance covers its own line and the next one, so one on middle + 1 reaches the stray on
    // middle + 2.
    QTest::newRow("allowed from the line before the second half")
        << QByteArrayList{at(middle + 1, "// sorvane-allow U+0001 "), at(middle + 2, "\x01")} << 0;
    QTest::newRow("allowed on the line after it, before the second half")
        << QByteArrayList{at(middle, "// sorvane-allow U+0001 "), at(middle + 1, "\x01")} << 0;
    // From middle it covers only middle and middle + 1, so the stray two lines later stays a
    // finding.
    QTest::newRow("an allowance that ends before the second half")
        << QByteArrayList{at(middle, "// sorvane-allow U+0001 "), at(middle + 2, "\x01")} << 1;
}

// -q asks only whether a file has a finding: a large file's halves may be
// checked at once, and the answer is the same wherever the finding is.
void TestCli::quietCheckOfAHugeFile()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, status);
    QByteArray content;
    content.reserve(64 << 20);
    // 1 Mi lines of 63 "x" and a LF: 64 MiB with no finding.
    for (int line = 0; line < (1 << 20); ++line)
        content += QByteArray(63, 'x') + '\n';
    for (const QByteArray &change : lines) {
        const qsizetype colon = change.indexOf(':');
        const QByteArray text = change.mid(colon + 1);
        // The replacement has the length of the text it puts in, so it overwrites in place and
        // every line stays 64 bytes long.
        content.replace(change.left(colon).toLongLong() * 64, text.size(), text);
    }
    const QString file = Path(QStringLiteral("huge.txt"));
    WriteTestFile(file, content);
    // Frees the 64 MiB held in memory before the runs.
    content.clear();
    const TRunResult quiet = Run(FDir.path(), {"--check", "-q", "--config=" + FConfig, "huge.txt"});
    QCOMPARE(quiet.Status, status);
    // A full JSON count of the same file must reach the same status as the quiet run.
    const TRunResult counted = Run(FDir.path(), {"--check", "--format=json", "--config=" + FConfig, "huge.txt"});
    QCOMPARE(counted.Status, status);
    QFile::remove(file);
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
    // Set in this process so that the program, started afterwards, inherits it. The folder it
    // names does not exist.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("home"))));
    // No --config is passed, so the program has to find its configuration on its own.
    const TRunResult run = Run(FDir.path(), {"--check", "marked.txt"}, {}, {}, program);
    // Removed right after the run so that later tests do not inherit it.
    qunsetenv("XDG_CONFIG_HOME");
    // The defaults apply: the byte 0x01 is marked.
    QCOMPARE(run.Status, 1);
    QVERIFY(!QFileInfo::exists(bin + QStringLiteral("/sorvane.ini")));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("home"))));
}


void TestCli::windowOrCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // false means the arguments open the window with files; true means the command line handles
    // them.
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QString>("error");
    // The window's files, or the command line's.
    QTest::addColumn<QStringList>("files");
    QTest::newRow("a file") << QStringList{"notes.txt"} << false << QString() << QStringList{"notes.txt"};
    QTest::newRow("a file after --") << QStringList{"--", "--check"} << false << QString()
                                     << QStringList{"--check"};
    // Only the first "--" ends the options; a second one is a file name.
    QTest::newRow("only the first -- ends") << QStringList{"a", "--", "--", "-b"} << false << QString()
                                            << QStringList{"a", "--", "-b"};
    QTest::newRow("abbreviated") << QStringList{"--chec", "notes.txt"} << true << QString()
                                 << QStringList{"notes.txt"};
    // Joined short options make a command-line request even with no file.
    QTest::newRow("short options joined") << QStringList{"-qh"} << true << QString() << QStringList{};
    QTest::newRow("unknown, then ours") << QStringList{"--colour", "--check", "a"} << true
                                        << QStringLiteral("unknown option '--colour'") << QStringList{};
    QTest::newRow("value from --") << QStringList{"--check", "--conf", "--", "-h"} << true
                                   << QStringLiteral("option '--conf' needs a value") << QStringList{};
    // With "=", "--" is the value of --config and does not end the options.
    QTest::newRow("value -- given with =") << QStringList{"--check", "--config=--", "a"} << true << QString()
                                           << QStringList{"a"};
    QTest::newRow("files after -- start with -")
        << QStringList{"--check", "--", "-dash.txt", "--fix", "-q"} << true << QString()
        << QStringList{"-dash.txt", "--fix", "-q"};
    // Names before "--" are files too, mixed with the options.
    QTest::newRow("options before --, files mixed") << QStringList{"a", "--check", "b", "--", "-c"} << true
                                                    << QString() << QStringList{"a", "b", "-c"};
}

// One parser decides: whatever it takes as an option never reaches the
// window as a file name, and a "--" is never an option's value nor a file.
void TestCli::windowOrCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    QFETCH(QString, error);
    QFETCH(QStringList, files);
    // argv[0] is the program's name, as a real start gives it.
    arguments.prepend(QStringLiteral("sorvane"));
    std::vector<QByteArray> bytes;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    // Pointers are taken only after bytes has stopped growing, so no push_back can move an array
    // whose data() has already been stored.
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // IsCommandLineRequest, ParseCliOptions and WindowFiles all get the same argc and argv.
    QCOMPARE(IsCommandLineRequest(int(argv.size()), argv.data()), commandLine);
    const TParsedOptions parsed = ParseCliOptions(int(argv.size()), argv.data());
    const std::vector<std::string> got = commandLine ? parsed.Options.Files : WindowFiles(int(argv.size()), argv.data());
    QStringList gotFiles;
    for (const std::string &file : got)
        gotFiles << QString::fromStdString(file);
    // Files are compared only when no error is expected; an error row checks the message alone.
    if (commandLine) {
        QCOMPARE(QString::fromStdString(parsed.Error), error);
        if (error.isEmpty())
            QCOMPARE(gotFiles, files);
    } else {
        QCOMPARE(gotFiles, files);
    }
}

void TestCli::namesAsTheWindowDoes_data()
{
    // Each row gives the content, the offset of a unit, and the name that both the window and the
    // program must give it.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("name");

    // One-byte invalid units whose kind depends on the byte after them.
    QTest::newRow("E0 before 80") << QByteArray("a\xE0\x80z") << 1 << QByteArray("invalid: overlong form (E0)");
    // As in the row above, the lead byte sits at offset 1 after "a". The byte after it decides the
    // kind, and the lead alone is the marked unit.
    QTest::newRow("ED before A0") << QByteArray("a\xED\xA0z") << 1 << QByteArray("invalid: surrogate (ED)");
    QTest::newRow("F0 before 8F") << QByteArray("a\xF0\x8Fz") << 1 << QByteArray("invalid: overlong form (F0)");
    QTest::newRow("F4 before 90") << QByteArray("a\xF4\x90z") << 1 << QByteArray("invalid: above U+10FFFF (F4)");
    // With nothing after it, the sequence counts as truncated.
    QTest::newRow("E0 at the end") << QByteArray("a\xE0") << 1 << QByteArray("invalid: truncated sequence (E0)");
    // The same across the edge of the command line's 256 KiB blocks.
    const int edge = (256 << 10) - 1;
    // edge = 262143 bytes of "a", so F4 is the last byte of the first 256 KiB block and 90 the
    // first byte of the second.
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

    // The marking mode is set up as the window sets it: UTF-8 and the default marked bytes, then
    // Rebuild over the content.
    TMarkingMode window;
    window.SetEncoding(TEncoding::Utf8);
    window.SetMarkedBytes(DefaultMarkedBytes());
    const TDocumentSpans spans = {
        TByteSpan{reinterpret_cast<const std::uint8_t *>(content.constData()), std::size_t(content.size())},
        TByteSpan{}};
    window.Rebuild(spans);
    // UnitAt returns the unit at the row's offset; Describe and ClassName give the texts that the
    // program's line must contain.
    const TMarkUnit unit = window.UnitAt(spans, std::size_t(offset));
    QVERIFY(unit.Marked);
    QCOMPARE(QByteArray::fromStdString(window.Describe(spans, unit)), name);
    // The offset is printed in upper-case hex, so 262143 becomes "0x3FFFF".
    const QByteArray line = ": offset 0x" + QByteArray::number(offset, 16).toUpper() + ": " + name + " ["
                            + window.ClassName(unit) + "]\n";
    // Only the last 400 bytes of output are shown on failure.
    QVERIFY2(run.Out.contains(line), run.Out.right(400).constData());
}

// A name that is not valid UTF-8 is fixed like any other: the program takes
// the system's bytes as they are.
void TestCli::fixesAnyName()
{
    // The file is made with open on raw bytes, since the name is not valid UTF-8 and a QString
    // path might not carry it through unchanged.
    const QByteArray native = QFile::encodeName(FDir.path()) + "/caf\xE9.txt";
    const int handle = open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(handle >= 0);
    QCOMPARE(write(handle, "x\x93y\n", 4), ssize_t(4));
    close(handle);
    // sh takes the word after the script as $0, here the program's path. printf turns the octal
    // escape 351 into the byte 0xE9 (3·64 + 5·8 + 1 = 233), so the name reaches the program
    // without passing through Qt.
    const TRunResult run = Run(FDir.path(), {"-c", "exec \"$0\" --fix --config=sorvane.ini \"$(printf 'caf\\351.txt')\"",
                                            SorvaneBinary()},
                               {}, {}, QStringLiteral("sh"));
    // Status 0, because the only marked byte, 0x93, has a substitution.
    QVERIFY2(run.Status == 0, run.Err.constData());
    char bytes[8] = {};
    const int reread = open(native.constData(), O_RDONLY);
    QVERIFY(reread >= 0);
    const ssize_t size = read(reread, bytes, sizeof bytes);
    close(reread);
    // Reading back through the same raw name shows that the change landed in that very file.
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
    // The name is printed in shell quoting, $'…', in which LF becomes \n, the quote \' and TAB \t.
    // A name can then never start an output line of its own.
    QTest::newRow("tab and quote, text") << QByteArray("it's\tq") << QStringLiteral("text")
                                         << QByteArray("$'it\\'s\\tq': 1 marked byte\n");
    QTest::newRow("plain, text") << QByteArray("plain name") << QStringLiteral("text")
                                 << QByteArray("plain name: 1 marked byte\n");
    // Two names that differ only in bytes that are not UTF-8 stay apart.
    QTest::newRow("not UTF-8, json") << QByteArray("n\xE9") << QStringLiteral("json")
                                     << QByteArray("{\"file\":\"n\xEF\xBF\xBD\",\"fileBytes\":\"6E E9\",");
    // The same letter in UTF-8 keeps its bytes in "file" and needs no "fileBytes", so the two
    // names stay apart.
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
    // Each byte becomes a three-digit octal escape (LF as \012, 0xE9 as \351), which the shell's
    // printf turns back into the same bytes.
    for (const char c : name)
        escaped += QStringLiteral("\\%1").arg(uint(std::uint8_t(c)), 3, 8, QLatin1Char('0'));
    // The format and the escaped name arrive as $1 and $2, so no byte of the name ever becomes
    // part of the script text.
    const TRunResult run = Run(FDir.path(),
                               {"-c", "exec \"$0\" --check --config=sorvane.ini --format=\"$1\" \"$(printf \"$2\")\"",
                                SorvaneBinary(), format, escaped},
                               {}, {}, QStringLiteral("sh"));
    // The file is removed before the checks, so a failing row does not leave it behind.
    unlink(native.constData());
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    // In text output, a name's own LF would show up as an extra line in this count.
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
    // A second name for the same inode.
    QVERIFY(link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
    const TRunResult run = Run(FDir.path(), {"--fix", "--config=" + FConfig, "linked.txt"});
    // Status 0, because the one marked byte is replaced.
    QCOMPARE(run.Status, 0);
    QCOMPARE(ReadTestFile(file), QByteArray("a\"z\n"));
    // The other name still shows the old bytes, so the fixed content is in a new file and not
    // written into the shared one.
    QCOMPARE(ReadTestFile(other), QByteArray("a\x93z\n"));
    QVERIFY2(run.Err.contains("linked.txt: it has 2 hard links; only this name has the fixed contents"),
             run.Err.constData());
}

// A substitution of 900 KB for each of 300 no-break spaces: the fixed file
// (270 MB) is written without being held whole in memory.
void TestCli::fixWithALongTextStaysInBoundedMemory()
{
    const QByteArray text(900000, 'x');
    // A substitution text of 900000 bytes for U+00A0.
    WriteTestFile(Path(QStringLiteral("long.ini")), DefaultConfig + "[Substitutions]\nU+00A0=" + text + "\n");
    QByteArray content;
    // 300 times "a" plus a no-break space: 900 bytes of input.
    for (int i = 0; i < 300; ++i)
        content += "a\xC2\xA0";
    const QString file = Path(QStringLiteral("long.txt"));
    WriteTestFile(file, content);
    // Its peak memory is read while it runs (VmHWM only grows).
    QProcess process;
    process.setWorkingDirectory(FDir.path());
    // Started directly rather than through Run, so that this thread can poll the process while it
    // runs.
    process.start(SorvaneBinary(), {"--fix", "-q", "--encoding=utf-8", "--config=long.ini", "long.txt"});
    QVERIFY(process.waitForStarted());
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    qint64 peakKiB = 0;
    // Polls about every 10 ms until the program ends. VmHWM is the peak resident size in kB, so
    // the largest value read is the run's peak so far.
    do {
        if (status.open(QIODevice::ReadOnly)) {
            // A line such as "VmHWM:   12345 kB" gives 12345 once the label is dropped, the rest
            // trimmed and the first word taken.
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakKiB = std::max(peakKiB, line.mid(6).trimmed().split(' ').first().toLongLong());
            status.close();
        }
    } while (!process.waitForFinished(10));
    QCOMPARE(process.exitCode(), 0);
    // 300 × (1 + 900000) = 270000300 bytes: each "a" stays and each no-break space becomes the
    // 900000-byte text.
    QCOMPARE(QFileInfo(file).size(), qint64(300) * (1 + text.size()));
    // 160 MiB, 163840 KiB, is well below the fixed file's 270 MB. peakKiB > 0 makes sure at least
    // one reading was taken.
    QVERIFY2(peakKiB > 0 && peakKiB < 160 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peakKiB)));
    QFile::remove(file);
}

void TestCli::fixNeverJoinsInvalidBytes_data()
{
    QTest::addColumn<int>("before"); // bytes before C3: where the read blocks end
    // 262144 is one 256 KiB block. before = 262144 - 4 puts C3 at 262140 and the first zero-width
    // space at 262141–262143, so the block ends right after it. The other values end the block
    // inside a zero-width space or right after C3, or make C3 start the second block; 0 puts no
    // edge nearby.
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
    // before bytes of "a", then C3, two zero-width spaces, A9 and LF.
    const QByteArray text = QByteArray(before, 'a') + "\xC3" + zwsp + zwsp + "\xA9\n";
    const QString file = Path(QStringLiteral("joined.txt"));
    WriteTestFile(file, text);
    const TRunResult fix = Run(FDir.path(), {"--fix", "--encoding=utf-8", "--config=" + FConfig, "joined.txt"});
    QCOMPARE(fix.Status, 1);
    // One zero-width space is removed and one stays. That is "1 replaced", and the 3 left are the
    // invalid C3, the remaining zero-width space and the stray A9.
    QCOMPARE(ReadTestFile(file), QByteArray(before, 'a') + "\xC3" + zwsp + "\xA9\n");
    QVERIFY2(fix.Out.contains("joined.txt: 1 replaced, 3 marked characters left"), fix.Out.constData());
    QVERIFY2(fix.Err.contains("joined.txt: 1 removal(s) left out"), fix.Err.constData());
    const TRunResult check = Run(FDir.path(), {"--check", "--encoding=utf-8", "--config=" + FConfig, "joined.txt"});
    // A separate check of the written file must count the same 3 as the fix reported.
    QVERIFY2(check.Out.contains("joined.txt: 3 marked characters"), check.Out.constData());
}

// [Substitutions] written twice is read as one section, as the window reads
// it: the bytes of both are fixed.
void TestCli::fixesWithEverySubstitutionSection()
{
    // [Other], between the two sections, holds a 0x94 entry that must not apply. The lower-case
    // [substitutions] after it is read as the same section as the first.
    WriteTestFile(Path(QStringLiteral("twice.ini")),
              DefaultConfig + "[Substitutions]\n0x93=<\n[Other]\n0x94=no\n[substitutions]\n0x94=>\n");
    WriteTestFile(Path(QStringLiteral("twice.txt")), "a\x93q\x94z\n");
    const TRunResult run = Run(FDir.path(), {"--fix", "--config=twice.ini", "twice.txt"});
    QVERIFY2(run.Status == 0, run.Out + run.Err);
    // Both sections' entries applied: 0x93 became "<" and 0x94 ">", and "no" from [Other] appears
    // nowhere.
    QCOMPARE(ReadTestFile(Path(QStringLiteral("twice.txt"))), QByteArray("a<q>z\n"));
}

// Bytes mode fixes single bytes, never the bytes of a UTF-8 character: the
// no-break space C2 A0 and the em dash E2 80 94 stay, and each is listed as
// left with the reason; the lone A0 and 94 of Windows-1252 text are fixed.
void TestCli::bytesModeLeavesCharactersWhole()
{
    // C2 A0 sit at offsets 1–2, E2 80 94 at 4–6, the lone A0 at 8 and the lone 0x94 at 10.
    WriteTestFile(Path(QStringLiteral("whole.txt")), "a\xC2\xA0" "b\xE2\x80\x94" "c\xA0" "d\x94\n");
    const TRunResult run = Run(FDir.path(), {"--fix", "--encoding=bytes", "--config=" + FConfig, "whole.txt"});
    QCOMPARE(run.Status, 1);
    // The lone A0 becomes a space and the lone 0x94 a double quote; both UTF-8 characters are
    // unchanged.
    QCOMPARE(ReadTestFile(Path(QStringLiteral("whole.txt"))), QByteArray("a\xC2\xA0" "b\xE2\x80\x94" "c d\"\n"));
    QVERIFY2(run.Out.contains("offset 0x2: 0xA0 NO-BREAK SPACE in Latin-1 (A0) [nonascii]: left, part of U+00A0 NO-BREAK "
                              "SPACE (C2 A0); --encoding=utf-8 fixes characters\n"),
             run.Out.constData());
    QVERIFY2(run.Out.contains("offset 0x6: 0x94 RIGHT DOUBLE QUOTATION MARK in Windows-1252 (94) [nonascii]: left, part of "
                              "U+2014 EM DASH (E2 80 94)"),
             run.Out.constData());
    // 2 replaced and 5 bytes left: C2, A0, E2, 80 and 94 of the two characters.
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
    // The em dash is at offsets 1–3 (column 2), the override at 5–7 (column 4) and the Cyrillic a
    // at 9–10 (column 6). By default the override and the lookalike are marked and the em dash is
    // not.
    QTest::newRow("default classes") << QStringList{} << QByteArray() << 1 << rlo + "\nmark.txt:1:6: offset 0x9: "
        "U+0430 CYRILLIC SMALL LETTER A, looks like a (D0 B0) [lookalikes]\nmark.txt: 2 marked" << QByteArray();
    // Class names are read regardless of case and of spaces after the commas.
    QTest::newRow("typography and bidi") << QStringList{"--mark=Typography, bidi"} << QByteArray() << 1
        << "mark.txt:1:2: offset 0x1: U+2014 EM DASH (E2 80 94) [typography]\n" + rlo + "\nmark.txt: 2 marked"
        << QByteArray();
    // --mark=invalid replaces Mark=bidi from the configuration. The file holds no invalid unit, so
    // the status is 0.
    QTest::newRow("the option overrides Mark=") << QStringList{"--mark=invalid"} << QByteArray("bidi") << 0
        << QByteArray("mark.txt: no marked characters") << QByteArray();
    QTest::newRow("Mark= of the configuration") << QStringList{} << QByteArray("lookalikes") << 1
        << QByteArray("mark.txt: 1 marked character") << QByteArray();
    QTest::newRow("JSON carries the class") << QStringList{"--mark=bidi", "--format=json"} << QByteArray() << 1
        << QByteArray("\"name\":\"unterminated U+202E RIGHT-TO-LEFT OVERRIDE\",\"bytes\":\"E2 80 AE\","
                      "\"class\":\"bidi\"}]") << QByteArray();
    QTest::newRow("bad option value") << QStringList{"--mark=bidi,quotes"} << QByteArray() << 2 << QByteArray()
        << QByteArray("--mark: 'quotes' is not a class; use a list of invalid,controls,invisible,bidi,spaces,"
                      "lookalikes,mojibake,typography,nonascii or all");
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
    // An empty ini adds no Mark= line; otherwise the line follows the default ranges in [Sorvane].
    WriteTestFile(config, DefaultConfig + (ini.isEmpty() ? QByteArray() : "Mark=" + ini + "\n"));
    // The row's options come after the configuration and before the file.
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
    // Status 0: every marked character had a substitution, so nothing is left.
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
    // The same mark at the same distance, with no Hebrew word before it, is marked.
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
    // shift runs -4200, -3803, … up to 167, twelve steps of 397. The fixture's last byte lands at
    // offset 262144 + shift, so negative shifts end it before the block edge and positive ones
    // after it; for the 3000-byte RLM rows several steps put the edge inside them.
    for (int shift = -4200; shift <= 200; shift += 397) {
        // The space keeps the fixture from touching the filler "x"s, and " end\n" closes the file.
        const QByteArray content = QByteArray(block + shift - fixture.size(), 'x') + ' ' + fixture + " end\n";
        WriteTestFile(Path(QStringLiteral("edge.txt")), content);
        const TRunResult run =
            Run(FDir.path(), {"--check", "--encoding=utf-8", "--format=json", "--config=" + FConfig, "edge.txt"});
        // The commas around "marked" keep 1 from matching 10 or 12.
        QVERIFY2(run.Out.contains(",\"marked\":" + QByteArray::number(marked) + ","),
                 (QByteArray::number(shift) + ": " + run.Out.right(200)).constData());
    }
}

// A French text in Windows-1252: the conversion that names it or finds it
// gives the UTF-8 text; one that is UTF-8 already, holds a byte the
// encoding does not map, or is too short to tell is left as it was. The
// byte-order mark is added or removed only when asked.
void TestCli::convertsFromAnotherEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("said");
    // latin and utf8 hold the same sentence, in Windows-1252 and in UTF-8; the "named" row turns
    // the one into the other.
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
    // Text that is already valid UTF-8 is left alone, even when an encoding is named.
    QTest::newRow("UTF-8 already") << utf8 << QStringList{"--convert-from=windows-1252"} << 0 << utf8
                                   << "already UTF-8; left as it is";
    // Windows-1253 maps neither of the bytes at offsets 1 and 3, so the run fails with status 2
    // and the file is unchanged.
    QTest::newRow("unmapped") << QByteArray("a\xD2" "b\xFF") << QStringList{"--convert-from=windows-1253"} << 2
                              << QByteArray("a\xD2" "b\xFF") << "at offset 0x1, 0x3; nothing was converted";
    // Five bytes are too few for auto to decide, so the run asks for the encoding to be named.
    QTest::newRow("too short to tell") << QByteArray("Caf\xE9\n") << QStringList{"--convert-from=auto"} << 2
                                       << QByteArray("Caf\xE9\n") << "name it with --convert-from=ENC";
    QTest::newRow("unknown encoding") << latin << QStringList{"--convert-from=no-such"} << 2 << latin
                                      << "unknown encoding \"no-such\"";
    // The byte-order mark stays as it was unless asked; a UTF-16 one
    // becomes UTF-8's.
    const QByteArray bom("\xEF\xBB\xBF");
    // The UTF-16 bytes are given with an explicit length of 10 because they contain zero bytes;
    // the constructor without a length would stop at the first one.
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray("h\0\xE9\0!\0\r\0\n\0", 10);
    QTest::newRow("a BOM added") << latin << QStringList{"--convert-from=windows-1252", "--add-bom"} << 0
                                 << bom + utf8 << "converted from Windows-1252 to UTF-8 with a BOM (";
    // A UTF-16 byte-order mark comes out as UTF-8's three bytes without --add-bom.
    QTest::newRow("a BOM kept") << utf16 << QStringList{"--convert-from=utf-16le"} << 0
                                << bom + "h\xC3\xA9!\r\n" << "converted from UTF-16LE to UTF-8 (";
    QTest::newRow("a BOM removed") << utf16 << QStringList{"--convert-from=utf-16le", "--remove-bom"} << 0
                                   << QByteArray("h\xC3\xA9!\r\n") << "converted from UTF-16LE to UTF-8 without its BOM";
    // --add-bom on a file that already has a BOM does not add a second one.
    QTest::newRow("a BOM not added twice") << utf16 << QStringList{"--convert-from=utf-16le", "--add-bom"} << 0
                                           << bom + "h\xC3\xA9!\r\n" << "converted from UTF-16LE to UTF-8 (";
    QTest::newRow("a BOM added, dry run") << latin << QStringList{"--convert-from=auto", "--add-bom", "--dry-run"}
                                          << 0 << latin << "would be converted from Windows-1252 to UTF-8 with a BOM";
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
    // "--" before the name keeps it a file; each row's options come before it.
    const TRunResult run = Run(FDir.path(), QStringList{"--fix"} + options + QStringList{"--", "text.txt"});
    QCOMPARE(run.Status, status);
    QCOMPARE(ReadTestFile(file), after);
    // The message may be on either stream, so both are searched together.
    QVERIFY2((run.Out + run.Err).contains(said.toUtf8()), (run.Out + run.Err).constData());
}

// A file with correct UTF-8 and words encoded twice and three times over:
// --check names the runs in the class mojibake, --fix --dry-run lists each
// repair, and --fix then writes exactly those repairs and nothing else.
void TestCli::fixesMojibakeAsTheDryRunListed()
{
    const QByteArray content = "Caf\xC3\xA9 et Caf\xC3\x83\xC2\xA9, cr\xC3\x83\xC6\x92\xC3\x82\xC2\xA8me,\n"
                               "\xC3\x90\xC2\xBF\xC3\x91\xE2\x82\xAC\xC3\x90\xC2\xB8\xC3\x90\xC2\xB2\xC3\x90\xC2\xB5"
                               "\xC3\x91\xE2\x80\x9A, don\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2t, S\xC3\xA3o Jo\xC3\xA3o\n";
    const QString file = Path(QStringLiteral("mojibake.txt"));
    WriteTestFile(file, content);
    const QStringList options{"--encoding=utf-8", "--config=" + FConfig, "mojibake.txt"};

    // The JSON check must list this run as one finding of class mojibake, with its four bytes.
    const TRunResult check = Run(FDir.path(), QStringList{"--check", "--format=json"} + options);
    QCOMPARE(check.Status, 1);
    QVERIFY2(check.Out.contains("\"name\":\"Windows-1252 mojibake: Ã© → é\",\"bytes\":\"C3 83 C2 A9\","
                                "\"class\":\"mojibake\"}"),
             check.Out.constData());

    const TRunResult dryRun = Run(FDir.path(), QStringList{"--fix", "--dry-run"} + options);
    // The dry run exits with 0 and leaves the file as it was.
    QCOMPARE(dryRun.Status, 0);
    QCOMPARE(ReadTestFile(file), content);
    // Each listed repair applied to the content, in order.
    const QRegularExpression finding(QStringLiteral(
        R"(^mojibake\.txt:\d+:\d+: offset 0x([0-9A-F]+): .* \(([0-9A-F ]+)\) \[mojibake\]: would be replaced by ".*" \(([0-9A-F ]+)\)$)"));
    // The regular expression above captures the offset in hex, the bytes found and the bytes that
    // would replace them.
    QByteArray expected;
    qsizetype copied = 0;
    int listed = 0;
    // Replays the listed repairs: copy up to each offset, add the replacement, skip the original
    // bytes. This needs the lines in rising offset order without overlaps; a misplaced line shows
    // up in the comparisons below.
    for (const QByteArray &line : dryRun.Out.split('\n')) {
        const QRegularExpressionMatch match = finding.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const qsizetype offset = match.captured(1).toLongLong(nullptr, 16);
        const QByteArray from = QByteArray::fromHex(match.captured(2).toLatin1());
        // The listed bytes must be the bytes at that offset in the file.
        QCOMPARE(content.mid(offset, from.size()), from);
        expected += content.mid(copied, offset - copied) + QByteArray::fromHex(match.captured(3).toLatin1());
        copied = offset + from.size();
        ++listed;
    }
    // Whatever follows the last repair is copied unchanged.
    expected += content.mid(copied);
    QCOMPARE(listed, 4);
    QCOMPARE(expected, QByteArray("Caf\xC3\xA9 et Caf\xC3\xA9, cr\xC3\xA8me,\n\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
                                  "\xD1\x82, don\xE2\x80\x99t, S\xC3\xA3o Jo\xC3\xA3o\n"));

    const TRunResult fix = Run(FDir.path(), QStringList{"--fix"} + options);
    QCOMPARE(fix.Status, 0);
    // The real fix writes exactly the replayed result.
    QCOMPARE(ReadTestFile(file), expected);
}

// --check says once per file what encoding a file that is not UTF-8 looks
// like, in text and in JSON, and names its bytes through that code page.
void TestCli::checkNamesTheLikelyEncoding()
{
    const QString file = Path(QStringLiteral("russian.txt"));
    const QString russian = QStringLiteral("Вчера вечером мы долго гуляли по городу, смотрели на реку и "
                                           "разговаривали о книгах, которые прочитали этим летом. Потом мы "
                                           "пили чай на веранде и слушали, как шумит дождь.\n");
    // Two bytes per UTF-16 unit leave room for the Windows-1251 form, which takes one byte per
    // character.
    std::string bytes(std::size_t(russian.size()) * 2, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const QByteArray utf8 = russian.toUtf8();
    // ucnv_convert takes the target encoding first and the source second. It returns the length
    // written, which trims the buffer.
    bytes.resize(std::size_t(ucnv_convert("windows-1251", "UTF-8", bytes.data(), int32_t(bytes.size()),
                                          utf8.constData(), int32_t(utf8.size()), &error)));
    // A failed conversion stops the test before any file is written.
    QVERIFY(U_SUCCESS(error));
    WriteTestFile(file, QByteArray::fromStdString(bytes));
    const TRunResult text = Run(FDir.path(), {"--check", "--config=" + FConfig, "russian.txt"});
    QVERIFY2(text.Out.contains("russian.txt: looks like Windows-1251 (confidence "), text.Out.constData());
    QVERIFY2(text.Out.contains("--fix --convert-from=windows-1251"), text.Out.constData());
    // The text's first letter is at offset 0, and its byte is named through the detected code
    // page.
    QVERIFY2(text.Out.contains("russian.txt:1:1: offset 0x0: 0xC2 CYRILLIC CAPITAL LETTER VE in Windows-1251 (C2)"),
             text.Out.constData());
    const TRunResult json = Run(FDir.path(), {"--check", "--format=json", "--config=" + FConfig, "russian.txt"});
    QVERIFY2(json.Out.contains("\"detected\":\"windows-1251\",\"detectedConfidence\":"), json.Out.constData());
    QVERIFY2(json.Out.contains("\"name\":\"0xF7 CYRILLIC SMALL LETTER CHE in Windows-1251\""), json.Out.constData());
}

// QTEST_GUILESS_MAIN supplies a main that runs the tests without a GUI application. The moc output
// needs only the class declaration above, so the slots defined after it still take part.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

// The README's hook in a fresh repository blocks what the commit would
// hold: the staged content, whatever the work tree says.
void TestCli::preCommitHook()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    const QByteArray hook = ReadmeHook();
    // The hook comes from the README as written there and must call the program with --check
    // --staged.
    QVERIFY2(hook.contains("sorvane --check --staged"), hook.constData());
    const QString bin = ProgramFolder();
    QVERIFY(!bin.isEmpty());
    const TGitRepository repo(bin);
    QVERIFY(repo.Ok);
    repo.Write(QStringLiteral(".git/hooks/pre-commit"), hook);
    // Git runs a hook only if the file is executable.
    QVERIFY(QFile::setPermissions(repo.Path() + QStringLiteral("/.git/hooks/pre-commit"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Git shows a hook's standard output on its standard error.
    const auto commit = [&](const QStringList &add) {
        // Stages the named paths, "--" keeping a name like "-dash.txt" a path, then commits.
        repo.Git(QStringList{"add", "--"} + add);
        return repo.Git({"commit", "-q", "-m", "change"});
    };
    // The first commit of a UTF-8 document with typography passes (Auto).
    repo.Write(QStringLiteral("notes.md"), "An em dash \xE2\x80\x94 and caf\xC3\xA9.\n");
    // The first commit holds an em dash and é, which the hook lets through.
    TRunResult run = commit({"notes.md"});
    QVERIFY2(run.Status == 0, run.Err.constData());
    // A stray staged, then fixed only in the work tree: still blocked.
    repo.Write(QStringLiteral("notes.md"), "An em dash \xE2\x80\x94 and\xE2\x80\x8B caf\xC3\xA9.\n");
    // Only the staged copy holds the zero-width space; the next write removes it from the work
    // tree without staging.
    repo.Git({"add", "--", "notes.md"});
    repo.Write(QStringLiteral("notes.md"), "An em dash \xE2\x80\x94 and caf\xC3\xA9!\n");
    run = repo.Git({"commit", "-q", "-m", "change"});
    QVERIFY(run.Status != 0);
    // "An em dash " is 11 bytes and the em dash 3 more, so the zero-width space after " and" sits
    // at offset 18 (0x12). It is column 17, because the em dash counts as one column.
    QVERIFY2(run.Err.contains("notes.md:1:17: offset 0x12: U+200B ZERO WIDTH SPACE (E2 80 8B)"), run.Err.constData());
    // Staged again, fixed: the commit passes.
    run = commit({"notes.md"});
    // commit() stages the work tree's clean copy, so this commit passes.
    QVERIFY2(run.Status == 0, run.Err.constData());
    // A staged file whose name starts with "-".
    repo.Write(QStringLiteral("-dash.txt"), "tab\there\n");
    // The TAB in "-dash.txt" is staged and blocks the commit.
    run = commit({"-dash.txt"});
    QVERIFY(run.Status != 0);
    // The TAB at offset 3 is reported under the dash name, and the name is never taken for an
    // option.
    QVERIFY2(run.Err.contains("-dash.txt:1:4: offset 0x3: 0x09 TAB (09)"), run.Err.constData());
    QVERIFY2(!run.Err.contains("unknown option"), run.Err.constData());
    repo.Write(QStringLiteral("-dash.txt"), "tab here\n");
    run = commit({"-dash.txt"});
    QVERIFY2(run.Status == 0, run.Err.constData());
    // Deleting a file with a stray commits: deleted files have no content.
    repo.Write(QStringLiteral("old.txt"), "\x01\n");
    repo.Git({"add", "old.txt"});
    // --no-verify skips the hook so that a file holding a stray can be committed at all.
    QVERIFY(repo.Git({"commit", "-q", "--no-verify", "-m", "old"}).Status == 0);
    run = repo.Git({"rm", "-q", "old.txt"});
    run = repo.Git({"commit", "-q", "-m", "delete"});
    // The deletion commit passes even though HEAD's old.txt holds a stray.
    QVERIFY2(run.Status == 0, run.Err.constData());
}

void TestCli::staged_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // Named files are read from the index. The staged a.txt has the stray and the staged -b.txt is
    // clean, whatever the work tree holds.
    QTest::newRow("named files, staged content") << QStringList{"--staged", "--", "a.txt", "-b.txt"} << 1
                                                << QByteArray("a.txt: 1 marked byte\n-b.txt: no marked bytes\n")
                                                << QByteArray();
    // Run from sub, every staged file is checked, named from the top of the work tree, in name
    // order.
    QTest::newRow("all staged, from a subfolder")
        << QStringList{"--staged"} << 1
        << QByteArray("-b.txt: no marked bytes\na.txt:1:2: offset 0x1: 0x01 START OF HEADING (01) [controls]\n"
                      "a.txt: 1 marked byte\nsub/c.txt: no marked bytes\n")
        << QByteArray();
    // new.txt exists only in the work tree.
    QTest::newRow("not in the index") << QStringList{"--staged", "new.txt"} << 2 << QByteArray()
                                      << QByteArray("sorvane: new.txt: not in git's index");
    QTest::newRow("with --fix") << QStringList{"--fix", "--staged", "a.txt"} << 2 << QByteArray()
                                << QByteArray("--staged checks git's index and cannot take --fix");
    QTest::newRow("standard input") << QStringList{"--staged", "-"} << 2 << QByteArray()
                                    << QByteArray("cannot take standard input");
}

// --staged reads the index's blobs: named ones relative to the current
// folder, or all the index changes, named from the top of the work tree.
void TestCli::staged()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    // The repository's environment is used only for the setup's git calls. The program itself runs
    // through Run with this process's environment.
    const TGitRepository repo(ProgramFolder());
    QVERIFY(repo.Ok);
    repo.Write(QStringLiteral("a.txt"), "a\x01\n");
    repo.Write(QStringLiteral("-b.txt"), "b\n");
    QDir(repo.Path()).mkdir(QStringLiteral("sub"));
    repo.Write(QStringLiteral("sub/c.txt"), "c\n");
    QVERIFY(repo.Git({"add", "--", "a.txt", "-b.txt", "sub/c.txt"}).Status == 0);
    // The work tree differs from the index in both directions.
    repo.Write(QStringLiteral("a.txt"), "a\n");
    // The work-tree copies reverse the index: a.txt loses its stray and -b.txt gains one, so a
    // report taken from the work tree would differ.
    repo.Write(QStringLiteral("-b.txt"), "b\x01\n");
    repo.Write(QStringLiteral("new.txt"), "\x01");
    // Without names, from a subfolder: the names are still the top's.
    const QString folder = repo.Path() + (arguments == QStringList{"--staged"} ? QStringLiteral("/sub") : QString());
    if (!arguments.contains(QStringLiteral("--fix")))
        arguments.prepend(QStringLiteral("--check"));
    // Only the row with no names runs from sub. --config comes first, ahead of --check and of any
    // "--" in the row.
    const TRunResult run = Run(folder, QStringList{"--config=" + FConfig} + arguments);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    QVERIFY2(run.Err.contains(err), run.Err.constData());
}

// The SARIF log is valid by SARIF's own schema (read from beside the
// project), and its results say what the text report says.
void TestCli::sarifValidates()
{
    const QString schema = QStringLiteral(SORVANE_SOURCE_DIR "/../shared/sarif/sarif-schema-2.1.0.json");
    if (!QFileInfo::exists(schema))
        QSKIP("SARIF's schema is not beside the project");
    // python3 -c "import jsonschema" exits non-zero when the module is missing.
    if (QProcess::execute(QStringLiteral("python3"), {"-c", "import jsonschema"}) != 0)
        QSKIP("python3 with jsonschema is not installed");
    // Five inputs: a file whose name needs escapes, small.txt, standard input, a missing file and
    // an absolute path to a clean file. The missing file makes the status 2.
    const TRunResult run =
        Run(FDir.path(), {"--check", "--format=sarif", "--config=" + FConfig, "--", "a,b:c%.txt", "small.txt",
                          "-", "missing.txt", Path(QStringLiteral("clean.txt"))},
            QByteArray("in\x7F"));
    QCOMPARE(run.Status, 2);
    // Validated, then the parts that matter printed for comparison.
    const QByteArray script = R"(
import json, sys, jsonschema
log = json.load(sys.stdin)
with open(sys.argv[1]) as f:
    schema = json.load(f)
jsonschema.validators.validator_for(schema)(schema).validate(log)
run = log["runs"][0]
print(run["columnKind"], [r["id"] for r in run["tool"]["driver"]["rules"]])
for r in run["results"]:
    loc = r["locations"][0]["physicalLocation"]
    reg = loc["region"]
    fix = r.get("fixes", [{}])[0].get("artifactChanges", [{}])[0].get("replacements", [{}])[0]
    print(r["ruleId"], loc["artifactLocation"].get("uri", "-"), reg["startLine"], reg["startColumn"],
          reg["byteOffset"], reg["byteLength"], r["message"]["text"], json.dumps(fix.get("insertedContent")))
for n in log["runs"][0]["invocations"][0]["toolExecutionNotifications"]:
    print(n["message"]["text"])
)";
    QProcess python;
    // The script reads the log on standard input and the schema path as its first argument. It
    // validates the log, then prints the rule list, one line per result and one per notification.
    python.start(QStringLiteral("python3"), {"-c", QString::fromUtf8(script), schema});
    QVERIFY(python.waitForStarted());
    python.write(run.Out);
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QByteArray expected =
        "unicodeCodePoints ['controls', 'nonascii', 'spaces']\n"
        // UTF-8 mode: columns count characters; a no-break space has a fix.
        "controls a%2Cb%3Ac%25.txt 1 2 1 1 U+0001 START OF HEADING (01) null\n"
        "spaces a%2Cb%3Ac%25.txt 2 2 6 2 U+00A0 NO-BREAK SPACE (C2 A0) {\"text\": \" \"}\n"
        // Bytes mode: a byte counts as one column; the bytes of a UTF-8
        // character are left whole, so they offer no fix.
        "controls small.txt 1 3 2 1 0x09 TAB (09) null\n"
        "nonascii small.txt 1 5 4 1 0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252 (93) {\"text\": \"\\\"\"}\n"
        "nonascii small.txt 2 1 7 1 0xC2 LATIN CAPITAL LETTER A WITH CIRCUMFLEX in Latin-1 (C2) null\n"
        "nonascii small.txt 2 2 8 1 0xA0 NO-BREAK SPACE in Latin-1 (A0) null\n"
        "nonascii small.txt 2 4 10 1 0xE2 LATIN SMALL LETTER A WITH CIRCUMFLEX in Latin-1 (E2) null\n"
        "nonascii small.txt 2 5 11 1 0x80 EURO SIGN in Windows-1252 (80) null\n"
        "nonascii small.txt 2 6 12 1 0x8B SINGLE LEFT-POINTING ANGLE QUOTATION MARK in Windows-1252 (8B) null\n"
        "nonascii small.txt 3 1 15 1 0xFF LATIN SMALL LETTER Y WITH DIAERESIS in Latin-1 (FF) null\n"
        // Standard input has no URI.
        "controls - 1 3 2 1 0x7F DELETE (7F) null\n"
        "missing.txt: No such file or directory\n";
    QCOMPARE(python.readAllStandardOutput(), expected);
}

void TestCli::changedLinesOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    // Committed: old.txt with a stray on line 2, same.txt with one. Staged:
    // a stray on old.txt's line 3, and the new -added.txt. In the work tree
    // only: old.txt's line 1 changed and a line inserted before the last,
    // and the untracked new.txt.
    QTest::newRow("work tree, named") << QStringList{"--diff", "--", "old.txt"} << 1
                                      << QByteArray("old.txt:1:2: offset 0x1: 0x01 START OF HEADING (01) [controls]\n"
                                                    "old.txt:4:2: offset 0xB: 0x01 START OF HEADING (01) [controls]\n"
                                                    "old.txt: 2 marked bytes\n"
                                                    "total: 2 marked bytes in 1 of 1 file\n");
    QTest::newRow("work tree, all changed and new files")
        << QStringList{"--diff=HEAD"} << 1
        << QByteArray("-added.txt:1:1: offset 0x0: 0x02 START OF TEXT (02) [controls]\n-added.txt: 1 marked byte\n"
                      "new.txt:1:1: offset 0x0: 0x03 END OF TEXT (03) [controls]\nnew.txt: 1 marked byte\n"
                      "old.txt:1:2: offset 0x1: 0x01 START OF HEADING (01) [controls]\n"
                      "old.txt:4:2: offset 0xB: 0x01 START OF HEADING (01) [controls]\nold.txt: 2 marked bytes\n"
                      "total: 4 marked bytes in 3 of 3 files\n");
    QTest::newRow("index against HEAD") << QStringList{"--staged", "--diff"} << 1
                                        << QByteArray("-added.txt:1:1: offset 0x0: 0x02 START OF TEXT (02) [controls]\n"
                                                      "-added.txt: 1 marked byte\n"
                                                      "old.txt:3:2: offset 0x6: 0x01 START OF HEADING (01) [controls]\n"
                                                      "old.txt: 1 marked byte\n"
                                                      "total: 2 marked bytes in 2 of 2 files\n");
    // HEAD~0 is HEAD itself. same.txt has no changed line, so it is not even counted as a file.
    QTest::newRow("only the old stray: clean") << QStringList{"--diff=HEAD~0", "--", "same.txt"} << 0
                                               << QByteArray("total: no marked bytes in 0 of 0 files\n");
    // With -q, one of the two named files having a changed line is enough for status 1, and
    // nothing is printed.
    QTest::newRow("named files, one touched") << QStringList{"--diff=HEAD", "-q", "--", "same.txt", "old.txt"} << 1
                                            << QByteArray();
}

// --diff reports the findings on the lines a change adds or changes (all
// lines of new files), and counts only those.
void TestCli::changedLinesOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    const TGitRepository repo(ProgramFolder());
    QVERIFY(repo.Ok);
    // HEAD's old.txt holds "a", "b" with a stray, and "c"; same.txt holds one line with a stray.
    repo.Write(QStringLiteral("old.txt"), "a\nb\x01\nc\n");
    repo.Write(QStringLiteral("same.txt"), "\x01 old\n");
    QVERIFY(repo.Git({"add", "old.txt", "same.txt"}).Status == 0);
    QVERIFY(repo.Git({"commit", "-q", "-m", "old"}).Status == 0);
    // Staged: a stray on line 3, and a new file.
    repo.Write(QStringLiteral("old.txt"), "a\nb\x01\nc\x01\n");
    repo.Write(QStringLiteral("-added.txt"), "\x02\n");
    QVERIFY(repo.Git({"add", "--", "old.txt", "-added.txt"}).Status == 0);
    // Work tree only: a changed line 1, a line inserted before line 3, and
    // an untracked file.
    repo.Write(QStringLiteral("old.txt"), "a\x01\nb\x01\nnew\nc\x01\n");
    repo.Write(QStringLiteral("new.txt"), "\x03\n");
    const TRunResult run = Run(repo.Path(), QStringList{"--check", "--config=" + FConfig} + arguments);
    // Standard error is shown if the status differs; standard output is compared whole.
    QVERIFY2(run.Status == status, run.Err.constData());
    QCOMPARE(run.Out, out);
}

void TestCli::editorConfig_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // indent_style = tab lets a TAB pass, in *.go files only.
    QTest::newRow("tab allowed in *.go") << QStringList{"go/a.go"} << 0 << QByteArray("go/a.go: no marked bytes\n")
                                         << QByteArray();
    // Outside *.go, the same TAB at the start of tab.c is a finding.
    QTest::newRow("tab marked elsewhere") << QStringList{"tab.c"} << 1
                                          << QByteArray("tab.c:1:1: offset 0x0: 0x09 TAB (09)") << QByteArray();
    // charset = latin1 gives bytes mode for *.c. The em dash's last byte, 0x94 at offset 4, is
    // named as a Windows-1252 quote.
    QTest::newRow("latin1: typography marked in *.c")
        << QStringList{"a.c"} << 1 << QByteArray("a.c:1:5: offset 0x4: 0x94 RIGHT DOUBLE QUOTATION MARK in Windows-1252")
        << QByteArray();
    // charset = utf-8 with sorvane_allow = U+00A0: the em dash is not marked and the no-break
    // space is allowed.
    QTest::newRow("utf-8 and sorvane_allow in *.md") << QStringList{"a.md"} << 0
                                                     << QByteArray("a.md: no marked characters\n") << QByteArray();
    // strict/.editorconfig adds sorvane_mark = nonascii for *.md below it, which marks the em dash
    // at offset 2, column 3.
    QTest::newRow("sorvane_mark = nonascii") << QStringList{"strict/a.md"} << 1
                                             << QByteArray("strict/a.md:1:3: offset 0x2: U+2014 EM DASH (E2 80 94)")
                                             << QByteArray();
    // --encoding=bytes overrides charset. The em dash's 3 bytes and the no-break space's 2 make 5.
    QTest::newRow("the command line wins") << QStringList{"--encoding=bytes", "a.md"} << 1
                                           << QByteArray("a.md: 5 marked bytes") << QByteArray();
    // only-utf8.ini lies one folder up from tree, in FDir. Its Encoding wins over charset =
    // latin1, and in UTF-8 mode a.c has no finding.
    QTest::newRow("sorvane.ini wins") << QStringList{"--config=../only-utf8.ini", "a.c"} << 0
                                      << QByteArray("a.c: no marked characters") << QByteArray();
    QTest::newRow("end_of_line: CRLF in an LF file")
        << QStringList{"dos.lf"} << 1 << QByteArray("dos.lf:1:2: offset 0x1: CRLF line end in an LF file (0D 0A) [lineends]")
        << QByteArray();
    // Both CRLFs become LF: 2 replacements.
    QTest::newRow("end_of_line: fixed") << QStringList{"--fix", "dos.lf"} << 0
                                        << QByteArray("dos.lf: 2 replaced, no marked bytes left") << QByteArray();
    // In a CRLF file, the lone LF after "b", at offset 4, is the only finding.
    QTest::newRow("end_of_line: CRLF kept in a CRLF file")
        << QStringList{"dos.crlf"} << 1 << QByteArray("dos.crlf:2:2: offset 0x4: LF line end in a CRLF file (0A) [lineends]\n"
                                                      "dos.crlf: 1 marked byte\n")
        << QByteArray();
    // The bad value fails that file's check with status 2, naming the file, .editorconfig and the
    // key.
    QTest::newRow("a bad value of a key of ours")
        << QStringList{"bad/a.txt"} << 2 << QByteArray()
        << QByteArray("sorvane: bad/a.txt: .editorconfig: the value \"everything\" of \"sorvane_mark\" is not valid");
}

// .editorconfig sets the mode and allowances per file; the command line,
// then sorvane.ini, win over it.
void TestCli::editorConfig()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const QString tree = Path(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/go")) && QDir().mkpath(tree + QStringLiteral("/strict"))
            && QDir().mkpath(tree + QStringLiteral("/bad")));
    // root = true stops the search for .editorconfig files above tree.
    WriteTestFile(tree + QStringLiteral("/.editorconfig"), "root = true\n[*.go]\nindent_style = tab\n"
                                                           "[*.c]\ncharset = latin1\n"
                                                           "[*.md]\ncharset = utf-8\nsorvane_allow = U+00A0\n"
                                                           "[*.lf]\nend_of_line = lf\n[*.crlf]\nend_of_line = crlf\n");
    // All files are written again for every row, so the --fix row's change does not carry over
    // into later rows.
    WriteTestFile(tree + QStringLiteral("/dos.lf"), "a\r\nb\nc\r\n");
    WriteTestFile(tree + QStringLiteral("/dos.crlf"), "a\r\nb\nc\r\n");
    WriteTestFile(tree + QStringLiteral("/strict/.editorconfig"), "[*.md]\nsorvane_mark = nonascii\n");
    WriteTestFile(tree + QStringLiteral("/bad/.editorconfig"), "[*]\nsorvane_mark = everything\n");
    WriteTestFile(tree + QStringLiteral("/go/a.go"), "func\tx\n");
    WriteTestFile(tree + QStringLiteral("/tab.c"), "\tx\n");
    WriteTestFile(tree + QStringLiteral("/a.c"), "x \xE2\x80\x94 y\n");
    WriteTestFile(tree + QStringLiteral("/a.md"), "x \xE2\x80\x94\xC2\xA0y\n");
    WriteTestFile(tree + QStringLiteral("/strict/a.md"), "x \xE2\x80\x94\xC2\xA0y\n");
    WriteTestFile(tree + QStringLiteral("/bad/a.txt"), "x\n");
    QStringList all;
    // A row with --fix gets no --check, and a row naming its own configuration gets no default
    // one.
    if (!arguments.contains(QStringLiteral("--fix")))
        all << QStringLiteral("--check");
    if (!arguments.join(' ').contains(QStringLiteral("--config")))
        all << QStringLiteral("--config=") + FConfig;
    // The run starts in tree, so the rows' names are relative to it.
    const TRunResult run = Run(tree, all + arguments);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Out.contains(out), run.Out.constData());
    QVERIFY2(run.Err.contains(err), run.Err.constData());
}

void TestCli::diffHunks_data()
{
    QTest::addColumn<QByteArray>("diff");
    // "path: first-last ..." per file, "*" for all lines.
    QTest::addColumn<QString>("lines");
    // A minimal git header for one file f; each row appends hunks to it.
    const QByteArray header = "diff --git a/f b/f\nindex 1..2 100644\n--- a/f\n+++ b/f\n";
    QTest::newRow("changed, added, deleted lines")
        << header + "@@ -1 +1 @@\n-a\n+A\n@@ -3,0 +4,2 @@\n+x\n+y\n@@ -9,2 +10,0 @@\n-p\n-q\n" << "f: 1-1 4-5";
    // Content lines that look like headers are counted off, not parsed.
    QTest::newRow("content that looks like a header")
        << header + "@@ -1,2 +1,2 @@\n---- a/g\n-@@ -1 +1 @@\n++++ b/g\n+@@ -5 +7,3 @@\n@@ -8 +8 @@\n-z\n+Z\n"
        << "f: 1-2 8-8";
    QTest::newRow("no newline at end, new and deleted files")
        << QByteArray("diff --git a/n b/n\nnew file mode 100644\n--- /dev/null\n+++ b/n\n@@ -0,0 +1,3 @@\n+a\n+b\n"
                      "+c\n\\ No newline at end of file\n"
                      "diff --git a/d b/d\ndeleted file mode 100644\n--- a/d\n+++ /dev/null\n@@ -1 +0,0 @@\n-x\n")
        << "n: 1-3";
    // A name with a space ends in a TAB on the ---/+++ lines.
    QTest::newRow("quoted path, binary file, a space")
        << QByteArray("diff --git \"a/t\\tb\\303\\251\" \"b/t\\tb\\303\\251\"\n--- \"a/t\\tb\\303\\251\"\n"
                      "+++ \"b/t\\tb\\303\\251\"\n@@ -2 +2 @@\n-a\n+b\n"
                      "diff --git a/img b/img\nindex 1..2 100644\nBinary files a/img and b/img differ\n"
                      "diff --git a/s p b/s p\n--- a/s p\t\n+++ b/s p\t\n@@ -0,0 +1 @@\n+x\n")
        << QString::fromUtf8("img: *; s p: 1-1; t\tb\xC3\xA9: 2-2");
}

// The hunks of git diff --unified=0 give the new side's changed lines.
void TestCli::diffHunks()
{
    QFETCH(QByteArray, diff);
    QFETCH(QString, lines);
    // In the header-like row, the first hunk's two old and two new lines are counted as content,
    // so the next header read is "@@ -8 +8 @@", which gives 1–2 and 8–8.
    QStringList got;
    // The result comes out in path order, as the expected strings show: "img", "s p", then the
    // quoted name decoded to a TAB and é, though the diff listed them in another order.
    for (const auto &[path, changed] : ParseDiffHunks(std::string_view(diff.constData(), std::size_t(diff.size())))) {
        QStringList ranges;
        // All marks a file in which every line counts, such as a binary one, and is printed as
        // "*".
        if (changed.All)
            ranges << QStringLiteral("*");
        for (const auto &[first, last] : changed.Ranges)
            ranges << QStringLiteral("%1-%2").arg(first).arg(last);
        got << QString::fromStdString(path) + QStringLiteral(": ") + ranges.join(' ');
    }
    QCOMPARE(got.join(QStringLiteral("; ")), lines);
}

// The repository's .pre-commit-hooks.yaml, run by the pre-commit framework
// from a second repository: the check fails on a stray, the fix replaces
// it (and fails, as it changed a file), and then both pass.
void TestCli::preCommitFramework()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pre-commit")).isEmpty())
        QSKIP("git or pre-commit is not installed");
    const QString bin = ProgramFolder();
    // Two repositories, both with the copied program first in PATH: one publishes the hooks file
    // and the other uses it.
    const TGitRepository hooks(bin);
    const TGitRepository project(bin);
    QVERIFY(hooks.Ok && project.Ok);
    hooks.Write(QStringLiteral(".pre-commit-hooks.yaml"),
                ReadTestFile(QStringLiteral(SORVANE_SOURCE_DIR "/.pre-commit-hooks.yaml")));
    QVERIFY(hooks.Git({"add", "."}).Status == 0);
    QVERIFY(hooks.Git({"commit", "-q", "-m", "hooks"}).Status == 0);
    // The commit hash is the rev that the project's configuration pins.
    const QByteArray revision = hooks.Git({"rev-parse", "HEAD"}).Out.trimmed();
    // The project asks for both hooks by id, from the hooks repository's folder.
    project.Write(QStringLiteral(".pre-commit-config.yaml"),
                  "repos:\n- repo: " + hooks.Path().toUtf8() + "\n  rev: " + revision
                      + "\n  hooks:\n  - id: sorvane-check\n  - id: sorvane-fix\n");
    project.Write(QStringLiteral("-a.txt"), "a\xC2\xA0" "b\n");
    QVERIFY(project.Git({"add", "."}).Status == 0);
    // pre-commit is started through Git's program argument, inside the project and with its
    // environment.
    TRunResult run = project.Git({"run", "--all-files"}, QStringLiteral("pre-commit"));
    // Status 1: the check reports the no-break space, and the fix rewrites the file, which
    // pre-commit counts as a failure.
    QVERIFY2(run.Status == 1, run.Out.constData());
    QVERIFY2(run.Out.contains("-a.txt:1:2: offset 0x1: U+00A0 NO-BREAK SPACE (C2 A0) [spaces]\n"), run.Out.constData());
    QVERIFY2(run.Out.contains("files were modified by this hook"), run.Out.constData());
    QCOMPARE(ReadTestFile(project.Path() + QStringLiteral("/-a.txt")), QByteArray("a b\n"));
    // Once the fixed file is staged, both hooks pass.
    QVERIFY(project.Git({"add", "."}).Status == 0);
    run = project.Git({"run", "--all-files"}, QStringLiteral("pre-commit"));
    QVERIFY2(run.Status == 0, run.Out.constData());
}

void TestCli::globMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("matches");
    // Each case holds a pattern, a path and the expected answer.
    const struct {
        const char *pattern, *path;
        bool matches;
    } cases[] = {
        {"*.log", "a.log", true},       {"*.log", "d/a.log", false}, // "*" stops at "/"
        {"a?c", "abc", true},           {"a?c", "a/c", false},
        {"[a-c]x", "bx", true},         {"[!a-c]x", "bx", false},   {"[!a-c]x", "dx", true},
        {"[x", "[x", true},             {"\\*x", "*x", true},       {"\\*x", "ax", false},
        {"**/b", "b", true},            {"**/b", "a/c/b", true},      {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},    {"a/**/b", "ab/b", false},    {"a/**", "a/x/y", true},
        {"a/**", "b/x", false},         {"d/*.c", "d/e/f.c", false},  {"*", "", true},
    };
    // addRow builds the row name from both strings, for example "*.log on a.log".
    for (const auto &c : cases)
        QTest::addRow("%s on %s", c.pattern, c.path) << QString::fromUtf8(c.pattern) << QString::fromUtf8(c.path)
                                                     << c.matches;
}

void TestCli::globMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    QFETCH(bool, matches);
    // GlobMatches receives std::string copies of the row's texts.
    QCOMPARE(GlobMatches(pattern.toStdString(), path.toStdString()), matches);
}

// A folder stands for its files: in the order of their names, without what
// the ignore files, hidden names, links and binary content leave out.
void TestCli::walksFolders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // where the program runs, in the tree
    QTest::addColumn<QStringList>("files"); // the files reported, in order
    // From the top, these are left out: hidden names, build/ (through "/build/"), *.log except
    // keep.log, what src/.ignore names, the symbolic link and the binary data.bin. The rest comes
    // in name order.
    QTest::newRow("whole tree") << QStringList{"."} << QString()
                                << QStringList{"./a.txt", "./docs/keep.log", "./docs/z.txt", "./src/x.c", "./src/y/deep.txt"};
    // The top's .gitignore holds for a folder below it.
    QTest::newRow("subfolder") << QStringList{"docs"} << QString() << QStringList{"docs/keep.log", "docs/z.txt"};
    // The names keep the "../" prefix of the argument.
    QTest::newRow("from below, its parent") << QStringList{".."} << QStringLiteral("src")
                                            << QStringList{"../a.txt", "../docs/keep.log", "../docs/z.txt", "../src/x.c",
                                                           "../src/y/deep.txt"};
    // --binary adds data.bin, which sorts first in src.
    QTest::newRow("binary included") << QStringList{"--binary", "src"} << QString()
                                     << QStringList{"src/data.bin", "src/x.c", "src/y/deep.txt"};
    // A file named is checked whatever a walk would say of it.
    QTest::newRow("named files") << QStringList{"build/out.txt", ".hidden/h.txt", "src/data.bin"} << QString()
                                 << QStringList{"build/out.txt", ".hidden/h.txt", "src/data.bin"};
}

void TestCli::walksFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    const TGitRepository repo(ProgramFolder());
    QVERIFY(repo.Ok);
    for (const char *name : {"src/y", "docs", "build", ".hidden", "src/gen"})
        QVERIFY(QDir(repo.Path()).mkpath(QString::fromLatin1(name)));
    // Every text file holds the same stray, so each file reached gives a "1 marked byte" summary.
    const QByteArray stray = "x\x01\n";
    for (const char *name : {"a.txt", "docs/z.txt", "docs/keep.log", "docs/other.log", "src/x.c", "src/y/deep.txt",
                             "src/y/secret.txt", "build/out.txt", ".hidden/h.txt", "src/gen/g.c", ".dotfile"})
        repo.Write(QString::fromLatin1(name), stray);
    // Three bytes with a zero byte between them, given with an explicit length.
    repo.Write(QStringLiteral("src/data.bin"), QByteArray("\x01\0\x02", 3));
    repo.Write(QStringLiteral(".gitignore"), "/build/\n*.log\n!keep.log\n");
    repo.Write(QStringLiteral("src/.ignore"), "secret.txt\ngen/\n");
    // src/link.txt is a symbolic link to a.txt.
    QVERIFY(QFile::link(repo.Path() + QStringLiteral("/a.txt"), repo.Path() + QStringLiteral("/src/link.txt")));
    // folder is empty for most rows, so those runs start at the repository's top.
    const TRunResult run = Run(repo.Path() + '/' + folder, QStringList{"--check", "--config=" + FConfig} + arguments);
    QCOMPARE(run.Status, 1);
    QStringList reported;
    // Only per-file summaries are kept, and the name is everything before their last ":".
    for (const QByteArray &line : run.Out.split('\n'))
        if (!line.startsWith("total:") && (line.endsWith(" marked byte") || line.endsWith(" marked bytes")))
            reported << QString::fromUtf8(line.left(line.lastIndexOf(':')));
    QCOMPARE(reported, files);
}

// Files checked on several threads are printed as on one: each file's
// findings together, the files in their order, with the same total.
void TestCli::jobsKeepTheOrder()
{
    const QString tree = Path(QStringLiteral("jobs"));
    // 60 files spread over the folders d0 to d6 by i % 7. Files 0, 20 and 40 are 300 KiB; the rest
    // are 200 + i bytes.
    for (int i = 0; i < 60; ++i) {
        const QString folder = tree + QStringLiteral("/d%1").arg(i % 7);
        QVERIFY(QDir().mkpath(folder));
        // Files of different sizes finish out of order; the large ones
        // hold more findings than a recording keeps, and print as they go.
        WriteTestFile(folder + QStringLiteral("/f%1.txt").arg(i), MixedText(i % 20 == 0 ? 300 << 10 : 200 + i));
    }
    // Each format is run with one job and with four, and the two outputs must match byte for byte.
    for (const char *format : {"--format=text", "--format=sarif"}) {
        const TRunResult one = Run(tree, {"--check", "--config=" + FConfig, "-j1", format, "."});
        const TRunResult four = Run(tree, {"--check", "--config=" + FConfig, "-j", "4", format, "."});
        QCOMPARE(one.Status, 1);
        QCOMPARE(four.Status, one.Status);
        // More than 1000 bytes of output show that the files were really reported.
        QVERIFY(one.Out.size() > 1000);
        QVERIFY2(four.Out == one.Out, format);
    }
}

// "sorvane-allow" in the file allows what it names on its line and the
// next, in --check and --fix alike; --strict reports one that allows
// nothing.
void TestCli::inlineAllowances_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArrayList>("lines"); // the findings' line:column, in order
    QTest::addColumn<QByteArray>("fixed");     // after --fix; empty: not run
    // The two bytes of U+00A0.
    const QByteArray nbsp = "\xC2\xA0";
    QTest::newRow("its line and the next")
        << "a" + nbsp + "b // sorvane-allow U+00A0\nc" + nbsp + "\nd" + nbsp + "\n" << QStringList() << 1
        << QByteArrayList{"3:2"} << "a" + nbsp + "b // sorvane-allow U+00A0\nc" + nbsp + "\nd \n";
    // An allowance does not reach back to the line before it.
    QTest::newRow("the line before it is not allowed")
        << "a" + nbsp + "\n# sorvane-allow: U+00A0\n" << QStringList() << 1 << QByteArrayList{"1:2"} << QByteArray();
    // Class names work as well as code points, in any comment syntax. Both characters are allowed,
    // so the fix leaves the file as it is.
    QTest::newRow("classes, in another comment syntax")
        << "x\xE2\x80\x8By <!-- sorvane-allow invisible, spaces -->\n" + nbsp + "\n" << QStringList() << 0
        << QByteArrayList{} << "x\xE2\x80\x8By <!-- sorvane-allow invisible, spaces -->\n" + nbsp + "\n";
    // Only U+00A0 is allowed on that line: the zero-width space at column 2 is reported and
    // removed by --fix, while the no-break space stays.
    QTest::newRow("only what it names") << "x\xE2\x80\x8B" + nbsp + " -- sorvane-allow U+00A0\n" << QStringList() << 1
                                        << QByteArrayList{"1:2"} << "x" + nbsp + " -- sorvane-allow U+00A0\n";
    QTest::newRow("CRLF lines") << "sorvane-allow U+00A0\r\n" + nbsp + "\r\n" + nbsp + "\r\n" << QStringList() << 1
                                << QByteArrayList{"3:1"} << QByteArray();
    QTest::newRow("strict: one that allows nothing")
        << "// sorvane-allow U+200B\nplain\nz" + nbsp + "\n" << QStringList{"--strict"} << 1
        << QByteArrayList{"1:4", "3:2"} << QByteArray();
    QTest::newRow("strict: one that allows something")
        << "// sorvane-allow U+00A0\n" + nbsp + "\n" << QStringList{"--strict"} << 0 << QByteArrayList{} << QByteArray();
    // Near the end of the first 256 KiB block, which holds no finding; the
    // character is on a long line that the next block judges.
    QByteArray filler;
    // 3984 lines of 64 bytes make 254976 bytes. The 25-byte allowance line with CRLF ends at
    // 255001, inside the first block; the long line's no-break space, at 267001, lies beyond that
    // block's end at 262144.
    for (int line = 0; line < 3984; ++line)
        filler += QByteArray(63, 'x') + '\n';
    const QByteArray longLine = QByteArray(12000, 'y') + nbsp + "\n";
    QTest::newRow("its next line, in the next block")
        << filler + "// sorvane-allow U+00A0\r\n" + longLine << QStringList() << 0 << QByteArrayList{}
        << filler + "// sorvane-allow U+00A0\r\n" + longLine;
    QTest::newRow("the line after its next, in the next block")
        << filler + "// sorvane-allow U+00A0\nplain\r\n" + longLine << QStringList() << 1
        << QByteArrayList{"3987:12001"} << filler + "// sorvane-allow U+00A0\nplain\r\n" + QByteArray(12000, 'y') + " \n";
}

void TestCli::inlineAllowances()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, fixed);
    const QString file = Path(QStringLiteral("allow.txt"));
    WriteTestFile(file, content);
    const QStringList common{"--config=" + FConfig, "--encoding=utf-8"};
    // The file is passed by its absolute path, which starts every finding line.
    const TRunResult run = Run(FDir.path(), QStringList{"--check"} + common + arguments + QStringList{file});
    QCOMPARE(run.Status, status);
    QByteArrayList reported;
    for (const QByteArray &line : run.Out.split('\n'))
        if (line.contains(": offset 0x")) {
            // Cutting off the path and its ":" leaves "LINE:COLUMN: offset …"; the first two
            // fields are kept.
            const QList<QByteArray> parts = line.mid(file.toUtf8().size() + 1).split(':');
            reported << parts[0] + ':' + parts[1];
        }
    QCOMPARE(reported, lines);
    if (fixed.isEmpty())
        return;
    const TRunResult fix = Run(FDir.path(), QStringList{"--fix"} + common + QStringList{file});
    // The fixed content is compared first, then the status, which is 0 because these rows leave
    // nothing marked.
    QCOMPARE(ReadTestFile(file), fixed);
    QCOMPARE(fix.Status, 0);
}
