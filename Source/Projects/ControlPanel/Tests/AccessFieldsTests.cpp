// The access-control page's octet fields: what each typed text reads as, and the
// pattern (or none) that four of them form.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/QVAccessAddressFields.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The value is compared whatever the kind, so a text that is no number must read as 0. A star
// decides as soon as it is the first character after the blanks: "*9" and " *x" are wildcards,
// while "9*" is invalid.
TEST(AccessFields, EachTextReadsAsItsKind)
{
    // 4294967306 is 2^32 + 10: a sum that wrapped at 32 bits would read it as 10 and take it for a
    // number. Leading zeros must not make a text too long, so 0000000000007 is still 7.
    struct Case
    {
        const wchar_t* text;
        QVAddressFieldKind kind;
        int value;
    } cases[] = {
        {L"0", FIELD_NUMBER, 0},     {L"255", FIELD_NUMBER, 255},         {L" 10 ", FIELD_NUMBER, 10},
        {L"007", FIELD_NUMBER, 7},   {L"0000000000007", FIELD_NUMBER, 7}, {L"", FIELD_EMPTY, 0},
        {L"  \t", FIELD_EMPTY, 0},   {L"*", FIELD_WILDCARD, 0},           {L"*9", FIELD_WILDCARD, 0},
        {L" *x", FIELD_WILDCARD, 0}, {L"256", FIELD_INVALID, 0},          {L"4294967306", FIELD_INVALID, 0},
        {L"1a", FIELD_INVALID, 0},   {L"-1", FIELD_INVALID, 0},           {L"+5", FIELD_INVALID, 0},
        {L"1 0", FIELD_INVALID, 0},  {L"9*", FIELD_INVALID, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.text).toStdString());
        const QVAddressField field = ReadAddressField(c.text);
        EXPECT_EQ(c.kind, field.kind);
        EXPECT_EQ(c.value, field.value);
    }
}

// A pattern text is made for refused fields too, so the text alone does not show that the fields
// are valid: 192, *, empty, empty gives 192.*.*.* and is refused. An empty field becomes a star in
// the text, an invalid one becomes nothing, as in "10..0.1".
TEST(AccessFields, FourFieldsFormAPatternOrNone)
{
    struct Case
    {
        const wchar_t* fields[4];
        bool valid;
        const char* pattern;
    } cases[] = {
        {{L"192", L"168", L"", L""}, true, "192.168.*.*"}, {{L"192", L"*", L"", L""}, false, "192.*.*.*"},
        {{L"", L"1", L"2", L"3"}, false, "*.1.2.3"},       {{L"*", L"*", L"*", L"*"}, true, "*.*.*.*"},
        {{L" 10 ", L"0", L"0", L"1"}, true, "10.0.0.1"},   {{L"10", L"256", L"0", L"1"}, false, "10..0.1"},
        {{L"10", L"0", L"0", L"1a"}, false, "10.0.0."},    {{L"007", L"*x", L"*", L"*"}, true, "7.*.*.*"},
        {{L"127", L"0", L"0", L"1"}, true, "127.0.0.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        QVAddressField fields[4];
        for (size_t i = 0; i < 4; ++i)
            fields[i] = ReadAddressField(c.fields[i]);
        EXPECT_EQ(c.valid, IsAddressValid(fields));
        EXPECT_EQ(c.pattern, ToQString(MakeAddressPattern(fields)).toStdString());
    }
}

// Fields the server would not take say why in the words of what was typed: an empty
// field is named as empty, never as the "*" it stands for.
TEST(AccessFields, TheReasonNamesWhatWasTyped)
{
    const std::string kAfterStar = "A number after a * is never compared: matching stops at the first *.";
    // An empty first field and a starred one before 1, 2, 3 both form *.1.2.3 but expect different
    // reasons, so the reason has to come from the kinds of the fields and not from the pattern.
    struct Case
    {
        const wchar_t* fields[4];
        std::string problem;
    } cases[] = {
        {{L"192", L"168", L"", L""}, ""},
        {{L"*", L"*", L"*", L"*"}, ""},
        {{L"10", L"0", L"0", L"1"}, ""},
        {{L"", L"1", L"2", L"3"}, "The first field is empty: type a number from 0 to 255, or * for every address."},
        {{L"", L"", L"", L""}, "The first field is empty: type a number from 0 to 255, or * for every address."},
        {{L"10", L"", L"5", L""},
         "A field is empty before a number: an empty field stands for *, and a number after a * is never compared."},
        {{L"10", L"*", L"", L""},
         "Fields left empty stand for *: leave every field after the numbers empty, or type * in each."},
        {{L"10", L"256", L"0", L"1"}, "Each field holds a number from 0 to 255, a * or nothing."},
        {{L"*", L"1", L"2", L"3"}, kAfterStar},
        {{L"10", L"*", L"5", L"*"}, kAfterStar},
    };
    for (const Case& c : cases)
    {
        QVAddressField fields[4];
        for (size_t i = 0; i < 4; ++i)
            fields[i] = ReadAddressField(c.fields[i]);
        // Made after the fields are read, as the trace shows the pattern they form.
        SCOPED_TRACE(ToQString(MakeAddressPattern(fields)).toStdString());
        EXPECT_EQ(c.problem, ToQString(AddressFieldsProblem(fields)).toStdString());
    }
}

} // namespace
