// The language server as an editor meets it: `sorvane --lsp` started as a
// process of its own, spoken to in framed JSON-RPC. Diagnostics of real
// stray characters in both position encodings, the code actions applied
// and judged again, the lifecycle's errors for bad input, and the order of
// diagnostics when changes come faster than judging.
#include "configplaces.h"
#include "framing.h"
#include "longstrings.h"
#include "textpieces.h"

#include "tempdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Resolved from the test binary's folder as ../main/sorvane, following links; canonicalFilePath
// gives an empty string when no such file exists, and the client then reports Started() as false.
QString SorvaneBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane")).canonicalFilePath();
}

// The length counts the bytes of the QByteArray, so a UTF-8 body with non-ASCII characters gets a
// length larger than its character count; for "{}" the frame is "Content-Length: 2\r\n\r\n{}".
QByteArray Frame(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Compact form, without the indentation and line breaks that toJson adds by default.
QByteArray Json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The id is what WaitFor later matches the answer by; the tests use 1 for initialize and other
// fixed ids such as 2, 7 and 99.
QJsonObject Request(int id, const QString &method, const QJsonObject &params)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

// A notification carries no id, so nothing answers it by id; the tests look for its effects, such
// as published diagnostics, instead.
QJsonObject Notification(const QString &method, const QJsonObject &params)
{
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

// A client of the server process: sends messages, collects what comes back.
class TClient {
public:
    // The folder serves as working directory, as XDG_CONFIG_HOME and as the place of the config
    // passed with --config, so settings come from the folder rather than from the user's own
    // config location.
    explicit TClient(const QString &folder)
    {
        // The defaults, whatever the machine's own sorvane.ini says.
        WriteDefaultConfig(folder + "/sorvane.ini");
        FProcess.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", folder);
        FProcess.setProcessEnvironment(environment);
        FProcess.start(SorvaneBinary(), {"--lsp", "--config=" + folder + "/sorvane.ini"});
        // A binary that is missing or cannot run leaves FStarted false; each test checks Started()
        // before sending anything.
        FStarted = FProcess.waitForStarted();
    }
    // A server still running when the client goes away is killed rather than asked to shut down,
    // then waited for, so no process outlives its test.
    ~TClient()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    bool Started() const { return FStarted; }

    // Bytes go out exactly as given, which lets tests send broken headers or several frames in one
    // write.
    void SendRaw(const QByteArray &bytes) { FProcess.write(bytes); }
    void Send(const QJsonObject &message) { SendRaw(Frame(Json(message))); }
    // Closing stdin is the end of input the server sees; truncatedFrameAtEndOfInput relies on it
    // to make the server stop by itself.
    void CloseInput() { FProcess.closeWriteChannel(); }

    // Initializes, offering utf-8 positions when asked; returns the answer.
    QJsonObject Initialize(bool offerUtf8)
    {
        // With offerUtf8 the client lists utf-8 before utf-16; initializeNegotiatesEncoding
        // expects utf-8 to be chosen then, and utf-16 when it is the only one offered.
        const QJsonArray encodings = offerUtf8 ? QJsonArray{"utf-8", "utf-16"} : QJsonArray{"utf-16"};
        Send(Request(1, "initialize",
                     {{"processId", QJsonValue::Null},
                      {"rootUri", QJsonValue::Null},
                      {"capabilities", QJsonObject{{"general", QJsonObject{{"positionEncodings", encodings}}}}}}));
        // The answer is taken by id 1 before initialized is sent, so every later message reaches a
        // server that has finished initializing; an empty object comes back if no answer arrives
        // in time.
        const QJsonObject answer = WaitFor([](const QJsonObject &m) { return m.value("id") == 1; });
        Send(Notification("initialized", {}));
        return answer;
    }
    // The version defaults to 1, and Diagnostics must later be asked for the same version the
    // document was opened with.
    void Open(const QString &uri, const QString &language, const QString &text, int version = 1)
    {
        Send(Notification("textDocument/didOpen",
                          {{"textDocument",
                            QJsonObject{{"uri", uri}, {"languageId", language}, {"version", version}, {"text", text}}}}));
    }
    // One change holding only text, with no range, stands for the whole new document; this matches
    // the full sync (change kind 1) that the server announces.
    void Change(const QString &uri, int version, const QString &text)
    {
        Send(Notification("textDocument/didChange",
                          {{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                           {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}}));
    }
    // The diagnostics published for the document's version.
    QJsonArray Diagnostics(const QString &uri, int version)
    {
        // The first publishDiagnostics for this URI whose version equals the one asked;
        // publications for other versions are passed over. On timeout the chain yields an empty
        // array, since value() on an empty object is undefined.
        return WaitFor([&](const QJsonObject &m) {
                   const QJsonObject params = m.value("params").toObject();
                   return m.value("method") == "textDocument/publishDiagnostics" && params.value("uri") == uri
                          && params.value("version") == version;
               })
            .value("params")
            .toObject()
            .value("diagnostics")
            .toArray();
    }
    // The first message not taken yet that matches; an empty object after
    // the timeout or when the server ends first.
    QJsonObject WaitFor(const std::function<bool(const QJsonObject &)> &matches, int timeoutMs = 20000)
    {
        // One timer spans the whole wait, so the limit covers all reads together rather than each
        // read on its own.
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // Only messages after the last match are searched. A message passed over on the way to
            // a match is never offered to a later call, so calls must wait for messages in the
            // order they arrive; Received() still lists everything.
            for (qsizetype i = FTaken; i < FReceived.size(); ++i)
                if (matches(FReceived[i])) {
                    FTaken = i + 1;
                    return FReceived[i];
                }
            // ReadMore gets whatever is left of the limit. When the server has ended with nothing
            // left unread, the wait stops at once instead of running to the timeout.
            if (timer.elapsed() > timeoutMs || !ReadMore(int(timeoutMs - timer.elapsed())))
                return {};
        }
    }
    // Every message received so far.
    const QList<QJsonObject> &Received() const { return FReceived; }
    // Waits for the process to end by itself; its exit status, or -1.
    int Finish()
    {
        // A timeout and a crash both give -1, which no test expects; the exit codes 0 and 1 that
        // tests compare come from the server ending by itself.
        if (!FProcess.waitForFinished(20000))
            return -1;
        // Output written just before the end is read as well, so Received() after Finish holds the
        // server's last messages.
        ReadAvailable();
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

private:
    // At least 10 ms is waited even when less of the timeout remains, so a remainder near zero
    // still gives the server a moment to write.
    bool ReadMore(int timeoutMs)
    {
        // Only when the process has ended and nothing is left unread can no further message come;
        // that is the one case that ends a wait early.
        if (FProcess.state() == QProcess::NotRunning && FProcess.bytesAvailable() == 0)
            return false;
        FProcess.waitForReadyRead(std::max(10, timeoutMs));
        ReadAvailable();
        return true;
    }
    // A read may end inside a frame; the reader keeps the partial bytes until the rest arrives,
    // and each whole body becomes one message.
    void ReadAvailable()
    {
        const QByteArray bytes = FProcess.readAllStandardOutput();
        FReader.Feed(bytes.constData(), std::size_t(bytes.size()));
        QByteArray body;
        // Only Body items become messages, and the loop stops at the first item of any other kind;
        // a body that is not a JSON object is appended as an empty object.
        while (FReader.Take(body) == TFrameReader::TItem::Body)
            FReceived.append(QJsonDocument::fromJson(body).object());
    }

    QProcess FProcess;
    bool FStarted = false;
    // Keeps the bytes of a frame that was cut between two reads.
    TFrameReader FReader;
    // Every parsed message in arrival order, whether WaitFor has returned it or not.
    QList<QJsonObject> FReceived;
    // Index just past the last message WaitFor returned; the next search starts here.
    qsizetype FTaken = 0;
};

// "LINE:START-END severity code message" of each diagnostic.
QStringList Described(const QJsonArray &diagnostics)
{
    QStringList lines;
    for (const QJsonValue &value : diagnostics) {
        const QJsonObject d = value.toObject();
        const QJsonObject start = d.value("range").toObject().value("start").toObject();
        const QJsonObject end = d.value("range").toObject().value("end").toObject();
        QString line = QString("%1:%2-").arg(start.value("line").toInt()).arg(start.value("character").toInt());
        if (end.value("line").toInt() != start.value("line").toInt())
            line += QString::number(end.value("line").toInt()) + ":";
        line += QString("%1 %2 %3 %4")
                    .arg(end.value("character").toInt())
                    .arg(d.value("severity").toInt())
                    .arg(d.value("code").toString(), d.value("message").toString());
        // The source is shown only when it is not sorvane, so every expected string without
        // "(source ...)" also asserts that source.
        if (d.value("source") != "sorvane")
            line += " (source " + d.value("source").toString() + ")";
        lines << line;
    }
    return lines;
}

// The text with the edits applied (positions in UTF-16 units, edits not
// overlapping).
QString Applied(QString text, QJsonArray edits)
{
    // Each edit is paired with its start offset, and a copy of it gets the end offset minus the
    // start as its length.
    std::vector<std::pair<qsizetype, QJsonObject>> placed;
    for (const QJsonValue &value : edits) {
        const QJsonObject edit = value.toObject();
        const auto offset = [&](const QJsonObject &position) {
            qsizetype at = 0;
            for (int line = 0; line < position.value("line").toInt(); ++line)
                at = text.indexOf('\n', at) + 1;
            return at + position.value("character").toInt();
        };
        const QJsonObject range = edit.value("range").toObject();
        placed.emplace_back(offset(range.value("start").toObject()), edit);
        placed.back().second.insert("length", offset(range.value("end").toObject()) - placed.back().first);
    }
    // Edits are applied from the last start backward, so replacing one never moves the offsets of
    // those before it; this holds only while edits do not overlap.
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[at, edit] : placed)
        text.replace(at, edit.value("length").toInteger(), edit.value("newText").toString());
    return text;
}

// A file URI for a path the tests never create; the document's text reaches the server only in
// messages.
const QString Uri = "file:///nowhere/sorvane-test/document.txt";

// Lines of source-like text that repeat themselves, as code does, with a
// line number in one line of seven.
QByteArray SourceLines(int count)
{
    static const QByteArray words[] = {"    return value;\n", "    if (ready) {\n", "        count += 1;\n", "    }\n",
                                       "// the next part\n", "int x = 0;\n"};
    QByteArray text;
    for (int line = 0; line < count; ++line)
        text += line % 7 == 0 ? "// line " + QByteArray::number(line) + "\n" : words[line % 6];
    return text;
}

// What is given to TTextPieces::Build as the text the new one replaces.
enum class TReuse {
    // No candidate is named at Build, and TTextPieces gets 0 as its second argument instead of the
    // text's size.
    Nothing,
    Base,        // the base, held nowhere else: built in place
    SharedBase,  // the base, held elsewhere too: it cannot be written
    Other,       // another text
};

// The text fed to a TTextPieces in pieces of the size given, with base as
// its one candidate, then built.
QByteArray Pieced(const QByteArray &baseText, const QByteArray &text, qsizetype piece, TReuse reuse)
{
    // Held by shared_ptr so that SharedBase can give it a second owner and Base can hand Build its
    // only owner.
    auto base = std::make_shared<QByteArray>(baseText);
    // For SharedBase this second pointer keeps the base owned twice through Build, and afterwards
    // shows whether its bytes changed.
    std::shared_ptr<QByteArray> elsewhere = reuse == TReuse::SharedBase ? base : nullptr;
    // The one candidate is always the base, whatever reuse says; the second argument is 0 for
    // Nothing and the text's size otherwise.
    TTextPieces pieces({base}, reuse == TReuse::Nothing ? 0 : text.size());
    // Pieces of the given size with a shorter last one: 10 bytes in pieces of 4 go as 4, 4 and 2.
    for (qsizetype at = 0; at < text.size(); at += piece)
        pieces.Append(text.constData() + at, std::size_t(std::min(piece, text.size() - at)));
    switch (reuse) {
    case TReuse::Nothing:
        return std::move(pieces).Build();
    case TReuse::Other:
        // Build gets a text other than the candidate given to the constructor.
        return std::move(pieces).Build(std::make_shared<QByteArray>("another text"));
    case TReuse::Base:
    case TReuse::SharedBase:
        break;
    }
    // base is moved in, so for Base the pointer given to Build is the only owner, while for
    // SharedBase elsewhere still holds the same bytes.
    const QByteArray built = std::move(pieces).Build(std::move(base));
    // A base held elsewhere must come out unchanged; if it changed, a message is returned in place
    // of the built text so the comparison fails and names the cause.
    if (elsewhere && *elsewhere != baseText)
        return "(the base was written while held elsewhere)";
    return built;
}

} // namespace

// QtTest runs the private slots in declaration order, and each _data slot supplies the rows for
// the slot of the same name.
class TestLsp : public QObject {
    Q_OBJECT

private slots:
    void framesInPieces_data();
    void framesInPieces();
    void longStringsDecodeAsQtDoes_data();
    void longStringsDecodeAsQtDoes();
    void textPiecesBuildTheText_data();
    void textPiecesBuildTheText();
    void textPiecesAfterRandomEdits();
    void largeDocumentsChanged_data();
    void largeDocumentsChanged();
    void initializeNegotiatesEncoding_data();
    void initializeNegotiatesEncoding();
    void diagnostics_data();
    void diagnostics();
    void diagnosticsAreCapped();
    void editorConfig_data();
    void editorConfig();
    void codeActions_data();
    void codeActions();
    void badInput_data();
    void badInput();
    void truncatedFrameAtEndOfInput_data();
    void truncatedFrameAtEndOfInput();
    void staleVersionsAreNeverPublished();
};

void TestLsp::framesInPieces_data()
{
    // One byte splits every header and CRLF, seven cuts at odd places, and 1000 is more than the
    // input, so everything comes in one Feed.
    QTest::addColumn<int>("piece");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("all at once") << 1000;
}

void TestLsp::framesInPieces()
{
    // Two messages, an empty body, a header with another field and a lone
    // LF ending, and a header without a length between them.
    QFETCH(int, piece);
    // Expected: the lowercase name with two spaces before its number still gives a 2-byte body;
    // "Content-Length: " with nothing after it is one bad header, not a body; the LF-only header
    // gives an empty body; the last length counts UTF-8 bytes.
    const QByteArray input = Frame("{\"a\":1}") + "Content-Type: x\r\ncontent-length:  2\r\n\r\n[]"
                             + "Content-Length: \r\n\r\n" + "Content-Length: 0\n\n" + Frame("{\"é\":\"😀\"}");
    TFrameReader reader;
    for (qsizetype at = 0; at < input.size(); at += piece)
        reader.Feed(input.constData() + at, std::size_t(std::min<qsizetype>(piece, input.size() - at)));
    QList<QByteArray> bodies;
    QByteArray body;
    // Take is called until None; a BadHeader is recorded as its own entry, so its place among the
    // bodies is checked too.
    for (TFrameReader::TItem item; (item = reader.Take(body)) != TFrameReader::TItem::None;)
        bodies << (item == TFrameReader::TItem::BadHeader ? QByteArray("(bad header)") : body);
    QCOMPARE(bodies, (QList<QByteArray>{"{\"a\":1}", "[]", "(bad header)", "", "{\"é\":\"😀\"}"}));
    // Nothing partial may remain after the last frame.
    QVERIFY(!reader.Unfinished());
}

void TestLsp::longStringsDecodeAsQtDoes_data()
{
    // The escaped contents of a JSON string; each is repeated past the
    // length from which strings are taken out of the body, and the body
    // comes in pieces of the size given (an escape, a surrogate pair or
    // the closing quote cut between two).
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("piece");
    // Valid rows are those QJsonDocument parses without error, as the test checks, so an unknown
    // escape such as \q and lone surrogates count as valid.
    const std::pair<const char *, QByteArray> valid[] = {
        {"plain ASCII", "plain text "},
        {"short escapes", R"(a\"b\\c\/d\b\f\n\r\t)"},
        {"escaped quote before the end", R"(end\")"},
        {"backslash before the end", R"(end\\)"},
        {"unicode escapes", R"(\u00a0\u202E\u0041\u0000)"},
        {"surrogate pair", R"(\ud83d\ude00 x)"},
        {"lone surrogates", R"(\ud83d x \ude00)"},
        {"high surrogate before another escape", R"(\ud83d\u0041\ud83d\n)"},
        {"raw UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80 "},
        {"other escaped character", R"(a\qb)"},
    };
    const std::pair<const char *, QByteArray> invalid[] = {
        {"short unicode escape", R"(\u12G4)"},
    };
    // Pieces of 1 and 7 cut escapes, surrogate pairs and the closing quote between Feed calls; 1
    // << 20 feeds the whole body at once.
    for (const int piece : {1, 7, 1 << 20}) {
        for (const auto &[name, escaped] : valid)
            QTest::addRow("%s, pieces of %d", name, piece) << escaped << true << piece;
        for (const auto &[name, escaped] : invalid)
            QTest::addRow("%s, pieces of %d", name, piece) << escaped << false << piece;
    }
}

void TestLsp::longStringsDecodeAsQtDoes()
{
    QFETCH(QByteArray, escaped);
    QFETCH(bool, valid);
    QFETCH(int, piece);
    // Enough copies to pass MinLength: with the 11-byte "plain text " the count is MinLength / 11
    // + 2, which makes the contents longer than MinLength by more than one copy.
    const QByteArray contents = escaped.repeated(int(TLongStrings::MinLength / escaped.size()) + 2);
    // A short string before and an array ending in an escaped quote after check that the skeleton
    // around the long string keeps its other values intact.
    const QByteArray body = R"({"short":"s","text":")" + contents + R"(","after":[1,"\"x"]})";
    TLongStrings strings;
    for (qsizetype at = 0; at < body.size(); at += piece)
        strings.Feed(body.constData() + at, std::size_t(std::min<qsizetype>(piece, body.size() - at)));
    // A skeleton under 200 bytes shows that the long contents were taken out of it.
    QVERIFY(strings.Skeleton().size() < 200);
    const QJsonObject skeleton = QJsonDocument::fromJson(strings.Skeleton()).object();
    QJsonParseError error{};
    // Qt parses the whole body once, as the reference for both validity and the decoded text.
    const QJsonDocument whole = QJsonDocument::fromJson(body, &error);
    QCOMPARE(error.error == QJsonParseError::NoError, valid);
    QCOMPARE(skeleton.value("short").toString(), QString("s"));
    QCOMPARE(skeleton.value("after").toArray().last().toString(), QString("\"x"));
    // TakeUtf8 gets the value the skeleton holds in the string's place; the short members were
    // checked first, so the skeleton must parse even when the string's escapes are invalid.
    const std::optional<QByteArray> text = strings.TakeUtf8(skeleton.value("text"));
    QCOMPARE(text.has_value(), valid);
    if (!valid)
        return;
    // Qt keeps a lone surrogate, which UTF-8 cannot hold: the server has
    // U+FFFD in its place.
    QString expected = whole.object().value("text").toString();
    // A high surrogate followed by a low one is a pair and is skipped whole; any other surrogate
    // unit becomes U+FFFD before the comparison with the server's UTF-8.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i].isHighSurrogate() && i + 1 < expected.size() && expected[i + 1].isLowSurrogate())
            ++i;
        else if (expected[i].isSurrogate())
            expected[i] = QChar::ReplacementCharacter;
    }
    QCOMPARE(*text, expected.toUtf8());
}

void TestLsp::textPiecesBuildTheText_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("text");
    // About 20000 source-like lines; middle is half its bytes, which usually falls inside a line.
    const QByteArray base = SourceLines(20000);
    const qsizetype middle = base.size() / 2;
    const QByteArray inserted = "    inserted();\n";
    // Rows cover no change, one-byte changes at the start, middle and end, inserts and deletes of
    // one line and of far more (the 16-byte line repeated 10000 times is 160000 bytes), edits at
    // three places, growth and cuts at the end, a base longer than the text, an empty text and an
    // empty base.
    QTest::newRow("the same text") << base << base;
    QTest::newRow("one character changed in the middle") << base << QByteArray(base).replace(middle, 1, "#");
    QTest::newRow("first character changed") << base << QByteArray(base).replace(0, 1, "#");
    QTest::newRow("last character changed") << base << QByteArray(base).replace(base.size() - 1, 1, "#");
    QTest::newRow("a line inserted") << base << QByteArray(base).insert(middle, inserted);
    QTest::newRow("lines inserted past the window")
        << base << QByteArray(base).insert(middle, inserted.repeated(10000));
    QTest::newRow("a line deleted") << base << QByteArray(base).remove(middle, 20);
    QTest::newRow("lines deleted past the window") << base << QByteArray(base).remove(middle, 100000);
    QTest::newRow("edits far apart")
        << base
        << QByteArray(base).replace(base.size() - 1000, 3, "####").insert(middle, inserted.repeated(60)).remove(10, 300);
    QTest::newRow("appended") << base << base + inserted.repeated(100);
    QTest::newRow("cut short") << base << base.left(middle);
    QTest::newRow("longer base's start") << base + base << base;
    QTest::newRow("every line changed") << base << QByteArray(base).replace("value", "other");
    QTest::newRow("empty text") << base << QByteArray();
    QTest::newRow("empty base") << QByteArray() << base;
}

void TestLsp::textPiecesBuildTheText()
{
    // Whatever the pieces, and whether built anew or in the base's memory
    // (stretches moved left and right), the text is the one fed.
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, text);
    // Pieces of 1 MiB, of 4093 bytes and of one byte, each with all four ways of giving the base:
    // twelve builds per row.
    for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(4093), qsizetype(1)})
        for (const TReuse reuse : {TReuse::Nothing, TReuse::Base, TReuse::SharedBase, TReuse::Other}) {
            const QByteArray built = Pieced(base, text, piece, reuse);
            // The message names the piece size, the reuse as its number in TReuse (0 for Nothing
            // up to 3 for Other) and both sizes.
            QVERIFY2(built == text, qPrintable(QString("pieces of %1, reuse %2: %3 bytes built, %4 wanted")
                                                   .arg(piece)
                                                   .arg(int(reuse))
                                                   .arg(built.size())
                                                   .arg(text.size())));
        }
}

void TestLsp::textPiecesAfterRandomEdits()
{
    // Several edits of random sizes at random places, in random pieces:
    // the stretches shared move both ways. SORVANE_TEST_SEED replays a
    // failed run.
    bool given = false;
    // toUInt sets given only for a valid unsigned number; otherwise a fresh seed is drawn, and it
    // appears in any failure message so it can be set in SORVANE_TEST_SEED.
    const quint32 chosen = qEnvironmentVariable("SORVANE_TEST_SEED").toUInt(&given);
    const quint32 seed = given ? chosen : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 60; ++round) {
        // bounded(1, 30000) gives 1 to 29999 lines, the upper bound excluded.
        const QByteArray base = SourceLines(random.bounded(1, 30000));
        QByteArray text = base;
        for (int edit = random.bounded(1, 6); edit > 0; --edit) {
            // at may equal the size, so edits at the very end of the text are drawn too.
            const qsizetype at = random.bounded(int(text.size()) + 1);
            // Half the edits are under 100 bytes and half up to 199999, mixing small changes with
            // ones that can span much of the text.
            const int length = random.bounded(2) ? random.bounded(100) : random.bounded(200000);
            switch (random.bounded(3)) {
            // Inserts are source-like lines, one per ten bytes of length plus one; replaces put in
            // 1 to 50 '#' bytes.
            case 0: text.insert(at, SourceLines(length / 10 + 1)); break;
            case 1: text.remove(at, length); break;
            default: text.replace(at, length, QByteArray(length % 50 + 1, '#')); break;
            }
        }
        // Only Base and Nothing are drawn here; shared bases and other texts are covered by
        // textPiecesBuildTheText.
        const qsizetype piece = random.bounded(2) ? random.bounded(1, 100) : random.bounded(1, 1 << 20);
        const TReuse reuse = random.bounded(2) ? TReuse::Base : TReuse::Nothing;
        // The seed and round in the message identify the failing case for a replay.
        QVERIFY2(Pieced(base, text, piece, reuse) == text, qPrintable(QString("seed %1 round %2").arg(seed).arg(round)));
    }
}

void TestLsp::largeDocumentsChanged_data()
{
    // A document past the long strings' length, changed as an editor
    // does, its message's members in either order; another document open
    // is like it. The new text must be judged as if it were opened anew.
    QTest::addColumn<bool>("uriFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("changed");
    QString text;
    for (int line = 0; line < 3000; ++line)
        text += line % 40 == 0 ? QString("line %1 with a no-break\u00A0space\n").arg(line) : QString("plain line %1\n").arg(line);
    const qsizetype middle = text.size() / 2;
    // A line with U+202E, used twice below: 300 copies put before the text, and 1000 copies as the
    // whole new text.
    const QString override = QString("a \u202E b\n");
    for (const bool uriFirst : {false, true}) {
        const char *order = uriFirst ? "URI first" : "URI last";
        // A zero width space replaces one character in the middle.
        QTest::addRow("a character in the middle, %s", order) << uriFirst << text << QString(text).replace(middle, 1, "\u200B");
        QTest::addRow("lines inserted at the start, %s", order) << uriFirst << text << override.repeated(300) + text;
        QTest::addRow("lines deleted, %s", order) << uriFirst << text << QString(text).remove(middle, 20000);
        // Characters JSON must escape (quote, backslash, tab, a control) mixed with a character
        // outside the BMP and an override, 2000 times, so the long string in the message holds
        // escapes all through it.
        QTest::addRow("escaped characters inserted, %s", order)
            << uriFirst << text << QString(text).insert(middle, QString::fromUtf8("\"\\\t\x01\xF0\x9F\x98\x80\xE2\x80\xAE").repeated(2000));
        QTest::addRow("another text, %s", order) << uriFirst << text << override.repeated(1000);
    }
}

void TestLsp::largeDocumentsChanged()
{
    QFETCH(bool, uriFirst);
    QFETCH(QString, text);
    QFETCH(QString, changed);
    // Each client runs its own server in the test's temporary folder.
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(false);
    const QString twin = "file:///nowhere/sorvane-test/twin.txt";
    // The twin gets the same text first; its diagnostics are the reference that Uri's must equal,
    // and it must keep them after Uri changes.
    client.Open(twin, "plaintext", text);
    client.Open(Uri, "plaintext", text);
    const QJsonArray original = client.Diagnostics(twin, 1);
    QCOMPARE(client.Diagnostics(Uri, 1), original);
    const QByteArray document = Json(QJsonObject{{"uri", Uri}, {"version", 2}});
    const QByteArray changes = Json(QJsonObject{{"contentChanges", QJsonArray{QJsonObject{{"text", changed}}}}});
    // {"contentChanges":[...]} and {"textDocument":{...}} joined in the
    // order wanted.
    const QByteArray params = uriFirst ? "{\"textDocument\":" + document + "," + changes.mid(1)
                                       : changes.chopped(1) + ",\"textDocument\":" + document + "}";
    // Sent as raw bytes so the member order survives: with uriFirst, changes.mid(1) drops its
    // opening brace and follows {"textDocument":...,; otherwise changes.chopped(1) drops its
    // closing brace and ,"textDocument":...} follows.
    client.SendRaw(Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)" + params + "}"));
    const QJsonArray afterChange = client.Diagnostics(Uri, 2);
    // The changed text opened as a new document at the same version 2 is what the changed
    // document's diagnostics must match, compared line and range alike through Described.
    client.Open("file:///nowhere/sorvane-test/fresh.txt", "plaintext", changed, 2);
    const QJsonArray fresh = client.Diagnostics("file:///nowhere/sorvane-test/fresh.txt", 2);
    // A non-empty fresh result keeps the comparison below from passing on two empty lists.
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(Described(afterChange), Described(fresh));
    // The other document kept its text.
    client.Send(Notification("textDocument/didSave", {{"textDocument", QJsonObject{{"uri", twin}}}}));
    // The save is expected to publish the twin's diagnostics once more at version 1; the first
    // publication was already taken, so only a new one can match here.
    QCOMPARE(client.Diagnostics(twin, 1), original);
}

void TestLsp::initializeNegotiatesEncoding_data()
{
    QTest::addColumn<bool>("offerUtf8");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-8 offered") << true << "utf-8";
    QTest::newRow("utf-16 only") << false << "utf-16";
}

void TestLsp::initializeNegotiatesEncoding()
{
    QFETCH(bool, offerUtf8);
    QFETCH(QString, encoding);
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    const QJsonObject capabilities = client.Initialize(offerUtf8).value("result").toObject().value("capabilities").toObject();
    // positionEncoding in the answer names the encoding the server chose from the offered list.
    QCOMPARE(capabilities.value("positionEncoding").toString(), encoding);
    // Change kind 1 is full-document sync in the LSP, matching Change, which always sends the
    // whole text.
    QCOMPARE(capabilities.value("textDocumentSync").toObject().value("change").toInt(), 1);
    QCOMPARE(capabilities.value("codeActionProvider").toObject().value("codeActionKinds").toArray(),
             QJsonArray{"quickfix"});
    // The lifecycle's end: shutdown answers null, exit then ends with 0.
    client.Send(Request(2, "shutdown", {}));
    const QJsonObject answer = client.WaitFor([](const QJsonObject &m) { return m.value("id") == 2; });
    // contains is checked because value() of a missing member is undefined, which isNull does not
    // report.
    QVERIFY(answer.contains("result") && answer.value("result").isNull());
    client.Send(Notification("exit", {}));
    // exit after a successful shutdown must end the process by itself with code 0.
    QCOMPARE(client.Finish(), 0);
}

void TestLsp::diagnostics_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The no-break space is two bytes in UTF-8 and one UTF-16 unit, so its end is 3 or 2.
    const QString nbsp = "a\u00A0b";
    // U+1F44D U+1F3FD: two characters outside the BMP before the override,
    // four bytes and two UTF-16 units each.
    const QString rlo = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD a\u202Eb");
    // No finding is expected for the zero-width joiners inside this emoji sequence, in either
    // encoding.
    const QString family = QString::fromUtf8("family \xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7 ok");
    // U+0430 sits at character 5 after "let p": two bytes take it to 7, one unit to 6.
    const QString lookalike = "let p\u0430ssword = 1;";
    const QString crlf = "first\r\n\tsecond\u00A0\rthird\u2014";
    for (const bool utf8 : {true, false}) {
        const char *encoding = utf8 ? "utf-8" : "utf-16";
        QTest::addRow("no-break space, %s", encoding)
            << utf8 << nbsp << QStringList{QString("0:1-%1 3 spaces U+00A0 NO-BREAK SPACE").arg(utf8 ? 3 : 2)};
        // Two 4-byte characters and a space put "a" at byte 9 and the override at bytes 10 to 13;
        // in UTF-16 they take 4 units and a space, so the override spans 6 to 7.
        QTest::addRow("override after emoji, %s", encoding)
            << utf8 << rlo
            << QStringList{utf8 ? "0:10-13 1 bidi unterminated U+202E RIGHT-TO-LEFT OVERRIDE"
                                : "0:6-7 1 bidi unterminated U+202E RIGHT-TO-LEFT OVERRIDE"};
        QTest::addRow("emoji sequence, %s", encoding) << utf8 << family << QStringList{};
        QTest::addRow("look-alike, %s", encoding)
            << utf8 << lookalike
            << QStringList{QString("0:5-%1 2 lookalikes U+0430 CYRILLIC SMALL LETTER A, looks like a").arg(utf8 ? 7 : 6)};
        // Lines end at CRLF and at a lone CR; TAB is marked by the default
        // ranges.
        QTest::addRow("line ends, %s", encoding)
            << utf8 << crlf
            << QStringList{"1:0-1 2 controls U+0009 TAB",
                           QString("1:7-%1 3 spaces U+00A0 NO-BREAK SPACE").arg(utf8 ? 9 : 8)};
    }
    // The length 5 keeps the NUL from ending the string; only utf-16 is tried, and the one
    // expected line says the document is not judged, with no finding for the no-break space after
    // the NUL.
    QTest::newRow("binary content") << false << QString::fromUtf8("a\0b\u00A0", 5)
                                    << QStringList{"0:0-0 3 not-judged Sorvane does not check this document: binary "
                                                   "content (it holds NUL bytes)"};
}

void TestLsp::diagnostics()
{
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(utf8);
    // Opening at version 3 rather than 1 shows that the published version is the document's own.
    client.Open(Uri, "plaintext", text, 3);
    QCOMPARE(Described(client.Diagnostics(Uri, 3)), expected);
}

void TestLsp::diagnosticsAreCapped()
{
    // Past the cap, one more diagnostic says how many findings there are.
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(false);
    // 1500 lines with one no-break space each give 1500 findings.
    client.Open(Uri, "plaintext", QString("x\u00A0y\n").repeated(1500));
    const QStringList described = Described(client.Diagnostics(Uri, 1));
    // 1000 findings plus the one line about the cap.
    QCOMPARE(described.size(), 1001);
    QCOMPARE(described[999], QString("999:1-2 3 spaces U+00A0 NO-BREAK SPACE"));
    // The cap's line comes after the findings, at 0:0-0 with severity 3, and counts both shown and
    // total findings.
    QCOMPARE(described.last(), QString("0:0-0 3 capped Sorvane shows the first 1000 of 1500 findings in this document"));
}

void TestLsp::editorConfig_data()
{
    QTest::addColumn<QByteArray>("editorConfig");
    QTest::addColumn<QStringList>("expected");
    const QString tab = "1:0-1 2 controls U+0009 TAB";
    const QString nbsp = "0:1-2 3 spaces U+00A0 NO-BREAK SPACE";
    QTest::newRow("none") << QByteArray() << QStringList{nbsp, tab};
    // [*.txt] matches notes.txt, so the no-break space is allowed there and only the tab is left.
    QTest::newRow("sorvane_allow") << QByteArray("root = true\n[*.txt]\nsorvane_allow = U+00A0\n") << QStringList{tab};
    // With indent_style = tab the tab is no longer reported.
    QTest::newRow("indent_style = tab") << QByteArray("root = true\n[*]\nindent_style = tab\n") << QStringList{nbsp};
    // [*.md] does not match notes.txt, so both findings stay.
    QTest::newRow("another file's section") << QByteArray("root = true\n[*.md]\nsorvane_allow = U+00A0\n")
                                            << QStringList{nbsp, tab};
}

void TestLsp::editorConfig()
{
    // The document's path finds the .editorconfig files above it, as the
    // command line does for a file.
    QFETCH(QByteArray, editorConfig);
    QFETCH(QStringList, expected);
    // Each row gets its own project folder named from the hash of its data tag, so one row's
    // .editorconfig is never seen by another; root = true in each file stops the search there.
    const QString folder = TestTempDir() + "/project-" + QString::number(qHash(QString(QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(folder + "/src"));
    // The "none" row writes no .editorconfig at all.
    if (!editorConfig.isEmpty())
        WriteTestFile(folder + "/.editorconfig", editorConfig);
    // The client's folder is the temporary root, while the document lies in the project below it.
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(false);
    // A file URI for a path inside the project's src folder; the file itself is never written.
    const QString uri = QUrl::fromLocalFile(folder + "/src/notes.txt").toString();
    client.Open(uri, "plaintext", "a\u00A0b\n\tc\n");
    QCOMPARE(Described(client.Diagnostics(uri, 1)), expected);
}

void TestLsp::codeActions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<bool>("clean");
    const QString spaces = "one\u00A0two\n  x\u00A0y\u00A0z\n";
    // Asking at 1:3 changes only that one and leaves two, so the result is not clean.
    QTest::newRow("replace one unit") << "plaintext" << spaces << 1 << 3 << "Replace U+00A0 NO-BREAK SPACE with \" \""
                                      << "one\u00A0two\n  x y\u00A0z\n" << false;
    QTest::newRow("fix all like this") << "plaintext" << spaces << 0 << 3
                                       << "Fix all like this in the document: U+00A0 NO-BREAK SPACE (3)"
                                       << "one two\n  x y z\n" << true;
    // The zero width space is removed rather than replaced, giving "ab".
    QTest::newRow("removal of an invisible")
        << "plaintext" << "a\u200Bb" << 0 << 1 << "Replace U+200B ZERO WIDTH SPACE with nothing" << "ab" << true;
    QTest::newRow("allow in C++, indented")
        << "cpp" << spaces << 1 << 4 << "Allow U+00A0 on this line"
        << "one\u00A0two\n  // sorvane-allow U+00A0\n  x\u00A0y\u00A0z\n" << false;
    // The allow line uses HTML comment syntax and ends in \r\n like the document's own line.
    QTest::newRow("allow in HTML, CRLF")
        << "html" << "<p>\u202E</p>\r\n" << 0 << 3 << "Allow U+202E on this line"
        << "<!-- sorvane-allow U+202E -->\r\n<p>\u202E</p>\r\n" << true;
}

void TestLsp::codeActions()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(QString, title);
    QFETCH(QString, fixed);
    QFETCH(bool, clean);
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    // UTF-16 positions, as Applied counts QString units.
    client.Initialize(false);
    client.Open(Uri, language, text);
    // Diagnostics are awaited first, so the code action is asked for after the document was
    // judged.
    QVERIFY(!client.Diagnostics(Uri, 1).isEmpty());
    const QJsonObject position{{"line", line}, {"character", character}};
    // The test expects actions even though the context's diagnostics list is empty.
    client.Send(Request(7, "textDocument/codeAction",
                        {{"textDocument", QJsonObject{{"uri", Uri}}},
                         {"range", QJsonObject{{"start", position}, {"end", position}}},
                         {"context", QJsonObject{{"diagnostics", QJsonArray{}}}}}));
    const QJsonArray actions = client.WaitFor([](const QJsonObject &m) { return m.value("id") == 7; })
                                   .value("result")
                                   .toArray();
    QJsonObject chosen;
    QStringList titles;
    // All titles are kept so a failure lists what was offered; the last action with the wanted
    // title is the one chosen.
    for (const QJsonValue &action : actions) {
        titles << action.toObject().value("title").toString();
        if (titles.last() == title)
            chosen = action.toObject();
    }
    QVERIFY2(!chosen.isEmpty(), qPrintable(titles.join(" | ")));
    QCOMPARE(chosen.value("kind").toString(), QString("quickfix"));
    // Edits are read from edit.changes under the document's own URI.
    const QJsonArray edits = chosen.value("edit").toObject().value("changes").toObject().value(Uri).toArray();
    const QString result = Applied(text, edits);
    QCOMPARE(result, fixed);
    // The fixed text, judged again.
    client.Change(Uri, 2, result);
    const QJsonArray after = client.Diagnostics(Uri, 2);
    if (clean)
        QCOMPARE(Described(after), QStringList{});
    else
        QVERIFY(!after.isEmpty());
    // No comment syntax is known for plain text: no allowance is offered.
    if (language == "plaintext")
        QVERIFY(std::none_of(titles.begin(), titles.end(), [](const QString &t) { return t.startsWith("Allow"); }));
}

void TestLsp::badInput_data()
{
    // What the server answers, in order: "error CODE" for an error answer
    // with its id, "log" for a message to the client's log.
    QTest::addColumn<bool>("initialize");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("answers");
    // A didOpen for Uri, put before the rows that need an open document.
    const QByteArray openDoc = Frame(Json(Notification(
        "textDocument/didOpen",
        {{"textDocument", QJsonObject{{"uri", Uri}, {"languageId", "plaintext"}, {"version", 1}, {"text", "x"}}}})));
    // The body ends inside the object: a parse error with a null id, as no id could be read.
    QTest::newRow("invalid JSON") << true << Frame("{\"jsonrpc\":\"2.0\",\"id\":4,") << QStringList{"error -32700 null"};
    // Valid JSON that is not an object is an invalid request, still with a null id.
    QTest::newRow("not an object") << true << Frame("[1,2]") << QStringList{"error -32600 null"};
    // The id is read even when jsonrpc is missing, so the error carries 4.
    QTest::newRow("no jsonrpc member") << true << Frame("{\"id\":4,\"method\":\"shutdown\"}")
                                       << QStringList{"error -32600 4"};
    // A header block without Content-Length is answered as a parse error.
    QTest::newRow("header without length") << true << QByteArray("Content-Type: text\r\n\r\n")
                                           << QStringList{"error -32700 null"};
    // "12a" is no number, answered like a missing length.
    QTest::newRow("length not a number") << true << QByteArray("Content-Length: 12a\r\n\r\n")
                                         << QStringList{"error -32700 null"};
    QTest::newRow("unknown method") << true << Frame(Json(Request(5, "sorvane/unknown", {})))
                                    << QStringList{"error -32601 5"};
    // Answers keep the order of the input, also when it comes in one read.
    QTest::newRow("bad header between requests")
        << true
        << Frame(Json(Request(5, "sorvane/unknown", {}))) + "Content-Length: x\r\n\r\n"
               + Frame(Json(Request(6, "sorvane/unknown", {})))
        << QStringList{"error -32601 5", "error -32700 null", "error -32601 6"};
    // A notification the server does not know gets no answer at all.
    QTest::newRow("unknown notification") << true << Frame(Json(Notification("sorvane/unknown", {})))
                                          << QStringList{};
    // Before initialize a request is refused with -32002, the LSP's server-not-initialized code.
    QTest::newRow("request before initialize")
        << false << Frame(Json(Request(6, "textDocument/codeAction", {}))) << QStringList{"error -32002 6"};
    // A second initialize is an invalid request.
    QTest::newRow("initialize twice") << true << Frame(Json(Request(6, "initialize", {})))
                                      << QStringList{"error -32600 6"};
    // A change after didClose brings only a log message, no error answer, since a notification has
    // no id to answer.
    QTest::newRow("didChange for a closed document")
        << true
        << openDoc + Frame(Json(Notification("textDocument/didClose", {{"textDocument", QJsonObject{{"uri", Uri}}}})))
               + Frame(Json(Notification("textDocument/didChange",
                                         {{"textDocument", QJsonObject{{"uri", Uri}, {"version", 2}}},
                                          {"contentChanges", QJsonArray{QJsonObject{{"text", "y\u00A0"}}}}})))
        << QStringList{"log"};
    // A codeAction request without a range gets invalid params, -32602.
    QTest::newRow("codeAction without a range")
        << true << openDoc + Frame(Json(Request(8, "textDocument/codeAction", {{"textDocument", QJsonObject{{"uri", Uri}}}})))
        << QStringList{"error -32602 8"};
}

void TestLsp::badInput()
{
    QFETCH(bool, initialize);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, answers);
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    // Rows with initialize false send the bad input to a server that was never initialized.
    if (initialize)
        client.Initialize(false);
    client.SendRaw(input);
    // The server goes on: it answers a shutdown after the bad input
    // (an error when it was never initialized) and ends at exit.
    client.Send(Request(99, "shutdown", {}));
    // An answer to id 99 shows the server still reads input after the bad bytes.
    QVERIFY(!client.WaitFor([](const QJsonObject &m) { return m.value("id") == 99; }).isEmpty());
    client.Send(Notification("exit", {}));
    // After a successful shutdown exit gives 0; before initialize the shutdown is an error answer,
    // so exit gives 1.
    QCOMPARE(client.Finish(), initialize ? 0 : 1);
    QStringList got;
    for (const QJsonObject &m : client.Received()) {
        // Answers to initialize and shutdown and any published diagnostics are left out; what
        // remains is compared in order.
        if (m.value("id") == 1 || m.value("id") == 99 || m.value("method") == "textDocument/publishDiagnostics")
            continue;
        if (m.contains("error"))
            got << QString("error %1 %2")
                       .arg(m.value("error").toObject().value("code").toInt())
                       .arg(m.value("id").isNull() ? QString("null") : QString::number(m.value("id").toInt()));
        else if (m.value("method") == "window/logMessage")
            got << "log";
        else
            got << QString::fromUtf8(Json(m));
    }
    QCOMPARE(got, answers);
}

void TestLsp::staleVersionsAreNeverPublished()
{
    // A large first version, then quick changes, each built in the memory
    // of the one before once the judging of that one stopped: whatever the
    // server had judged, it never publishes a version after a newer one,
    // and the last version's diagnostics come, as for its text opened anew.
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(false);
    QString large;
    // 8 << 20 is 8388608 UTF-16 units; reserving them keeps the string from regrowing while lines
    // are appended up to that size.
    large.reserve(8 << 20);
    while (large.size() < (8 << 20))
        large += "some words and a no-break\u00A0space\n";
    client.Open(Uri, "plaintext", large, 1);
    const QString last = "x\u202Ey " + large.mid(100);
    // Versions 2 to 4 are the large text with their number appended, and 5 is last; all are sent
    // back to back without waiting for diagnostics.
    for (int version = 2; version <= 5; ++version)
        client.Change(Uri, version, version == 5 ? last : large + QString::number(version));
    // Only version 5 is awaited; publications for versions 1 to 4 may or may not come.
    const QJsonArray lastDiagnostics = client.Diagnostics(Uri, 5);
    QVERIFY(Described(lastDiagnostics).contains("0:1-2 1 bidi unterminated U+202E RIGHT-TO-LEFT OVERRIDE"));
    client.Open("file:///nowhere/sorvane-test/fresh.txt", "plaintext", last, 5);
    // The same text opened fresh at version 5 must give equal diagnostics.
    QCOMPARE(lastDiagnostics, client.Diagnostics("file:///nowhere/sorvane-test/fresh.txt", 5));
    // Every publication for Uri, in arrival order, must carry a version no lower than the one
    // before; newest starts at 0, below any version sent.
    int newest = 0;
    for (const QJsonObject &m : client.Received()) {
        if (m.value("method") != "textDocument/publishDiagnostics" || m.value("params").toObject().value("uri") != Uri)
            continue;
        const int version = m.value("params").toObject().value("version").toInt();
        QVERIFY2(version >= newest, qPrintable(QString("version %1 after %2").arg(version).arg(newest)));
        newest = version;
    }
}

void TestLsp::truncatedFrameAtEndOfInput_data()
{
    QTest::addColumn<QByteArray>("input");
    // Input ends in the middle of a header name.
    QTest::newRow("header cut") << QByteArray("Content-Len");
    // A complete header line, but no empty line after it.
    QTest::newRow("header without its empty line") << QByteArray("Content-Length: 10\r\n");
    // The body has fewer bytes than the 100 its length promises.
    QTest::newRow("body cut") << QByteArray("Content-Length: 100\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":3,");
}

void TestLsp::truncatedFrameAtEndOfInput()
{
    // Input that ends within a message: the server answers nothing for it
    // and ends by itself, with 1 as no shutdown came.
    QFETCH(QByteArray, input);
    TClient client(TestTempDir());
    QVERIFY(client.Started());
    client.Initialize(false);
    client.SendRaw(input);
    // The end of input comes right after the partial frame.
    client.CloseInput();
    // 1, since the server ends without a shutdown having come.
    QCOMPARE(client.Finish(), 1);
    // Only the initialize answer arrives; nothing is sent for the partial frame.
    QCOMPARE(client.Received().size(), 1); // the answer to initialize
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which SorvaneBinary needs for applicationDirPath.
QTEST_GUILESS_MAIN(TestLsp)
#include "tst_lsp.moc"
