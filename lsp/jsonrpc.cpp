/*
 * Checks each body as JSON-RPC 2.0 and builds, as compact JSON, the three kinds of message the
 * server sends. ParseRpcMessage goes from the broadest failure to the narrowest: bad JSON, then a
 * non-object, then a response to be ignored, then a request or notification that lacks its parts.
 * Each error keeps the id when its type is usable, and null otherwise.
 */
#include "jsonrpc.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QByteArray Compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TRpcMessage ParseRpcMessage(const QByteArray &body)
{
    TRpcMessage message;
    // Null until an id is read, so a body that is not JSON, or not an object, is answered with a
    // null id.
    message.Id = QJsonValue(QJsonValue::Null);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        message.Error = TRpcError::ParseError;
        message.ErrorText = QStringLiteral("invalid JSON at byte %1: %2").arg(error.offset).arg(error.errorString());
        return message;
    }
    if (!document.isObject()) {
        message.Error = TRpcError::InvalidRequest;
        message.ErrorText = QStringLiteral("a message must be a JSON object");
        return message;
    }
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    // A missing id stays Undefined, which makes the message a notification. An id of another type,
    // such as an object or a boolean, is not copied, so Id stays null.
    const bool idUsable = id.isUndefined() || id.isDouble() || id.isString() || id.isNull();
    if (idUsable)
        message.Id = id;
    const QJsonValue method = object.value(QLatin1String("method"));
    // A body with no method, an id, and a result or error is a response. It is only marked as such
    // and is not checked further.
    if (method.isUndefined() && !id.isUndefined()
        && (object.contains(QLatin1String("result")) || object.contains(QLatin1String("error")))) {
        message.IsResponse = true;
        return message;
    }
    const QJsonValue params = object.value(QLatin1String("params"));
    // The jsonrpc comparison holds only for a string with exactly that text, so a numeric or
    // missing jsonrpc fails. params may be absent, an object or an array.
    if (object.value(QLatin1String("jsonrpc")) != QLatin1String("2.0") || !method.isString() || !idUsable
        || !(params.isUndefined() || params.isObject() || params.isArray())) {
        if (!idUsable)
            message.Id = QJsonValue(QJsonValue::Null);
        message.Error = TRpcError::InvalidRequest;
        message.ErrorText = QStringLiteral("not a JSON-RPC 2.0 request or notification");
        return message;
    }
    message.Method = method.toString();
    // toObject gives an empty object for absent or array params, so positional params arrive as
    // none.
    message.Params = params.toObject();
    return message;
}

QByteArray RpcResult(const QJsonValue &id, const QJsonValue &result)
{
    return Compact({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                    {QStringLiteral("result"), result}});
}

QByteArray RpcErrorReply(const QJsonValue &id, TRpcError error, const QString &text)
{
    const QJsonObject details{{QStringLiteral("code"), int(error)}, {QStringLiteral("message"), text}};
    return Compact({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                    {QStringLiteral("error"), details}});
}

QByteArray RpcNotification(const QString &method, const QJsonObject &params)
{
    return Compact({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method},
                    {QStringLiteral("params"), params}});
}
