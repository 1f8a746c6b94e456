/*
 * Owns a pattern and its Boost expression, and turns engine failures into a plain false. The
 * constructors and assignment compile at once, and m_Compiled records whether m_Expression may be
 * used. Both searches pass through EnsureCompiled, so an unusable expression never reaches the
 * engine.
 */
#include "Utils/RegExpWrapper.h"

#include <new>

RegExpWrapper::RegExpWrapper(const AnsiString& pattern, bool caseSensitive) :
    m_Pattern(pattern),
    m_CaseSensitive(caseSensitive),
    m_Compiled(false)
{
    Compile();
}

RegExpWrapper::RegExpWrapper(const RegExpWrapper& other) :
    m_Pattern(other.m_Pattern),
    m_CaseSensitive(other.m_CaseSensitive),
    m_Compiled(false)
{
    Compile();
}

RegExpWrapper& RegExpWrapper::operator=(const RegExpWrapper& other)
{
    if (this == &other)
        return *this;
    // Cleared before the pattern changes, so an exception part way cannot leave the old expression
    // marked as matching the new pattern.
    m_Compiled = false;
    m_Pattern = other.m_Pattern;
    m_CaseSensitive = other.m_CaseSensitive;
    Compile();
    return *this;
}

RegExpWrapper::~RegExpWrapper()
{
    m_Compiled = false;
}

bool RegExpWrapper::Compile()
{
    m_Compiled = false;
    // An empty pattern never gets to the engine, so it is found nowhere.
    if (m_Pattern.IsEmpty())
        return false;
    try
    {
        boost::regex::flag_type flags = boost::regex::perl;
        if (!m_CaseSensitive)
            flags |= boost::regex::icase;
        m_Expression.assign(m_Pattern.c_str(), flags);
        m_Compiled = m_Expression.status() == 0;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        m_Compiled = false; // the engine refused the pattern
    }
    return m_Compiled;
}

bool RegExpWrapper::EnsureCompiled()
{
    return m_Compiled || Compile();
}

bool RegExpWrapper::Search(const AnsiString& text)
{
    boost::cmatch results;
    return Search(text, results);
}

bool RegExpWrapper::Search(const AnsiString& text, boost::cmatch& results)
{
    if (!EnsureCompiled())
        return false;
    try
    {
        // This overload reads up to the first NUL, so bytes after an embedded one are not
        // searched.
        return boost::regex_search(text.c_str(), results, m_Expression);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        return false; // e.g. the engine gave up on a pathological pattern
    }
}
