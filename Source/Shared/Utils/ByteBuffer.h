// The growable block of bytes of the encoders and the tree-node files. Grows by
// doubling; sizes are 32-bit and a size that would pass 2^31 - 1 throws
// std::length_error instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>

class InStream;

class ByteBuffer
{
public:
    static constexpr int32_t kDefaultCapacity = 1000;
    static constexpr int32_t kStreamPieceSize = 4096;

    ByteBuffer();
    ByteBuffer(const void* bytes, int32_t count);
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ~ByteBuffer();

    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetDataAt(int32_t offset) const { return m_Data + offset; }
    uint8_t* GetDataAt(int32_t offset) { return m_Data + offset; }
    uint8_t GetAt(int32_t offset) const { return m_Data[offset]; } // no range check
    int32_t GetLength() const { return m_Length; }
    int32_t GetCapacity() const { return m_Capacity; }
    void Clear() { m_Length = 0; }

    // Copies min(length - offset, maximum) bytes from offset; 0 when offset is at or past the end.
    int32_t CopyOut(void* destination, int32_t offset, int32_t maximum) const;
    int32_t FindLastLineFeed() const;

    // Grows by doubling until the capacity is at least size; a buffer of capacity 0
    // starts from the default capacity.
    void Reserve(int32_t size);
    void Append(const void* bytes, int32_t count);
    void Append(const ByteBuffer& other);
    void AppendText(const char* text);
    void AppendByte(char byte);
    void AppendByte(unsigned char byte);
    // Appends up to count bytes of other from offset; returns how many.
    int32_t AppendRange(const ByteBuffer& other, int32_t offset, int32_t count);
    // The whole stream, whatever its position.
    void AppendStream(InStream& stream);
    // Up to count bytes in pieces of 4096: true when the stream reached its end first.
    bool AppendFromStream(InStream& stream, int32_t count);

private:
    int32_t m_Capacity;
    int32_t m_Length;
    uint8_t* m_Data;
};
