// The protocol's framing: each message is a header of "Name: value" lines
// ending in an empty line, the one that counts being Content-Length, and
// then that many bytes of JSON.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// Cuts the bytes read from the client into message bodies. Bytes come in
// pieces of any size; a body is handed out once all of it is there.
class TFrameReader {
public:
    // The largest body taken in; a longer one is read past and dropped.
    static constexpr std::uint64_t MaxBody = std::uint64_t(1) << 30;

    // What Take found next, in the order of the input.
    enum class TItem {
        None,      // no message is complete yet
        Body,      // a message's body
        BadHeader, // a header that could not be read (no Content-Length, a
                   // bad number, a body over the limit): a message that is
                   // answered with a parse error
    };

    void Feed(const char *data, std::size_t size);
    TItem Take(QByteArray &body);
    // Whether bytes of an unfinished message are waiting (input that ends
    // then was cut short).
    bool Unfinished() const { return !FHeader.empty() || FInBody; }

private:
    // Reads the header's fields; false when it has no usable length.
    bool StartBody(const std::string &header);

    std::string FHeader;       // the header read so far
    bool FInBody = false;
    QByteArray FBody;          // the body being filled
    std::size_t FFilled = 0;
    std::uint64_t FSkip = 0;   // bytes of a dropped body still to pass
    // Complete bodies, and null arrays for bad headers, in order.
    std::deque<QByteArray> FReady;
};

// Writes framed messages to a file descriptor; the server's threads share
// one, and a message is always written whole.
class TFrameWriter {
public:
    explicit TFrameWriter(int handle) : FHandle(handle) {}

    // Writes the body with its header; false when the output is gone.
    bool Write(const QByteArray &body);
    // The same, only while stillWanted() holds, asked with the writer
    // locked: a message decided on by one thread is not sent after another
    // made it stale.
    template <typename TCheck> bool WriteIf(const QByteArray &body, TCheck stillWanted)
    {
        std::lock_guard lock(FMutex);
        return !stillWanted() || WriteLocked(body);
    }

private:
    bool WriteLocked(const QByteArray &body);

    int FHandle;
    std::mutex FMutex;
};
