/*
 * Picks the set line after the first or the last set mark and turns its start (field 4) and end
 * (field 5) into date-time values; RoundTimes and TryRoundTimes share SetLine, so both read the
 * same set and both give 0 when the lines hold no set.
 */
#include "records/station_times.h"

#include <stdexcept>

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "records/observation_records.h"

namespace {

// The set line (the line after a set mark) of the first or the last set; null
// when there is none.
const std::string* SetLine(const std::vector<std::string>& lines, bool first) {
    const std::string* found = nullptr;
    // Stops one short of the end: a mark on the last line has no set line after it and counts as
    // no set.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i].front() != RoundMark) continue;
        found = &lines[i + 1];
        // Without first the scan keeps going, so found ends at the line after the last mark.
        if (first) break;
    }
    return found;
}

}  // namespace

double RoundTimes(const std::vector<std::string>& lines, bool first) {
    const std::string* line = SetLine(lines, first);
    if (line == nullptr) return 0.0;
    const std::vector<std::string> f = SplitToList(*line, FieldSep, 6);
    const double start = TextToDateTime(f[4]);
    if (first) return start;
    return CombineDateTime(DateOf(start), TimeOf(TextToTime(f[5])));
}

bool TryRoundTimes(const std::vector<std::string>& lines, bool first, double& out) {
    const std::string* line = SetLine(lines, first);
    if (line == nullptr) {
        out = 0.0;
        return true;
    }
    const std::vector<std::string> f = SplitToList(*line, FieldSep, 6);
    double start = 0.0;
    if (!TryTextToDateTime(f[4], start)) return false;
    if (first) {
        out = start;
        return true;
    }
    double end = 0.0;
    if (!TryTextToTime(f[5], end)) return false;
    out = CombineDateTime(DateOf(start), TimeOf(end));
    return true;
}
