// Findings as the protocol's diagnostics: one per finding, over the marked
// unit, with source "sorvane", the class as code and the finding's name as
// message.
//
// Severity by class (TMarkClass), chosen by what the character can do to a
// reader of the text:
//   invalid, bidi          Error        the text is broken, or reads other
//                                       than it runs (reordered source)
//   lookalikes, invisible,
//   controls               Warning      the text hides or imitates
//                                       something
//   spaces, typography,
//   nonascii               Information  plain text would use ASCII here
// A class this list does not know yet is a Warning.
#pragma once

#include "documentfindings.h"
#include "positions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <string_view>

enum class TSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };

TSeverity SeverityOf(std::string_view className);

// The most diagnostics sent for a document; past them one more, of
// severity Information and code "capped", says how many findings there
// are in all.
constexpr std::uint64_t MaxDiagnostics = 1000;
// Documents larger than this are not judged.
constexpr std::size_t MaxJudgedSize = std::size_t(256) << 20;

// Why the document is not judged: "binary content" when it holds a NUL
// byte, "larger than 256 MiB" past MaxJudgedSize; empty when it is judged.
// Such a document gets one diagnostic saying so (code "not-judged",
// Information, at its start) instead of its findings.
QString NotJudgedReason(std::string_view text);

// The diagnostic of one finding; the cursor gives its range.
QJsonObject FindingDiagnostic(const TFinding &finding, TPositionCursor &cursor);
// The diagnostics of the document's findings (found with Max at
// MaxDiagnostics), or of a document not judged.
QJsonArray DocumentDiagnostics(std::string_view text, const TDocumentFindings &found, TPositionEncoding encoding);
// The parameters of textDocument/publishDiagnostics.
QJsonObject PublishParams(const QString &uri, int version, const QJsonArray &diagnostics);
