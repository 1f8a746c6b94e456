// The shared, immutable representation behind Kel::String and AnsiString.
// Both string classes are one pointer to a StringRep; copies share it and only
// the reference count (and the one-time hash) ever changes after it is built.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Kel {

template <typename CharT>
struct StringRep
{
    CharT* data;                   // always NUL-terminated
    int64_t length;                // characters before the first NUL
    std::atomic<uint64_t> hash;    // 0 = not yet computed, else hash + 1
    std::atomic<int64_t> refcount; // sharers; atomic so strings may cross threads
    bool externalData;             // characters not owned, never freed
    bool singleBlock;              // header and characters are one allocation

    // Empty representation of this character width, shared by every thread and never freed.
    static StringRep* Empty();
    // One block with room for count characters and a NUL. Throws std::bad_alloc.
    static StringRep* Allocate(size_t count);
    // A representation that owns a NUL-terminated array made with new[].
    static StringRep* Adopt(CharT* buffer);
    // Shares text[0, count); count < 0 means up to the NUL; null or empty gives Empty().
    static StringRep* Make(const CharT* text, ptrdiff_t count);

    void AddRef() { refcount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Sets length to the index of the first NUL within capacity characters.
    void Measure(size_t capacity);
    uint32_t GetHash();
};

// Operations on representations. Each returns a representation the caller owns
// one reference of; the ones that leave the text unchanged return the source shared.
namespace StringOps {

template <typename CharT>
StringRep<CharT>* Concat(StringRep<CharT>* left, const CharT* right, size_t rightLength);
// Index of the first c at or after start (start <= length), scanning through the terminator.
template <typename CharT>
int Find(const StringRep<CharT>* rep, CharT c, size_t start);
template <typename CharT>
int FindText(const StringRep<CharT>* rep, const CharT* text, size_t textLength);
template <typename CharT>
int ReverseFind(const StringRep<CharT>* rep, CharT c);
template <typename CharT>
StringRep<CharT>* SubString(StringRep<CharT>* rep, size_t start, size_t count);
template <typename CharT>
bool Equal(StringRep<CharT>* a, StringRep<CharT>* b);
template <typename CharT>
StringRep<CharT>* RemoveAll(StringRep<CharT>* rep, CharT c);
template <typename CharT>
StringRep<CharT>* ReplaceChar(StringRep<CharT>* rep, CharT from, CharT to);
template <typename CharT>
StringRep<CharT>* ReplaceAll(StringRep<CharT>* text, StringRep<CharT>* search, StringRep<CharT>* replacement);
template <typename CharT>
StringRep<CharT>* Repeat(CharT c, size_t count);

} // namespace StringOps
} // namespace Kel
