// The server's side of the protocol: the lifecycle (initialize,
// initialized, shutdown, exit), the open documents and the code actions,
// one message at a time as the client sends them. Every message gets the
// protocol's answer: a request an answer or an error, a notification none
// (what cannot be done with one goes to the client's log).
#pragma once

#include "checkrules.h"
#include "documents.h"
#include "framing.h"
#include "jsonrpc.h"
#include "longstrings.h"
#include "positions.h"
#include "worker.h"

#include <QByteArray>
#include <QJsonObject>
#include <string>
#include <vector>

class TLanguageServer {
public:
    // ruleErrors: why sorvane.ini could not be read, told to the client
    // once it is initialized.
    TLanguageServer(TFrameWriter &output, TCheckRules rules, std::vector<std::string> ruleErrors);

    // Takes in one message, its body read into strings; false once the
    // client said exit.
    bool Handle(TLongStrings strings);
    // The texts a long string of a message being read is compared with
    // (see TLongStrings::TCandidates).
    std::vector<TTextPieces::TText> TextsLike(const QString &uri) const { return FDocuments.Texts(uri); }
    // A header without a usable length: a message that could not be read.
    void BadHeader();
    // 0 when the client asked for shutdown before exit, 1 otherwise (also
    // when the input ended without exit).
    int ExitStatus() const { return FShutDown ? 0 : 1; }

private:
    void HandleRequest(const TRpcMessage &message);
    void HandleNotification(TRpcMessage message, TLongStrings &strings);
    QJsonObject Initialize(const QJsonObject &params);
    // These two take the message's parameters over; the text comes from
    // strings.
    void DidOpen(QJsonObject params, TLongStrings &strings);
    void DidChange(QJsonObject params, TLongStrings &strings);
    void DidClose(const QJsonObject &params);
    void DidSave(const QJsonObject &params);
    // The answer to textDocument/codeAction; sets error for bad params.
    QJsonValue CodeAction(const QJsonObject &params, QString &error);
    // Queues the document's diagnostics.
    void Judge(const QString &uri, const TOpenDocument &document);
    // window/logMessage, for what a notification could not do.
    void Log(const QString &text);

    TFrameWriter &FOutput;
    TCheckRules FRules;
    std::vector<std::string> FRuleErrors;
    bool FInitialized = false;
    bool FShutDown = false;
    TPositionEncoding FEncoding = TPositionEncoding::Utf16;
    TDocumentStore FDocuments;
    // Last, so that it stops before the rest goes.
    TJudgeWorker FWorker;
};
