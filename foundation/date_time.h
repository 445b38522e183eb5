#pragma once
// Date-times are doubles of days since 1899-12-30 00:00 local time; the fraction is the
// time of day (for days before that date the fraction still counts forward from
// midnight, so -1.25 is 1899-12-29 06:00). Every part of a value is taken after
// rounding to whole milliseconds, so 9:06:59.9999 counts as 9:07:00.

#include <cstdint>
#include <string>

struct TDateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
};

inline constexpr double MsPerDay = 86400000.0;

// False (and out unchanged) for a date that does not exist or a year outside 1..9999.
bool TryEncodeDate(int year, int month, int day, double& out);
// False for hour > 23, minute > 59, second > 59, ms > 999 or any negative part.
bool TryEncodeTime(int hour, int minute, int second, int ms, double& out);
// The day count of a valid date and time; 0 when any part is invalid.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int ms = 0);
double EncodeTime(int hour, int minute, int second = 0, int ms = 0);

// False for NaN, infinities and values outside the years 1..9999; out is then the zero date.
bool TryDecodeDateTime(double dt, TDateTimeParts& out);
// The parts of dt; NaN, infinities and values out of range decode as the zero date.
TDateTimeParts DecodeDateTime(double dt);

// The whole days of dt, and its time of day in [0, 1), both after rounding to ms.
double DateOf(double dt);
double TimeOf(double dt);
// The date of one value with the time of day of another (a set's end stored as time only).
double CombineDateTime(double datePart, double timePart);

// Milliseconds from one date-time to a later one (negative when to lies before from).
double MillisecondsBetween(double from, double to);

// "MMDD", or "YYYYMMDD" with the year: 5 March 2017 gives "0305" / "20170305".
std::string DateStamp(double dt, bool withYear);
// "hhmm": 9:07 gives "0907".
std::string TimeStamp(double dt);

// The texts written into station, history and table files, and their readers.
// Date "YYYY-MM-DD", time "hh:mm:ss", date and time "YYYY-MM-DD hh:mm:ss".
std::string DateText(double dt);
std::string TimeText(double dt);
std::string DateTimeText(double dt);

// The readers accept what the writers give and also one-digit fields, '/' or '.' between
// the date fields, a time without seconds, and seconds with a fraction. Blanks around the
// text are ignored. A date-and-time text may omit the time (midnight). TryTextToTime gives
// a time of day only (no date part). On failure they return false and leave out unchanged.
bool TryTextToDate(const std::string& text, double& out);
bool TryTextToTime(const std::string& text, double& out);
bool TryTextToDateTime(const std::string& text, double& out);
// The same, raising std::invalid_argument on unreadable text, for the readers whose broken
// field must stop the reading.
double TextToDate(const std::string& text);
double TextToTime(const std::string& text);
double TextToDateTime(const std::string& text);

// Local wall-clock time of a Unix time in milliseconds, and back.
double DateTimeFromUnixMs(std::int64_t unixMs);
std::int64_t DateTimeToUnixMs(double dt);
