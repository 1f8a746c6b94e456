#include "Utils/Network/FrameSender.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

FrameSender::FrameSender(std::unique_ptr<FrameSource> source, const unsigned char* digest) :
    m_Source(std::move(source)),
    m_Length(static_cast<uint32_t>(std::min<uint64_t>(m_Source->GetLength(), FrameFormat::kMaxPayload))),
    m_TooLong(m_Source->GetLength() > FrameFormat::kMaxPayload),
    m_FrameSize(static_cast<uint64_t>(m_Length) + FrameFormat::kOverhead),
    m_Digesting(digest == nullptr)
{
    FrameFormat::WriteHeader(m_Header, m_Length);
    MD5Init(&m_Digest);
    if (digest)
    {
        FrameFormat::WriteTrailer(m_Trailer, digest);
        m_TrailerReady = true;
    }
}

bool FrameSender::FillPiece()
{
    const uint64_t payloadEnd = FrameFormat::kHeaderSize + static_cast<uint64_t>(m_Length);
    size_t fill = 0;
    while (fill < sizeof(m_Piece) && m_Built < m_FrameSize)
    {
        unsigned char* to = m_Piece + fill;
        const size_t room = sizeof(m_Piece) - fill;
        size_t take = 0;
        if (m_Built < FrameFormat::kHeaderSize)
        {
            take = std::min<size_t>(room, FrameFormat::kHeaderSize - static_cast<size_t>(m_Built));
            std::memcpy(to, m_Header + m_Built, take);
        }
        else if (m_Built < payloadEnd)
        {
            take = static_cast<size_t>(std::min<uint64_t>(room, payloadEnd - m_Built));
            if (!m_Source->Read(m_Built - FrameFormat::kHeaderSize, to, take))
                return false;
            if (m_Digesting)
                MD5Update(&m_Digest, to, take);
        }
        else
        {
            if (!m_TrailerReady)
            {
                unsigned char digest[kMD5DigestSize];
                MD5Final(digest, &m_Digest);
                FrameFormat::WriteTrailer(m_Trailer, digest);
                m_TrailerReady = true;
            }
            const size_t at = static_cast<size_t>(m_Built - payloadEnd);
            take = std::min(room, FrameFormat::kTrailerSize - at);
            std::memcpy(to, m_Trailer + at, take);
        }
        fill += take;
        m_Built += take;
    }
    m_PieceSize = fill;
    m_PieceSent = 0;
    return true;
}

FrameSender::Progress FrameSender::Send(int descriptor, size_t maxBytes, int& error)
{
    error = 0;
    if (m_TooLong)
    {
        error = EMSGSIZE;
        return FAILED;
    }
    size_t sent = 0;
    while (sent < maxBytes)
    {
        if (m_PieceSent == m_PieceSize)
        {
            if (m_Built == m_FrameSize)
                return SENT;
            if (!FillPiece())
            {
                error = EIO;
                return FAILED;
            }
        }
        const ssize_t count =
            ::send(descriptor, m_Piece + m_PieceSent, m_PieceSize - m_PieceSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
        {
            m_PieceSent += static_cast<size_t>(count);
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return SENDING;
        error = count < 0 ? errno : EPIPE;
        return FAILED;
    }
    return m_PieceSent == m_PieceSize && m_Built == m_FrameSize ? SENT : SENDING;
}
