// Kel::String: the framework's wide string (one 32-bit code point per character).
// A string is one pointer to an immutable, reference-counted representation; copies
// share it, and every operation that yields different text builds a new one.
#pragma once

#include "Utils/StringRep.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ResId;

namespace Kel {

class String
{
public:
    using Rep = StringRep<wchar_t>;
    static constexpr size_t npos = static_cast<size_t>(-1);

    String();
    String(const wchar_t* text);                  // null allowed: empty
    String(const wchar_t* text, ptrdiff_t count); // count -1: up to the NUL; cut at a NUL
    String(const std::wstring& text);
    String(wchar_t c, size_t count); // count copies of c
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;

    // Takes ownership of a NUL-terminated array made with new[]; it is freed with delete[].
    static String AdoptBuffer(wchar_t* buffer);

    // The installed string provider's text of a resource, with arguments "%1", "%2"...
    // substituted (defined with ResId). Empty without a provider or text.
    explicit String(const ResId& id);
    String(const ResId& id, const String& argument1);
    String(const ResId& id, const String& argument1, const String& argument2);
    String(const ResId& id, const std::vector<String>& arguments);
    // The process-wide empty string.
    static const String& GetEmptyString();

    size_t GetLength() const { return static_cast<size_t>(m_Rep->length); }
    bool IsEmpty() const { return m_Rep->length == 0; }
    const wchar_t* c_str() const { return m_Rep->data; }
    // No range check; index == length reads the NUL.
    wchar_t operator[](size_t index) const { return m_Rep->data[index]; }

    String& operator+=(const String& other);
    String& operator+=(const wchar_t* text);
    String& operator+=(wchar_t c);

    // Searches return an index, or -1. Searching for NUL finds the terminator.
    int Find(wchar_t c) const;
    int Find(wchar_t c, size_t start) const;          // -1 when start >= length
    int Find(const String& text) const;               // the empty text is found at 0
    int Find(const String& text, size_t start) const; // -1 when start >= length (StringSplit.cpp)
    int ReverseFind(wchar_t c) const;

    // start >= length gives the empty string; count is clipped to the end.
    String SubString(size_t start, size_t count = npos) const;

    bool operator==(const String& other) const { return !(*this != other); }
    bool operator!=(const String& other) const;
    // The cached hash (h * 31 + c over the text, stored plus one). Also the key hash of hash tables.
    uint32_t GetHash() const { return m_Rep->GetHash(); }

    String RemoveAll(wchar_t c) const;
    String ReplaceChar(wchar_t from, wchar_t to) const;

    // Conversions, case, ordering and trimming (defined in StringConversions.cpp).
    // codePage: -1 the system encoding (UTF-8), 0 Windows-1252, 1 Mac Roman, 2 Windows-932, 3 Mac Japanese.
    String(const char* bytes, int codePage);                         // null or invalid bytes: empty
    void AssignBytes(const void* bytes, size_t count, int codePage); // null or count 0: unchanged
    void AssignPascalString(const unsigned char* lengthPrefixed);
    void ToPascalString(unsigned char* str255) const; // at most 254 bytes after the length byte, then a NUL
    static String FromInt(int value);
    static String FromUInt(unsigned int value);
    static String FromInt64(int64_t value);
    static String FromUInt64(uint64_t value);
    static String FromDouble(int decimals, bool trim, double value); // decimals -1: "%f"
    int ToInt() const;
    long ToLong() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    bool IsAllDigits() const;
    bool ContainsEastAsianWide() const;
    String ToUpper() const;
    String ToLower() const;
    int CompareNoCase(const String& other) const;
    bool EqualsNoCase(const String& other) const;
    bool EqualsNoCase(const wchar_t* other) const;
    bool EqualsNoCaseAt(size_t start, size_t count, const String& other) const;
    String Trim() const;

    // The representation (shared, never to be written), and a string that takes over
    // one reference of a representation: for code that builds texts at this level.
    Rep* GetRep() const { return m_Rep; }
    static String FromRep(Rep* owned) { return String(owned); }

private:
    explicit String(Rep* owned) : m_Rep(owned) {}
    static void FreeRep(Rep* rep) { rep->Release(); }
    void Init(const wchar_t* text, ptrdiff_t count);
    void Take(Rep* owned);

    Rep* m_Rep;

    friend String operator+(const String& left, const String& right);
    friend String operator+(const String& left, const wchar_t* right);
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const wchar_t* right); // null right: shares left
String operator+(const wchar_t* left, const String& right);
// Literal order by UTF-16 units (CompareText): the less-than of string-keyed maps.
bool operator<(const String& left, const String& right);

} // namespace Kel
