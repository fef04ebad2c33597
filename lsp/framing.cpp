/*
 * Splits the client's byte stream into message bodies and writes framed replies. Feed runs a small
 * state machine over each piece: bytes of a dropped body are skipped, bytes of a body in progress
 * go straight to the sink, and anything else is appended to the header until an empty line ends
 * it. StartBody then reads Content-Length and either opens a body or reports a bad header. Without
 * an outside sink, TQueue collects whole bodies, and null arrays for bad headers, for Take.
 * TFrameWriter writes each header and body under one mutex, retrying interrupted and partial
 * writes.
 */
#include "framing.h"

#include "asciicase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>
#include <unistd.h>

namespace {

// The header ends at an empty line; clients send CRLF, a lone LF is taken
// too.
std::size_t HeaderEnd(const std::string &header, std::size_t &endLength)
{
    const std::size_t crlf = header.find("\r\n\r\n");
    const std::size_t lf = header.find("\n\n");
    // The earlier ending counts. In "a\n\nb\r\n\r\n" the lf search finds 1 and the crlf search
    // finds 4, so the lone-LF ending at 1 is taken, with length 2.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf)) {
        endLength = 4;
        return crlf;
    }
    endLength = 2;
    return lf;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The longest header taken in: a client that never ends its header does
// not make the server hold its input.
constexpr std::size_t MaxHeader = 64 << 10;

} // namespace

bool TFrameReader::Feed(const char *data, std::size_t size)
{
    while (size > 0) {
        if (FSkip > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(FSkip, size));
            FSkip -= n;
            data += n;
            size -= n;
            continue;
        }
        if (FLeft > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(FLeft, size));
            FSink->BodyBytes(data, n);
            FLeft -= n;
            data += n;
            size -= n;
            // With nothing left the body is whole; a sink answering false ends Feed, and the rest
            // of this piece is not read.
            if (FLeft == 0 && !FSink->BodyEnds())
                return false;
            continue;
        }
        // Header bytes: take them up to the empty line.
        const std::size_t before = FHeader.size();
        // The whole rest of the piece is appended, since where the header ends is not yet known;
        // before lets the bytes past the empty line be given back to data below.
        FHeader.append(data, size);
        std::size_t endLength = 0;
        const std::size_t end = HeaderEnd(FHeader, endLength);
        if (end == std::string::npos) {
            // The limit is checked only while no ending has been found. The held bytes are dropped
            // and reported, and whatever comes next is read as a new header.
            if (FHeader.size() > MaxHeader) {
                FSink->BadHeader();
                FHeader.clear();
            }
            return true;
        }
        // used counts only this piece's bytes. With 10 bytes held before and a CRLF ending found
        // at 12, 12 + 4 - 10 = 6 bytes of data are consumed. It is always at least 1, since the
        // held bytes had no ending.
        const std::size_t used = end + endLength - before;
        const std::string header = FHeader.substr(0, end);
        FHeader.clear();
        data += used;
        size -= used;
        // After a bad header the reading goes on with the next bytes. A length of 0 has no body
        // bytes to wait for, so it ends at once.
        if (!StartBody(header)) {
            FSink->BadHeader();
        } else if (FLeft == 0 && !FSink->BodyEnds()) {
            return false;
        }
    }
    return true;
}

bool TFrameReader::StartBody(const std::string &header)
{
    std::optional<std::uint64_t> length;
    std::size_t at = 0;
    // The <= reads a last line that has no newline; at then passes the size by one, and the loop
    // stops.
    while (at <= header.size()) {
        std::size_t next = header.find('\n', at);
        if (next == std::string::npos)
            next = header.size();
        const std::string_view line = std::string_view(header).substr(at, next - at);
        at = next + 1;
        const std::size_t colon = line.find(':');
        // The name is matched without case. Lines without a colon and other fields are passed
        // over, and if Content-Length repeats, the last value counts.
        if (colon == std::string_view::npos || AsciiLower(line.substr(0, colon)) != "content-length")
            continue;
        // The number, with blanks around it.
        const char *value = line.data() + colon + 1;
        const char *end = line.data() + line.size();
        while (value < end && IsBlank(*value))
            ++value;
        std::uint64_t number = 0;
        const auto [stop, error] = std::from_chars(value, end, number);
        // Trailing blanks are allowed, the CR of a CRLF line among them, so "12 \r" gives 12.
        // "12x", an empty value, a sign, or a number too large for 64 bits all fail.
        if (error != std::errc() || !std::all_of(stop, end, IsBlank))
            return false;
        length = number;
    }
    if (!length)
        return false;
    // An over-long body is not kept: FSkip makes Feed pass over its bytes, and the false return
    // gets the message answered as a bad header.
    if (*length > MaxBody) {
        FSkip = *length;
        return false;
    }
    FSink->BodyStarts(std::size_t(*length));
    FLeft = *length;
    return true;
}

TFrameReader::TItem TFrameReader::Take(QByteArray &body)
{
    if (FQueue.FReady.empty())
        return TItem::None;
    body = std::move(FQueue.FReady.front());
    FQueue.FReady.pop_front();
    // A bad header is queued as a default, null QByteArray. An empty body is made non-null in
    // BodyStarts, so the two stay apart.
    return body.isNull() ? TItem::BadHeader : TItem::Body;
}

void TFrameReader::TQueue::BodyStarts(std::size_t length)
{
    // An empty body is an empty array, not a null one (a bad header).
    FBody = length == 0 ? QByteArray("") : QByteArray(qsizetype(length), Qt::Uninitialized);
    FFilled = 0;
}

void TFrameReader::TQueue::BodyBytes(const char *data, std::size_t size)
{
    // Feed hands over at most FLeft bytes per body, so FFilled never passes the length given to
    // BodyStarts.
    std::memcpy(FBody.data() + FFilled, data, size);
    FFilled += size;
}

bool TFrameReader::TQueue::BodyEnds()
{
    FReady.push_back(std::exchange(FBody, QByteArray()));
    return true;
}

bool TFrameWriter::Write(const QByteArray &body)
{
    std::lock_guard lock(FMutex);
    return WriteLocked(body);
}

bool TFrameWriter::WriteLocked(const QByteArray &body)
{
    const QByteArray header = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    for (const QByteArray *part : {&header, &body}) {
        const char *data = part->constData();
        std::size_t left = std::size_t(part->size());
        while (left > 0) {
            const ssize_t written = ::write(FHandle, data, left);
            // A write cut by a signal is tried again, and a partial write moves on by the bytes
            // taken. Zero, or any other error, means the output is gone.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            left -= std::size_t(written);
        }
    }
    return true;
}
