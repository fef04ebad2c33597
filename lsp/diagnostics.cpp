/*
 * Turns scanner findings into protocol diagnostics and builds the publishDiagnostics parameters.
 * DocumentDiagnostics first checks whether the document is judged at all, then walks the listed
 * findings with one position cursor. It appends a "capped" note when Total exceeds the listed
 * count. A finding's severity comes from its rule name, looked up as a mark class.
 */
#include "diagnostics.h"

#include "findingrule.h"
#include "markclasses.h"

#include <cstring>
#include <optional>

namespace {

std::optional<TMarkClass> ClassNamed(std::string_view name)
{
    // Linear search over all class names; a name matching none gives nullopt, which SeverityOf
    // treats as Warning.
    for (int c = 0; c < MarkClassCount; ++c)
        if (name == MarkClassName(TMarkClass(c)))
            return TMarkClass(c);
    return std::nullopt;
}

QJsonObject Diagnostic(const QJsonObject &range, TSeverity severity, const QString &code, const QString &message)
{
    return {{QStringLiteral("range"), range},
            {QStringLiteral("severity"), int(severity)},
            {QStringLiteral("source"), QStringLiteral("sorvane")},
            {QStringLiteral("code"), code},
            {QStringLiteral("message"), message}};
}

QJsonObject StartRange()
{
    return RangeJson({}, {});
}

} // namespace

TSeverity SeverityOf(std::string_view className)
{
    const std::optional<TMarkClass> c = ClassNamed(className);
    if (!c)
        return TSeverity::Warning;
    switch (*c) {
    case TMarkClass::Invalid:
    case TMarkClass::Bidi:
        return TSeverity::Error;
    case TMarkClass::LookAlikes:
    case TMarkClass::Invisible:
    case TMarkClass::Controls:
    case TMarkClass::Mojibake:
        return TSeverity::Warning;
    case TMarkClass::Spaces:
    case TMarkClass::Typography:
    case TMarkClass::NonAscii:
        return TSeverity::Information;
    }
    // Reached only for a value outside the listed enumerators.
    return TSeverity::Warning;
}

QString NotJudgedReason(std::string_view text)
{
    // The size test comes before the NUL scan, and MaxJudgedSize >> 20 gives 256 for the message.
    if (text.size() > MaxJudgedSize)
        return QStringLiteral("larger than %1 MiB").arg(MaxJudgedSize >> 20);
    if (std::memchr(text.data(), '\0', text.size()))
        return QStringLiteral("binary content (it holds NUL bytes)");
    return {};
}

QJsonObject FindingDiagnostic(const TFinding &finding, TPositionCursor &cursor)
{
    const TLspPosition start = cursor.At(finding.Offset);
    // The end is the position just past the unit's last byte, so the range covers exactly the
    // marked bytes.
    const TLspPosition end = cursor.At(finding.Offset + finding.Bytes.size());
    const std::string_view rule = FindingRule(finding);
    return Diagnostic(RangeJson(start, end), SeverityOf(rule), QString::fromLatin1(rule.data(), qsizetype(rule.size())),
                      QString::fromStdString(finding.Name));
}

QJsonArray DocumentDiagnostics(std::string_view text, const TDocumentFindings &found, TPositionEncoding encoding)
{
    QJsonArray diagnostics;
    const QString reason = NotJudgedReason(text);
    if (!reason.isEmpty()) {
        diagnostics.append(Diagnostic(StartRange(), TSeverity::Information, QStringLiteral("not-judged"),
                                      QStringLiteral("Sorvane does not check this document: ") + reason));
        return diagnostics;
    }
    // One cursor serves every finding of the document.
    TPositionCursor cursor(text, encoding);
    for (const TFinding &finding : found.Listed)
        diagnostics.append(FindingDiagnostic(finding, cursor));
    // With Total 1500 and 1000 listed, the note reads "first 1000 of 1500".
    if (found.Total > found.Listed.size())
        diagnostics.append(Diagnostic(StartRange(), TSeverity::Information, QStringLiteral("capped"),
                                      QStringLiteral("Sorvane shows the first %1 of %2 findings in this document")
                                          .arg(found.Listed.size())
                                          .arg(found.Total)));
    return diagnostics;
}

QJsonObject PublishParams(const QString &uri, int version, const QJsonArray &diagnostics)
{
    return {{QStringLiteral("uri"), uri}, {QStringLiteral("version"), version},
            {QStringLiteral("diagnostics"), diagnostics}};
}
