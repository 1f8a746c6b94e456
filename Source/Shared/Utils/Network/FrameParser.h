#pragma once

// Reads one framed message (FrameFormat.h) out of bytes as they come, without a
// socket and without waiting: the owner reads its stream as it can and feeds the
// bytes here. A wrong marker is seen as soon as its first bytes come; a length
// over FrameFormat::kMaxPayload is refused before any payload. Nothing is
// allocated for the payload: its bytes are handed back where they lie in what was fed.

#include "Utils/MD5.h"
#include "Utils/Network/FrameFormat.h"

#include <cstddef>
#include <cstdint>

class FrameParser
{
public:
    enum State
    {
        HEADER,   // the marker and the length are coming
        PAYLOAD,  // the length is known; the payload is coming
        TRAILER,  // the end marker and the digest are coming
        COMPLETE, // the frame came whole and its digest matched
        BAD       // a wrong marker, a length over the limit or a digest mismatch
    };
    // Why the frame is BAD.
    enum Problem
    {
        NO_PROBLEM,
        NOT_A_FRAME,  // it does not begin with the frame's marker
        TOO_LONG,     // its length is over FrameFormat::kMaxPayload
        WRONG_END,    // the end marker does not follow the payload
        WRONG_DIGEST, // the digest does not match the payload
    };

    // What one Feed took.
    struct Fed
    {
        // Bytes taken from those fed: none after the end of the frame.
        size_t consumed;
        // The payload's bytes among them, in order (null when none).
        const unsigned char* payload;
        size_t payloadSize;
    };

    FrameParser();

    // Takes bytes of the frame; once COMPLETE or BAD it takes nothing until Reset.
    Fed Feed(const unsigned char* bytes, size_t count);
    State GetState() const { return m_State; }
    Problem GetProblem() const { return m_Problem; }
    // The bytes gathered of the header so far (the first bytes of what came; those
    // of a stream that is no frame, once NOT_A_FRAME), at most its size.
    const unsigned char* GetHeaderBytes(size_t& size) const;
    // Whether the header came, and the payload length it gave.
    bool HasLength() const { return m_HasLength; }
    uint32_t GetLength() const { return m_Length; }
    // Bytes of this frame taken so far.
    uint64_t GetTaken() const { return m_Taken; }
    // Once COMPLETE: the payload's MD5 digest (as the trailer carried it).
    const unsigned char* GetDigest() const { return m_Piece + FrameFormat::kEndSize; }
    // Ready for the next frame.
    void Reset();

private:
    // Adds bytes to the marked piece being gathered (header or trailer); false as
    // soon as they differ from its marker.
    bool Gather(const unsigned char* marker, size_t markerSize, const unsigned char* bytes, size_t count);

    State m_State;
    Problem m_Problem;
    bool m_HasLength;
    uint32_t m_Length;
    uint32_t m_PayloadTaken;
    uint64_t m_Taken;
    // The header or trailer gathered so far.
    unsigned char m_Piece[FrameFormat::kTrailerSize];
    size_t m_PieceFill;
    MD5Context m_Digest;
};
