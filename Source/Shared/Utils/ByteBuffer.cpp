/*
 * Keeps a heap block of m_Capacity bytes, of which the first m_Length are in use. The appends work
 * out the new length in 64 bits, pass it through CheckedSize, make room with Reserve and then
 * write behind the old length. Reserve may replace the block, so a growth makes pointers from
 * GetData stale. The length is raised last, once the bytes are in place.
 */
#include "Utils/ByteBuffer.h"

#include "Utils/InStream.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <limits>
#include <stdexcept>

namespace {

constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

// Tests the upper limit only; a negative size passes through unchanged.
int32_t CheckedSize(int64_t size)
{
    if (size > kMaxSize)
        throw std::length_error("ByteBuffer: size beyond 2^31 - 1 bytes");
    return static_cast<int32_t>(size);
}

} // namespace

ByteBuffer::ByteBuffer() : m_Capacity(kDefaultCapacity), m_Length(0), m_Data(new uint8_t[kDefaultCapacity]())
{
}

// m_Capacity is initialised first because the other two initialisers read it, which rests on the
// declaration order of the members. A negative count becomes 0, and an empty buffer still gets a
// block of one byte.
ByteBuffer::ByteBuffer(const void* bytes, int32_t count) :
    m_Capacity(std::max<int32_t>(count, 0)),
    m_Length(m_Capacity),
    m_Data(new uint8_t[m_Capacity == 0 ? 1 : m_Capacity])
{
    if (m_Length != 0)
        std::memcpy(m_Data, bytes, static_cast<size_t>(m_Length));
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) :
    m_Capacity(other.m_Capacity),
    m_Length(other.m_Length),
    m_Data(new uint8_t[m_Capacity == 0 ? 1 : m_Capacity])
{
    if (m_Length != 0)
        std::memcpy(m_Data, other.m_Data, static_cast<size_t>(m_Length));
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other)
    {
        // The copy is made before anything here changes, so a failed allocation leaves this buffer
        // as it was. After the swaps the destructor of copy frees the old block.
        ByteBuffer copy(other);
        std::swap(m_Capacity, copy.m_Capacity);
        std::swap(m_Length, copy.m_Length);
        std::swap(m_Data, copy.m_Data);
    }
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    delete[] m_Data;
}

int32_t ByteBuffer::CopyOut(void* destination, int32_t offset, int32_t maximum) const
{
    if (offset < 0 || offset >= m_Length || maximum <= 0)
        return 0;
    // Length 10, offset 8 and maximum 5 give 2 bytes.
    const int32_t count = std::min(m_Length - offset, maximum);
    std::memcpy(destination, m_Data + offset, static_cast<size_t>(count));
    return count;
}

int32_t ByteBuffer::FindLastLineFeed() const
{
    for (int32_t i = m_Length - 1; i >= 0; --i)
        if (m_Data[i] == '\n')
            return i;
    return -1;
}

void ByteBuffer::Reserve(int32_t size)
{
    if (m_Capacity >= size)
        return;
    // A size of 2500 takes the capacity from 1000 to 2000 to 4000. In 64 bits the doubling can
    // pass 2^31 - 1 without overflow, and the clamped result still covers size, which is an
    // int32_t itself.
    int64_t capacity = m_Capacity > 0 ? m_Capacity : kDefaultCapacity;
    while (capacity < size)
        capacity *= 2;
    capacity = std::min(capacity, kMaxSize);
    uint8_t* data = new uint8_t[static_cast<size_t>(capacity)];
    if (m_Length != 0)
        std::memcpy(data, m_Data, static_cast<size_t>(m_Length));
    delete[] m_Data;
    m_Data = data;
    m_Capacity = static_cast<int32_t>(capacity);
}

void ByteBuffer::Append(const void* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    const int32_t newLength = CheckedSize(static_cast<int64_t>(m_Length) + count);
    // The bytes may lie in this buffer, which Reserve may move.
    const bool inside = source >= m_Data && source < m_Data + m_Capacity;
    // The offset is taken before Reserve frees the old block; the source is then rebuilt from the
    // new one. Appending a buffer to itself depends on this.
    const ptrdiff_t insideOffset = inside ? source - m_Data : 0;
    Reserve(newLength);
    if (inside)
        source = m_Data + insideOffset;
    std::memmove(m_Data + m_Length, source, static_cast<size_t>(count));
    m_Length = newLength;
}

void ByteBuffer::Append(const ByteBuffer& other)
{
    Append(other.m_Data, other.m_Length);
}

void ByteBuffer::AppendText(const char* text)
{
    if (text != nullptr)
        Append(text, CheckedSize(static_cast<int64_t>(std::strlen(text))));
}

void ByteBuffer::AppendByte(char byte)
{
    Append(&byte, 1);
}

void ByteBuffer::AppendByte(unsigned char byte)
{
    Append(&byte, 1);
}

int32_t ByteBuffer::AppendRange(const ByteBuffer& other, int32_t offset, int32_t count)
{
    if (count <= 0)
        return 0;
    // Room is made for the full count before the offset is checked, so the capacity can grow even
    // when 0 is returned. other.m_Data is read only afterwards, which keeps a buffer appending its
    // own range correct.
    Reserve(CheckedSize(static_cast<int64_t>(m_Length) + count));
    if (offset < 0 || offset >= other.m_Length)
        return 0;
    const int32_t n = std::min(count, other.m_Length - offset);
    Append(other.m_Data + offset, n);
    return n;
}

void ByteBuffer::AppendStream(InStream& stream)
{
    // The state is cleared first because seeking fails on a stream that is still in a failed
    // state.
    stream.Clear(0);
    stream.SeekFrom(0, std::ios_base::end);
    const int64_t size = stream.Tell();
    stream.SeekTo(0);
    if (size <= 0 || !stream.IsGood())
        return;
    const int32_t count = CheckedSize(static_cast<int64_t>(m_Length) + size) - m_Length;
    Reserve(m_Length + count);
    stream.Read(m_Data + m_Length, count);
    // Only bytes really read are counted, so a short read leaves no unset tail inside the length.
    m_Length += static_cast<int32_t>(std::min<int64_t>(stream.GetLastReadCount(), count));
}

bool ByteBuffer::AppendFromStream(InStream& stream, int32_t count)
{
    if (count <= 0)
        return false;
    // A count of 10000 becomes two pieces of 4096 and a remainder of 1808.
    const int32_t pieces = count / kStreamPieceSize;
    const int32_t remainder = count % kStreamPieceSize;
    auto readPiece = [&](int32_t size) {
        // The end is tested before a piece is read, not after it; true makes the outer function
        // stop.
        if (stream.IsEof())
            return true;
        Reserve(CheckedSize(static_cast<int64_t>(m_Length) + size));
        stream.Read(m_Data + m_Length, size);
        m_Length += static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(stream.GetLastReadCount(), 0), size));
        return false;
    };
    for (int32_t i = 0; i < pieces; ++i)
        if (readPiece(kStreamPieceSize))
            return true;
    if (remainder != 0 && readPiece(remainder))
        return true;
    return false;
}
