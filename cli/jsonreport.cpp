/*
 * Writes each file's report to stdout as one line of JSON. BeginFile opens the file's object and
 * its findings array, each Finding appends one finding object, and EndFile closes the array, adds
 * the counts and ends the line. FFirstFinding, reset by BeginFile, decides whether a finding needs
 * a leading comma, so each file needs BeginFile, then its Findings, then EndFile in that order.
 * FileError writes a complete object of its own. Every text value passes through JsonString, which
 * first makes it UTF-8.
 */
#include "jsonreport.h"

#include "asciicase.h"
#include "options.h"

#include <QString>
#include <algorithm>

namespace {

void Print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string Field(const char *name, std::uint64_t value)
{
    return std::string(",\"") + name + "\":" + std::to_string(value);
}

// All-ASCII bytes are returned unchanged without a Qt round trip; anything else goes through
// QString::fromUtf8, which puts U+FFFD in place of invalid sequences, and back to UTF-8.
std::string ValidUtf8(std::string_view bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; }))
        return std::string(bytes);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

// "file", and for a name that is not UTF-8 (its "file" then holds U+FFFD
// where its bytes are not) also "fileBytes", every byte of it in hex.
std::string FileFields(const std::string &file)
{
    const std::string_view name = DisplayName(file);
    std::string fields = "\"file\":" + JsonString(name);
    // Only a name holding bytes that are not UTF-8 comes back changed from the conversion, so the
    // comparison alone tells whether "fileBytes" is needed.
    if (ValidUtf8(name) != name)
        fields += ",\"fileBytes\":\"" + HexBytes(name) + '"';
    return fields;
}

} // namespace

std::string JsonString(std::string_view bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : ValidUtf8(bytes)) {
        const auto value = std::uint8_t(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (value < 0x20) {
            text += "\\u00";
            text += Digits[value >> 4];
            text += Digits[value & 15];
        } else {
            text += c;
        }
    }
    return text + '"';
}

void TJsonReport::BeginFile(const std::string &file, TEncoding encoding)
{
    const char *name = encoding == TEncoding::Utf8 ? "utf-8" : "bytes";
    Print("{" + FileFields(file) + ",\"encoding\":\"" + name + "\",\"findings\":[");
    FFirstFinding = true;
}

void TJsonReport::Finding(const std::string &, const TFinding &finding)
{
    std::string object = FFirstFinding ? "{" : ",{";
    FFirstFinding = false;
    // Field starts with a comma for the fields that follow others; substr(1) drops it from "line",
    // the object's first field.
    object += Field("line", finding.Line).substr(1) + Field("column", finding.Column)
        + Field("offset", finding.Offset) + ",\"name\":" + JsonString(finding.Name) + ",\"bytes\":\""
        + HexBytes(finding.Bytes) + "\",\"class\":\"" + finding.Class + '"';
    if (finding.Replacement)
        object += ",\"replacement\":" + JsonString(*finding.Replacement);
    if (!finding.Left.empty())
        object += ",\"left\":" + JsonString(finding.Left);
    Print(object + '}');
}

void TJsonReport::EndFile(const std::string &, const TFileSummary &summary)
{
    std::string counts = "]" + Field("marked", summary.Marked) + Field("listed", summary.Listed);
    // Only fix runs report "replaced", "left" and "dryRun"; a check run stops at "marked" and
    // "listed".
    if (FKind != TRunKind::Check)
        counts += Field("replaced", summary.Replaced) + Field("left", summary.Left)
            + (FKind == TRunKind::DryRun ? ",\"dryRun\":true" : ",\"dryRun\":false");
    if (summary.Detected.Known())
        counts += ",\"detected\":" + JsonString(AsciiLower(summary.Detected.Name))
            + Field("detectedConfidence", std::uint64_t(summary.Detected.Confidence));
    if (!summary.Error.empty())
        counts += ",\"error\":" + JsonString(summary.Error);
    Print(counts + "}\n");
}

void TJsonReport::FileError(const std::string &file, const std::string &reason)
{
    Print("{" + FileFields(file) + ",\"error\":" + JsonString(reason) + "}\n");
}
