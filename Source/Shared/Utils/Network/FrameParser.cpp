/*
 * Takes a frame apart as a state machine that keeps its place between calls, so a frame may be cut
 * at any byte. Feed moves from header to payload to trailer; header and trailer are collected in
 * the same small buffer through Gather, while payload bytes are only digested and pointed at. The
 * digest runs across calls and is compared once the trailer is whole. Reset must come before the
 * next frame.
 */
#include "Utils/Network/FrameParser.h"

#include <algorithm>
#include <cstring>

FrameParser::FrameParser()
{
    Reset();
}

void FrameParser::Reset()
{
    m_State = HEADER;
    m_Problem = NO_PROBLEM;
    m_HasLength = false;
    m_Length = 0;
    m_PayloadTaken = 0;
    m_Taken = 0;
    m_PieceFill = 0;
    MD5Init(&m_Digest);
}

bool FrameParser::Gather(const unsigned char* marker, size_t markerSize, const unsigned char* bytes, size_t count)
{
    std::memcpy(m_Piece + m_PieceFill, bytes, count);
    const size_t before = m_PieceFill;
    m_PieceFill += count;
    if (before >= markerSize)
        return true;
    // Compares only the new bytes that fall within the marker: with 2 gathered and 3 more coming,
    // bytes 2 and 3 are checked.
    const size_t checked = std::min(m_PieceFill, markerSize);
    return std::memcmp(m_Piece + before, marker + before, checked - before) == 0;
}

const unsigned char* FrameParser::GetHeaderBytes(size_t& size) const
{
    size = m_State == HEADER || m_Problem == NOT_A_FRAME || m_Problem == TOO_LONG ? m_PieceFill : 0;
    return m_Piece;
}

FrameParser::Fed FrameParser::Feed(const unsigned char* bytes, size_t count)
{
    Fed fed = {0, nullptr, 0};
    while (fed.consumed < count && (m_State == HEADER || m_State == PAYLOAD || m_State == TRAILER))
    {
        const unsigned char* at = bytes + fed.consumed;
        const size_t left = count - fed.consumed;
        if (m_State == PAYLOAD)
        {
            const size_t take = std::min<size_t>(left, m_Length - m_PayloadTaken);
            MD5Update(&m_Digest, at, take);
            // One run is enough, since a call passes through PAYLOAD at most once.
            fed.payload = at;
            fed.payloadSize = take;
            m_PayloadTaken += static_cast<uint32_t>(take);
            fed.consumed += take;
            if (m_PayloadTaken == m_Length)
                m_State = TRAILER;
            continue;
        }
        const bool header = m_State == HEADER;
        const size_t size = header ? FrameFormat::kHeaderSize : FrameFormat::kTrailerSize;
        // Stops at the end of the header or trailer, so m_Piece cannot overflow and bytes after
        // the frame stay unconsumed.
        const size_t take = std::min(left, size - m_PieceFill);
        fed.consumed += take;
        if (!Gather(header ? FrameFormat::kMagic : FrameFormat::kEnd, FrameFormat::kMagicSize, at, take))
        {
            m_State = BAD;
            m_Problem = header ? NOT_A_FRAME : WRONG_END;
            break;
        }
        if (m_PieceFill < size)
            continue;
        if (header)
        {
            m_Length = FrameFormat::ReadLength(m_Piece);
            m_HasLength = true;
            m_State = m_Length > FrameFormat::kMaxPayload ? BAD : m_Length == 0 ? TRAILER : PAYLOAD;
            m_Problem = m_State == BAD ? TOO_LONG : NO_PROBLEM;
            // A refused header stays gathered, for GetHeaderBytes to show.
            if (m_State != BAD)
                m_PieceFill = 0;
            continue;
        }
        // Only the count is cleared; the bytes stay, and GetDigest reads them.
        m_PieceFill = 0;
        unsigned char digest[kMD5DigestSize];
        MD5Final(digest, &m_Digest);
        m_State = std::memcmp(m_Piece + FrameFormat::kEndSize, digest, kMD5DigestSize) == 0 ? COMPLETE : BAD;
        m_Problem = m_State == BAD ? WRONG_DIGEST : NO_PROBLEM;
    }
    m_Taken += fed.consumed;
    return fed;
}
