// Splitting texts into parts, for both string widths.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <vector>

namespace StringUtils {

// Cut at every occurrence of the whole separator. The output is cleared first; an
// empty text gives no parts; dropEmpty false keeps empty parts. The text and the
// separator are copied first, so either may be an element of the output vector.
// An empty separator gives the whole text as one part.
void Split(const AnsiString& text, const AnsiString& separator, std::vector<AnsiString>& parts, bool dropEmpty);
void Split(const Kel::String& text, const Kel::String& separator, std::vector<Kel::String>& parts, bool dropEmpty);

// Cut at every single character of the delimiter set (as strcspn / wcscspn).
void Tokenize(const AnsiString& text, const AnsiString& delimiters, std::vector<AnsiString>& parts, bool dropEmpty);
void Tokenize(const Kel::String& text, const Kel::String& delimiters, std::vector<Kel::String>& parts, bool dropEmpty);
// The same as Tokenize: the name the string utilities use.
void SplitAtAny(const AnsiString& text, const AnsiString& delimiters, std::vector<AnsiString>& parts, bool dropEmpty);
void SplitAtAny(const Kel::String& text, const Kel::String& delimiters, std::vector<Kel::String>& parts,
                bool dropEmpty);

// True when an element equals the text.
bool ListContains(const std::vector<Kel::String>& list, const Kel::String& text);

// Index of the first occurrence of search at or after start; -1 when start is not
// below the text's length or there is none.
int FindFrom(const Kel::String& text, const Kel::String& search, size_t start);
int FindFrom(const AnsiString& text, const AnsiString& search, size_t start);

} // namespace StringUtils

// The character followed by the text.
Kel::String operator+(wchar_t c, const Kel::String& text);
