// AnsiString: the narrow (8-bit) twin of Kel::String, with the same sharing rules:
// one pointer to an immutable, reference-counted representation.
#pragma once

#include "Utils/StringRep.h"

#include <cstddef>
#include <cstdint>
#include <string>

class AnsiString
{
public:
    using Rep = Kel::StringRep<char>;
    static constexpr size_t npos = static_cast<size_t>(-1);

    AnsiString();
    AnsiString(const char* text);                  // null allowed: empty
    AnsiString(const char* text, ptrdiff_t count); // count -1: up to the NUL; cut at a NUL
    AnsiString(const std::string& text);
    explicit AnsiString(const unsigned char* lengthPrefixed); // first byte = length, then the bytes
    AnsiString(char c, size_t count);                         // count copies of c
    AnsiString(const AnsiString& other);
    AnsiString(AnsiString&& other) noexcept;
    ~AnsiString();

    AnsiString& operator=(const AnsiString& other);
    AnsiString& operator=(AnsiString&& other) noexcept;

    // Takes ownership of a NUL-terminated array made with new[]; it is freed with delete[].
    static AnsiString AdoptBuffer(char* buffer);
    // The process-wide empty string.
    static const AnsiString& GetEmptyString();

    size_t GetLength() const { return static_cast<size_t>(m_Rep->length); }
    bool IsEmpty() const { return m_Rep->length == 0; }
    const char* c_str() const { return m_Rep->data; }
    // No range check; index == length reads the NUL.
    char operator[](size_t index) const { return m_Rep->data[index]; }

    AnsiString& operator+=(const AnsiString& other);
    AnsiString& operator+=(const char* text);

    // Searches return an index, or -1. Searching for NUL finds the terminator.
    int Find(char c) const;
    int Find(char c, size_t start) const;   // -1 when start >= length
    int Find(const AnsiString& text) const; // the empty text is found at 0
    int ReverseFind(char c) const;

    // start >= length gives the empty string; count is clipped to the end.
    AnsiString SubString(size_t start, size_t count = npos) const;

    bool operator==(const AnsiString& other) const { return !(*this != other); }
    bool operator!=(const AnsiString& other) const;
    // The cached hash; bytes count as signed values (0x80-0xFF are -128..-1).
    uint32_t GetHash() const { return m_Rep->GetHash(); }

    // Conversions, case and ordering (defined in StringConversions.cpp).
    AnsiString(const wchar_t* text, int codePage);    // text in a code page (-1: UTF-8); '?' for what it cannot hold
    void ToPascalString(unsigned char* str255) const; // at most 255 bytes after the length byte
    static AnsiString FromInt(int value);
    static AnsiString FromUInt(unsigned int value);
    static AnsiString FromInt64(int64_t value);
    static AnsiString FromUInt64(uint64_t value);
    static AnsiString FromDouble(int decimals, bool trim, double value);
    int ToInt() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    bool IsAllDigits() const; // '0'..'9' only
    AnsiString ToUpper() const;
    static char ToUpperChar(char c);
    static char ToLowerChar(char c);
    int CompareNoCase(const AnsiString& other) const;
    bool EqualsNoCase(const AnsiString& other) const;
    bool EqualsNoCase(const char* other) const;
    bool EqualsNoCaseAt(size_t start, size_t count, const AnsiString& other) const;

    // The representation (shared, never to be written), and a string that takes over
    // one reference of a representation: for code that builds texts at this level.
    Rep* GetRep() const { return m_Rep; }
    static AnsiString FromRep(Rep* owned) { return AnsiString(owned); }

private:
    explicit AnsiString(Rep* owned) : m_Rep(owned) {}
    static void FreeRep(Rep* rep) { rep->Release(); }
    void Init(const char* text, ptrdiff_t count);
    void Take(Rep* owned);

    Rep* m_Rep;

    friend AnsiString operator+(const AnsiString& left, const AnsiString& right);
    friend AnsiString operator+(const AnsiString& left, const char* right);
};

AnsiString operator+(const AnsiString& left, const AnsiString& right);
AnsiString operator+(const AnsiString& left, const char* right); // null right: shares left
AnsiString operator+(const char* left, const AnsiString& right);
// Byte order in the system encoding (CompareText): the less-than of string-keyed maps.
bool operator<(const AnsiString& left, const AnsiString& right);
