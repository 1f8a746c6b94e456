/*
 * Passes the representations of the three strings to Kel::StringOps::ReplaceAll, which does the
 * searching and building, and wraps the result in a string of the same width.
 */
#include "Utils/StringReplace.h"

namespace StringUtils {

Kel::String ReplaceAll(const Kel::String& text, const Kel::String& search, const Kel::String& replacement)
{
    return Kel::String::FromRep(Kel::StringOps::ReplaceAll(text.GetRep(), search.GetRep(), replacement.GetRep()));
}

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& search, const AnsiString& replacement)
{
    return AnsiString::FromRep(Kel::StringOps::ReplaceAll(text.GetRep(), search.GetRep(), replacement.GetRep()));
}

} // namespace StringUtils
