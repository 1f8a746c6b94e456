#pragma once

// Sends one framed message (FrameFormat.h) over a non-blocking stream as the
// stream takes it, without ever waiting: the owner calls Send whenever the
// stream is writable. The frame goes out in pieces of FrameFormat::kPiece bytes;
// the payload is read from its source piece by piece and digested on the way.

#include "Utils/MD5.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/Network/FrameSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class FrameSender
{
public:
    enum Progress
    {
        SENDING, // more to send; the stream took what it could
        SENT,    // the whole frame went out
        FAILED   // the stream or the source failed (see the error number)
    };

    // The source is owned; a payload over FrameFormat::kMaxPayload fails the first Send.
    // digest: the payload's MD5 digest when it is known already (a file that
    // arrived in a frame whose digest was checked), so that it is not worked out
    // again; null to digest the payload as it goes.
    explicit FrameSender(std::unique_ptr<FrameSource> source, const unsigned char* digest = nullptr);
    FrameSender(const FrameSender&) = delete;
    FrameSender& operator=(const FrameSender&) = delete;

    // Writes what the stream takes now, at most maxBytes. error: the system's error
    // number of a failed send, EIO when the source could not be read, EMSGSIZE for
    // a payload over the limit.
    Progress Send(int descriptor, size_t maxBytes, int& error);
    uint32_t GetLength() const { return m_Length; }

private:
    // Builds the next piece from the header, the payload and the trailer; false
    // when the source failed.
    bool FillPiece();

    std::unique_ptr<FrameSource> m_Source;
    uint32_t m_Length;
    bool m_TooLong;
    uint64_t m_FrameSize;
    // Bytes of the frame put into pieces so far.
    uint64_t m_Built = 0;
    unsigned char m_Piece[FrameFormat::kPiece];
    size_t m_PieceSize = 0;
    size_t m_PieceSent = 0;
    unsigned char m_Header[FrameFormat::kHeaderSize];
    unsigned char m_Trailer[FrameFormat::kTrailerSize];
    bool m_TrailerReady = false;
    // The payload is digested as it goes (false: the trailer is ready from the start).
    bool m_Digesting;
    MD5Context m_Digest;
};
