/*
 * Puts four kinds of byte supply behind one forward-reading interface. The text, buffer and memory
 * kinds share one path, with Bytes and Size describing a block and m_Position as the cursor in it.
 * A stream keeps its own position, so m_Position stays 0 for it and each operation branches on the
 * kind first.
 */
#include "Utils/TreeNodeSource.h"

#include "Utils/InStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stream delivers a long string in pieces of this size, so a length field that
// promises more than the stream holds never allocates more than one piece ahead.
const int64_t kStreamPieceSize = 65536;
// The largest a byte buffer can hold.
const uint64_t kBufferLimit = 0x7FFFFFFF;

} // namespace

TreeNodeSource::TreeNodeSource(InStream* stream, const Kel::String& name) :
    m_Name(name),
    m_Stream(stream),
    m_Position(0),
    m_Kind(TREE_SOURCE_STREAM),
    m_Memory(nullptr),
    m_MemorySize(0)
{
}

TreeNodeSource::TreeNodeSource(InStream* stream) : TreeNodeSource(stream, Kel::String())
{
}

TreeNodeSource::TreeNodeSource(const Kel::String& text) :
    m_Stream(nullptr),
    m_Text(text),
    m_Position(0),
    m_Kind(TREE_SOURCE_TEXT),
    m_Memory(nullptr),
    m_MemorySize(0)
{
}

TreeNodeSource::TreeNodeSource(const ByteBuffer& buffer) :
    m_Stream(nullptr),
    m_Buffer(buffer),
    m_Position(0),
    m_Kind(TREE_SOURCE_BUFFER),
    m_Memory(nullptr),
    m_MemorySize(0)
{
}

// A null block or a size of zero or less becomes size 0, so AtEnd holds at once and the pointer is
// not read.
TreeNodeSource::TreeNodeSource(const void* memory, int32_t size) :
    m_Stream(nullptr),
    m_Position(0),
    m_Kind(TREE_SOURCE_MEMORY),
    m_Memory(static_cast<const uint8_t*>(memory)),
    m_MemorySize(memory && size > 0 ? static_cast<uint64_t>(size) : 0)
{
}

const uint8_t* TreeNodeSource::Bytes() const
{
    switch (m_Kind)
    {
        case TREE_SOURCE_TEXT: return reinterpret_cast<const uint8_t*>(m_Text.c_str());
        case TREE_SOURCE_BUFFER: return m_Buffer.GetData();
        case TREE_SOURCE_MEMORY: return m_Memory;
        default: return nullptr;
    }
}

uint64_t TreeNodeSource::Size() const
{
    switch (m_Kind)
    {
        // Counted in bytes, not characters: three characters of 4 bytes give 12.
        case TREE_SOURCE_TEXT: return uint64_t(m_Text.GetLength()) * sizeof(wchar_t);
        case TREE_SOURCE_BUFFER: return static_cast<uint64_t>(m_Buffer.GetLength());
        case TREE_SOURCE_MEMORY: return m_MemorySize;
        default: return 0;
    }
}

bool TreeNodeSource::AtEnd() const
{
    if (m_Kind == TREE_SOURCE_STREAM)
        return !m_Stream || m_Stream->IsEof();
    // Skip may move the position past the end, hence the comparison with >=. The readers test this
    // first, since Size() - m_Position would otherwise wrap to a huge count.
    return m_Position >= Size();
}

bool TreeNodeSource::Read(void* destination, uint64_t count)
{
    if (AtEnd() || count == 0)
        return false;
    if (m_Kind == TREE_SOURCE_STREAM)
    {
        m_Stream->Read(destination, static_cast<int64_t>(count));
        // A short read still counts as success; the caller is not told how many bytes came.
        return m_Stream->GetLastReadCount() > 0;
    }
    // With 10 bytes, the position at 8 and a count of 4, two bytes are copied, the position
    // becomes 10 and the result is true.
    uint64_t available = std::min(count, Size() - m_Position);
    std::memcpy(destination, Bytes() + m_Position, static_cast<size_t>(available));
    m_Position += available;
    return true;
}

bool TreeNodeSource::ReadIntoBuffer(ByteBuffer& buffer, uint64_t count)
{
    if (AtEnd() || count == 0)
        return false;
    // Keeps the buffer's length within a signed 32-bit count, which also makes the narrowing casts
    // below lossless. A buffer already at the limit has no room and reads nothing.
    uint64_t room = kBufferLimit - static_cast<uint64_t>(buffer.GetLength());
    count = std::min(count, room);
    if (count == 0)
        return false;
    if (m_Kind != TREE_SOURCE_STREAM)
    {
        uint64_t available = std::min(count, Size() - m_Position);
        buffer.Append(Bytes() + m_Position, static_cast<int32_t>(available));
        m_Position += available;
        return true;
    }
    bool delivered = false;
    std::vector<uint8_t> piece;
    // A count of 100000 is asked for as 65536 and then 34464 bytes. A piece that comes back short
    // ends the loop, and what arrived before it stays in the buffer and makes the result true.
    while (count > 0 && !m_Stream->IsEof())
    {
        piece.resize(static_cast<size_t>(std::min<uint64_t>(count, kStreamPieceSize)));
        m_Stream->Read(piece.data(), static_cast<int64_t>(piece.size()));
        int64_t got = m_Stream->GetLastReadCount();
        if (got <= 0)
            break;
        buffer.Append(piece.data(), static_cast<int32_t>(got));
        delivered = true;
        count -= static_cast<uint64_t>(got);
        if (static_cast<size_t>(got) < piece.size())
            break;
    }
    return delivered;
}

void TreeNodeSource::Skip(int64_t count)
{
    if (m_Kind == TREE_SOURCE_STREAM)
    {
        if (m_Stream)
            m_Stream->SeekFrom(count, std::ios_base::cur);
        return;
    }
    // A negative count works through unsigned wrap-around: -2 at position 10 gives 8. Going back
    // beyond the start wraps to a huge position, which AtEnd reports as the end.
    m_Position += static_cast<uint64_t>(count);
}

void TreeNodeSource::Rewind()
{
    if (m_Kind == TREE_SOURCE_STREAM)
    {
        if (m_Stream)
        {
            // Reading the first bytes of a very short stream may already have reached its end, so
            // that state is cleared before the seek.
            m_Stream->Clear();
            m_Stream->SeekTo(0);
        }
        return;
    }
    m_Position = 0;
}
