/*
 * Converts between calendar parts, texts and the day-count doubles, using integer civil-day
 * arithmetic counted from 1970-01-01 and shifted by ZeroDateUnixDays. Encoding validates the parts
 * and builds whole days plus a fraction. Decoding goes through Split, which rounds to whole
 * milliseconds and checks the range before CivilFromDays rebuilds the date. The text readers move
 * a Cursor through ReadNumber, ReadDate and ReadTime, then require that only blanks remain. The
 * Unix conversions go through the C library's local-time functions.
 */
#include "foundation/date_time.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "foundation/number_text.h"

namespace {

// Days of 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t ZeroDateUnixDays = -25569;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr double FirstDay = -693593.0;
// Day counts of the first and last accepted days; Split checks them after rounding.
constexpr double LastDay = 2958465.0;

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12; TryEncodeDate checks the month before it calls this.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Months are counted from March, so the leap day ends the year and January and February belong
    // to the year before. Traced for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 584388+135080-719468=0.
    y -= m <= 2;
    // Floors the division for negative years, where plain division would truncate toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // The inverse of DaysFromCivil: the offset makes the count start at the same March-based
    // origin.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Adds back the year that January and February were moved into.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Whole days and milliseconds of the day, after rounding to ms.
bool Split(double dt, std::int64_t& days, std::int64_t& ms)
{
    // The coarse bound keeps NaN, infinities and huge values away from the integer cast; the exact
    // day range is checked at the end, after rounding.
    if (!std::isfinite(dt) || dt < FirstDay - 1.0 || dt >= LastDay + 1.0)
        return false;
    const double whole = std::trunc(dt);
    days = static_cast<std::int64_t>(whole);
    // The fraction is taken as its absolute value, so it counts forward from midnight: for -1.25
    // whole is -1 and ms is 21600000, i.e. 1899-12-29 06:00.
    ms = std::llround(std::fabs(dt - whole) * MsPerDay);
    // Rounding can reach a full day (0.9999999999 gives 86400000 ms), which carries into the next
    // day.
    if (ms >= static_cast<std::int64_t>(MsPerDay)) {
        ms -= static_cast<std::int64_t>(MsPerDay);
        days += 1;
    }
    return days >= static_cast<std::int64_t>(FirstDay) && days <= static_cast<std::int64_t>(LastDay);
}

std::string Digits(int value, int width)
{
    // IntText zero-padded to width.
    return PadText(IntText(value), width, '0', 4);
}

// ---- text reading ----

struct Cursor {
    // Holds a reference, so the text must outlive the cursor; the readers advance i as they
    // consume characters.
    const std::string& s;
    std::size_t i = 0;
    bool End() const { return i >= s.size(); }
    // '\0' at the end makes each separator test below fail instead of reading past the text.
    char Peek() const { return End() ? '\0' : s[i]; }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void SkipBlanks(Cursor& c)
{
    while (!c.End() && IsBlank(c.Peek()))
        ++c.i;
}

bool ReadNumber(Cursor& c, int minDigits, int maxDigits, int& value)
{
    int n = 0;
    value = 0;
    // Reads at most maxDigits digits; a digit still following then fails the read, so "12345" is
    // rejected as a year instead of being split.
    while (!c.End() && c.Peek() >= '0' && c.Peek() <= '9' && n < maxDigits) {
        value = value * 10 + (c.Peek() - '0');
        ++c.i;
        ++n;
    }
    if (!c.End() && c.Peek() >= '0' && c.Peek() <= '9')
        return false;
    return n >= minDigits;
}

bool ReadDate(Cursor& c, double& out)
{
    int y, m, d;
    if (!ReadNumber(c, 1, 4, y))
        return false;
    // The same separator must come between month and day: "2017-03/05" fails.
    const char sep = c.Peek();
    if (sep != '-' && sep != '/' && sep != '.')
        return false;
    ++c.i;
    if (!ReadNumber(c, 1, 2, m) || c.Peek() != sep)
        return false;
    ++c.i;
    if (!ReadNumber(c, 1, 2, d))
        return false;
    // Range checks are left to TryEncodeDate, so "2017-02-30" fails there.
    return TryEncodeDate(y, m, d, out);
}

bool ReadTime(Cursor& c, double& out)
{
    int h, mi, s = 0, ms = 0;
    if (!ReadNumber(c, 1, 2, h) || c.Peek() != ':')
        return false;
    ++c.i;
    if (!ReadNumber(c, 1, 2, mi))
        return false;
    if (c.Peek() == ':') {
        ++c.i;
        if (!ReadNumber(c, 1, 2, s))
            return false;
        if (c.Peek() == '.') {
            ++c.i;
            int n = 0;
            // Digits past the third are consumed but dropped, so ".12345" gives 123 ms; fewer are
            // scaled up below, so ".5" gives 500.
            while (!c.End() && c.Peek() >= '0' && c.Peek() <= '9') {
                if (n < 3)
                    ms = ms * 10 + (c.Peek() - '0');
                ++n;
                ++c.i;
            }
            // A dot with no digits after it fails.
            if (n == 0)
                return false;
            for (int k = n; k < 3; ++k)
                ms *= 10;
        }
    }
    return TryEncodeTime(h, mi, s, ms, out);
}

bool AtEnd(Cursor& c)
{
    SkipBlanks(c);
    return c.End();
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, double& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        return false;
    out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                            static_cast<unsigned>(day))
                              - ZeroDateUnixDays);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, double& out)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0
        || ms > 999)
        return false;
    // 6:00 gives 21600000 / 86400000 = 0.25.
    out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / MsPerDay;
    return true;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    double d = 0.0;
    double t = 0.0;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, ms, t))
        return 0.0;
    // Before the zero date the time is subtracted, so the fraction still counts forward: day -1 at
    // 06:00 gives -1.25.
    return d < 0.0 ? d - t : d + t;
}

double EncodeTime(int hour, int minute, int second, int ms)
{
    double t = 0.0;
    return TryEncodeTime(hour, minute, second, ms, t) ? t : 0.0;
}

bool TryDecodeDateTime(double dt, TDateTimeParts& out)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    if (!Split(dt, days, ms)) {
        // On failure the parts are reset to their defaults, which form the zero date 1899-12-30
        // 00:00.
        out = TDateTimeParts{};
        return false;
    }
    // days counts from 1899-12-30; adding ZeroDateUnixDays re-bases it on 1970-01-01 for
    // CivilFromDays, so 0 becomes -25569 and decodes to 1899-12-30.
    CivilFromDays(days + ZeroDateUnixDays, out.year, out.month, out.day);
    // Split keeps ms below one day, so hour stays in 0..23.
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.ms = static_cast<int>(ms % 1000);
    return true;
}

TDateTimeParts DecodeDateTime(double dt)
{
    TDateTimeParts p;
    // The result is ignored because a failed decode already leaves the zero date in p.
    TryDecodeDateTime(dt, p);
    return p;
}

double DateOf(double dt)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    // days already holds any carry from rounding, so 1.9999999999 gives 2.
    return Split(dt, days, ms) ? static_cast<double>(days) : 0.0;
}

double TimeOf(double dt)
{
    std::int64_t days = 0;
    std::int64_t ms = 0;
    return Split(dt, days, ms) ? static_cast<double>(ms) / MsPerDay : 0.0;
}

double CombineDateTime(double datePart, double timePart)
{
    // Each part goes through Split, so an out-of-range input contributes 0.
    const double d = DateOf(datePart);
    const double t = TimeOf(timePart);
    return d < 0.0 ? d - t : d + t;
}

// Plain scaling, with no rounding and no range check.
double MillisecondsBetween(double from, double to) { return (to - from) * MsPerDay; }

std::string DateStamp(double dt, bool withYear)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    // Values that do not decode print as the zero date 1899-12-30.
    std::string s = withYear ? Digits(p.year, 4) : std::string();
    return s + Digits(p.month, 2) + Digits(p.day, 2);
}

std::string TimeStamp(double dt)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    // Seconds are dropped, not rounded: 9:07:59 gives "0907".
    return Digits(p.hour, 2) + Digits(p.minute, 2);
}

std::string DateText(double dt)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    return Digits(p.year, 4) + "-" + Digits(p.month, 2) + "-" + Digits(p.day, 2);
}

std::string TimeText(double dt)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    return Digits(p.hour, 2) + ":" + Digits(p.minute, 2) + ":" + Digits(p.second, 2);
}

std::string DateTimeText(double dt) { return DateText(dt) + " " + TimeText(dt); }

bool TryTextToDate(const std::string& text, double& out)
{
    Cursor c{text};
    // Leading blanks are skipped here, trailing ones by AtEnd.
    SkipBlanks(c);
    double d = 0.0;
    if (!ReadDate(c, d) || !AtEnd(c))
        return false;
    out = d;
    return true;
}

bool TryTextToTime(const std::string& text, double& out)
{
    Cursor c{text};
    SkipBlanks(c);
    double t = 0.0;
    if (!ReadTime(c, t) || !AtEnd(c))
        return false;
    out = t;
    return true;
}

bool TryTextToDateTime(const std::string& text, double& out)
{
    Cursor c{text};
    SkipBlanks(c);
    double d = 0.0;
    double t = 0.0;
    if (!ReadDate(c, d))
        return false;
    if (!AtEnd(c)) {
        // AtEnd has already skipped blanks, so a blank right before the cursor shows that the date
        // and the time were apart: "2017-03-05T09:07" fails. ReadDate consumed at least one digit,
        // so c.i is at least 1.
        if (!IsBlank(text[c.i - 1]) || !ReadTime(c, t) || !AtEnd(c))
            return false;
    }
    // The same sign rule as EncodeDateTime.
    out = d < 0.0 ? d - t : d + t;
    return true;
}

double TextToDate(const std::string& text)
{
    double v = 0.0;
    if (!TryTextToDate(text, v))
        throw std::invalid_argument("'" + text + "' is not a valid date");
    return v;
}

double TextToTime(const std::string& text)
{
    double v = 0.0;
    if (!TryTextToTime(text, v))
        throw std::invalid_argument("'" + text + "' is not a valid time");
    return v;
}

double TextToDateTime(const std::string& text)
{
    double v = 0.0;
    if (!TryTextToDateTime(text, v))
        throw std::invalid_argument("'" + text + "' is not a valid date and time");
    return v;
}

double DateTimeFromUnixMs(std::int64_t unixMs)
{
    // Division truncates toward zero, so a negative input leaves a negative remainder; it is moved
    // into [0, 999]: -1 gives sec -1, ms 999.
    std::int64_t sec = unixMs / 1000;
    std::int64_t ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        sec -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(sec);
    std::tm tm{};
    // A failed conversion returns 0.0, the same value as the zero date.
    if (!::localtime_r(&t, &tm))
        return 0.0;
    // A leap second shows as :59.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms));
}

std::int64_t DateTimeToUnixMs(double dt)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // -1 lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // tm holds only whole seconds, so the milliseconds are added back here.
    return static_cast<std::int64_t>(t) * 1000 + p.ms;
}
