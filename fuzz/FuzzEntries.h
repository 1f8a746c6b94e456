#pragma once

// One entry per fuzz target. The libFuzzer targets and the corpus replay test call
// the same functions, so an input that once broke a reader stays a test of it.
// Each returns 0; a broken invariant aborts with a message on standard error.

#include <cstddef>
#include <cstdint>

namespace FuzzEntries {

// The framed-transfer reader of SimpleTCPSocket, fed through a real socket.
// Input: one count byte n (low 3 bits; bit 7 also reads the plain bytes that follow
// each frame), n piece-size bytes (0 means 4096, else the value), then the stream,
// delivered in pieces of those sizes in turn (4096 when n is 0).
int FramedTransfer(const uint8_t* data, size_t size);

// The tree-node reader on bytes in memory (text forms, and the binary forms it
// also recognises); a tree read is written out as text, must read back to a tree of
// the same shape, and that tree is written as the same text again.
int TreeNodeText(const uint8_t* data, size_t size);

// A tree made from the input (a walk of opening and closing children and setting
// labels and values, from a palette of awkward characters or any value), written in
// every stored form (8-bit, 16-bit and 32-bit text, binary versions 1 and 2): each
// must read back as the same tree, but for the characters the form cannot hold.
int TreeNodeRoundTrip(const uint8_t* data, size_t size);

// The access-pattern parser and matcher of QuorvisSettings. Input: lines; the lines
// up to the first empty one are patterns, the rest addresses.
int AccessPattern(const uint8_t* data, size_t size);

// A server object (clients 127.0.0.1, managers 127.0.0.2) fed datagrams over its
// real socket from four loopback senders, then stepped until they are all
// handled; its owner says it is stopping, so every wait for a peer ends after one
// look and the relay's request paths run too. Input: records of a sender byte (low
// 2 bits: two senders on 127.0.0.1, 127.0.0.2, 127.0.0.3), a 16-bit big-endian
// length and the datagram's bytes (longer than 4096 bytes is refused by the server).
int Datagram(const uint8_t* data, size_t size);

// The management client's reader of a status reply, fed through a real socket: a
// raw peer plays the server and answers the status request with the input's
// datagrams, then a plain end marker (so that every run ends at once). A read that
// succeeds must add up (valid, as many records as the header counts, this
// protocol or none named, a state); one that fails must leave the status invalid. Input: records
// of a 16-bit big-endian length and the datagram's bytes.
int StatusReply(const uint8_t* data, size_t size);

// Aborts with the message: an invariant of a reader does not hold.
[[noreturn]] void Fail(const char* target, const char* message);

} // namespace FuzzEntries

namespace FuzzEntries {

// For the fuzz programs: a private temporary environment (preferences, logs, home,
// temporary folder) and the C.UTF-8 locale, as every test process has. Call once.
void PrepareEnvironment();

} // namespace FuzzEntries
