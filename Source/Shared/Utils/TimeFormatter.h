// Calendar time held as seconds since 1970-01-01 00:00 UTC: the current time, its
// broken-down fields in local time or UTC, a time from fields, texts in the user's
// locale or in fixed date-format patterns, and a reader of RFC 822 date texts.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>

typedef int64_t TimeValue;

struct TimeFields
{
    int32_t year = 0;  // full, e.g. 2010
    int32_t month = 0; // 1..12
    int32_t day = 0;   // 1..31
    int32_t hour = 0;  // 0..23
    int32_t minute = 0;
    int32_t second = 0;
};

class TimeFormatter
{
public:
    // Text kinds of Format.
    enum
    {
        SHORT_DATE = 0,
        LONG_DATE = 1,
        SHORT_DATE_TIME = 2,
        LONG_DATE_TIME = 3,
        SHORT_DATE_TIME_SECONDS = 4,
        LONG_DATE_TIME_SECONDS = 5,
        NO_TEXT = 6,
        MONTH_NAME_DATE = 7,
        NUMERIC_DATE = 8
    };
    // Choices of GetTimeText.
    enum
    {
        TIME_WITH_SECONDS = 0,
        TIME_WITHOUT_SECONDS = 1
    };

    explicit TimeFormatter(bool useLocalTime) : m_UseLocalTime(useLocalTime) {}

    static TimeValue GetCurrentTime();

    // Fields of the time in local time or UTC, as this object says; 0 when the
    // conversion fails.
    uint32_t GetYear(TimeValue time) const;
    uint32_t GetMonth(TimeValue time) const; // 1..12
    uint32_t GetDay(TimeValue time) const;   // 1..31
    uint32_t GetHour(TimeValue time) const;
    uint32_t GetMinute(TimeValue time) const;
    uint32_t GetSecond(TimeValue time) const;
    uint32_t GetWeekday(TimeValue time) const;   // 0 = Sunday
    uint32_t GetDayOfYear(TimeValue time) const; // 0 = 1 January

    // The current time with its date and time fields replaced, read as local time.
    TimeValue TimeFromFields(const TimeFields& fields, bool& ok) const;

    // The time in the system's time zone, written with a Unicode date-format pattern
    // ("yyyy", "MM", "dd", "kk", "mm", "ss"...) under the system locale.
    static Kel::String FormatPattern(TimeValue time, const Kel::String& pattern);
    // "dd/MM/yyyy".
    static Kel::String GetDateText(TimeValue time);
    // TIME_WITH_SECONDS "kk:mm:ss", TIME_WITHOUT_SECONDS "kk:mm", otherwise the
    // caller's own pattern.
    static Kel::String GetTimeText(TimeValue time, const Kel::String& patternChoice);
    static Kel::String GetTimeText(TimeValue time, int choice);
    // The text of one of the kinds above; the empty text for a kind above 8.
    static Kel::String Format(TimeValue time, unsigned kind);

    // Index of "Jan".."Dec" / "Sun".."Sat" (exact, case-sensitive), or -1.
    static int MonthIndex(const Kel::String& text, bool* found = nullptr);
    static int WeekdayIndex(const Kel::String& text, bool* found = nullptr);

    // "Sun, 06 Nov 1994 08:49:37 GMT": the moment in UTC seconds; 0 and valid false
    // when the text is not a complete date with known names and zone. A year of two
    // digits is 2000-2049 for 00-49 and 1950-1999 for 50-99; one of three digits
    // counts from 1900.
    static TimeValue ParseRFC822Date(const Kel::String& text, bool* valid);
    // The zone's offset from UT in seconds (negative west); false when unknown. Zones:
    // "UT", "GMT", the North American names, the military letters ("Z" is UT, "A".."M"
    // without "J" are -1..-12 hours, "N".."Y" +1..+12), or a sign and exactly four digits.
    static bool ParseRFC822Zone(const char* zone, int32_t& offset);

private:
    bool BreakDown(TimeValue time, struct tm& fields) const;

    bool m_UseLocalTime;
};
