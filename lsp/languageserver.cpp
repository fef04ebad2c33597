/*
 * Runs the protocol's lifecycle and its document notifications. Each body is parsed and errors are
 * answered at once. Requests before initialize or after shutdown are refused, and exit stops the
 * reading. Open, change and save update the document store and submit a judge job carrying the
 * document's rules, text and current generation. Code actions are answered directly from the
 * stored text. Params holding a text are cleared as soon as their parts are taken, so their copies
 * of it go before the document's own copy is built.
 */
#include "languageserver.h"

#include "codeactions.h"
#include "documentrules.h"

#include <QJsonArray>

namespace {

QString TextOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

QJsonObject DocumentOf(const QJsonObject &params)
{
    return params.value(QLatin1String("textDocument")).toObject();
}

} // namespace

TLanguageServer::TLanguageServer(TFrameWriter &output, TCheckRules rules, std::vector<std::string> ruleErrors)
    : FOutput(output), FRules(std::move(rules)), FRuleErrors(std::move(ruleErrors)), FWorker(output)
{
}

void TLanguageServer::BadHeader()
{
    // No id can be read from a message whose header failed, so null stands in its place.
    FOutput.Write(RpcErrorReply(QJsonValue::Null, TRpcError::ParseError,
                                QStringLiteral("a message header without a usable Content-Length")));
}

bool TLanguageServer::Handle(TLongStrings strings)
{
    // Only the skeleton is parsed here. The long strings stay in strings, which is passed on to
    // the notifications that read a document's text.
    TRpcMessage message = ParseRpcMessage(strings.Skeleton());
    if (message.Error) {
        FOutput.Write(RpcErrorReply(message.Id, *message.Error, message.ErrorText));
        return true;
    }
    // Responses to the server's own requests need no answer.
    if (message.IsResponse)
        return true;
    // exit is taken in any state, before the initialize and shutdown checks, and ends the reading
    // whether it came as a request or as a notification.
    if (message.Method == QLatin1String("exit"))
        return false;
    if (message.IsRequest())
        HandleRequest(message);
    else
        HandleNotification(std::move(message), strings);
    return true;
}

void TLanguageServer::HandleRequest(const TRpcMessage &message)
{
    const QString &method = message.Method;
    const auto fail = [&](TRpcError error, const QString &text) {
        FOutput.Write(RpcErrorReply(message.Id, error, text));
    };
    if (method == QLatin1String("initialize")) {
        // A second initialize is refused, and the position encoding chosen the first time stays.
        if (FInitialized)
            return fail(TRpcError::InvalidRequest, QStringLiteral("initialize was already received"));
        FInitialized = true;
        FOutput.Write(RpcResult(message.Id, Initialize(message.Params)));
        return;
    }
    // initialize is checked first, so it is the one request taken before initialization. shutdown
    // is checked after FShutDown, so a repeated shutdown is refused.
    if (!FInitialized)
        return fail(TRpcError::ServerNotInitialized, QStringLiteral("the server is not initialized"));
    if (FShutDown)
        return fail(TRpcError::InvalidRequest, QStringLiteral("the server is shut down; only exit is taken"));
    if (method == QLatin1String("shutdown")) {
        FShutDown = true;
        FOutput.Write(RpcResult(message.Id, QJsonValue::Null));
        return;
    }
    if (method == QLatin1String("textDocument/codeAction")) {
        QString error;
        const QJsonValue actions = CodeAction(message.Params, error);
        // CodeAction reports bad params through error; an empty error, even with an empty array of
        // actions, is an ordinary answer.
        if (!error.isEmpty())
            return fail(TRpcError::InvalidParams, error);
        FOutput.Write(RpcResult(message.Id, actions));
        return;
    }
    fail(TRpcError::MethodNotFound, QStringLiteral("unknown method: ") + method);
}

void TLanguageServer::HandleNotification(TRpcMessage message, TLongStrings &strings)
{
    // Before initialize and after shutdown, notifications are dropped.
    if (!FInitialized || FShutDown)
        return;
    const QString &method = message.Method;
    if (method == QLatin1String("initialized")) {
        // Errors from loading the rules are held from construction until the client says it is
        // ready for messages. Type 2 marks each one as a warning.
        for (const std::string &error : FRuleErrors)
            FOutput.Write(RpcNotification(QStringLiteral("window/showMessage"),
                                          {{QStringLiteral("type"), 2},
                                           {QStringLiteral("message"), QStringLiteral("Sorvane: ")
                                                                           + QString::fromStdString(error)}}));
    } else if (method == QLatin1String("textDocument/didOpen")) {
        // message keeps no copy of the params, so once DidOpen clears its own copy, nothing else
        // holds the text's JSON.
        DidOpen(std::exchange(message.Params, {}), strings);
    } else if (method == QLatin1String("textDocument/didChange")) {
        DidChange(std::exchange(message.Params, {}), strings);
    } else if (method == QLatin1String("textDocument/didClose")) {
        DidClose(message.Params);
    } else if (method == QLatin1String("textDocument/didSave")) {
        DidSave(message.Params);
    }
    // Other notifications ($/cancelRequest, $/setTrace, configuration
    // changes) ask nothing of this server.
}

QJsonObject TLanguageServer::Initialize(const QJsonObject &params)
{
    const QJsonArray offered = params.value(QLatin1String("capabilities"))
                                   .toObject()
                                   .value(QLatin1String("general"))
                                   .toObject()
                                   .value(QLatin1String("positionEncodings"))
                                   .toArray();
    // UTF-8 positions are used only when the client offers them; otherwise UTF-16, the protocol's
    // default.
    FEncoding = offered.contains(QStringLiteral("utf-8")) ? TPositionEncoding::Utf8 : TPositionEncoding::Utf16;
    const QJsonObject sync{{QStringLiteral("openClose"), true},
                           {QStringLiteral("change"), 1}, // the full text at each change
                           {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}};
    const QJsonObject capabilities{
        {QStringLiteral("positionEncoding"),
         FEncoding == TPositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16")},
        {QStringLiteral("textDocumentSync"), sync},
        {QStringLiteral("codeActionProvider"),
         QJsonObject{{QStringLiteral("codeActionKinds"), QJsonArray{QStringLiteral("quickfix")}}}}};
    return {{QStringLiteral("capabilities"), capabilities},
            {QStringLiteral("serverInfo"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("sorvane")},
                         {QStringLiteral("version"), QStringLiteral(SORVANE_VERSION)}}}};
}

void TLanguageServer::DidOpen(QJsonObject params, TLongStrings &strings)
{
    QJsonObject document = DocumentOf(params);
    // params is cleared right after the document is taken out of it, and document right after the
    // text, so each JSON copy goes as soon as it is no longer needed.
    params = {};
    const QString uri = TextOf(document, "uri");
    if (uri.isEmpty() || !document.value(QLatin1String("text")).isString())
        return Log(QStringLiteral("didOpen without a document URI and text"));
    const QString languageId = TextOf(document, "languageId");
    // toInt gives 0 for a missing or non-numeric version.
    const int version = document.value(QLatin1String("version")).toInt();
    std::optional<QByteArray> text = strings.TakeUtf8(document.value(QLatin1String("text")));
    document = {};
    // A text that TakeUtf8 cannot decode leaves the document unopened, so a later didChange for it
    // is logged as not open.
    if (!text)
        return Log(QStringLiteral("didOpen with a text that is not a valid JSON string: ") + uri);
    Judge(uri, FDocuments.Open(uri, languageId, version, std::move(*text)));
}

void TLanguageServer::DidChange(QJsonObject params, TLongStrings &strings)
{
    const QJsonObject document = DocumentOf(params);
    const QString uri = TextOf(document, "uri");
    QJsonArray changes = params.value(QLatin1String("contentChanges")).toArray();
    params = {};
    // Only the last change is read. An empty list gives an empty object, which fails the text
    // check below.
    QJsonObject last = changes.isEmpty() ? QJsonObject() : changes.last().toObject();
    changes = {};
    // With full sync each change holds the whole text: the last one counts.
    if (last.contains(QLatin1String("range")) || !last.value(QLatin1String("text")).isString())
        return Log(QStringLiteral("didChange without a whole text for ") + uri);
    // The store is checked before the text is taken out of strings, so a change for an unknown URI
    // is only logged.
    if (!FDocuments.Find(uri))
        return Log(QStringLiteral("didChange for a document that is not open: ") + uri);
    std::optional<TTextPieces> text = strings.Take(last.value(QLatin1String("text")));
    last = {};
    const TOpenDocument *changed =
        FDocuments.Change(uri, document.value(QLatin1String("version")).toInt(), [&](std::shared_ptr<QByteArray> old) {
            // No job reads the old text once let go: the new one may be
            // built in its memory.
            FWorker.LetGo(old.get());
            // A text that could not be taken gives an empty array, and old is dropped when the
            // lambda returns.
            return text ? std::move(*text).Build(std::move(old)) : QByteArray();
        });
    // The old text is gone by then: the document is judged empty until the
    // client sends its whole text again.
    if (!text)
        Log(QStringLiteral("didChange with a text that is not a valid JSON string: ") + uri);
    Judge(uri, *changed);
}

void TLanguageServer::DidClose(const QJsonObject &params)
{
    const QString uri = TextOf(DocumentOf(params), "uri");
    if (!FDocuments.Close(uri))
        return Log(QStringLiteral("didClose for a document that is not open: ") + uri);
    // A closed document keeps no diagnostics.
    FOutput.Write(RpcNotification(QStringLiteral("textDocument/publishDiagnostics"),
                                  {{QStringLiteral("uri"), uri}, {QStringLiteral("diagnostics"), QJsonArray()}}));
}

void TLanguageServer::DidSave(const QJsonObject &params)
{
    // A save may have come with a new .editorconfig: the document is judged
    // again by the rules its path has now.
    const QString uri = TextOf(DocumentOf(params), "uri");
    // Touch raises the generation although the text stays the same, so the new job's generation is
    // above that of any job submitted before.
    const TOpenDocument *saved = FDocuments.Touch(uri);
    if (!saved)
        return Log(QStringLiteral("didSave for a document that is not open: ") + uri);
    Judge(uri, *saved);
}

QJsonValue TLanguageServer::CodeAction(const QJsonObject &params, QString &error)
{
    const QString uri = TextOf(DocumentOf(params), "uri");
    const TOpenDocument *document = FDocuments.Find(uri);
    const QJsonObject range = params.value(QLatin1String("range")).toObject();
    TLspPosition start;
    TLspPosition end;
    if (!document || !PositionFromJson(range.value(QLatin1String("start")), start)
        || !PositionFromJson(range.value(QLatin1String("end")), end)) {
        // Either the URI is not open, or the document is known but its range is missing or
        // malformed.
        error = document ? QStringLiteral("codeAction needs a range") : QStringLiteral("not an open document: ") + uri;
        return {};
    }
    const QJsonArray only = params.value(QLatin1String("context")).toObject().value(QLatin1String("only")).toArray();
    // A client asking only for other kinds of action gets an empty list, not an error.
    if (!only.isEmpty() && !only.contains(QStringLiteral("quickfix")))
        return QJsonArray();
    std::string rulesError;
    // The rules are looked up again here, as in Judge, so an .editorconfig changed since the last
    // judgement counts.
    return CodeActions(uri, *document, DocumentRules(FRules, uri, rulesError), FEncoding, start, end);
}

void TLanguageServer::Judge(const QString &uri, const TOpenDocument &document)
{
    TJudgeJob job;
    std::string error;
    // The rules are looked up for each job, so the .editorconfig files are read again at every
    // open, change and save.
    job.Rules = DocumentRules(FRules, uri, error);
    if (!error.empty())
        Log(QString::fromStdString(error));
    job.Uri = uri;
    job.Version = document.Version;
    job.Text = document.Text;
    job.Encoding = FEncoding;
    job.Latest = document.Latest;
    // The generation is read after the store raised it, so this job carries the newest value, and
    // any later change raises the counter past it.
    job.Generation = document.Latest->load();
    FWorker.Submit(std::move(job));
}

void TLanguageServer::Log(const QString &text)
{
    FOutput.Write(RpcNotification(QStringLiteral("window/logMessage"),
                                  {{QStringLiteral("type"), 2}, {QStringLiteral("message"), text}}));
}
