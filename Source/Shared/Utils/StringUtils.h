// The string utilities that work on names and lines of text: numbered names, lines
// and words, case of words, small replacements, numbered placeholders, printf-style
// formatting and page-range lists. Plain functions; none keeps state.
// The splitters (Split, SplitAtAny, Tokenize) are in StringSplit.h.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"
#include "Utils/StringSplit.h"

#include <cstdarg>
#include <vector>

class RegExp;

// Copies with every character mapped on its own (ToLowerChar / ToUpperChar).
Kel::String LowerCaseEachCharacter(const Kel::String& text);
Kel::String UpperCaseEachCharacter(const Kel::String& text);

namespace StringUtils {

// Names -------------------------------------------------------------------------
// The name itself when it is not taken, else "name (n)" for the smallest free n >= 2.
Kel::String UniqueName(const Kel::String& name, const std::vector<Kel::String>& existing);
// "(.*)\s+\((\d+)\)$" with parentheses, else "(.*)\s+(\d+)$"; case-sensitive.
void MakeNumberedNamePattern(RegExp& pattern, bool withParentheses);
// Orders numbered names by base name, then by number (Name (2) before Name (10));
// other names by plain text.
bool NumberedNameLess(RegExp& pattern, const Kel::String& a, const Kel::String& b);

// Lines and words ------------------------------------------------------------------
// Without one final CR LF, CR or LF.
AnsiString StripLineEnd(const AnsiString& text);
Kel::String StripLineEnd(const Kel::String& text);
// Split at every LF (empty lines kept), each line without its line end.
void SplitLines(const AnsiString& text, std::vector<AnsiString>& lines);
void SplitLines(const Kel::String& text, std::vector<Kel::String>& lines);
// Words separated by spaces; a double-quoted word may hold spaces.
void SplitQuotedWords(const Kel::String& text, std::vector<Kel::String>& words);

// Case of words --------------------------------------------------------------------
// Length above 1: first character upper, the rest lower; else the whole text upper-cased.
Kel::String CapitaliseFirst(const Kel::String& text);
// Each word's first character upper, the others lower. Words are separated by the
// characters of separators, or by white space when separators is empty.
Kel::String TitleCase(const Kel::String& text, const Kel::String& separators);

// Replacing and formatting -----------------------------------------------------------
// The text when it is longer than the suffix and ends with it, else text + suffix.
Kel::String EnsureSuffix(const Kel::String& text, const Kel::String& suffix);
Kel::String ReplaceFirst(const Kel::String& text, const Kel::String& search, const Kel::String& replacement);
// Replaces the first match, then searches the new text again from its start, until
// nothing matches. It also stops at an empty match, at a replacement that changes
// nothing, after MIN_REPLACE_ROUNDS + MAX_REPLACE_ROUNDS_PER_CHARACTER x the text's
// length rounds, or once the text reaches MAX_REPLACE_LENGTH characters, so a
// replacement that the pattern matches again cannot loop for ever.
Kel::String ReplaceAllMatches(RegExp& pattern, const Kel::String& text, const Kel::String& replacement);
const size_t MIN_REPLACE_ROUNDS = 64;
const size_t MAX_REPLACE_ROUNDS_PER_CHARACTER = 4;
const size_t MAX_REPLACE_LENGTH = 1 << 24;
// For i = 1..n in turn, every "%i" becomes the i-th text.
Kel::String SubstituteNumbered(const Kel::String& text, const std::vector<const wchar_t*>& texts);
// Typographic quotes and the no-break space become their plain forms (U+2018 stays).
void NormaliseTypography(Kel::String& text);
// printf-style formatting ("%s" reads wide texts) of at most size - 1 characters.
void FormatMessage(Kel::String& out, int size, const wchar_t* format, ...);
void FormatMessageV(Kel::String& out, int size, const wchar_t* format, va_list args);

// Page ranges ----------------------------------------------------------------------
// "1-3, 7" gives 1, 2, 3, 7. At most MAX_PAGE_NUMBERS numbers are returned: a huge
// range is cut there.
std::vector<int> PageNumbersFromText(const Kel::String& text);
const size_t MAX_PAGE_NUMBERS = 100000;
// 1, 2, 3, 5 with ", " gives "1-3, 5".
Kel::String PageRangeText(const std::vector<int>& numbers, const Kel::String& separator);

} // namespace StringUtils
