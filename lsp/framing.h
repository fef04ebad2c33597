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

// Where a TFrameReader puts each message as it reads it.
class TFrameSink {
public:
    virtual ~TFrameSink() = default;
    // A body of length bytes starts; its bytes follow, in pieces.
    virtual void BodyStarts(std::size_t length) = 0;
    virtual void BodyBytes(const char *data, std::size_t size) = 0;
    // The body is complete. False stops the reading: the bytes fed after
    // it are not looked at.
    virtual bool BodyEnds() = 0;
    // A header that could not be read (no Content-Length, a bad number, a
    // body over the limit): a message that is answered with a parse error.
    virtual void BadHeader() = 0;
};

// Cuts the bytes read from the client into message bodies. Bytes come in
// pieces of any size; a body goes to the sink as its bytes come, or, with
// no sink, is handed out by Take once all of it is there.
class TFrameReader {
public:
    // The largest body taken in; a longer one is read past and dropped.
    static constexpr std::uint64_t MaxBody = std::uint64_t(1) << 30;

    // What Take found next, in the order of the input.
    enum class TItem {
        None,      // no message is complete yet
        Body,      // a message's body
        BadHeader, // a header that could not be read
    };

    TFrameReader() : FSink(&FQueue) {}
    explicit TFrameReader(TFrameSink &sink) : FSink(&sink) {}
    TFrameReader(const TFrameReader &) = delete;
    TFrameReader &operator=(const TFrameReader &) = delete;

    // False once the sink stopped the reading.
    bool Feed(const char *data, std::size_t size);
    // Without a sink: the next complete body, or bad header.
    TItem Take(QByteArray &body);
    // Whether bytes of an unfinished message are waiting (input that ends
    // then was cut short).
    bool Unfinished() const { return !FHeader.empty() || FLeft > 0; }

private:
    // Keeps whole bodies for Take: complete ones, and null arrays for bad
    // headers, in order.
    class TQueue final : public TFrameSink {
    public:
        void BodyStarts(std::size_t length) override;
        void BodyBytes(const char *data, std::size_t size) override;
        bool BodyEnds() override;
        void BadHeader() override { FReady.emplace_back(); }

        QByteArray FBody;
        std::size_t FFilled = 0;
        std::deque<QByteArray> FReady;
    };

    // Reads the header's fields; false when it has no usable length.
    bool StartBody(const std::string &header);

    TQueue FQueue;
    TFrameSink *FSink;
    std::string FHeader;       // the header read so far
    std::uint64_t FLeft = 0;   // bytes of the body still to come
    std::uint64_t FSkip = 0;   // bytes of a dropped body still to pass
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
