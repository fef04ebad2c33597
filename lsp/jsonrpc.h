// JSON-RPC 2.0 as the protocol uses it: a body is a request (an id and a
// method), a notification (a method, no id) or a response; this server
// answers requests and takes in notifications.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The protocol's error codes.
enum class TRpcError {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestCancelled = -32800,
};

// A body read and checked: what it asks for, or why it cannot be taken.
struct TRpcMessage {
    QString Method;
    QJsonValue Id;            // Undefined for a notification
    QJsonObject Params;       // empty when absent
    bool IsResponse = false;  // an answer to a request of ours: ignored
    // When the body is not a usable message: the error and its text; Id is
    // then the request's id when one could be read, else null.
    std::optional<TRpcError> Error;
    QString ErrorText;

    bool IsRequest() const { return !Id.isUndefined(); }
};

TRpcMessage ParseRpcMessage(const QByteArray &body);

QByteArray RpcResult(const QJsonValue &id, const QJsonValue &result);
QByteArray RpcErrorReply(const QJsonValue &id, TRpcError error, const QString &text);
QByteArray RpcNotification(const QString &method, const QJsonObject &params);
