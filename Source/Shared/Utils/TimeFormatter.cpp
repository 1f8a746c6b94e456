/*
 * Turns seconds since 1970 into calendar fields and text, and reads RFC 822 dates back into
 * seconds. The field getters go through BreakDown, which follows the object's choice of local time
 * or UTC, while the static text functions use LocalBreakDown and so show local time whatever any
 * object says. Pattern text is produced by WritePattern; Format adds the platform's locale dates
 * to it. ParseRFC822Date takes its own path: FieldReader cuts the text into fields, the name and
 * zone tables check them, and DaysFromCivil does the day count without the C library's time zone.
 */
#include "Utils/TimeFormatter.h"

#include "Platform/PlatformDateFormat.h"
#include "Utils/TextEncodings.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const int kMonthCount = 12;
const int kWeekdayCount = 7;
const int kTmBaseYear = 1900;
const int kHoursPerHalfDay = 12;
const int kHoursPerDay = 24;
const int32_t kSecondsPerHour = 3600;
const int32_t kSecondsPerMinute = 60;

// Used for writing "MMM" fields and also by MonthIndex for reading dates, so changing a name here
// changes what the parser accepts. The order must match tm_mon, where January is 0.
const wchar_t* const kMonthNames[kMonthCount] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
// Ordered as tm_wday counts, with Sunday as 0.
const wchar_t* const kWeekdayNames[kWeekdayCount] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
// The system locale's (not the user's) full names, for patterns.
const wchar_t* const kFullMonthNames[kMonthCount] = {L"January",   L"February", L"March",    L"April",
                                                     L"May",       L"June",     L"July",     L"August",
                                                     L"September", L"October",  L"November", L"December"};
const wchar_t* const kFullWeekdayNames[kWeekdayCount] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                                         L"Thursday", L"Friday", L"Saturday"};

const wchar_t kDatePattern[] = L"dd/MM/yyyy";
// "kk" counts hours from 1 to 24, so five past midnight is written 24:05:00, not 00:05:00.
const wchar_t kTimePatternSeconds[] = L"kk:mm:ss";
const wchar_t kTimePatternMinutes[] = L"kk:mm";
const wchar_t kMonthNameDatePattern[] = L"MMMM dd, yyyy";
const wchar_t kNumericDatePattern[] = L"MM/dd/yyyy";

struct ZoneEntry
{
    const char* key;
    int32_t hours;
};

// RFC 822 zones: the names, and the one-letter military zones (J is not used).
const ZoneEntry kZones[] = {
    {"UT", 0},   {"GMT", 0},  {"Z", 0},   {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6},
    {"PST", -8}, {"PDT", -7}, {"A", -1},  {"B", -2},   {"C", -3},   {"D", -4},   {"E", -5},   {"F", -6},   {"G", -7},
    {"H", -8},   {"I", -9},   {"K", -10}, {"L", -11},  {"M", -12},  {"N", 1},    {"O", 2},    {"P", 3},    {"Q", 4},
    {"R", 5},    {"S", 6},    {"T", 7},   {"U", 8},    {"V", 9},    {"W", 10},   {"X", 11},   {"Y", 12},
};

// A numeric zone: a sign and exactly four digits, two of hours and two of minutes.
const size_t kNumericZoneLength = 5;
// Years of two digits: below this one they are in the 2000s, from it in the 1900s;
// years of three digits count from 1900 (RFC 2822's reading of obsolete years).
const int32_t kTwoDigitYearPivot = 50;
const int32_t kTwentiethCentury = 1900;
const int32_t kTwentyFirstCentury = 2000;
const size_t kTwoDigits = 2;
const size_t kThreeDigits = 3;

// Field widths of the date reader: names of up to three letters, numbers of up to
// nine digits, a zone of up to this many characters (a longer one is refused).
const size_t kNameWidth = 3;
// Nine digits reach at most 999,999,999, which fits an int32_t.
const size_t kNumberWidth = 9;
const size_t kZoneWidth = 15;

// width is a minimum: 7 in width 2 gives "07", while 2010 in width 1 stays "2010". The sign goes
// in after the padding and is not counted, so -5 in width 3 gives "-005".
std::wstring Digits(long value, size_t width)
{
    std::wstring text = std::to_wstring(value < 0 ? -value : value);
    while (text.size() < width)
        text.insert(text.begin(), L'0');
    if (value < 0)
        text.insert(text.begin(), L'-');
    return text;
}

// The decoder's answer is ignored: ill-formed bytes are dropped and the rest is used.
std::wstring Widen(const std::string& utf8)
{
    Kel::String text;
    DecodeUTF8ToString(utf8.data(), utf8.size(), text);
    return std::wstring(text.c_str(), text.GetLength());
}

// Writes the broken-down time with a Unicode date-format pattern: runs of one letter
// are fields, text in single quotes is literal ('' is a quote), anything else is
// copied. userMonthNames takes the month names from the user's locale.
Kel::String WritePattern(const struct tm& t, const Kel::String& pattern, bool userMonthNames)
{
    // The month and weekday fields index the name tables directly, so t must come from a
    // successful conversion.
    std::wstring out;
    const size_t length = pattern.GetLength();
    size_t i = 0;
    while (i < length)
    {
        wchar_t c = pattern[i];
        if (c == L'\'')
        {
            // A doubled quote outside quoted text is one literal quote and opens nothing. It has
            // to be tested before the opening quote, or '' would start an empty quoted section.
            if (i + 1 < length && pattern[i + 1] == L'\'')
            {
                out += L'\'';
                i += 2;
                continue;
            }
            ++i;
            // Copies up to the closing quote, reading a doubled one as a quote: 'o''clock' gives
            // o'clock. Without a closing quote, the rest of the pattern is literal.
            while (i < length)
            {
                if (pattern[i] == L'\'')
                {
                    if (i + 1 < length && pattern[i + 1] == L'\'')
                    {
                        out += L'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        bool isLetter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!isLetter)
        {
            out += c;
            ++i;
            continue;
        }
        size_t run = 1;
        // The length of the run selects the form of the field, so i moves past the whole run
        // before the field is written.
        while (i + run < length && pattern[i + run] == c)
            ++run;
        i += run;
        int year = t.tm_year + kTmBaseYear;
        int hour = t.tm_hour;
        int month = t.tm_mon + 1;
        switch (c)
        {
            // Only "yy" shortens the year: 2010 gives "10" for "yy", "2010" for "y" and "yyyy",
            // and "02010" for "yyyyy".
            case L'y': out += run == 2 ? Digits(year % 100, 2) : Digits(year, run); break;
            case L'M':
            case L'L':
                // One or two letters give the number, three the short name, four or more the full
                // name. Only the names can come from the user's locale.
                if (run >= 3)
                {
                    bool full = run >= 4;
                    if (userMonthNames)
                        out += Widen(Platform::LocaleMonthName(month, full));
                    else
                        out += full ? kFullMonthNames[t.tm_mon] : kMonthNames[t.tm_mon];
                }
                else
                    out += Digits(month, run);
                break;
            case L'd': out += Digits(t.tm_mday, run); break;
            case L'D': out += Digits(t.tm_yday + 1, run); break;
            case L'E': out += run >= 4 ? kFullWeekdayNames[t.tm_wday] : kWeekdayNames[t.tm_wday]; break;
            case L'a': out += hour < kHoursPerHalfDay ? L"AM" : L"PM"; break;
            case L'H': out += Digits(hour, run); break;
            // The four hour letters differ at the edges: for midnight H gives 0, k 24, h 12 and K
            // 0; for 13:00 they give 13, 13, 1 and 1.
            case L'k': out += Digits(hour == 0 ? kHoursPerDay : hour, run); break;
            case L'h':
                out += Digits(hour % kHoursPerHalfDay == 0 ? kHoursPerHalfDay : hour % kHoursPerHalfDay, run);
                break;
            case L'K': out += Digits(hour % kHoursPerHalfDay, run); break;
            case L'm': out += Digits(t.tm_min, run); break;
            case L's': out += Digits(t.tm_sec, run); break;
            // A letter with no meaning here is copied as often as it stood in the pattern.
            default: out.append(run, c); break;
        }
    }
    return Kel::String(out);
}

bool LocalBreakDown(TimeValue time, struct tm& fields)
{
    time_t t = static_cast<time_t>(time);
    return localtime_r(&t, &fields) != nullptr;
}

// A small reader for the fixed date form: each step skips white space first where
// scanf would, and reads a bounded field.
class FieldReader
{
public:
    // Keeps a reference, not a copy, so the text must outlive the reader.
    explicit FieldReader(const std::string& text) : m_Text(text), m_Pos(0) {}

    void SkipSpace()
    {
        // The cast matters: the ctype functions are undefined for negative char values, which
        // bytes of non-ASCII UTF-8 can be.
        while (m_Pos < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos])))
            ++m_Pos;
    }
    // Up to width characters that are not white space (at least one).
    bool Word(size_t width, std::string& out)
    {
        SkipSpace();
        size_t start = m_Pos;
        while (m_Pos < m_Text.size() && m_Pos - start < width &&
               !std::isspace(static_cast<unsigned char>(m_Text[m_Pos])))
            ++m_Pos;
        // Reading stops at width even in the middle of a word. "Sunday," read with width 3 gives
        // "Sun" and leaves the position at "d", so the comma expected next is not found.
        out = m_Text.substr(start, m_Pos - start);
        return !out.empty();
    }
    // An optional sign and 1..width digits; digits (when given) = how many were read.
    bool Number(size_t width, int32_t& out, size_t* digits = nullptr)
    {
        SkipSpace();
        bool negative = false;
        // The sign is consumed even if no digit follows, and a failed read does not move back.
        // That suits a caller that gives up at the first failure.
        if (m_Pos < m_Text.size() && (m_Text[m_Pos] == '+' || m_Text[m_Pos] == '-'))
            negative = m_Text[m_Pos++] == '-';
        size_t start = m_Pos;
        int64_t value = 0;
        while (m_Pos < m_Text.size() && m_Pos - start < width &&
               std::isdigit(static_cast<unsigned char>(m_Text[m_Pos])))
            value = value * 10 + (m_Text[m_Pos++] - '0');
        if (m_Pos == start)
            return false;
        // The count leaves out the sign but includes leading zeros, which lets the date parser
        // tell "94" from "0094".
        if (digits)
            *digits = m_Pos - start;
        out = static_cast<int32_t>(negative ? -value : value);
        return true;
    }
    bool Literal(char c)
    {
        // Unlike Word and Number, this skips no white space, so the separator must follow the
        // previous field directly.
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c)
        {
            ++m_Pos;
            return true;
        }
        return false;
    }
    bool AtTokenEnd() const
    {
        // Called after a bounded Word, this shows whether the word really ended or was cut at its
        // width.
        return m_Pos >= m_Text.size() || std::isspace(static_cast<unsigned char>(m_Text[m_Pos]));
    }

private:
    const std::string& m_Text;
    size_t m_Pos;
};

// found may be null, since -1 already says that nothing matched. The comparison is exact, so "jan"
// does not match "Jan".
int IndexIn(const wchar_t* const* names, int count, const Kel::String& text, bool* found)
{
    for (int i = 0; i < count; ++i)
    {
        if (text == Kel::String(names[i]))
        {
            if (found)
                *found = true;
            return i;
        }
    }
    if (found)
        *found = false;
    return -1;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // January and February are counted with the year before, so a year runs from March and the
    // leap day falls at its end.
    year -= month <= 2;
    // Rounds down for negative years, where plain division would round towards zero: year -1
    // belongs to era -1. This keeps yoe within 0..399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // Gives the day within the March-based year, where 153 / 5 follows the pattern of 31 and 30
    // day months. The day is simply added on, so a value past the month's end runs on into the
    // next month.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

} // namespace

TimeValue TimeFormatter::GetCurrentTime()
{
    return static_cast<TimeValue>(time(nullptr));
}

bool TimeFormatter::BreakDown(TimeValue time, struct tm& fields) const
{
    time_t t = static_cast<time_t>(time);
    // Cleared first, so the fields hold no leftover stack values if the conversion fails.
    std::memset(&fields, 0, sizeof fields);
    if (m_UseLocalTime)
        return localtime_r(&t, &fields) != nullptr;
    return gmtime_r(&t, &fields) != nullptr;
}

// Defines one getter per field; the expression is evaluated with t in scope as the broken-down
// time. For fields that start at 0, such as the hour, a failed conversion looks the same as a real
// zero.
#define QV_TIME_GETTER(name, expression)                                                                               \
    uint32_t TimeFormatter::name(TimeValue time) const                                                                 \
    {                                                                                                                  \
        struct tm t;                                                                                                   \
        if (!BreakDown(time, t))                                                                                       \
            return 0;                                                                                                  \
        return static_cast<uint32_t>(expression);                                                                      \
    }

// tm counts years from 1900 and months from 0, so these two are shifted; the day of the year keeps
// its zero base.
QV_TIME_GETTER(GetYear, t.tm_year + kTmBaseYear)
QV_TIME_GETTER(GetMonth, t.tm_mon + 1)
QV_TIME_GETTER(GetDay, t.tm_mday)
QV_TIME_GETTER(GetHour, t.tm_hour)
QV_TIME_GETTER(GetMinute, t.tm_min)
QV_TIME_GETTER(GetSecond, t.tm_sec)
QV_TIME_GETTER(GetWeekday, t.tm_wday)
QV_TIME_GETTER(GetDayOfYear, t.tm_yday)

#undef QV_TIME_GETTER

TimeValue TimeFormatter::TimeFromFields(const TimeFields& fields, bool& ok) const
{
    struct tm t;
    ok = false;
    if (!BreakDown(GetCurrentTime(), t))
        return 0;
    // Each field that mktime takes its result from is overwritten, so nothing of the current date
    // carries over. mktime reads them as local time even when this object works in UTC, and
    // carries values out of range onward: 31 April becomes 1 May.
    t.tm_year = fields.year - kTmBaseYear;
    t.tm_mon = fields.month - 1;
    t.tm_mday = fields.day;
    t.tm_hour = fields.hour;
    t.tm_min = fields.minute;
    t.tm_sec = fields.second;
    // Whether summer time applies is a property of the date asked for, not of today.
    t.tm_isdst = -1;
    time_t result = mktime(&t);
    if (result == static_cast<time_t>(-1))
        return 0;
    ok = true;
    return static_cast<TimeValue>(result);
}

Kel::String TimeFormatter::FormatPattern(TimeValue time, const Kel::String& pattern)
{
    struct tm t;
    if (!LocalBreakDown(time, t))
        return Kel::String();
    return WritePattern(t, pattern, false);
}

Kel::String TimeFormatter::GetDateText(TimeValue time)
{
    return FormatPattern(time, Kel::String(kDatePattern));
}

Kel::String TimeFormatter::GetTimeText(TimeValue time, int choice)
{
    if (choice == TIME_WITH_SECONDS)
        return FormatPattern(time, Kel::String(kTimePatternSeconds));
    if (choice == TIME_WITHOUT_SECONDS)
        return FormatPattern(time, Kel::String(kTimePatternMinutes));
    // Any other choice gives the empty text, not a default form.
    return Kel::String();
}

Kel::String TimeFormatter::GetTimeText(TimeValue time, const Kel::String& patternChoice)
{
    return FormatPattern(time, patternChoice);
}

Kel::String TimeFormatter::Format(TimeValue time, unsigned kind)
{
    struct tm t;
    // NUMERIC_DATE serves as the upper bound, so a kind added after it has to move this test. A
    // negative number passed as kind turns into a large unsigned one and is refused here as well.
    if (kind > NUMERIC_DATE || kind == NO_TEXT || !LocalBreakDown(time, t))
        return Kel::String();

    Kel::String date;
    if (kind == MONTH_NAME_DATE)
        date = WritePattern(t, Kel::String(kMonthNameDatePattern), true);
    else if (kind == NUMERIC_DATE)
        date = WritePattern(t, Kel::String(kNumericDatePattern), true);
    else
    {
        // Of the kinds that reach this branch, those not listed here take the short style. The
        // time part, if the kind has one, is added further down.
        bool longStyle = kind == LONG_DATE || kind == LONG_DATE_TIME || kind == LONG_DATE_TIME_SECONDS;
        date =
            Kel::String(Widen(Platform::FormatLocaleDate(t.tm_year + kTmBaseYear, t.tm_mon + 1, t.tm_mday, longStyle)));
    }

    // The time part uses the fixed patterns, not the locale's, and works from the same broken-down
    // time as the date.
    if (kind == SHORT_DATE_TIME || kind == LONG_DATE_TIME)
        return date + L" " + WritePattern(t, Kel::String(kTimePatternMinutes), false);
    if (kind == SHORT_DATE_TIME_SECONDS || kind == LONG_DATE_TIME_SECONDS)
        return date + L" " + WritePattern(t, Kel::String(kTimePatternSeconds), false);
    return date;
}

int TimeFormatter::MonthIndex(const Kel::String& text, bool* found)
{
    return IndexIn(kMonthNames, kMonthCount, text, found);
}

int TimeFormatter::WeekdayIndex(const Kel::String& text, bool* found)
{
    return IndexIn(kWeekdayNames, kWeekdayCount, text, found);
}

bool TimeFormatter::ParseRFC822Zone(const char* zone, int32_t& offset)
{
    // Set before any check, so a refused zone leaves 0 and not the caller's old value.
    offset = 0;
    if (!zone)
        return false;
    for (const ZoneEntry& entry : kZones)
    {
        // Names are matched in full and by case, so "est" is unknown. Text that matches no name is
        // then tried as a numeric zone.
        if (std::strcmp(entry.key, zone) == 0)
        {
            offset = entry.hours * kSecondsPerHour;
            return true;
        }
    }
    const std::string numeric(zone);
    if (numeric.size() != kNumericZoneLength || (numeric[0] != '+' && numeric[0] != '-'))
        return false;
    for (size_t i = 1; i < kNumericZoneLength; ++i)
        if (!std::isdigit(static_cast<unsigned char>(numeric[i])))
            return false;
    const int32_t hours = (numeric[1] - '0') * 10 + (numeric[2] - '0');
    const int32_t minutes = (numeric[3] - '0') * 10 + (numeric[4] - '0');
    // The four digits are hours and minutes, not one number: "-0530" gives 5 * 3600 + 30 * 60 =
    // 19800, stored as -19800.
    const int32_t seconds = hours * kSecondsPerHour + minutes * kSecondsPerMinute;
    offset = numeric[0] == '-' ? -seconds : seconds;
    return true;
}

TimeValue TimeFormatter::ParseRFC822Date(const Kel::String& text, bool* valid)
{
    // Cleared at the start, so the early returns below need not touch it. Callers need valid to
    // tell a failure from the real moment 0.
    if (valid)
        *valid = false;
    // Copied into a named string because the converted text is a temporary, while the reader keeps
    // a reference to what it is given.
    std::string narrow = StringToUTF8(text).c_str();
    FieldReader reader(narrow);
    std::string weekday, month, zone;
    int32_t day = 0, year = 0, hour = 0, minute = 0, second = 0;
    size_t yearDigits = 0;
    // "%3s, %d %3s %d %d:%d:%d %s", every field bounded.
    bool complete = reader.Word(kNameWidth, weekday) && reader.Literal(',') && reader.Number(kNumberWidth, day) &&
                    reader.Word(kNameWidth, month) && reader.Number(kNumberWidth, year, &yearDigits) &&
                    reader.Number(kNumberWidth, hour) && reader.Literal(':') && reader.Number(kNumberWidth, minute) &&
                    reader.Literal(':') && reader.Number(kNumberWidth, second) && reader.Word(kZoneWidth, zone) &&
                    reader.AtTokenEnd();
    if (!complete)
        return 0;
    bool monthFound = false, weekdayFound = false;
    int monthIndex = MonthIndex(Kel::String(std::wstring(month.begin(), month.end())), &monthFound);
    // The weekday only has to be a known name; its index is dropped and not compared with the
    // date.
    WeekdayIndex(Kel::String(std::wstring(weekday.begin(), weekday.end())), &weekdayFound);
    int32_t offset = 0;
    if (!monthFound || !weekdayFound || !ParseRFC822Zone(zone.c_str(), offset))
        return 0;
    if (valid)
        *valid = true;
    // The number of digits decides, not the value: "94" becomes 1994, "10" becomes 2010 and "102"
    // becomes 2002, while "0094" stays the year 94.
    if (yearDigits == kTwoDigits && year >= 0)
        year += year < kTwoDigitYearPivot ? kTwentyFirstCentury : kTwentiethCentury;
    else if (yearDigits == kThreeDigits && year >= 0)
        year += kTwentiethCentury;
    int64_t days = DaysFromCivil(year, monthIndex + 1, day);
    // The casts force 64-bit arithmetic, since a nine-digit hour times 3600 would overflow 32
    // bits.
    int64_t local = days * kHoursPerDay * kSecondsPerHour + int64_t(hour) * kSecondsPerHour +
                    int64_t(minute) * kSecondsPerMinute + second;
    // The fields are in the zone's own time, so its offset is taken away: 08:49:37 EST, with
    // offset -18000, is 13:49:37 UTC. The same clock time on 6 November 1994 in GMT gives 9075 *
    // 86400 + 31777 = 784111777.
    return local - offset;
}
