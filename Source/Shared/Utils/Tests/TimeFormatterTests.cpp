/*
 * Checks TimeFormatter both ways: from a TimeValue, which counts seconds since 1970 in UTC, to
 * fields and text, and from fields and RFC 822 dates back to a TimeValue. Most expectations hang
 * on one fixed moment just after midnight, because there the 12-hour, 0-23 and 1-24 clocks differ
 * and a shift of zone changes the date too. The bool passed to the constructor picks local time or
 * UTC, while the static text functions take no such choice and follow the process's zone. Parsers
 * report success through a separate flag, and the tests check that flag along with the value.
 */
#include "Utils/TimeFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Copies by length and not up to the first zero, so a stray zero character inside a result would
// fail the comparison.
std::wstring Text(const Kel::String& s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

// The size test has to come first: with a tail longer than the text the subtraction would wrap
// round to a huge position.
bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// 2010-03-07 00:05:09 UTC, a Sunday; the tests run with TZ=UTC.
const TimeValue kSundayJustAfterMidnight = 1267920309;

} // namespace

TEST(TimeFormatterTests, FieldsInUtc)
{
    TimeFormatter utc(false);
    EXPECT_EQ(1970u, utc.GetYear(0));
    EXPECT_EQ(1u, utc.GetMonth(0));
    EXPECT_EQ(1u, utc.GetDay(0));
    // Days of the year count from 0, while months and days of the month count from 1.
    EXPECT_EQ(0u, utc.GetDayOfYear(0));
    EXPECT_EQ(4u, utc.GetWeekday(0)); // a Thursday

    // 1267920309 is 14675 whole days and 309 seconds, hence 00:05:09.
    EXPECT_EQ(2010u, utc.GetYear(kSundayJustAfterMidnight));
    EXPECT_EQ(3u, utc.GetMonth(kSundayJustAfterMidnight));
    EXPECT_EQ(7u, utc.GetDay(kSundayJustAfterMidnight));
    EXPECT_EQ(0u, utc.GetHour(kSundayJustAfterMidnight));
    EXPECT_EQ(5u, utc.GetMinute(kSundayJustAfterMidnight));
    EXPECT_EQ(9u, utc.GetSecond(kSundayJustAfterMidnight));
    EXPECT_EQ(0u, utc.GetWeekday(kSundayJustAfterMidnight));
    // 31 days of January, 28 of February and 6 full days of March come before the 7th: 65.
    EXPECT_EQ(65u, utc.GetDayOfYear(kSundayJustAfterMidnight));
}

TEST(TimeFormatterTests, LocalFieldsFollowTheZone)
{
    // EST5 is five hours west of UTC with no summer time, so 00:05 on the 7th becomes 19:05 on the
    // 6th.
    ASSERT_EQ(0, setenv("TZ", "EST5", 1));
    tzset();
    TimeFormatter local(true);
    EXPECT_EQ(19u, local.GetHour(kSundayJustAfterMidnight));
    EXPECT_EQ(6u, local.GetDay(kSundayJustAfterMidnight));
    EXPECT_EQ(std::wstring(L"06/03/2010"), Text(TimeFormatter::GetDateText(kSundayJustAfterMidnight)));
}

TEST(TimeFormatterTests, TimeFromFields)
{
    TimeFields fields;
    fields.year = 2010;
    fields.month = 3;
    fields.day = 7;
    fields.hour = 0;
    fields.minute = 5;
    fields.second = 9;
    bool ok = false;
    EXPECT_EQ(kSundayJustAfterMidnight, TimeFormatter(false).TimeFromFields(fields, ok));
    EXPECT_TRUE(ok);
    // With the local zone at UTC the same fields have to give the same moment.
    EXPECT_EQ(kSundayJustAfterMidnight, TimeFormatter(true).TimeFromFields(fields, ok));
}

TEST(TimeFormatterTests, PatternsAndFixedKinds)
{
    // At this moment kk (hours 1 to 24) gives 24, HH (0 to 23) gives 00 and h (1 to 12) gives 12.
    // In the last row quotes hold literal text, and a doubled quote inside them stands for one
    // quote character.
    struct
    {
        const wchar_t* pattern;
        const wchar_t* text;
    } cases[] = {
        {L"kk:mm:ss", L"24:05:09"},
        {L"HH:mm", L"00:05"},
        {L"h a", L"12 AM"},
        {L"dd/MM/yyyy", L"07/03/2010"},
        {L"EEE, d MMM yy", L"Sun, 7 Mar 10"},
        {L"EEEE MMMM", L"Sunday March"},
        {L"'at' kk 'o''clock'", L"at 24 o'clock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.text), Text(TimeFormatter::FormatPattern(kSundayJustAfterMidnight, c.pattern)))
            << c.pattern;

    // 13 hours later it is 13:05:09, where the 0-23 and 1-24 clocks agree.
    const TimeValue afternoon = kSundayJustAfterMidnight + 13 * 3600;
    // The second argument is either a number, 0 with seconds and 1 without, or a pattern of the
    // caller's own.
    EXPECT_EQ(std::wstring(L"24:05:09"), Text(TimeFormatter::GetTimeText(kSundayJustAfterMidnight, 0)));
    EXPECT_EQ(std::wstring(L"13:05"), Text(TimeFormatter::GetTimeText(afternoon, 1)));
    EXPECT_EQ(std::wstring(L"13h"), Text(TimeFormatter::GetTimeText(afternoon, Kel::String(L"HH'h'"))));
    EXPECT_EQ(std::wstring(L"07/03/2010"), Text(TimeFormatter::GetDateText(kSundayJustAfterMidnight)));

    EXPECT_TRUE(EndsWith(Text(TimeFormatter::Format(kSundayJustAfterMidnight, 4)), L"2010 24:05:09") ||
                EndsWith(Text(TimeFormatter::Format(kSundayJustAfterMidnight, 4)), L" 24:05:09"));
    // Only the end is compared, so the wording of the date in front of the time stays open.
    EXPECT_TRUE(EndsWith(Text(TimeFormatter::Format(kSundayJustAfterMidnight, 5)), L" 24:05:09"));
    EXPECT_TRUE(EndsWith(Text(TimeFormatter::Format(afternoon, 2)), L" 13:05"));
    EXPECT_TRUE(EndsWith(Text(TimeFormatter::Format(afternoon, 3)), L" 13:05"));
    EXPECT_FALSE(TimeFormatter::Format(kSundayJustAfterMidnight, 0).IsEmpty());
    EXPECT_FALSE(TimeFormatter::Format(kSundayJustAfterMidnight, 1).IsEmpty());
    // A kind with no text behind it gives an empty string.
    EXPECT_TRUE(TimeFormatter::Format(kSundayJustAfterMidnight, 6).IsEmpty());
    EXPECT_TRUE(TimeFormatter::Format(kSundayJustAfterMidnight, 9).IsEmpty());
    // Kind 8 puts the month first, where GetDateText above puts the day first.
    EXPECT_EQ(std::wstring(L"03/07/2010"), Text(TimeFormatter::Format(kSundayJustAfterMidnight, 8)));
    EXPECT_TRUE(EndsWith(Text(TimeFormatter::Format(kSundayJustAfterMidnight, 7)), L" 07, 2010"));
}

TEST(TimeFormatterTests, MonthAndWeekdayNamesAreCaseSensitive)
{
    bool found = true;
    EXPECT_EQ(0, TimeFormatter::MonthIndex(L"Jan", &found));
    EXPECT_TRUE(found);
    // The flag can be left out; the -1 of a failed search still tells.
    EXPECT_EQ(11, TimeFormatter::MonthIndex(L"Dec"));
    // found is still true from the call before, so the false below must have been written by this
    // one.
    EXPECT_EQ(-1, TimeFormatter::MonthIndex(L"jan", &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(6, TimeFormatter::WeekdayIndex(L"Sat", &found));
    EXPECT_TRUE(found);
    // Only the short names match. Sat is 6, so the index agrees with GetWeekday, where Sunday is
    // 0.
    EXPECT_EQ(-1, TimeFormatter::WeekdayIndex(L"Sunday", &found));
    EXPECT_FALSE(found);
}

TEST(TimeFormatterTests, Rfc822Dates)
{
    const TimeValue base = 784111777; // 1994-11-06 08:49:37 UT
    // The zone's offset is taken off the written time, so a zone east of UT gives an earlier
    // moment: +0130 is base - 5400, while EST, five hours west, is base + 18000. A refused text
    // gives 0, which is also a real moment, and 1950 gives a valid negative value, so only the
    // flag tells success from failure.
    struct
    {
        const wchar_t* text;
        bool valid;
        TimeValue value;
    } cases[] = {
        {L"Sun, 06 Nov 1994 08:49:37 GMT", true, base},
        {L"Sun, 06 Nov 1994 08:49:37 UT", true, base},
        {L"Sun, 06 Nov 1994 08:49:37 EST", true, base + 5 * 3600},
        {L"Sun, 06 Nov 1994 08:49:37 PDT", true, base + 7 * 3600},
        {L"Sun, 06 Nov 1994 08:49:37 +0130", true, base - 5400},
        {L"Sun, 06 Nov 1994 08:49:37 -0130", true, base + 5400},
        // The military zones: Z is UT, A..M (no J) west, N..Y east.
        {L"Sun, 06 Nov 1994 08:49:37 Z", true, base},
        {L"Sun, 06 Nov 1994 08:49:37 A", true, base + 3600},
        {L"Sun, 06 Nov 1994 08:49:37 M", true, base + 12 * 3600},
        {L"Sun, 06 Nov 1994 08:49:37 N", true, base - 3600},
        {L"Sun, 06 Nov 1994 08:49:37 Y", true, base - 12 * 3600},
        {L"Sun, 06 Nov 1994 08:49:37 J", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 1Z", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 z", false, 0},
        // A numeric zone is a sign and exactly four digits.
        {L"Sun, 06 Nov 1994 08:49:37 +0000", true, base},
        {L"Sun, 06 Nov 1994 08:49:37 -0000", true, base},
        {L"Sun, 06 Nov 1994 08:49:37 +123", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 +01300", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 +01a0", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 +-130", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 0130", false, 0},
        // Two-digit years: 00-49 in the 2000s, 50-99 in the 1900s; three digits from 1900.
        // The values are calendar.timegm's and email.utils's.
        {L"Sun, 06 Nov 94 08:49:37 GMT", true, base},
        {L"Thu, 06 Nov 08 08:49:37 GMT", true, 1225961377},
        {L"Sat, 01 Jan 00 00:00:00 GMT", true, 946684800},
        {L"Fri, 31 Dec 49 23:59:59 GMT", true, 2524607999},
        {L"Sun, 01 Jan 50 00:00:00 GMT", true, -631152000},
        {L"Sun, 06 Nov 094 08:49:37 GMT", true, base},
        {L"Sat, 06 Nov 104 08:49:37 GMT", true, 1099730977},
        {L"Sun, 06 Nov 1994 08:49:37 XYZ", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 gmt", false, 0},
        {L"06 Nov 1994 08:49:37 GMT", false, 0},
        {L"Sun, 06 nov 1994 08:49:37 GMT", false, 0},
        {L"Xyz, 06 Nov 1994 08:49:37 GMT", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37", false, 0},
        {L"Sun, 06 Nov 1994 08:49 GMT", false, 0},
        {L"", false, 0},
        {L"Sun, 99999999999999999999 Nov 1994 08:49:37 GMT", false, 0},
        {L"Sun, 06 Nov 1994 08:49:37 GMTGMTGMTGMTGMTGMTGMTGMTGMTGMTGMTGMTGMTGMT", false, 0},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of what is expected, so a parser that leaves the flag alone fails
        // the row.
        bool valid = !c.valid;
        EXPECT_EQ(c.value, TimeFormatter::ParseRFC822Date(c.text, &valid)) << c.text;
        EXPECT_EQ(c.valid, valid) << c.text;
    }
    // Starts at 1, a value that no call below expects.
    int32_t offset = 1;
    EXPECT_TRUE(TimeFormatter::ParseRFC822Zone("+0130", offset));
    EXPECT_EQ(5400, offset);
    EXPECT_TRUE(TimeFormatter::ParseRFC822Zone("-0945", offset));
    // Hours and minutes share the sign: -(9 * 60 + 45) * 60 = -35100.
    EXPECT_EQ(-35100, offset);
    EXPECT_TRUE(TimeFormatter::ParseRFC822Zone("Z", offset));
    EXPECT_EQ(0, offset);
    EXPECT_FALSE(TimeFormatter::ParseRFC822Zone("1Z", offset));
    // A sign with no digits and a null pointer are both refused through the return value.
    EXPECT_FALSE(TimeFormatter::ParseRFC822Zone("+", offset));
    EXPECT_FALSE(TimeFormatter::ParseRFC822Zone(nullptr, offset));
}
