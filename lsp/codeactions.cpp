/*
 * Builds the quick fixes a protocol client offers for a requested range. CodeActions rescans from
 * column 0 of the range's first line to the start of the line after its end, and keeps the
 * findings whose unit touches the range. A finding with a substitution gets a preferred single
 * replacement and a document-wide replacement, offered once per name; that replacement rests on a
 * whole-document scan done at most once per request. Each finding whose unit is one valid code
 * point, in a language with a known comment syntax, also gets an allowance comment above its line.
 * A set of offered titles stops these last two from repeating within one request.
 */
#include "codeactions.h"

#include "commentsyntax.h"
#include "diagnostics.h"
#include "documentfindings.h"
#include "markscanner.h"
#include "utf8rules.h"
#include "utf8sequence.h"

#include <QJsonObject>
#include <QSet>
#include <optional>

namespace {

QString Utf8Text(std::string_view text)
{
    // The size is passed explicitly because a string_view need not end in a NUL byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QJsonObject TextEdit(const QJsonObject &range, const QString &newText)
{
    return {{QStringLiteral("range"), range}, {QStringLiteral("newText"), newText}};
}

QJsonObject QuickFix(const QString &title, const QJsonObject &diagnostic, const QString &uri, const QJsonArray &edits,
                     bool preferred)
{
    // A single-file WorkspaceEdit: the "changes" map holds one entry keyed by the document's uri.
    QJsonObject action{{QStringLiteral("title"), title},
                       {QStringLiteral("kind"), QStringLiteral("quickfix")},
                       {QStringLiteral("diagnostics"), QJsonArray{diagnostic}},
                       {QStringLiteral("edit"), QJsonObject{{QStringLiteral("changes"), QJsonObject{{uri, edits}}}}}};
    if (preferred)
        action.insert(QStringLiteral("isPreferred"), true);
    return action;
}

// "U+00A0" for a finding that is one character; empty for invalid bytes,
// which cannot be allowed.
std::string CodePointOf(const TFinding &finding)
{
    const TUtf8Sequence sequence =
        DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(finding.Bytes.data()), finding.Bytes.size());
    // A unit of more than one code point decodes as a valid sequence shorter than its bytes, and
    // is refused like invalid bytes.
    if (sequence.Invalid != TInvalidUtf8::None || sequence.Length != finding.Bytes.size())
        return {};
    return CodePointLabel(sequence.CodePoint);
}

// The line end of the line holding offset, for a line put before it.
std::string_view LineEndAt(std::string_view text, std::size_t offset)
{
    const std::size_t next = NextLineStart(text, offset);
    // The inserted line copies the finding's line ending, checking "\r\n" before a lone "\r" or
    // "\n". When the byte before the next line start is no line break, "\n" is used.
    if (next >= 2 && text.substr(next - 2, 2) == "\r\n")
        return "\r\n";
    if (next >= 1 && (text[next - 1] == '\n' || text[next - 1] == '\r'))
        return text.substr(next - 1, 1);
    return "\n";
}

// Leading spaces and tabs are copied so the comment lines up with the line it allows.
std::string_view IndentAt(std::string_view text, std::size_t lineStart)
{
    std::size_t end = lineStart;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return text.substr(lineStart, end - lineStart);
}

QString QuotedReplacement(const std::string &replacement)
{
    // An empty substitution deletes the unit and is titled "with nothing"; any other is quoted, as
    // in Replace X with "-".
    return replacement.empty() ? QStringLiteral("nothing") : QLatin1Char('"') + Utf8Text(replacement) + QLatin1Char('"');
}

} // namespace

QJsonArray CodeActions(const QString &uri, const TOpenDocument &document, const TCheckRules &rules,
                       TPositionEncoding encoding, TLspPosition start, TLspPosition end)
{
    const std::string_view text = document.View();
    // A document that is not judged has only its "not-judged" diagnostic, so it gets no actions.
    if (!NotJudgedReason(text).isEmpty())
        return {};
    const std::size_t from = OffsetAt(text, start, encoding);
    // Clamping makes a reversed range an empty one at from, so the loop's test still works.
    const std::size_t to = std::max(from, OffsetAt(text, end, encoding));
    const TMarkScanner scanner(TEncoding::Utf8, rules);
    TFindingSearch window;
    // The window covers whole lines, so units at the range's edges are scanned complete.
    window.From = OffsetAt(text, {start.Line, 0}, encoding);
    window.To = NextLineStart(text, to);
    window.WithSubstitutions = true;
    const TDocumentFindings found = FindInDocument(text, scanner, window);

    QJsonArray actions;
    QSet<QString> offered;
    std::optional<TDocumentFindings> everything;
    TPositionCursor cursor(text, encoding);
    for (const TFinding &finding : found.Listed) {
        const std::size_t unitEnd = finding.Offset + finding.Bytes.size();
        // Both ends are inclusive, so a caret with from equal to to right after a unit still gets
        // that unit's fixes.
        if (unitEnd < from || finding.Offset > to)
            continue;
        const TLspPosition lineStart{cursor.At(finding.Offset).Line, 0};
        const std::size_t lineStartOffset = cursor.LineStart();
        const QJsonObject diagnostic = FindingDiagnostic(finding, cursor);
        const QString name = QString::fromStdString(finding.Name);
        if (finding.Replacement) {
            const QString newText = Utf8Text(*finding.Replacement);
            actions.append(QuickFix(QStringLiteral("Replace %1 with %2").arg(name, QuotedReplacement(*finding.Replacement)),
                                    diagnostic, uri,
                                    QJsonArray{TextEdit(diagnostic.value(QLatin1String("range")).toObject(), newText)},
                                    true));
            const QString fixAll = QStringLiteral("Fix all like this in the document: %1").arg(name);
            if (!offered.contains(fixAll)) {
                offered.insert(fixAll);
                // The whole-document scan runs at most once per request, the first time a
                // document-wide fix is needed.
                if (!everything) {
                    TFindingSearch all;
                    all.WithSubstitutions = true;
                    everything = FindInDocument(text, scanner, all);
                }
                QJsonArray edits;
                TPositionCursor allCursor(text, encoding);
                for (const TFinding &same : everything->Listed) {
                    // Units are matched by their bytes, not their name, and only those with a
                    // substitution become edits. The title then carries their count, such as
                    // "(3)".
                    if (same.Bytes != finding.Bytes || !same.Replacement)
                        continue;
                    const TLspPosition a = allCursor.At(same.Offset);
                    const TLspPosition b = allCursor.At(same.Offset + same.Bytes.size());
                    edits.append(TextEdit(RangeJson(a, b), newText));
                }
                actions.append(QuickFix(QStringLiteral("%1 (%2)").arg(fixAll).arg(edits.size()), diagnostic, uri,
                                        edits, false));
            }
        }
        const std::string codePoint = CodePointOf(finding);
        const std::optional<std::string> comment = codePoint.empty()
                                                       ? std::nullopt
                                                       : AllowanceComment(document.LanguageId.toStdString(), codePoint);
        const QString allow = QStringLiteral("Allow %1 on this line").arg(QString::fromStdString(codePoint));
        // The key adds the line number, so one character gets one allowance per line, even when it
        // occurs twice on the same line.
        if (comment && !offered.contains(allow + QString::number(lineStart.Line))) {
            offered.insert(allow + QString::number(lineStart.Line));
            // The inserted text is a whole line put at column 0 of the finding's line, pushing
            // that line down: indentation, comment, then line ending.
            const std::string line = std::string(IndentAt(text, lineStartOffset)) + *comment
                                     + std::string(LineEndAt(text, finding.Offset));
            actions.append(QuickFix(allow, diagnostic, uri,
                                    QJsonArray{TextEdit(RangeJson(lineStart, lineStart), Utf8Text(line))}, false));
        }
    }
    return actions;
}
