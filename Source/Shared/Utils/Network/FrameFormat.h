#pragma once

// The framed message of the stream link, as both programs write it:
//   "MULT", payload length n (32-bit big-endian), the payload, "EOM.", MD5 of the payload
// n + kOverhead bytes in all. The blocking sender (SimpleTCPSocket) writes it in
// pieces of kPiece bytes (the last may be shorter); the non-blocking one
// (FrameSender) in larger writes, its last piece whole in one of them.

#include <cstddef>
#include <cstdint>

namespace FrameFormat {

constexpr unsigned char kMagic[4] = {'M', 'U', 'L', 'T'};
constexpr unsigned char kEnd[4] = {'E', 'O', 'M', '.'};
constexpr size_t kMagicSize = sizeof(kMagic);
constexpr size_t kEndSize = sizeof(kEnd);
constexpr size_t kHeaderSize = 8;   // "MULT" and the length
constexpr size_t kTrailerSize = 20; // "EOM." and the digest
constexpr size_t kOverhead = kHeaderSize + kTrailerSize;
// Longer frames are refused, before anything is allocated for them.
constexpr uint32_t kMaxPayload = 256u * 1024u * 1024u;
// The size of the pieces a frame is written in, and so of the reads of a reader
// that reads a piece at a time.
constexpr size_t kPiece = 4096;

// Writes "MULT" and the length.
void WriteHeader(unsigned char header[kHeaderSize], uint32_t length);
// The length a header gives (its marker unchecked).
uint32_t ReadLength(const unsigned char header[kHeaderSize]);
// Writes "EOM." and the digest (16 bytes).
void WriteTrailer(unsigned char trailer[kTrailerSize], const unsigned char* digest);

} // namespace FrameFormat

// The time one whole frame may take on the stream: seconds, plus one second for
// every bytesPerSecond bytes of its payload (0: nothing for its length).
struct FrameTimeLimit
{
    int seconds;
    uint32_t bytesPerSecond;

    // The fixed part, in milliseconds (0 for a negative number of seconds).
    uint64_t FixedMs() const;
    // The allowance for a payload of length bytes, in milliseconds.
    uint64_t AllowanceMs(uint32_t length) const;
};
