// Where a tree-node reader takes its bytes from: a stream, the characters of a text
// (each 32-bit character as 4 bytes in host order), its own copy of a byte buffer,
// or a block of memory. The text and binary parsers see only this.
#pragma once

#include "Utils/ByteBuffer.h"
#include "Utils/KelString.h"

#include <cstdint>

class InStream;

enum TreeNodeSourceKind
{
    TREE_SOURCE_STREAM = 0,
    TREE_SOURCE_TEXT = 1,
    TREE_SOURCE_BUFFER = 2,
    TREE_SOURCE_MEMORY = 3
};

class TreeNodeSource
{
public:
    TreeNodeSource(InStream* stream, const Kel::String& name); // not owned
    explicit TreeNodeSource(InStream* stream);
    explicit TreeNodeSource(const Kel::String& text);
    explicit TreeNodeSource(const ByteBuffer& buffer); // copied
    TreeNodeSource(const void* memory, int32_t size);  // not owned; a negative size reads as 0

    // The file path when the source was made for a file, else empty.
    const Kel::String& GetName() const { return m_Name; }
    TreeNodeSourceKind GetKind() const { return m_Kind; }
    const Kel::String& GetText() const { return m_Text; }
    uint64_t GetPosition() const { return m_Position; }

    bool AtEnd() const;
    // Copies min(count, bytes left) bytes and advances; false (and nothing read) at the
    // end or when no byte came. Bytes of the destination not delivered are left alone.
    bool Read(void* destination, uint64_t count);
    // The same, appending to the buffer. Memory grows only with the bytes that really
    // arrive, whatever the count asks for.
    bool ReadIntoBuffer(ByteBuffer& buffer, uint64_t count);
    void Skip(int64_t count);
    void Rewind();

private:
    // Kinds other than Stream: the bytes and their size.
    const uint8_t* Bytes() const;
    uint64_t Size() const;

    Kel::String m_Name;
    InStream* m_Stream;
    Kel::String m_Text;
    ByteBuffer m_Buffer;
    uint64_t m_Position;
    TreeNodeSourceKind m_Kind;
    const uint8_t* m_Memory;
    uint64_t m_MemorySize;
};
