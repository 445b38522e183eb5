/*
 * Tests the date-time helpers, which hold a moment as a double: whole days counted from
 * 1899-12-30, plus the fraction of a day. It covers encoding and decoding parts, refusing invalid
 * parts, rounding to milliseconds before stamping, and text output and parsing. It also covers
 * conversion to and from Unix milliseconds in the local zone, where LocalZone sets TZ only for the
 * scope of one block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "foundation/date_time.h"
#include "foundation/value_types.h"

namespace {

TEST(DateTime, KnownDayCounts)
{
    struct Case {
        int y, m, d;
        double days;
    };
    // 1900-03-01 is day 61 because 1900 has no 29 February; the next test refuses that date. The
    // cases span years 1 to 9999, including negative day numbers.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},     {1900, 1, 1, 2},    {1900, 3, 1, 61},
        {2017, 3, 5, 42799}, {2000, 2, 29, 36585},  {1899, 12, 29, -1}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // v is preset so that a reported success which never writes the result is caught.
        double v = -1e9;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v));
        EXPECT_EQ(v, c.days);
        const TDateTimeParts p = DecodeDateTime(c.days);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
}

TEST(DateTime, InvalidPartsAreRefused)
{
    double v = 7;
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2017, 13, 1, v));
    EXPECT_FALSE(TryEncodeDate(2017, 4, 31, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(12, 60, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(12, 0, 0, 1000, v));
    // Every refused encode leaves the output untouched, and EncodeDateTime gives 0 for an
    // impossible date.
    EXPECT_EQ(v, 7);
    EXPECT_EQ(EncodeDateTime(2017, 2, 30, 1, 2, 3), 0.0);
}

TEST(DateTime, PartsRoundTrip)
{
    const double dt = EncodeDateTime(2017, 3, 5, 14, 5, 31, 250);
    // 14:05:31.250 is 50731.25 seconds of the 86400 in a day.
    EXPECT_DOUBLE_EQ(dt, 42799 + (14 * 3600 + 5 * 60 + 31.25) / 86400.0);
    const TDateTimeParts p = DecodeDateTime(dt);
    EXPECT_EQ(p.year, 2017);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 31);
    EXPECT_EQ(p.ms, 250);
    EXPECT_EQ(DateOf(dt), 42799);
    EXPECT_NEAR(TimeOf(dt), EncodeTime(14, 5, 31, 250), 1e-15);

    // Before the zero date the fraction still counts forward from midnight.
    const double early = EncodeDateTime(1899, 12, 29, 6, 0, 0);
    EXPECT_EQ(early, -1.25);
    EXPECT_EQ(DecodeDateTime(early).hour, 6);
    EXPECT_EQ(CombineDateTime(-1.0, 0.25), -1.25);

    // A set's end stored as time only joins the start's date.
    EXPECT_DOUBLE_EQ(CombineDateTime(dt, EncodeTime(23, 30)), 42799 + 23.5 / 24);
}

TEST(DateTime, StampsRoundToMillisecondsFirst)
{
    // One microsecond as a fraction of a day, that is 1 / (86400 × 10^6).
    const double oneMicro = 1.0 / 86400000000.0;
    struct Case {
        const char* what;
        double dt;
        const char* mmdd;
        const char* yyyymmdd;
        const char* hhmm;
    };
    // Each value is rounded to the nearest millisecond before its parts are taken. 9:07 less 1e-9
    // day (about 86 µs) still stamps 0907. 0.4 ms before New Year is 23:59:59.9996, which rounds
    // up to 1 January; 0.6 ms before is 23:59:59.9994, which rounds to .999 and stays 2359.
    // NoValue and infinity both stamp as the zero date.
    const Case cases[] = {
        {"5 March 2017", EncodeDateTime(2017, 3, 5, 9, 7, 0), "0305", "20170305", "0907"},
        {"9:07 computed a hair early", EncodeDateTime(2017, 3, 5, 9, 7, 0) - 1e-9, "0305",
         "20170305", "0907"},
        {"9:07 computed from its parts", 42799 + 9.0 / 24 + 7.0 / 1440, "0305", "20170305",
         "0907"},
        {"31 December, midnight", EncodeDateTime(2016, 12, 31), "1231", "20161231", "0000"},
        {"last half millisecond of the year", EncodeDateTime(2017, 1, 1) - 0.4 / 86400000.0,
         "0101", "20170101", "0000"},
        {"just before midnight", EncodeDateTime(2017, 1, 1) - 0.6 / 86400000.0, "1231",
         "20161231", "2359"},
        {"a microsecond after midnight", EncodeDateTime(2017, 1, 1) + oneMicro, "0101",
         "20170101", "0000"},
        {"no value decodes as the zero date", NoValue(), "1230", "18991230", "0000"},
        {"infinity too", INFINITY, "1230", "18991230", "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DateStamp(c.dt, false), c.mmdd);
        EXPECT_EQ(DateStamp(c.dt, true), c.yyyymmdd);
        EXPECT_EQ(TimeStamp(c.dt), c.hhmm);
    }
    EXPECT_EQ(TimeStamp(0), "0000");
}

TEST(DateTime, TextsAndReaders)
{
    const double dt = EncodeDateTime(2017, 3, 5, 14, 5, 31);
    EXPECT_EQ(DateText(dt), "2017-03-05");
    EXPECT_EQ(TimeText(dt), "14:05:31");
    EXPECT_EQ(DateTimeText(dt), "2017-03-05 14:05:31");
    // 0.6 ms past 23:59:59.999 rounds to the next midnight, so the time text wraps to 00:00:00.
    EXPECT_EQ(TimeText(EncodeTime(23, 59, 59, 999) + 0.6 / 86400000.0), "00:00:00");

    double back = 0;
    // The text has no milliseconds; dt has none either, so reading it back matches to within 1e-9
    // day.
    ASSERT_TRUE(TryTextToDateTime(DateTimeText(dt), back));
    EXPECT_EQ(DateTimeText(back), DateTimeText(dt));
    EXPECT_NEAR(back, dt, 1e-9);

    struct Good {
        const char* text;
        double value;
    };
    // Accepted forms: -, / or . between date parts, one- or two-digit parts, surrounding and
    // doubled blanks, optional seconds with a fraction, and a date alone.
    const Good dateTimes[] = {
        {"2017-3-5 9:07", EncodeDateTime(2017, 3, 5, 9, 7)},
        {" 2017/03/05  09:07:08 ", EncodeDateTime(2017, 3, 5, 9, 7, 8)},
        {"2017.03.05 09:07:08.5", EncodeDateTime(2017, 3, 5, 9, 7, 8, 500)},
        {"2017-03-05", 42799},
    };
    for (const Good& g : dateTimes) {
        SCOPED_TRACE(g.text);
        double v = -1;
        ASSERT_TRUE(TryTextToDateTime(g.text, v));
        EXPECT_NEAR(v, g.value, 1e-12);
        EXPECT_NEAR(TextToDateTime(g.text), g.value, 1e-12);
    }
    const Good times[] = {{"14:05:31", EncodeTime(14, 5, 31)},
                          {"0:00", 0},
                          {"23:59:59.999", EncodeTime(23, 59, 59, 999)}};
    for (const Good& g : times) {
        SCOPED_TRACE(g.text);
        EXPECT_NEAR(TextToTime(g.text), g.value, 1e-15);
    }
    EXPECT_EQ(TextToDate("2000-2-29"), 36585);

    // Refused forms: impossible dates, trailing text, a missing day, mixed separators, hour 24, an
    // hour without minutes, and the compact and 'T' forms.
    const char* badDateTimes[] = {"",        "abc",          "2017-02-29 10:00:00", "2017-03-05x",
                                  "2017-03", "2017-03/05",   "2017-03-05 24:00:00", "2017-03-05 9",
                                  "20170305", "2017-03-05T09:07"};
    for (const char* t : badDateTimes) {
        SCOPED_TRACE(t);
        double v = 5;
        EXPECT_FALSE(TryTextToDateTime(t, v));
        EXPECT_EQ(v, 5);
        EXPECT_THROW(TextToDateTime(t), std::invalid_argument);
    }
    // TextToTime takes only a time: trailing text, a full date-time, a dash separator or minute 60
    // all throw.
    for (const char* t : {"", "14:05:31 x", "2017-03-05 14:05:31", "14-05", "9:60"}) {
        SCOPED_TRACE(t);
        EXPECT_THROW(TextToTime(t), std::invalid_argument);
    }
    EXPECT_THROW(TextToDate("2017-03-05 10:00"), std::invalid_argument);
}

TEST(DateTime, ElapsedMilliseconds)
{
    const double t0 = EncodeDateTime(2017, 3, 5, 23, 59, 59, 500);
    const double t1 = EncodeDateTime(2017, 3, 6, 0, 0, 1, 0);
    // The span crosses midnight: 0.5 s plus 1 s gives 1500 ms. Swapping the arguments flips the
    // sign.
    EXPECT_NEAR(MillisecondsBetween(t0, t1), 1500, 1e-3);
    EXPECT_NEAR(MillisecondsBetween(t1, t0), -1500, 1e-3);
}

// Sets TZ for its lifetime and restores the earlier value, or unsets it, on destruction. tzset
// follows each change so the C library rereads the zone.
class LocalZone {
public:
    explicit LocalZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset at construction, which makes the destructor unset it again.
    std::optional<std::string> old_;
};

TEST(DateTime, UnixTimeInLocalTime)
{
    {
        LocalZone utc("UTC");
        // 25569 is the day number of 1970-01-01, the Unix epoch, under UTC.
        EXPECT_EQ(DateTimeFromUnixMs(0), 25569.0);
        EXPECT_EQ(DateTimeText(DateTimeFromUnixMs(1488722731250)), "2017-03-05 14:05:31");
        EXPECT_EQ(DecodeDateTime(DateTimeFromUnixMs(1488722731250)).ms, 250);
        EXPECT_EQ(DateTimeToUnixMs(DateTimeFromUnixMs(1488722731250)), 1488722731250);
        // One millisecond before the epoch falls on the previous day's last second.
        EXPECT_EQ(DateTimeText(DateTimeFromUnixMs(-1)), "1969-12-31 23:59:59");
    }
    {
        // The POSIX zone "CST-8" is eight hours east of UTC, so 14:05:31 UTC shows as 22:05:31.
        // Converting back still gives the same Unix milliseconds.
        LocalZone east("CST-8");
        EXPECT_EQ(DateTimeText(DateTimeFromUnixMs(1488722731250)), "2017-03-05 22:05:31");
        EXPECT_EQ(DateTimeToUnixMs(DateTimeFromUnixMs(1488722731250)), 1488722731250);
    }
}

}  // namespace
