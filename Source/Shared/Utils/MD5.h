#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Utils/AnsiString.h"

class InStream;

// MD5 message digest (RFC 1321).

const size_t kMD5DigestSize = 16;
const size_t kMD5BlockSize = 64;

struct MD5Context
{
    uint32_t state[4];
    uint32_t bitCount[2]; // number of input bits modulo 2^64, low word first
    unsigned char buffer[kMD5BlockSize];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* input, size_t length);
// Writes the digest and wipes the context; start again with MD5Init.
void MD5Final(unsigned char digest[kMD5DigestSize], MD5Context* context);
void MD5Transform(uint32_t state[4], const unsigned char block[kMD5BlockSize]);

// The digest of length bytes; null bytes give the digest of the empty input.
std::vector<unsigned char> MD5Digest(const void* bytes, size_t length);

// A digest in a block from the C allocator, freed with it when the block goes.
class DigestBlock
{
public:
    DigestBlock();
    explicit DigestBlock(const unsigned char digest[kMD5DigestSize]);
    DigestBlock(DigestBlock&& other) noexcept;
    DigestBlock& operator=(DigestBlock&& other) noexcept;
    DigestBlock(const DigestBlock&) = delete;
    DigestBlock& operator=(const DigestBlock&) = delete;
    ~DigestBlock();

    const unsigned char* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

private:
    unsigned char* m_Data;
    size_t m_Size;
};

// The digest of the text's bytes.
DigestBlock MD5DigestOfText(const AnsiString& text);
// 32 lower-case hex characters.
AnsiString MD5HexOfText(const AnsiString& text);
AnsiString DigestToHex(const unsigned char digest[kMD5DigestSize]);
// The digest of the text's length bytes, as hex: the teacher password's digest text.
AnsiString MD5Hex(const AnsiString& text);

// The digest of every byte from the stream's position to its end, read in blocks.
DigestBlock MD5DigestOfStream(InStream& stream);
AnsiString MD5HexOfStream(InStream& stream);
