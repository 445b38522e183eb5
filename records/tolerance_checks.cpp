/*
 * Runs the station's tolerance checks. Values are gathered per target, either across the sets of
 * the direction view by GroupDirections or per group of a zenith-style view by CheckTargetGroups.
 * ReportOutliers turns the positions that OutliersByMedian returns into view locations marked
 * over-limit. The converters map those view locations to each entry's set and observation index,
 * and ApplyObservationStatus writes them into the station records. RunStationChecks and
 * ApplyStationFindings chain these steps, so both must be given the same views for the locations
 * to name the right entries.
 */
#include "records/tolerance_checks.h"

#include <cstddef>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/statistics.h"
#include "records/set_reduction.h"

namespace {

// One target's values with the view location of each.
struct Group {
    std::int32_t id = 0;
    // values and locations are filled in step, so position k of one names the same entry as
    // position k of the other.
    onearray values;
    TsvydataLocations locations;
};

// Runs the median rule on the group and appends the outliers' locations as 254.
void ReportOutliers(double tol, const onearray& values, const TsvydataLocations& where, TsvydataLocations& out)
{
    // Each outlier text is read with LeadingInt as a position in values; values and where are
    // built in step, so that position indexes where. Positions outside where add nothing.
    for (const std::string& text : OutliersByMedian(tol, values)) {
        const std::int32_t k = LeadingInt(text);
        if (k >= 0 && static_cast<std::size_t>(k) < where.size()) {
            TsvydataLocation loc = where[static_cast<std::size_t>(k)];
            loc.status = StatusOverLimit;
            out.push_back(loc);
        }
    }
}

// Groups the direction view's entries by target id, in order of first
// occurrence. value(entry) gives each entry's value; skipFirstEntries leaves the
// first entry of every set out of the groups.
template <typename ValueOf>
std::vector<Group> GroupDirections(const TDirsvydatas& view, bool skipFirstEntries, ValueOf value)
{
    std::vector<Group> groups;
    for (std::size_t g = 0; g < view.size(); ++g) {
        for (std::size_t m = 0; m < view[g].size(); ++m) {
            const Tdirsvyvalue& e = view[g][m];
            Group* group = nullptr;
            for (Group& candidate : groups)
                if (candidate.id == e.id) {
                    group = &candidate;
                    break;
                }
            // The group is made before the skip below, so a target met only as a set's first entry
            // still gets an empty group and keeps its place in the order;
            // CheckDirectionsBetweenRounds relies on group 0 being the first set's first target.
            if (!group) {
                groups.push_back(Group{e.id, {}, {}});
                group = &groups.back();
            }
            if (skipFirstEntries && m == 0)
                continue;
            group->values.push_back(value(e));
            // The location is the view position: g the set and m the entry within it, not the
            // record indices.
            group->locations.push_back(
                TsvydataLocation{static_cast<std::int32_t>(g), static_cast<std::int32_t>(m), StatusOverLimit});
        }
    }
    return groups;
}

// Per-target view: group g holds the members of view[g].
template <typename ValueOf>
TsvydataLocations CheckTargetGroups(double tol, const TZsvydatas& view, ValueOf value, bool (*takes)(const TZsvyvalue&))
{
    TsvydataLocations out;
    for (std::size_t g = 0; g < view.size(); ++g) {
        onearray values;
        TsvydataLocations where;
        for (std::size_t m = 0; m < view[g].size(); ++m) {
            const TZsvyvalue& e = view[g][m];
            // A filtered entry leaves a gap between m and its position in values, which is why
            // where is kept alongside.
            if (takes && !takes(e))
                continue;
            values.push_back(value(e));
            where.push_back(
                TsvydataLocation{static_cast<std::int32_t>(g), static_cast<std::int32_t>(m), StatusOverLimit});
        }
        ReportOutliers(tol, values, where, out);
    }
    return out;
}

// Only a positive result counts as a distance, so zero is left out as well.
bool HasDistance(const TZsvyvalue& e) { return e.result > 0.0; }

}  // namespace

std::vector<std::string> CheckRound2C(double tol, const TDirSvy1Set& set)
{
    onearray values;
    values.reserve(set.size());
    // Values keep the set's order, so the returned positions are entry positions in the set.
    for (const Tdirsvyvalue& e : set)
        values.push_back(TwoC(e.left, e.right));
    return OutliersByMedian(tol, values);
}

TsvydataLocations Check2CBetweenRounds(double tol, const TDirsvydatas& view)
{
    TsvydataLocations out;
    // The 2C values are compared against tol as given, unscaled.
    for (const Group& g : GroupDirections(view, false, [](const Tdirsvyvalue& e) { return TwoC(e.left, e.right); }))
        ReportOutliers(tol, g.values, g.locations, out);
    return out;
}

TsvydataLocations CheckDirectionsBetweenRounds(double tol, TDirsvydatas& view)
{
    // Results are refilled from the faces on every call, so a repeated check does not reduce
    // values that are already reduced.
    for (TDirSvy1Set& set : view)
        for (Tdirsvyvalue& e : set)
            e.result = DirectionMean(e.left, e.right);
    ReduceRoundsToZero(view, -1);

    TsvydataLocations out;
    const std::vector<Group> groups =
        GroupDirections(view, true, [](const Tdirsvyvalue& e) { return DmsToRad(e.result); });
    // The first target met is the zero of the first set: it forms no group.
    for (std::size_t i = 1; i < groups.size(); ++i)
        ReportOutliers(tol / Rho, groups[i].values, groups[i].locations, out);
    return out;
}

TsvydataLocations CheckIndexErrors(double tol, const TZsvydatas& view)
{
    // Index errors are compared against tol unscaled, over every entry of each group.
    return CheckTargetGroups(tol, view, [](const TZsvyvalue& e) { return IndexError(e.left, e.right); }, nullptr);
}

TsvydataLocations CheckZenithBetweenRounds(double tol, const TZsvydatas& view)
{
    return CheckTargetGroups(
        tol / Rho, view, [](const TZsvyvalue& e) { return DmsToRad(ZenithMean(e.left, e.right)); }, nullptr);
}

TsvydataLocations CheckDistancesBetweenRounds(double tol, const TZsvydatas& view)
{
    // The view's result is the mean of the faces that have readings; a face
    // without readings holds -1 and must not enter the value.
    return CheckTargetGroups(tol / 1000.0, view, [](const TZsvyvalue& e) { return e.result; }, &HasDistance);
}

TsvydataLocations DirectionLocationsToStation(const TDirsvydatas& view, const TsvydataLocations& locations)
{
    TsvydataLocations out;
    for (const TsvydataLocation& loc : locations) {
        if (loc.group < 0 || static_cast<std::size_t>(loc.group) >= view.size())
            continue;
        const TDirSvy1Set& set = view[static_cast<std::size_t>(loc.group)];
        if (loc.member < 0 || static_cast<std::size_t>(loc.member) >= set.size())
            continue;
        const Tdirsvyvalue& e = set[static_cast<std::size_t>(loc.member)];
        // The entry's own setIndex and obsIndex replace the view position, because the view's
        // grouping differs from the station's set order; the status passes through.
        out.push_back(TsvydataLocation{e.setIndex, e.obsIndex, loc.status});
    }
    return out;
}

TsvydataLocations ZenithLocationsToStation(const TZsvydatas& view, const TsvydataLocations& locations)
{
    TsvydataLocations out;
    for (const TsvydataLocation& loc : locations) {
        if (loc.group < 0 || static_cast<std::size_t>(loc.group) >= view.size())
            continue;
        const TZsvy1pnt& group = view[static_cast<std::size_t>(loc.group)];
        if (loc.member < 0 || static_cast<std::size_t>(loc.member) >= group.size())
            continue;
        const TZsvyvalue& e = group[static_cast<std::size_t>(loc.member)];
        out.push_back(TsvydataLocation{e.setIndex, e.obsIndex, loc.status});
    }
    return out;
}

void ApplyObservationStatus(TstnSurveydata& data, std::uint8_t kind, const TsvydataLocations& locations)
{
    for (const TsvydataLocation& loc : locations) {
        if (loc.group < 0 || static_cast<std::size_t>(loc.group) >= data.size())
            continue;
        Tgeneral1Set& set = data[static_cast<std::size_t>(loc.group)];
        if (loc.member < 0 || static_cast<std::size_t>(loc.member) >= set.targets.size())
            continue;
        TgeneralSurvey& r = set.targets[static_cast<std::size_t>(loc.member)];
        std::uint8_t* status = kind == KindDirection ? &r.statusH
                               : kind == KindZenith  ? &r.statusV
                               : kind == KindDistance ? &r.statusS
                                                      : nullptr;
        // A stale view must not bring a discarded observation back.
        if (status && *status != StatusDiscarded)
            *status = loc.status;
    }
}

TStationCheckFindings RunStationChecks(const TMeasLimits& limits, TDirsvydatas& directionView,
                                       const TZsvydatas& zenithView, const TZsvydatas& distanceView)
{
    TStationCheckFindings f;
    // 2C reads only the faces, so the direction check after it, which overwrites results, does not
    // change the 2C values.
    f.twoC = Check2CBetweenRounds(limits.twoCBetweenSetsLimit, directionView);
    f.directions = CheckDirectionsBetweenRounds(limits.dirBetweenSetsLimit, directionView);
    f.indexErrors = CheckIndexErrors(limits.indexErrorLimit, zenithView);
    f.zeniths = CheckZenithBetweenRounds(limits.zenBetweenSetsLimit, zenithView);
    f.distances = CheckDistancesBetweenRounds(limits.distBetweenSetsLimit, distanceView);
    return f;
}

void ApplyStationFindings(TstnSurveydata& data, const TDirsvydatas& directionView, const TZsvydatas& zenithView,
                          const TZsvydatas& distanceView, const TStationCheckFindings& findings)
{
    // Both direction passes write the same status byte, so a record listed by both ends with its
    // 2C location's status.
    ApplyObservationStatus(data, KindDirection, DirectionLocationsToStation(directionView, findings.directions));
    ApplyObservationStatus(data, KindDirection, DirectionLocationsToStation(directionView, findings.twoC));
    ApplyObservationStatus(data, KindZenith, ZenithLocationsToStation(zenithView, findings.indexErrors));
    ApplyObservationStatus(data, KindZenith, ZenithLocationsToStation(zenithView, findings.zeniths));
    ApplyObservationStatus(data, KindDistance, ZenithLocationsToStation(distanceView, findings.distances));
}
