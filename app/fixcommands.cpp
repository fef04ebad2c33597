/*
 * Carries out the fix commands on the editor's bytes through the marking mode held by the
 * statistics object, and turns each outcome into status text. Each command reads the unit at the
 * cursor and checks in turn whether it may act, returning a refusal sentence when it may not. Byte
 * changes go through Replace, which wraps them in one TUserAction so each is a single undo step.
 * FixAll and ConvertToUtf8 rebuild the whole document and replace only the middle span that
 * DifferenceOf finds differs.
 */
#include "fixcommands.h"

#include "documentstatistics.h"
#include "encodingguess.h"
#include "hexeditor.h"
#include "inifile.h"
#include "mojibake.h"
#include "settingsfile.h"
#include "utf8join.h"

#include <algorithm>
#include <iterator>

namespace {

// Begins one user action and ends it however the scope is left, so that
// everything changed in between is one undo step.
class TUserAction {
public:
    explicit TUserAction(TCustomHexEditor *editor) : FEditor(editor) { FEditor->BeginUserAction(); }
    ~TUserAction() { FEditor->EndUserAction(); }
    // Copying is deleted because a copy would end the same user action a second time.
    TUserAction(const TUserAction &) = delete;
    TUserAction &operator=(const TUserAction &) = delete;

private:
    TCustomHexEditor *FEditor;
};

// Where the old document and the new content differ: the bytes before
// (Prefix) and after (Suffix) that both share.
struct TDifference {
    std::size_t Prefix = 0;
    std::size_t Suffix = 0;
};

// Compares the document, held as ordered pieces, with one flat buffer. Example: old pieces
// "ab","cd" against new "abXd": the first piece matches fully, the second stops at 'c', so Prefix
// is 2; backward, 'd' matches and 'c' differs from 'X', so Suffix is 1, leaving old [2,3) and new
// [2,3) to replace.
TDifference DifferenceOf(const TDocumentSpans &spans, const std::uint8_t *data, std::size_t size)
{
    TDifference difference;
    const std::size_t oldSize = TotalSize(spans);
    // Forward over the pieces in order.
    for (const TByteSpan &piece : spans) {
        // A piece is compared only as far as the new buffer has bytes left; Prefix never exceeds
        // size, so the subtraction cannot wrap.
        const std::size_t n = std::min(piece.Size, size - difference.Prefix);
        const auto mismatch = std::mismatch(piece.Data, piece.Data + n, data + difference.Prefix);
        difference.Prefix += std::size_t(mismatch.first - piece.Data);
        // The scan stops at the first differing byte or at the end of the new buffer; only a fully
        // matched piece lets it go on.
        if (mismatch.first != piece.Data + n || n < piece.Size)
            break;
    }
    // Backward over the pieces in reverse, never into the shared prefix.
    const std::size_t limit = std::min(oldSize, size) - difference.Prefix;
    for (auto piece = spans.rbegin(); piece != spans.rend(); ++piece) {
        const std::size_t n = std::min(piece->Size, limit - difference.Suffix);
        const auto oldEnd = std::make_reverse_iterator(piece->Data + piece->Size);
        const auto newEnd = std::make_reverse_iterator(data + size - difference.Suffix);
        const auto mismatch = std::mismatch(oldEnd, oldEnd + std::ptrdiff_t(n), newEnd);
        difference.Suffix += std::size_t(mismatch.first - oldEnd);
        if (mismatch.first != oldEnd + std::ptrdiff_t(n) || n < piece->Size)
            break;
    }
    return difference;
}

QString Quoted(const std::string &text)
{
    return text.empty() ? QStringLiteral("nothing") : QStringLiteral("\"%1\"").arg(QString::fromStdString(text));
}

} // namespace

const TMarkingMode &TFixCommands::Mode() const
{
    return FStatistics->Marking();
}

TMarkUnit TFixCommands::UnitAtCursor() const
{
    const int pos = FEditor->GetCursorPos();
    return Mode().UnitAt(FEditor->DataSpans(), std::size_t(std::max(pos, 0)));
}

QString TFixCommands::Name(const TMarkUnit &unit) const
{
    return QString::fromStdString(Mode().ValueName(unit.Value));
}

QString TFixCommands::WholeCharacterRefusal(const TMarkUnit &unit) const
{
    const std::string note = Mode().WholeCharacterNote(FEditor->DataSpans(), unit.Start);
    if (note.empty())
        return {};
    const QString byte = QStringLiteral("%1").arg(unit.Value.Byte, 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("0x%1 is %2; press Ctrl+U to fix characters").arg(byte, QString::fromStdString(note));
}

QString TFixCommands::CannotChange(const TMarkUnit &unit, std::size_t newLength) const
{
    if (!unit.Marked)
        return QStringLiteral("No marked %1 at the cursor").arg(QLatin1String(Mode().UnitNoun()));
    if (FEditor->ReadOnlyView())
        return QStringLiteral("The document is read-only");
    // A replacement of the same length passes even where CanInsert is false, since it only
    // overwrites bytes.
    if (newLength != unit.Length && !FEditor->CanInsert())
        return QStringLiteral("The document's size may not change");
    return {};
}

void TFixCommands::Replace(std::size_t start, std::size_t length, const std::uint8_t *data, std::size_t count)
{
    const TUserAction action(FEditor);
    // An empty range means a pure insertion of the bytes at start.
    if (length == 0) {
        FEditor->InsertBuffer(data, int(count), int(start));
        return;
    }
    // The selection is inclusive: length 3 from offset 10 selects 10 through 12, which is then
    // deleted when count is 0 or overwritten otherwise.
    FEditor->SelectRange(int(start), int(start + length - 1));
    if (count == 0)
        FEditor->DeleteSelection();
    else
        FEditor->ReplaceSelection(data, int(count));
}

bool TFixCommands::RemovalJoins(const TMarkUnit &unit) const
{
    if (Mode().Encoding() != TEncoding::Utf8)
        return false;
    // Up to four bytes before the unit and three after it are gathered across pieces; fewer are
    // passed near the ends, e.g. a unit at offset 2 gives only bytes 0 and 1 before it.
    const TDocumentSpans spans = FEditor->DataSpans();
    const std::size_t size = TotalSize(spans);
    std::uint8_t before[4];
    std::uint8_t after[3];
    std::size_t beforeCount = 0;
    std::size_t afterCount = 0;
    for (std::size_t pos = unit.Start - std::min<std::size_t>(unit.Start, 4); pos < unit.Start; ++pos)
        before[beforeCount++] = ByteAt(spans, pos);
    for (std::size_t pos = unit.Start + unit.Length; pos < size && afterCount < sizeof after; ++pos)
        after[afterCount++] = ByteAt(spans, pos);
    return Utf8UnitsWouldJoin(before, beforeCount, after, afterCount);
}

TFixCommands::TSubstitutionTarget TFixCommands::SubstitutionAtCursor() const
{
    TSubstitutionTarget target{UnitAtCursor(), nullptr, {}, {}};
    const TMarkUnit &unit = target.Unit;
    target.Replacement = unit.Marked ? Mode().Substitution(unit.Value) : nullptr;
    target.WholeCharacter = unit.Marked ? WholeCharacterRefusal(unit) : QString();
    // A marked unit without a substitution is refused by name; otherwise CannotChange decides,
    // with the size change measured against the replacement's length, or 0 when there is none.
    if (unit.Marked && !target.Replacement)
        target.Refusal = QStringLiteral("No substitution for %1 in [Substitutions]").arg(Name(unit));
    else
        target.Refusal = CannotChange(unit, target.Replacement ? target.Replacement->size() : 0);
    return target;
}

QString TFixCommands::Fix()
{
    const TSubstitutionTarget target = SubstitutionAtCursor();
    if (!target.Refusal.isEmpty())
        return target.Refusal;
    // Refusal is checked before the whole-character note, and an empty Refusal implies a marked
    // unit with a non-null Replacement, because CannotChange refuses unmarked units and a missing
    // substitution is refused above.
    if (!target.WholeCharacter.isEmpty())
        return target.WholeCharacter;
    const TMarkUnit &unit = target.Unit;
    const std::string &replacement = *target.Replacement;
    // "Fix all" leaves such a removal out as well.
    if (replacement.empty() && RemovalJoins(unit))
        return QStringLiteral("Removing %1 here would join the invalid bytes around it into a character")
            .arg(Name(unit));
    Replace(unit.Start, unit.Length, reinterpret_cast<const std::uint8_t *>(replacement.data()), replacement.size());
    // The search for the next marked unit starts right after the new bytes, so the replacement is
    // not found again; with none left, the cursor stays there, capped at the document size.
    const std::size_t after = unit.Start + replacement.size();
    const std::ptrdiff_t next = Mode().FindNext(FEditor->DataSpans(), after);
    FEditor->ResetSelection(true);
    FEditor->Seek(int(next >= 0 ? std::size_t(next) : std::min(after, std::size_t(FEditor->DataSize()))), 0);
    const QString done = QStringLiteral("Fixed %1: now %2").arg(Name(unit), Quoted(replacement));
    return next >= 0 ? done
                     : done + QStringLiteral("; no marked %1 after it").arg(QLatin1String(Mode().UnitNoun()));
}

QString TFixCommands::FixAll()
{
    const TSubstitutionTarget target = SubstitutionAtCursor();
    if (!target.Refusal.isEmpty())
        return target.Refusal;
    const TMarkUnit &unit = target.Unit;
    const std::string &replacement = *target.Replacement;
    const TDocumentSpans spans = FEditor->DataSpans();
    // Counts every occurrence of the byte in the whole document before fixing, so that those
    // FixAll left alone can be reported; a character value counts 0 and gets no such note.
    const std::size_t present =
        unit.Value.IsByte ? CountInByteClass(spans, 0, TotalSize(spans), TByteSet::Of(unit.Value.Byte)) : 0;
    // The fixed document is built in result.Bytes, and result.Count gives the number reported as
    // fixed; the editor is not touched yet.
    const TFixAllResult result = Mode().FixAll(spans, unit.Value, replacement);
    // Bytes of UTF-8 characters stay; say so when they are all there was.
    if (result.Count == 0 && !target.WholeCharacter.isEmpty())
        return target.WholeCharacter;
    const TDifference difference = DifferenceOf(spans, result.Bytes.Data(), result.Bytes.Size());
    const std::size_t oldLength = TotalSize(spans) - difference.Prefix - difference.Suffix;
    const std::size_t newLength = result.Bytes.Size() - difference.Prefix - difference.Suffix;
    // When the rebuilt document equals the old one, both lengths are 0 and nothing is replaced, so
    // no empty undo step is made.
    if (oldLength != 0 || newLength != 0)
        Replace(difference.Prefix, oldLength, result.Bytes.Data() + difference.Prefix, newLength);
    FEditor->ResetSelection(true);
    FEditor->Seek(int(std::min(unit.Start, std::size_t(FEditor->DataSize()))), 0);
    // Runs of mojibake repaired the same way, each with its own text.
    if (unit.Value.Char.Mojibake && !unit.Value.IsByte)
        return QStringLiteral("Repaired all %1 runs of %2")
            .arg(result.Count)
            .arg(QString::fromStdString(MojibakeEntry(unit.Value.Char.CodePoint).Kind));
    const QString done = QStringLiteral("Fixed all %1 of %2: now %3").arg(result.Count).arg(Name(unit), Quoted(replacement));
    // More bytes present than fixed means the rest sat inside UTF-8 characters, e.g. 5 present and
    // 3 fixed reports 2 left.
    if (unit.Value.IsByte && present > result.Count)
        return done + QStringLiteral("; %1 left inside UTF-8 characters: press Ctrl+U to fix characters")
                          .arg(present - result.Count);
    return done;
}

QString TFixCommands::ConvertToUtf8(const TConvertedText &conversion)
{
    const QString encoding = QString::fromStdString(DisplayEncodingName(conversion.Encoding));
    // Any unmapped sequence refuses the whole conversion; a trailing ellipsis shows there were
    // more sequences than listed offsets.
    if (conversion.Unmapped > 0) {
        QStringList offsets;
        for (const std::uint64_t offset : conversion.UnmappedOffsets)
            offsets << QStringLiteral("0x") + QString::number(offset, 16).toUpper();
        return QStringLiteral("Not converted: %1 byte sequence(s) that %2 does not map, at offset %3%4")
            .arg(conversion.Unmapped)
            .arg(encoding, offsets.join(QStringLiteral(", ")),
                 conversion.Unmapped > std::uint64_t(offsets.size()) ? QStringLiteral(", …") : QString());
    }
    if (FEditor->ReadOnlyView())
        return QStringLiteral("The document is read-only");
    const TDocumentSpans spans = FEditor->DataSpans();
    const std::uint8_t *data = conversion.Result.Data();
    const TDifference difference = DifferenceOf(spans, data, conversion.Result.Size());
    const std::size_t oldLength = TotalSize(spans) - difference.Prefix - difference.Suffix;
    const std::size_t newLength = conversion.Result.Size() - difference.Prefix - difference.Suffix;
    if (oldLength == newLength && oldLength == 0)
        return QStringLiteral("Nothing to convert: the document reads the same in UTF-8");
    if (oldLength != newLength && !FEditor->CanInsert())
        return QStringLiteral("The document's size may not change");
    Replace(difference.Prefix, oldLength, data + difference.Prefix, newLength);
    FEditor->ResetSelection(true);
    FEditor->Seek(0, 0);
    const QString mark = conversion.MarkChange == TByteOrderMark::Add      ? QStringLiteral(" with a byte-order mark")
                         : conversion.MarkChange == TByteOrderMark::Remove ? QStringLiteral(" without its byte-order mark")
                                                                           : QString();
    return QStringLiteral("Converted from %1 to UTF-8%2: %3 bytes, now %4 (Ctrl+Z undoes it)")
        .arg(encoding, mark)
        .arg(TotalSize(spans))
        .arg(conversion.Result.Size());
}

QString TFixCommands::Remove()
{
    const TMarkUnit unit = UnitAtCursor();
    // Length 0 means no unit at all; unlike the fix commands, Remove does not need the unit to be
    // marked.
    if (unit.Length == 0)
        return QStringLiteral("No %1 at the cursor").arg(QLatin1String(Mode().UnitNoun()));
    if (FEditor->ReadOnlyView())
        return QStringLiteral("The document is read-only");
    if (!FEditor->CanInsert())
        return QStringLiteral("The document's size may not change");
    if (const QString whole = WholeCharacterRefusal(unit); !whole.isEmpty())
        return whole;
    Replace(unit.Start, unit.Length, nullptr, 0);
    FEditor->ResetSelection(true);
    FEditor->Seek(int(std::min(unit.Start, std::size_t(FEditor->DataSize()))), 0);
    return QStringLiteral("Removed %1").arg(Name(unit));
}

QString TFixCommands::AllowValue()
{
    const TMarkUnit unit = UnitAtCursor();
    if (!unit.Marked)
        return QStringLiteral("No marked %1 at the cursor").arg(QLatin1String(Mode().UnitNoun()));
    if (!TMarkingMode::CanAllow(unit.Value))
        return QStringLiteral("Invalid UTF-8 cannot be allowed");
    // The value is allowed in the mode itself for this run only; the statistics object is then
    // told, and the editor repainted so the marks change at once.
    FStatistics->Marking().AllowForSession(unit.Value);
    FStatistics->MarkingChanged();
    FEditor->Invalidate();
    return QStringLiteral("%1 is allowed until the program ends").arg(Name(unit));
}

QString TFixCommands::AlwaysAllow(const QString &configFile)
{
    const TMarkUnit unit = UnitAtCursor();
    if (!unit.Marked)
        return QStringLiteral("No marked %1 at the cursor").arg(QLatin1String(Mode().UnitNoun()));
    if (unit.Value.IsByte)
        return QStringLiteral("\"Allow\" lists characters: switch to UTF-8 mode (Ctrl+U) to always allow one");
    if (!TMarkingMode::CanAllow(unit.Value))
        return QStringLiteral("Invalid UTF-8 cannot be allowed");
    // Only the code point is written to the file; it is also allowed in the running mode, so the
    // change shows without reloading settings.
    AddAllowedCodePoint(configFile, unit.Value.Char.CodePoint);
    FStatistics->Marking().AllowForSession(unit.Value);
    FStatistics->MarkingChanged();
    FEditor->Invalidate();
    return QStringLiteral("%1 is allowed: added to \"Allow\" in %2").arg(Name(unit), configFile);
}
