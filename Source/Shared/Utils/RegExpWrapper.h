// The compiled form of a RegExp: the pattern and the engine's expression.
#pragma once

#include "Utils/AnsiString.h"

#include <boost/regex.hpp>

class RegExpWrapper
{
public:
    RegExpWrapper(const AnsiString& pattern, bool caseSensitive);
    RegExpWrapper(const RegExpWrapper& other);
    RegExpWrapper& operator=(const RegExpWrapper& other);
    virtual ~RegExpWrapper();

    // Builds the expression; an empty pattern or one the engine refuses stays uncompiled.
    bool Compile();
    bool IsCompiled() const { return m_Compiled; }
    // Compiles once more when needed; false when that fails.
    bool EnsureCompiled();

    // The engine's search of the pattern anywhere in the text; false on failure.
    bool Search(const AnsiString& text);
    // The same, filling the match results. Never throws for a bad pattern or an
    // engine failure during the search (too complex): those give false.
    bool Search(const AnsiString& text, boost::cmatch& results);

private:
    AnsiString m_Pattern;
    bool m_CaseSensitive;
    bool m_Compiled;
    boost::regex m_Expression;
};
