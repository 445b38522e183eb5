#pragma once
// The first start and the last end of the sets of a station file, for ordering
// station files by time.

#include <string>
#include <vector>

// first: the start (field 4 of the set line after the first "=" line);
// otherwise the date of the last set's start with the time of its end (field 5,
// which holds the time of day only), so a set that ran past midnight keeps its
// start's date. Lines without any set give 0, the zero date, which sorts
// first. An unreadable date or time raises std::invalid_argument.
double RoundTimes(const std::vector<std::string>& lines, bool first);

// RoundTimes without raising: false (and out unchanged) when a date or time
// field is not readable.
bool TryRoundTimes(const std::vector<std::string>& lines, bool first, double& out);
