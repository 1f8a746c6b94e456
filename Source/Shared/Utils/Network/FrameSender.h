#pragma once

// Sends one framed message (FrameFormat.h) over a non-blocking stream as the
// stream takes it, without ever waiting: the owner calls Send whenever the
// stream is writable. The frame goes out in writes as large as the owner's
// budget and the source's blocks allow, the payload written from where its
// source holds it; a reader of the stream cannot tell how it was cut. Two writes
// keep the shape they had when frames went out in pieces of FrameFormat::kPiece
// bytes: the first carries the header with the payload's start, and the last is
// the frame's last piece whole (the payload's end with the whole trailer), so
// that a reader that reads a piece at a time finds the trailer in the read that
// ends the payload. The payload is digested on the way unless its digest is given.

#include "Utils/MD5.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/Network/FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FrameSender
{
public:
    enum Progress
    {
        SENDING, // more to send; the stream took what it could
        SENT,    // the whole frame went out
        FAILED   // the stream or the source failed (see the error number)
    };

    // A source that shows none of its bytes (FrameSource::View) is read into a
    // block of this size.
    static constexpr size_t kBlockBytes = 128 * 1024;

    // The source is owned; a payload over FrameFormat::kMaxPayload fails the first Send.
    // digest: the payload's MD5 digest when it is known already (a file that
    // arrived in a frame whose digest was checked), so that it is not worked out
    // again; null to digest the payload as it goes.
    explicit FrameSender(std::unique_ptr<FrameSource> source, const unsigned char* digest = nullptr);
    FrameSender(const FrameSender&) = delete;
    FrameSender& operator=(const FrameSender&) = delete;

    // Writes what the stream takes now, at most maxBytes, except that the frame's
    // last write goes whole (at most FrameFormat::kPiece bytes). error: the
    // system's error number of a failed send, EIO when the source could not be
    // read, EMSGSIZE for a payload over the limit.
    Progress Send(int descriptor, size_t maxBytes, int& error);
    uint32_t GetLength() const { return m_Length; }
    // Where the frame's last write starts, and how long the frame is.
    uint64_t GetLastWriteStart() const { return m_LastWriteStart; }
    uint64_t GetFrameSize() const { return m_FrameSize; }

private:
    // At most count bytes of the payload from offset (count set to how many),
    // digested once on the way; whole: all count of them. Null when the source
    // could not be read.
    const unsigned char* Payload(uint64_t offset, size_t& count, bool whole);

    std::unique_ptr<FrameSource> m_Source;
    uint32_t m_Length;
    bool m_TooLong;
    uint64_t m_FrameSize;
    uint64_t m_LastWriteStart;
    // Bytes of the frame the stream took.
    uint64_t m_Sent = 0;
    unsigned char m_Header[FrameFormat::kHeaderSize];
    unsigned char m_Trailer[FrameFormat::kTrailerSize];
    bool m_TrailerReady = false;
    // The payload is digested as it goes (false: the trailer is ready from the
    // start), up to m_Digested.
    bool m_Digesting;
    uint64_t m_Digested = 0;
    MD5Context m_Digest;
    // The payload's bytes read from a source that shows none, or the last write's
    // where the source's view ends within it.
    std::vector<unsigned char> m_Block;
    uint64_t m_BlockOffset = 0;
};
