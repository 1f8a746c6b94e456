/*
 * Builds, shares and frees counted text blocks and runs the searches and edits on them, as
 * templates for both character widths. Operations that build a text follow one path: work out the
 * size, Allocate it, fill it, write the terminator and let Measure set the length. RemoveAll,
 * ReplaceChar and ReplaceAll hand back the source with one more reference when they find nothing
 * to change. Because Measure stops at the first NUL, a finished text has none inside its length,
 * which Equal relies on. References obtained here are given back through Release.
 */
#include "Utils/StringRep.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace Kel {
namespace {

// Narrow characters enter the hash as signed bytes so it is the same on every platform.
inline int32_t HashValue(char c)
{
    return static_cast<int32_t>(static_cast<signed char>(c));
}
inline int32_t HashValue(wchar_t c)
{
    return static_cast<int32_t>(c);
}

template <typename CharT>
void CopyChars(CharT* to, const CharT* from, size_t count)
{
    // memcpy must not get a null pointer even for zero bytes, so an empty source, such as a null
    // right side of Concat, skips the call.
    if (count != 0)
        std::memcpy(to, from, count * sizeof(CharT));
}

template <typename CharT>
StringRep<CharT>* Shared(StringRep<CharT>* rep)
{
    rep->AddRef();
    return rep;
}

} // namespace

template <typename CharT>
StringRep<CharT>* StringRep<CharT>::Empty()
{
    // Never freed: its first reference belongs to the process. Made once, thread-safely.
    static StringRep* const empty = [] {
        static const CharT emptyText[1] = {0};
        StringRep* rep = new StringRep;
        rep->data = const_cast<CharT*>(emptyText);
        rep->length = 0;
        rep->hash.store(0, std::memory_order_relaxed);
        rep->refcount.store(1, std::memory_order_relaxed);
        rep->externalData = true;
        rep->singleBlock = false;
        return rep;
    }();
    return empty;
}

template <typename CharT>
StringRep<CharT>* StringRep<CharT>::Allocate(size_t count)
{
    // The largest count whose header, characters and terminator together stay within PTRDIFF_MAX
    // bytes. Testing it before the multiplication below keeps the size from wrapping to a small
    // block.
    constexpr size_t maxCount = (static_cast<size_t>(PTRDIFF_MAX) - sizeof(StringRep)) / sizeof(CharT) - 1;
    if (count > maxCount)
        throw std::bad_alloc();
    void* block = ::operator new(sizeof(StringRep) + (count + 1) * sizeof(CharT));
    StringRep* rep = new (block) StringRep;
    rep->data = reinterpret_cast<CharT*>(rep + 1);
    rep->data[0] = 0;
    rep->length = 0;
    rep->hash.store(0, std::memory_order_relaxed);
    rep->refcount.store(1, std::memory_order_relaxed);
    rep->externalData = false;
    rep->singleBlock = true;
    return rep;
}

// Ownership of buffer passes to the representation, and Release frees it with delete[]. The caller
// must not free it or write to it afterwards, since the length is taken once, here.
template <typename CharT>
StringRep<CharT>* StringRep<CharT>::Adopt(CharT* buffer)
{
    if (buffer == nullptr)
        return Shared(Empty());
    StringRep* rep = new StringRep;
    rep->data = buffer;
    rep->length = static_cast<int64_t>(std::char_traits<CharT>::length(buffer));
    rep->hash.store(0, std::memory_order_relaxed);
    rep->refcount.store(1, std::memory_order_relaxed);
    rep->externalData = false;
    rep->singleBlock = false;
    return rep;
}

template <typename CharT>
StringRep<CharT>* StringRep<CharT>::Make(const CharT* text, ptrdiff_t count)
{
    if (text == nullptr)
        return Shared(Empty());
    if (count < 0)
        count = static_cast<ptrdiff_t>(std::char_traits<CharT>::length(text));
    if (count == 0)
        return Shared(Empty());
    StringRep* rep = Allocate(static_cast<size_t>(count));
    CopyChars(rep->data, text, static_cast<size_t>(count));
    rep->data[count] = 0;
    // A NUL within count ends the text: "ab", NUL, "cd" with count 5 copies five characters but
    // gets length 2.
    rep->Measure(static_cast<size_t>(count));
    return rep;
}

template <typename CharT>
void StringRep<CharT>::Release()
{
    // acq_rel lets the thread that drops the last reference see what the others did before
    // dropping theirs, so it can free the memory.
    if (refcount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (this == Empty())
        return;
    if (singleBlock)
    {
        // Allocate built the header by placement new in raw memory, with the characters right
        // behind it. So the destructor is called by hand and the block is freed as a whole; data
        // must not be deleted separately.
        this->~StringRep();
        ::operator delete(static_cast<void*>(this));
        return;
    }
    if (!externalData)
        delete[] data;
    delete this;
}

// Needs capacity + 1 writable characters, because the terminator lands at index capacity when no
// NUL comes earlier. Call it before the representation is shared, as it changes both data and
// length.
template <typename CharT>
void StringRep<CharT>::Measure(size_t capacity)
{
    size_t n = 0;
    while (n < capacity && data[n] != 0)
        ++n;
    data[n] = 0;
    length = static_cast<int64_t>(n);
}

template <typename CharT>
uint32_t StringRep<CharT>::GetHash()
{
    uint64_t word = hash.load(std::memory_order_relaxed);
    if (word != 0)
        return static_cast<uint32_t>(word);
    uint32_t h = 0;
    for (int64_t i = 0; i < length; ++i)
        h = h * 31u + static_cast<uint32_t>(HashValue(data[i]));
    // Callers get the stored form on both paths, so results stay comparable. For "ab", 97 * 31 +
    // 98 = 3105 is returned as 3106. A sum of 0xFFFFFFFF wraps to 0 and is computed again at each
    // call. Threads that race here store the same value.
    const uint32_t stored = h + 1u;
    hash.store(stored, std::memory_order_relaxed);
    return stored;
}

namespace StringOps {

template <typename CharT>
StringRep<CharT>* Concat(StringRep<CharT>* left, const CharT* right, size_t rightLength)
{
    const size_t leftLength = static_cast<size_t>(left->length);
    if (rightLength > SIZE_MAX - leftLength)
        throw std::bad_alloc();
    const size_t total = leftLength + rightLength;
    StringRep<CharT>* rep = StringRep<CharT>::Allocate(total);
    CopyChars(rep->data, left->data, leftLength);
    CopyChars(rep->data + leftLength, right, rightLength);
    rep->data[total] = 0;
    rep->Measure(total);
    return rep;
}

template <typename CharT>
int Find(const StringRep<CharT>* rep, CharT c, size_t start)
{
    const size_t length = static_cast<size_t>(rep->length);
    // The bound includes the terminator, so looking for NUL in "abc" gives 3, while a start beyond
    // the length gives -1.
    for (size_t i = start; i <= length; ++i)
        if (rep->data[i] == c)
            return static_cast<int>(i);
    return -1;
}

template <typename CharT>
int FindText(const StringRep<CharT>* rep, const CharT* text, size_t textLength)
{
    if (textLength == 0)
        return 0;
    const CharT* end = rep->data + rep->length;
    const CharT* hit = std::search(static_cast<const CharT*>(rep->data), end, text, text + textLength);
    return hit == end ? -1 : static_cast<int>(hit - rep->data);
}

template <typename CharT>
int ReverseFind(const StringRep<CharT>* rep, CharT c)
{
    // The loop below stays in front of the terminator, so NUL is answered here with the same index
    // Find would give.
    if (c == 0)
        return static_cast<int>(rep->length);
    for (int64_t i = rep->length - 1; i >= 0; --i)
        if (rep->data[i] == c)
            return static_cast<int>(i);
    return -1;
}

template <typename CharT>
StringRep<CharT>* SubString(StringRep<CharT>* rep, size_t start, size_t count)
{
    const size_t length = static_cast<size_t>(rep->length);
    if (start >= length)
        return Shared(StringRep<CharT>::Empty());
    // Clamping to length - start avoids the sum start + count, which could overflow. For "hello"
    // with start 3 and count 10 it gives min(10, 2) = 2, the text "lo".
    count = std::min(count, length - start);
    StringRep<CharT>* sub = StringRep<CharT>::Allocate(count);
    CopyChars(sub->data, rep->data + start, count);
    sub->data[count] = 0;
    sub->Measure(count);
    return sub;
}

template <typename CharT>
bool Equal(StringRep<CharT>* a, StringRep<CharT>* b)
{
    if (a == b)
        return true;
    if (a->length != b->length)
        return false;
    if (a->length == 0)
        return true;
    // Different hashes prove different texts, but equal hashes prove nothing, so the characters
    // are still compared below. The hashes are kept, which makes later comparisons cheaper.
    if (a->GetHash() != b->GetHash())
        return false;
    const CharT* p = a->data;
    const CharT* q = b->data;
    // Both texts have the same length and no NUL within it, so testing the terminator of p alone
    // is enough to stop both pointers in time.
    while (*p != 0 && *p == *q)
    {
        ++p;
        ++q;
    }
    return *p == *q;
}

template <typename CharT>
StringRep<CharT>* RemoveAll(StringRep<CharT>* rep, CharT c)
{
    const size_t length = static_cast<size_t>(rep->length);
    // Counting first gives the exact size of the result and lets the no-hit and all-hit cases
    // return without allocating.
    const size_t hits = static_cast<size_t>(std::count(rep->data, rep->data + length, c));
    if (hits == 0)
        return Shared(rep);
    if (hits == length)
        return Shared(StringRep<CharT>::Empty());
    StringRep<CharT>* result = StringRep<CharT>::Allocate(length - hits);
    CharT* out = std::remove_copy(rep->data, rep->data + length, result->data, c);
    *out = 0;
    result->Measure(length - hits);
    return result;
}

template <typename CharT>
StringRep<CharT>* ReplaceChar(StringRep<CharT>* rep, CharT from, CharT to)
{
    const size_t length = static_cast<size_t>(rep->length);
    if (std::find(rep->data, rep->data + length, from) == rep->data + length)
        return Shared(rep);
    StringRep<CharT>* result = StringRep<CharT>::Allocate(length);
    std::replace_copy(rep->data, rep->data + length, result->data, from, to);
    result->data[length] = 0;
    // If to is NUL, the text is cut at the first replacement: "a,b" with the comma turned into NUL
    // gets length 1.
    result->Measure(length);
    return result;
}

template <typename CharT>
StringRep<CharT>* ReplaceAll(StringRep<CharT>* text, StringRep<CharT>* search, StringRep<CharT>* replacement)
{
    const size_t searchLength = static_cast<size_t>(search->length);
    const size_t replacementLength = static_cast<size_t>(replacement->length);
    const size_t length = static_cast<size_t>(text->length);
    // An empty search text matches nowhere: the text stays as it is.
    if (searchLength == 0)
        return Shared(text);

    const CharT* begin = text->data;
    const CharT* end = text->data + length;
    const CharT* s = search->data;
    size_t hits = 0;
    // This pass counts and the later one builds; both must step the same way, or the block would
    // not fit. Each search resumes behind the previous hit and reads only the source, so inserted
    // text is not searched again. Replacing "aa" by "b" in "aaa" finds one hit: kept is 3 - 2 = 1,
    // newLength is 1 + 1 = 2 and the result is "ba".
    for (const CharT* p = std::search(begin, end, s, s + searchLength); p != end;
         p = std::search(p + searchLength, end, s, s + searchLength))
        ++hits;
    if (hits == 0)
        return Shared(text);

    // Sizes in size_t with overflow checks: a result too long to represent fails cleanly.
    const size_t kept = length - hits * searchLength;
    if (replacementLength != 0 && hits > SIZE_MAX / replacementLength)
        throw std::bad_alloc();
    const size_t added = hits * replacementLength;
    if (added > SIZE_MAX - kept)
        throw std::bad_alloc();
    const size_t newLength = kept + added;
    if (newLength == 0)
        return Shared(StringRep<CharT>::Empty());

    StringRep<CharT>* result = StringRep<CharT>::Allocate(newLength);
    CharT* out = result->data;
    const CharT* from = begin;
    for (const CharT* p = std::search(begin, end, s, s + searchLength); p != end;
         p = std::search(from, end, s, s + searchLength))
    {
        out = std::copy(from, p, out);
        out = std::copy(replacement->data, replacement->data + replacementLength, out);
        from = p + searchLength;
    }
    out = std::copy(from, end, out);
    *out = 0;
    result->Measure(newLength);
    return result;
}

// A count of 0 gives a block of its own with length 0, not Empty(), so test the length and not the
// pointer to recognise an empty text.
template <typename CharT>
StringRep<CharT>* Repeat(CharT c, size_t count)
{
    StringRep<CharT>* rep = StringRep<CharT>::Allocate(count);
    std::fill(rep->data, rep->data + count, c);
    rep->data[count] = 0;
    rep->Measure(count);
    return rep;
}

} // namespace StringOps

// The template bodies are visible only in this source file, so both widths are instantiated here.
// A new operation needs its own line in this macro, or callers elsewhere will not link.
#define QV_INSTANTIATE_STRING_REP(CharT)                                                                               \
    template struct StringRep<CharT>;                                                                                  \
    template StringRep<CharT>* StringOps::Concat(StringRep<CharT>*, const CharT*, size_t);                             \
    template int StringOps::Find(const StringRep<CharT>*, CharT, size_t);                                              \
    template int StringOps::FindText(const StringRep<CharT>*, const CharT*, size_t);                                   \
    template int StringOps::ReverseFind(const StringRep<CharT>*, CharT);                                               \
    template StringRep<CharT>* StringOps::SubString(StringRep<CharT>*, size_t, size_t);                                \
    template bool StringOps::Equal(StringRep<CharT>*, StringRep<CharT>*);                                              \
    template StringRep<CharT>* StringOps::RemoveAll(StringRep<CharT>*, CharT);                                         \
    template StringRep<CharT>* StringOps::ReplaceChar(StringRep<CharT>*, CharT, CharT);                                \
    template StringRep<CharT>* StringOps::ReplaceAll(StringRep<CharT>*, StringRep<CharT>*, StringRep<CharT>*);         \
    template StringRep<CharT>* StringOps::Repeat(CharT, size_t);

QV_INSTANTIATE_STRING_REP(char)
QV_INSTANTIATE_STRING_REP(wchar_t)

} // namespace Kel
