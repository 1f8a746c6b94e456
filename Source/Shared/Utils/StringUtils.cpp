/*
 * Builds changed copies of names, lines, words and page lists, and formats messages. Lines and
 * page lists are cut by the splitters of StringSplit.h, and pattern work goes through RegExp.
 * Numbered names take two steps: MakeNumberedNamePattern fills a RegExp that the caller keeps, and
 * NumberedNameLess then uses it for each comparison. PageNumbersFromText and PageRangeText convert
 * in opposite directions between a list of page numbers and its text.
 */
#include "Utils/StringUtils.h"

#include "Utils/RegExp.h"
#include "Utils/StringConversions.h"
#include "Utils/StringReplace.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

const int kSystemCodePage = -1;
// The buffer doubles from 256 characters up to 1 << 20, so FormatMessageV makes at most 13
// attempts.
const size_t kFormatStartSize = 256;
const size_t kMaxFormatChars = 1 << 20;
// Group 1 is the base name and group 2 the number; NumberedNameLess relies on this layout in both
// patterns. The required white space keeps the greedy first group from taking digits: "Scene 12"
// gives "Scene" and "12".
const char* const kNumberedPattern = "(.*)\\s+(\\d+)$";
const char* const kNumberedPatternParentheses = "(.*)\\s+\\((\\d+)\\)$";
const char* const kPageRangePattern = "(\\d+)-(\\d+)";
const char* const kPageNumberPattern = "(\\d+)";

// atoi without its undefined overflow: the value clamped to int.
int ToIntClamped(const char* text)
{
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Maps one character to one character, so a mapping can never lengthen the text.
Kel::String MapEach(const Kel::String& text, wchar_t (*map)(wchar_t))
{
    std::wstring mapped(text.c_str(), text.GetLength());
    for (wchar_t& c : mapped)
        c = map(c);
    return Kel::String(mapped.c_str()); // measured again up to the first NUL
}

bool EndsWith(const Kel::String& text, const Kel::String& suffix)
{
    size_t n = text.GetLength();
    size_t m = suffix.GetLength();
    // The length test must come first: with a suffix longer than the text, n - m would wrap round
    // to a huge offset. An empty suffix matches every text.
    return n >= m && std::wmemcmp(text.c_str() + (n - m), suffix.c_str(), m) == 0;
}

} // namespace

Kel::String LowerCaseEachCharacter(const Kel::String& text)
{
    return MapEach(text, &ToLowerChar);
}

Kel::String UpperCaseEachCharacter(const Kel::String& text)
{
    return MapEach(text, &ToUpperChar);
}

namespace StringUtils {

Kel::String UniqueName(const Kel::String& name, const std::vector<Kel::String>& existing)
{
    // A free name is returned unnumbered; with "A" and "A (2)" taken, "A" becomes "A (3)".
    if (!ListContains(existing, name))
        return name;
    // At most existing.size() + 1 candidates can be taken.
    for (size_t n = 2;; ++n)
    {
        Kel::String candidate = name + L" (" + Kel::String(std::to_wstring(n)) + L")";
        if (!ListContains(existing, candidate))
            return candidate;
    }
}

void MakeNumberedNamePattern(RegExp& pattern, bool withParentheses)
{
    pattern = RegExp(AnsiString(withParentheses ? kNumberedPatternParentheses : kNumberedPattern), true);
}

bool NumberedNameLess(RegExp& pattern, const Kel::String& a, const Kel::String& b)
{
    AnsiString narrowA(a.c_str(), kSystemCodePage);
    AnsiString narrowB(b.c_str(), kSystemCodePage);
    // Both names must match for the numbers to count; if either does not, the full names are
    // compared. "Layer 2" and "Layer 10" share the base "Layer", so 2 < 10 decides, where plain
    // text order would put "Layer 10" first.
    if (pattern.Search(narrowA) && pattern.Search(narrowB))
    {
        AnsiString baseA = pattern.GetMatchText(narrowA, 1);
        AnsiString baseB = pattern.GetMatchText(narrowB, 1);
        int order = CompareText(baseA.c_str(), baseB.c_str());
        if (order < 0)
            return true;
        if (order != 0)
            return false;
        return ToIntClamped(pattern.GetMatchText(narrowA, 2).c_str()) <
               ToIntClamped(pattern.GetMatchText(narrowB, 2).c_str());
    }
    return CompareText(a.c_str(), b.c_str()) < 0;
}

AnsiString StripLineEnd(const AnsiString& text)
{
    size_t n = text.GetLength();
    // The pair is tested before the single characters, so CR LF goes as one line end. Only one is
    // removed: "a\n\n" becomes "a\n".
    if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n')
        return text.SubString(0, n - 2);
    if (n >= 1 && (text[n - 1] == '\r' || text[n - 1] == '\n'))
        return text.SubString(0, n - 1);
    return text;
}

Kel::String StripLineEnd(const Kel::String& text)
{
    size_t n = text.GetLength();
    if (n >= 2 && text[n - 2] == L'\r' && text[n - 1] == L'\n')
        return text.SubString(0, n - 2);
    if (n >= 1 && (text[n - 1] == L'\r' || text[n - 1] == L'\n'))
        return text.SubString(0, n - 1);
    return text;
}

void SplitLines(const AnsiString& text, std::vector<AnsiString>& lines)
{
    // Cutting at LF leaves the CR of a CR LF at the end of its part, and StripLineEnd then takes
    // it off. "a\r\nb\n" gives "a", "b" and an empty last line. A CR inside a line does not split
    // it.
    Split(text, AnsiString("\n"), lines, false);
    for (AnsiString& line : lines)
        line = StripLineEnd(line);
}

void SplitLines(const Kel::String& text, std::vector<Kel::String>& lines)
{
    Split(text, Kel::String(L"\n"), lines, false);
    for (Kel::String& line : lines)
        line = StripLineEnd(line);
}

// Each pass reads one word from i and then steps over its closing quote or space. A quote opens a
// quoted word only at the start of a word: "a b" in quotes is one word, but a quote after other
// characters is kept as part of the word.
void SplitQuotedWords(const Kel::String& textIn, std::vector<Kel::String>& words)
{
    const Kel::String text = textIn; // the text may be an element of words
    words.clear();
    const size_t n = text.GetLength();
    size_t i = 0;
    while (i < n)
    {
        size_t start;
        size_t end;
        if (text[i] == L'"')
        {
            start = i + 1;
            end = start;
            while (end < n && text[end] != L'"')
                ++end;
            // Without a closing quote the word runs to the end of the text, and i must stop at n.
            i = end < n ? end + 1 : end;
        }
        else
        {
            start = i;
            end = start;
            while (end < n && text[end] != L' ')
                ++end;
            i = end < n ? end + 1 : end;
        }
        // Drops the empty words that runs of spaces, the space after a closing quote and an empty
        // pair of quotes produce.
        if (end > start)
            words.push_back(text.SubString(start, end - start));
    }
}

Kel::String CapitaliseFirst(const Kel::String& text)
{
    // Also takes the empty text, for which result[0] below would not be a character to change.
    if (text.GetLength() <= 1)
        return text.ToUpper();
    std::wstring result(text.c_str(), text.GetLength());
    result[0] = ToUpperChar(result[0]);
    for (size_t i = 1; i < result.size(); ++i)
        result[i] = ToLowerChar(result[i]);
    return Kel::String(result.c_str());
}

Kel::String TitleCase(const Kel::String& text, const Kel::String& separators)
{
    std::wstring result;
    result.reserve(text.GetLength());
    // Stays true across a run of separators, so the next word character is still raised. "hELLO
    // wORLD" with no separators given becomes "Hello  World"; with "-" as separator, "ab-cd ef"
    // becomes "Ab-Cd ef", as the space then belongs to the word.
    bool wordStart = true;
    for (size_t i = 0; i < text.GetLength(); ++i)
    {
        wchar_t c = text[i];
        bool wordCharacter = separators.IsEmpty() ? !IsWhitespace(c) : separators.Find(c) < 0;
        if (wordStart)
        {
            if (wordCharacter)
            {
                result += ToUpperChar(c);
                wordStart = false;
            }
            else
            {
                result += ToLowerChar(c);
            }
        }
        else
        {
            result += ToLowerChar(c);
            if (!wordCharacter)
                wordStart = true;
        }
    }
    return Kel::String(result.c_str());
}

Kel::String EnsureSuffix(const Kel::String& text, const Kel::String& suffix)
{
    // An empty suffix leaves any text as it is: a non-empty one returns here, and an empty one
    // gains nothing below.
    if (text.GetLength() > suffix.GetLength() && EndsWith(text, suffix))
        return text;
    return text + suffix;
}

Kel::String ReplaceFirst(const Kel::String& text, const Kel::String& search, const Kel::String& replacement)
{
    int at = text.Find(search);
    if (at < 0)
        return text;
    size_t start = static_cast<size_t>(at);
    return text.SubString(0, start) + replacement + text.SubString(start + search.GetLength());
}

Kel::String ReplaceAllMatches(RegExp& pattern, const Kel::String& textIn, const Kel::String& replacement)
{
    Kel::String text = textIn;
    // The limit is fixed from the input's length, not from the growing text: 10 characters allow 4
    // * 10 + 64 = 104 rounds. The length limit is tested before a round, so the last replacement
    // may still carry the text past it.
    const size_t rounds = MAX_REPLACE_ROUNDS_PER_CHARACTER * textIn.GetLength() + MIN_REPLACE_ROUNDS;
    for (size_t round = 0; round < rounds && text.GetLength() < MAX_REPLACE_LENGTH; ++round)
    {
        // Each round searches from the start, so a match formed by an earlier replacement is found
        // too: removing "ab" from "aabb" leaves "ab", then nothing.
        int start = 0;
        int end = 0;
        if (!pattern.GetMatchRange(text, start, end, 0) || start < 0 || end <= start)
            break; // no match, or an empty one that would match for ever
        // Offsets of the code-page-0 form are character positions of the wide text.
        size_t from = static_cast<size_t>(start);
        size_t to = static_cast<size_t>(end);
        if (to > text.GetLength())
            break;
        Kel::String replaced = text.SubString(0, from) + replacement + text.SubString(to);
        // The same text would give the same match again, and every remaining round would be
        // wasted.
        if (replaced == text)
            break;
        text = replaced;
    }
    return text;
}

Kel::String SubstituteNumbered(const Kel::String& text, const std::vector<const wchar_t*>& texts)
{
    Kel::String result = text;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Markers count from 1 while the vector counts from 0. With two texts, "%3" stays as
        // written.
        Kel::String marker = Kel::String(L"%") + Kel::String(std::to_wstring(i + 1));
        result = ReplaceAll(result, marker, Kel::String(texts[i]));
    }
    return result;
}

void NormaliseTypography(Kel::String& text)
{
    text = text.ReplaceChar(L'\u2019', L'\'')
               .ReplaceChar(L'\u201C', L'"')
               .ReplaceChar(L'\u201D', L'"')
               .ReplaceChar(L'\u00A0', L' ');
}

// The size counts a terminator as a C buffer would, so 5 allows four characters; 1 or less, or a
// null format, gives an empty text. "%s" is rewritten because standard wide printf reads it as a
// narrow text.
void FormatMessageV(Kel::String& out, int size, const wchar_t* format, va_list args)
{
    out = Kel::String();
    if (!format || size <= 1)
        return;
    // Text arguments are always wide C texts.
    std::wstring wideFormat = ReplaceAll(Kel::String(format), Kel::String(L"%s"), Kel::String(L"%ls")).c_str();
    // Format in full, then cut: what vswprintf leaves on overflow is not to be relied on.
    std::vector<wchar_t> buffer(kFormatStartSize, L'\0');
    for (;;)
    {
        va_list copy;
        // vswprintf uses up the list it is given, so every attempt needs its own copy of args.
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), wideFormat.c_str(), copy);
        va_end(copy);
        // A negative result does not tell the needed size or whether the format was refused, hence
        // the doubling up to a limit.
        if (n >= 0)
            break;
        if (buffer.size() >= kMaxFormatChars)
        {
            buffer[0] = L'\0'; // a format the C library refuses, or output beyond reason
            break;
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
    size_t limit = static_cast<size_t>(size) - 1;
    std::wstring result(buffer.data());
    if (result.size() > limit)
        result.resize(limit);
    out = Kel::String(result.c_str());
}

void FormatMessage(Kel::String& out, int size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatMessageV(out, size, format, args);
    va_end(args);
}

// Numbers come out in the order written, duplicates included; a piece without digits adds nothing.
// Spaces also separate, so a range must be written without them.
std::vector<int> PageNumbersFromText(const Kel::String& text)
{
    // Built on the first call and reused by later ones.
    static RegExp rangePattern(AnsiString(kPageRangePattern), true);
    static RegExp numberPattern(AnsiString(kPageNumberPattern), true);
    std::vector<int> pages;
    std::vector<Kel::String> pieces;
    SplitAtAny(text, Kel::String(L", \n"), pieces, true);
    for (const Kel::String& piece : pieces)
    {
        if (pages.size() >= MAX_PAGE_NUMBERS)
            break;
        AnsiString narrow(piece.c_str(), kSystemCodePage);
        std::vector<AnsiString> bounds;
        if (rangePattern.GetMatches(narrow, 2, bounds))
        {
            int64_t first = ToIntClamped(bounds[0].c_str());
            int64_t last = ToIntClamped(bounds[1].c_str());
            // A 64-bit counter is needed because last may be INT_MAX, which an int counter could
            // not step past. A falling range such as "5-3" gives no pages.
            for (int64_t page = first; page <= last && pages.size() < MAX_PAGE_NUMBERS; ++page)
                pages.push_back(static_cast<int>(page));
        }
        else if (numberPattern.Search(narrow))
        {
            pages.push_back(ToIntClamped(narrow.c_str()));
        }
    }
    return pages;
}

Kel::String PageRangeText(const std::vector<int>& numbers, const Kel::String& separator)
{
    Kel::String text;
    size_t i = 0;
    while (i < numbers.size())
    {
        size_t j = i;
        // Extends j to the end of a run of consecutive numbers; the 64-bit sum keeps INT_MAX + 1
        // from overflowing. For 1, 2, 3, 5 the first run is i = 0, j = 2, written "1-3", and the
        // next is 5 alone. The input is not sorted, so 3, 1 stays two entries.
        while (j + 1 < numbers.size() && static_cast<int64_t>(numbers[j + 1]) == static_cast<int64_t>(numbers[j]) + 1)
            ++j;
        if (i > 0)
            text += separator;
        text += Kel::String(std::to_wstring(numbers[i]));
        if (j > i)
        {
            text += L'-';
            text += Kel::String(std::to_wstring(numbers[j]));
        }
        i = j + 1;
    }
    return text;
}

} // namespace StringUtils
