/*
 * Converts a whole file to UTF-8 in two passes through block readers. The first pass guesses the
 * encoding when "auto" is asked for and tests whether the file already reads as UTF-8. The second
 * pass opens the file again, makes sure it is the same file by identity, and streams each block
 * through TUtf8Conversion into a save stream. The output is committed only when no byte sequence
 * was unmapped, the read ended without error and the file did not change, and each failure comes
 * back as an Error text.
 */
#include "convertfile.h"

#include "blockreader.h"
#include "encodingguess.h"
#include "filenames.h"
#include "report.h"
#include "streams.h"
#include "utf8conversion.h"
#include "utf8sequence.h"

#include <QByteArray>
#include <cstdio>
#include <new>

namespace {

// Whether the file, read to its end through the reader, is valid UTF-8.
bool ReadsAsUtf8(TBlockReader &reader)
{
    // Next is told how many bytes were used (at), so after a break the bytes from at onward can be
    // decoded again together with the next block.
    for (bool have = reader.Size() > 0 && reader.Error().empty(); have;) {
        const std::uint8_t *data = reader.Data();
        const std::size_t size = reader.Size();
        std::size_t at = 0;
        while (at < size) {
            // ASCII bytes are stepped over one at a time without decoding.
            if (data[at] < 0x80) {
                ++at;
                continue;
            }
            const TUtf8Sequence sequence = DecodeUtf8Sequence(data + at, size - at);
            if (sequence.Invalid == TInvalidUtf8::None) {
                at += sequence.Length;
                continue;
            }
            // A character the next block completes.
            if (sequence.Invalid == TInvalidUtf8::Truncated && at + sequence.Length == size && !reader.AtEnd())
                break;
            // Any other invalid sequence, including one truncated at the file's end, means the
            // file is not UTF-8.
            return false;
        }
        have = reader.Next(at);
    }
    return true;
}

std::string Hex(std::uint64_t value)
{
    char text[24];
    // For example, 4096 gives "0x1000".
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string UnmappedText(const TUtf8Conversion &conversion)
{
    const auto &offsets = conversion.UnmappedOffsets();
    // For example, "3 byte sequence(s) that X does not map, at offset 0x10, 0x2A, …": the offsets
    // kept can be fewer than the count, and the ellipsis marks the rest.
    std::string text = std::to_string(conversion.UnmappedCount()) + " byte sequence(s) that "
                       + DisplayEncodingName(conversion.Encoding()) + " does not map, at offset";
    for (std::size_t i = 0; i < offsets.size(); ++i)
        text += (i ? ", " : " ") + Hex(offsets[i]);
    if (conversion.UnmappedCount() > offsets.size())
        text += ", …";
    return text + "; nothing was converted";
}

TConversionOutcome Failed(std::string reason)
{
    return {{}, std::move(reason)};
}

} // namespace

TConversionOutcome ConvertFile(const std::string &file, const std::string &from, bool dryRun, TByteOrderMark mark)
{
    TBlockReader check;
    // A FIFO or a device would lose what is read from it, and cannot be
    // replaced by a converted copy: refused before a byte is read.
    if (!check.Open(file, true) || (!check.First() && !check.Error().empty()))
        return Failed(check.Error());
    std::string encoding = from;
    if (from == "auto") {
        const TEncodingGuess guess = GuessEncoding({TByteSpan{check.Data(), check.Size()}, TByteSpan{}});
        // A guess that is known but not sure is not acted on, so the user has to name the
        // encoding.
        if (guess.Known() && !guess.Sure())
            return Failed(DetectedText(guess) + "; name the encoding with --convert-from=ENC to convert it");
        encoding = guess.Name;
    }
    // The UTF-8 test comes before the empty-encoding refusal, so a valid UTF-8 file is left as it
    // is even when no encoding could be told.
    if (ReadsAsUtf8(check))
        return {"already UTF-8; left as it is", {}};
    if (!check.Error().empty())
        return Failed(check.Error());
    if (encoding.empty())
        return Failed("its encoding cannot be told; name it with --convert-from=ENC");

    try {
        TUtf8Conversion conversion(encoding);
        conversion.SetByteOrderMark(mark);
        TBlockReader reader;
        // The file is opened again because check has already been read to its end.
        if (!reader.Open(file, true) || (!reader.First() && !reader.Error().empty()))
            return Failed(reader.Error());
        // The second open must be the same file as the first, or the UTF-8 test and the guess
        // describe different bytes.
        if (!(reader.Identity() == check.Identity()))
            return Failed("another program changed it while it was read; it was left as it is");
        std::unique_ptr<TSaveFileStream> output;
        // A dry run has no output stream, but still converts every block to count the bytes and to
        // find unmapped sequences.
        if (!dryRun)
            output = std::make_unique<TSaveFileStream>(FileNameFromNative(QByteArray::fromStdString(file)));
        TByteBuffer converted;
        std::uint64_t written = 0;
        // Each block is used whole, and AtEnd lets the conversion finish a sequence left open at
        // the end of the file.
        for (bool have = reader.Size() > 0; have; have = reader.Next(reader.Size())) {
            converted.Clear();
            conversion.Convert(reader.Data(), reader.Size(), reader.AtEnd(), converted);
            // After the first unmapped sequence nothing more is written, and the stream is never
            // committed.
            if (output && conversion.UnmappedCount() == 0)
                output->Write(reinterpret_cast<const char *>(converted.Data()), std::int64_t(converted.Size()));
            written += converted.Size();
        }
        if (!reader.Error().empty())
            return Failed(reader.Error());
        if (conversion.UnmappedCount() > 0)
            return Failed(UnmappedText(conversion));
        if (!reader.ReadUnchanged())
            return Failed("another program changed it while it was read; it was left as it is");
        // Commit is given the identity that was read, so the saved copy replaces that same file.
        if (output)
            output->Commit(reader.Identity());
        const TByteOrderMark change = conversion.ByteOrderMarkChange();
        const std::string what = "from " + DisplayEncodingName(conversion.Encoding()) + " to UTF-8"
                                 + (change == TByteOrderMark::Add      ? " with a BOM"
                                    : change == TByteOrderMark::Remove ? " without its BOM"
                                                                       : "")
                                 + " ("
                                 + std::to_string(reader.Identity().Size) + " bytes, "
                                 + (dryRun ? "then " : "now ") + std::to_string(written) + ")";
        return {(dryRun ? "would be converted " : "converted ") + what, {}};
    } catch (const std::invalid_argument &error) {
        return Failed(error.what());
    } catch (const std::bad_alloc &) {
        return Failed("out of memory");
    } catch (const std::exception &error) {
        return Failed(error.what());
    }
}
