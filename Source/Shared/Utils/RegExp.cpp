/*
 * Gives the program's string types a search interface over a compiled expression held in a
 * RegExpWrapper. Wide text is first narrowed in a given code page, then takes the same path as
 * narrow text. Each query runs its own search from the start of the text and keeps no match
 * between calls, so asking for a range and then for the text of one match searches twice.
 */
#include "Utils/RegExp.h"

#include "Utils/RegExpWrapper.h"

namespace {
const int kPatternCodePage = 0;

AnsiString Narrow(const Kel::String& text, int codePage)
{
    // No length is passed, so wide text after an embedded NUL takes no part in the conversion.
    return AnsiString(text.c_str(), codePage);
}
} // namespace

RegExp::RegExp(const AnsiString& pattern, bool caseSensitive) : m_Wrapper(new RegExpWrapper(pattern, caseSensitive))
{
}

RegExp::RegExp(const Kel::String& pattern, bool caseSensitive, int codePage) :
    m_Wrapper(new RegExpWrapper(Narrow(pattern, codePage), caseSensitive))
{
}

RegExp::RegExp(const RegExp& other) :
    m_Wrapper(other.m_Wrapper.Get() ? new RegExpWrapper(*other.m_Wrapper.Get()) : nullptr)
{
}

RegExp& RegExp::operator=(const RegExp& other)
{
    if (this == &other)
        return *this;
    // The old wrapper goes first. If building the new one throws, this object is left with none, a
    // state the search methods answer as not found.
    m_Wrapper.Reset(nullptr);
    if (other.m_Wrapper.Get())
        m_Wrapper.Reset(new RegExpWrapper(*other.m_Wrapper.Get()));
    return *this;
}

RegExp::~RegExp() = default;

bool RegExp::Search(const AnsiString& text)
{
    RegExpWrapper* wrapper = m_Wrapper.Get();
    return wrapper && wrapper->Search(text);
}

bool RegExp::Search(const Kel::String& text, int codePage)
{
    return Search(Narrow(text, codePage));
}

bool RegExp::GetMatches(const AnsiString& text, int count, std::vector<AnsiString>& out)
{
    RegExpWrapper* wrapper = m_Wrapper.Get();
    if (!wrapper || !wrapper->EnsureCompiled())
        return false;
    if (count > 0)
        out.reserve(out.size() + static_cast<size_t>(count));
    // The results point into the bytes of text, so they are usable only while text is alive and
    // unchanged.
    boost::cmatch results;
    if (!wrapper->Search(text, results))
        return false;
    for (int i = 1; i <= count; ++i)
    {
        // A successful call appends exactly one entry per requested group, so positions stay
        // predictable. Pattern (a)|(b) on "b" with count 3 appends "", "b" and "": group 1 took no
        // part and group 3 does not exist.
        if (static_cast<size_t>(i) < results.size() && results[i].matched)
            out.push_back(
                text.SubString(static_cast<size_t>(results.position(i)), static_cast<size_t>(results.length(i))));
        else
            out.push_back(AnsiString());
    }
    return true;
}

bool RegExp::GetMatchRange(const AnsiString& text, int& start, int& end, int index)
{
    RegExpWrapper* wrapper = m_Wrapper.Get();
    boost::cmatch results;
    if (!wrapper || !wrapper->Search(text, results))
        return false;
    // The pattern was found, so the answer is still true; callers must check for -1 before using
    // the range.
    if (index < 0 || static_cast<size_t>(index) >= results.size() || !results[index].matched)
    {
        start = -1;
        end = -1;
        return true;
    }
    start = static_cast<int>(results.position(index));
    // The end is exclusive: b+ in "abbc" gives start 1 and end 3.
    end = start + static_cast<int>(results.length(index));
    return true;
}

// The last argument is a code page here but a sub-match index in the narrow overload; the type of
// text decides which is called.
bool RegExp::GetMatchRange(const Kel::String& text, int& start, int& end, int codePage)
{
    return GetMatchRange(Narrow(text, codePage), start, end, 0);
}

AnsiString RegExp::GetMatchText(const AnsiString& text, int index)
{
    RegExpWrapper* wrapper = m_Wrapper.Get();
    boost::cmatch results;
    if (!wrapper || !wrapper->Search(text, results))
        return AnsiString();
    if (index < 0 || static_cast<size_t>(index) >= results.size() || !results[index].matched)
        return AnsiString();
    // Up to the first NUL among the bytes: AnsiString cuts there.
    return AnsiString(text.c_str() + results.position(index), static_cast<ptrdiff_t>(results.length(index)));
}

bool ContainsPattern(const Kel::String& pattern, const Kel::String& text)
{
    // The pattern is compiled anew on each call; a RegExp object kept by the caller avoids that in
    // a loop.
    RegExp expression(pattern, true, kPatternCodePage);
    return expression.Search(text, kPatternCodePage);
}
