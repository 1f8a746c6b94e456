// The framework's regular expression: a pattern compiled once and searched for
// in narrow text. Every match is a search: patterns that must cover the whole
// text carry their own anchors. A pattern that is empty or does not compile makes
// every search false and every sub-match text empty; nothing throws for it.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class RegExpWrapper;

class RegExp
{
public:
    RegExp(const AnsiString& pattern, bool caseSensitive = true);
    // The pattern converted to narrow text in the code page.
    RegExp(const Kel::String& pattern, bool caseSensitive, int codePage);
    RegExp(const RegExp& other);
    RegExp& operator=(const RegExp& other);
    virtual ~RegExp();

    bool Search(const AnsiString& text);
    bool Search(const Kel::String& text, int codePage);

    // Appends sub-matches 1..count of the first match (empty for groups that took no
    // part) to out, which is not cleared. False, out unchanged, when not found.
    bool GetMatches(const AnsiString& text, int count, std::vector<AnsiString>& out);
    // Byte offsets of sub-match index: start, and end = start + its length. Left
    // untouched when not found. A group that took no part has start -1, end -1.
    bool GetMatchRange(const AnsiString& text, int& start, int& end, int index = 0);
    // The whole match's range in the text converted in the code page.
    bool GetMatchRange(const Kel::String& text, int& start, int& end, int codePage);
    // The bytes of sub-match index of the first match; empty when not found.
    AnsiString GetMatchText(const AnsiString& text, int index);

private:
    TOwnedPtr<RegExpWrapper> m_Wrapper;
};

// A case-sensitive search of the pattern in the text, both in code page 0.
bool ContainsPattern(const Kel::String& pattern, const Kel::String& text);
