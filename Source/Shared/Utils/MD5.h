#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
