/*
 * Checks RoundTimes, which reads a station's set lines and returns an encoded date-time: the first
 * set's start when asked with true, the last set's end with false. TryRoundTimes gives that same
 * end through an out value and reports success.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "records/station_times.h"

namespace {

using Lines = std::vector<std::string>;

// Two sets, each opened by an "=n" line and followed by its set line, whose last two fields are a
// start date-time and an end time; index 11 is the second set line.
const Lines Station = {
    "*S", "CONTROL,,,,0,0,0,0", ",", "", "1:A",
    "=1", "0,1.5000,20.00,1013.00,2024-03-05 21:00:00,21:40:00",
    "+1,1,0,0,0.0000,,0,0,0,0,0", "0,0.00000,180.00000,0.00,0.000000",
    "", "=2", "0,1.5000,20.00,1013.00,2024-03-05 23:50:00,00:20:15",
    "@S", "A,0.000000,2,,,,",
};

TEST(StationTimes, FirstStartAndLastEnd) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 3, 5, 21, 0, 0), RoundTimes(Station, true));
    // The end is kept as a time only: it takes the start's date, also after midnight.
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 3, 5, 0, 20, 15), RoundTimes(Station, false));

    // Seeded with -1, so the check below shows that TryRoundTimes wrote the value.
    double t = -1.0;
    ASSERT_TRUE(TryRoundTimes(Station, false, t));
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 3, 5, 0, 20, 15), t);
}

TEST(StationTimes, NoSetsAndUnreadableTimes) {
    // The only "=" line here comes after the "@S" mark, and the result is 0, as for an empty list
    // of lines.
    const Lines noSets = {"*S", "CONTROL", ",", "", "1:A", "@S", "=not a set"};
    EXPECT_DOUBLE_EQ(0.0, RoundTimes(noSets, true));
    EXPECT_DOUBLE_EQ(0.0, RoundTimes({}, false));

    Lines broken = Station;
    broken[11] = "0,1.5000,20.00,1013.00,2024-03-05 23:50:00,late";
    EXPECT_NO_THROW(RoundTimes(broken, true));  // only the last set's end is broken
    EXPECT_THROW(RoundTimes(broken, false), std::invalid_argument);
    // A failed TryRoundTimes leaves its out value as it was, here 7.
    double t = 7.0;
    EXPECT_FALSE(TryRoundTimes(broken, false, t));
    EXPECT_DOUBLE_EQ(7.0, t);
}

}  // namespace
