// The predefined character sets of the platform string service, looked up by one
// UTF-16 unit.
#pragma once

namespace Platform {

enum class CharacterSet
{
    WHITESPACE,             // spaces (category Zs) and tab
    WHITESPACE_AND_NEWLINE, // whitespace plus line ends and the line/paragraph separators
    DECIMAL_DIGIT,          // any Unicode decimal digit (category Nd)
    LETTER,                 // letters and marks (categories L*, M*)
    ALPHANUMERIC,           // letters, marks and numbers (categories L*, M*, N*)
};

bool IsCharacterMember(CharacterSet set, char16_t unit);

} // namespace Platform
