/*
 * Decides whether a UTF-16 unit belongs to a predefined set, mostly by the Unicode category Qt
 * reports for it. Line ends and tab are named by value, since their category is that of control
 * characters and not of spaces.
 */
#include "Platform/PlatformCharacterSets.h"

#include <QChar>

namespace Platform {

namespace {

constexpr char16_t kTab = 0x09;
constexpr char16_t kFirstLineControl = 0x09; // tab, LF, VT, FF, CR
constexpr char16_t kLastLineControl = 0x0D;
constexpr char16_t kNextLine = 0x85;

bool IsSpaceCategory(QChar::Category category)
{
    return category == QChar::Separator_Space;
}

bool IsSeparatorCategory(QChar::Category category)
{
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool IsLetterOrMarkCategory(QChar::Category category)
{
    // The range tests here and for numbers rely on QChar::Category listing the kinds of one group
    // in a row.
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
}

bool IsNumberCategory(QChar::Category category)
{
    return category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other;
}

} // namespace

// Looks at one unit alone: half of a surrogate pair has the surrogate category, so characters
// above U+FFFF are in none of the sets.
bool IsCharacterMember(CharacterSet set, char16_t unit)
{
    const QChar::Category category = QChar::category(static_cast<uint>(unit));
    switch (set)
    {
        case CharacterSet::WHITESPACE: return unit == kTab || IsSpaceCategory(category);
        // A line feed (0x0A) is a member here but not of WHITESPACE.
        case CharacterSet::WHITESPACE_AND_NEWLINE:
            return (unit >= kFirstLineControl && unit <= kLastLineControl) || unit == kNextLine ||
                   IsSeparatorCategory(category);
        case CharacterSet::DECIMAL_DIGIT: return category == QChar::Number_DecimalDigit;
        case CharacterSet::LETTER: return IsLetterOrMarkCategory(category);
        case CharacterSet::ALPHANUMERIC: return IsLetterOrMarkCategory(category) || IsNumberCategory(category);
    }
    // Reached only with a value that is not one of the enumerators.
    return false;
}

} // namespace Platform
