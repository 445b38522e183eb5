#pragma once
// Taking a discarded set or observation back into the results. A set the run could not
// finish keeps its readings as far as it came (a reading not taken is 0), and a set stopped
// while its weather was being read has none (pressure 0, or a weather no air has in a line
// written elsewhere): counted, the first would reduce zeros as readings and the second
// would leave its distances as measured among distances re-reduced from the instrument's
// weather. Such a take-back is refused with the reason.
//
// A set without weather in a station where no set has any (typed input) is taken back: its
// distances are reduced like all the others, without a re-reduction.

#include <cstdint>
#include <string>
#include <vector>

#include "records/observation_records.h"

// Why set s may not count again, in the words of the check window; empty when it may (or
// when there is no set s).
std::string SetTakeBackRefusal(const TstnSurveydata& data, const std::vector<std::string>& pointNames, int s);

// The same for the observation of one kind (1 direction, 2 zenith angle, 3 slope distance)
// of record r of set s.
std::string ObservationTakeBackRefusal(const TstnSurveydata& data, const std::vector<std::string>& pointNames,
                                       int s, int r, std::uint8_t kind);

// True when the set carries no weather of the instrument: its weather is none the air has
// (0 hPa when it was never read), the rule the distances' re-reduction follows.
bool SetWithoutWeather(const Tgeneral1Set& set);
