#include "Utils/Network/FrameSender.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace {
// Where the frame's last write starts: its last piece, and the payload's last
// byte with it when the trailer starts in the piece before (a frame of one piece
// is one write).
uint64_t LastWriteStart(uint64_t frameSize, uint32_t length)
{
    if (frameSize <= FrameFormat::kPiece)
        return 0;
    const uint64_t lastPiece = (frameSize - 1) / FrameFormat::kPiece * FrameFormat::kPiece;
    return std::min(lastPiece, FrameFormat::kHeaderSize + static_cast<uint64_t>(length) - 1);
}
} // namespace

FrameSender::FrameSender(std::unique_ptr<FrameSource> source, const unsigned char* digest) :
    m_Source(std::move(source)),
    m_Length(static_cast<uint32_t>(std::min<uint64_t>(m_Source->GetLength(), FrameFormat::kMaxPayload))),
    m_TooLong(m_Source->GetLength() > FrameFormat::kMaxPayload),
    m_FrameSize(static_cast<uint64_t>(m_Length) + FrameFormat::kOverhead),
    m_LastWriteStart(LastWriteStart(m_FrameSize, m_Length)),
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

const unsigned char* FrameSender::Payload(uint64_t offset, size_t& count, bool whole)
{
    const size_t wanted = count;
    const unsigned char* bytes = m_Source->View(offset, count);
    if (!bytes || (whole && count < wanted))
    {
        // Read into the block: a block's worth, or only what the last write needs;
        // again from offset when the block holds fewer of the bytes asked for than
        // it could (a write never ends a few bytes short only because a block did).
        const size_t needed =
            whole ? wanted : static_cast<size_t>(std::min<uint64_t>({wanted, kBlockBytes, m_Length - offset}));
        const bool held = offset >= m_BlockOffset && offset + needed <= m_BlockOffset + m_Block.size();
        if (!held)
        {
            m_Block.resize(whole ? wanted : static_cast<size_t>(std::min<uint64_t>(kBlockBytes, m_Length - offset)));
            m_BlockOffset = offset;
            if (!m_Source->Read(offset, m_Block.data(), m_Block.size()))
            {
                m_Block.clear();
                count = 0;
                return nullptr;
            }
        }
        bytes = m_Block.data() + (offset - m_BlockOffset);
        count = static_cast<size_t>(std::min<uint64_t>(wanted, m_BlockOffset + m_Block.size() - offset));
    }
    // Each byte once, as it first goes out: a write the stream took in part is
    // made again from where it stopped.
    const uint64_t end = offset + count;
    if (m_Digesting && end > m_Digested)
    {
        MD5Update(&m_Digest, bytes + (m_Digested - offset), static_cast<size_t>(end - m_Digested));
        m_Digested = end;
    }
    return bytes;
}

FrameSender::Progress FrameSender::Send(int descriptor, size_t maxBytes, int& error)
{
    error = 0;
    if (m_TooLong)
    {
        error = EMSGSIZE;
        return FAILED;
    }
    const uint64_t payloadEnd = FrameFormat::kHeaderSize + static_cast<uint64_t>(m_Length);
    size_t sent = 0;
    while (m_Sent < m_FrameSize)
    {
        const bool last = m_Sent >= m_LastWriteStart;
        if (!last && sent >= maxBytes)
            return SENDING;
        const uint64_t end = last ? m_FrameSize : std::min<uint64_t>(m_LastWriteStart, m_Sent + (maxBytes - sent));
        iovec parts[3];
        int used = 0;
        uint64_t at = m_Sent;
        if (at < FrameFormat::kHeaderSize)
        {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(end, FrameFormat::kHeaderSize) - at);
            parts[used++] = {m_Header + at, take};
            at += take;
        }
        if (at < end && at < payloadEnd)
        {
            size_t take = static_cast<size_t>(std::min(end, payloadEnd) - at);
            const unsigned char* bytes = Payload(at - FrameFormat::kHeaderSize, take, last);
            if (!bytes)
            {
                error = EIO;
                return FAILED;
            }
            parts[used++] = {const_cast<unsigned char*>(bytes), take};
            at += take;
        }
        if (at < end && at >= payloadEnd)
        {
            if (!m_TrailerReady)
            {
                unsigned char digest[kMD5DigestSize];
                MD5Final(digest, &m_Digest);
                FrameFormat::WriteTrailer(m_Trailer, digest);
                m_TrailerReady = true;
            }
            const size_t from = static_cast<size_t>(at - payloadEnd);
            parts[used++] = {m_Trailer + from, FrameFormat::kTrailerSize - from};
            at = m_FrameSize;
        }
        msghdr message = {};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(used);
        const ssize_t count = ::sendmsg(descriptor, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
        {
            m_Sent += static_cast<uint64_t>(count);
            sent += static_cast<size_t>(count);
            // Taken in part: the stream is full for now.
            if (m_Sent < at)
                return SENDING;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return SENDING;
        error = count < 0 ? errno : EPIPE;
        return FAILED;
    }
    return SENT;
}
