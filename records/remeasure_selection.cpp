/*
 * Chooses what to observe again from flagged (group, member) locations in the observation views.
 * For directions a group is a set's round and a member its position, with member 0 the zero
 * direction. A task is a list of ids led by the zero's id, and a doubtful zero, a large share of
 * flagged directions or too many flagged sets widen it to whole rounds. Zenith angles and
 * distances are handled per target: flags are counted per kind, and the largest count gives that
 * target's number of repeat tasks.
 */
#include "records/remeasure_selection.h"

#include <algorithm>
#include <cstddef>

namespace {

// A location with a negative group or member never matches; each query scans the whole list.
bool Listed(const TsvydataLocations& locations, std::size_t group, std::size_t member)
{
    return std::any_of(locations.begin(), locations.end(), [&](const TsvydataLocation& l) {
        return l.group >= 0 && l.member >= 0 && static_cast<std::size_t>(l.group) == group
               && static_cast<std::size_t>(l.member) == member;
    });
}

// The whole round in round order, zero and closing direction included.
oneArrayInt IdsOf(const TDirSvy1Set& set)
{
    oneArrayInt ids;
    ids.reserve(set.size());
    for (const Tdirsvyvalue& e : set)
        ids.push_back(e.id);
    return ids;
}

// The id of view entry (group, member); false when the location names none.
bool IdAt(const TZsvydatas& view, const TsvydataLocation& loc, std::int32_t& id)
{
    if (loc.group < 0 || static_cast<std::size_t>(loc.group) >= view.size())
        return false;
    const TZsvy1pnt& group = view[static_cast<std::size_t>(loc.group)];
    if (loc.member < 0 || static_cast<std::size_t>(loc.member) >= group.size())
        return false;
    id = group[static_cast<std::size_t>(loc.member)].id;
    return true;
}

}  // namespace

// Example: in a seven-direction round, flags at members 2 and 3 give {zero, id2, id3}. Its size 3
// exceeds 7/3 ≈ 2.33, so the whole round is taken; a flag at member 2 alone gives size 2, which is
// kept. The count includes the zero's id.
twoarrayInt SelectDirectionRemeasure(const TDirsvydatas& view, const TsvydataLocations& directionLocations,
                                     const TsvydataLocations& twoCLocations)
{
    twoarrayInt tasks;
    for (std::size_t i = 0; i < view.size(); ++i) {
        const TDirSvy1Set& set = view[i];
        if (set.empty())
            continue;
        // A flagged 2C of the zero direction spoils the whole set.
        if (Listed(twoCLocations, i, 0)) {
            tasks.push_back(IdsOf(set));
            continue;
        }
        std::ptrdiff_t task = -1;
        bool whole = false;
        for (std::size_t m = 1; m < set.size(); ++m) {
            if (!Listed(twoCLocations, i, m) && !Listed(directionLocations, i, m))
                continue;
            // A later entry with the zero's id is the closing observation.
            if (set[m].id == set[0].id) {
                // The closing observation: the zero itself is in doubt.
                if (task < 0)
                    tasks.push_back(IdsOf(set));
                else
                    tasks[static_cast<std::size_t>(task)] = IdsOf(set);
                whole = true;
                break;
            }
            if (task < 0) {
                tasks.push_back(oneArrayInt{set[0].id});
                task = static_cast<std::ptrdiff_t>(tasks.size()) - 1;
            }
            tasks[static_cast<std::size_t>(task)].push_back(set[m].id);
        }
        if (task >= 0 && !whole
            && static_cast<double>(tasks[static_cast<std::size_t>(task)].size()) > static_cast<double>(set.size()) / 3.0)
            tasks[static_cast<std::size_t>(task)] = IdsOf(set);
    }
    // If more than a third of all sets got a task (2 of 5 sets: 2 > 1.67), every round is
    // remeasured; an empty set then yields an empty list.
    if (static_cast<double>(tasks.size()) > static_cast<double>(view.size()) / 3.0) {
        tasks.clear();
        for (const TDirSvy1Set& set : view)
            tasks.push_back(IdsOf(set));
    }
    return tasks;
}

twoarrayInt SelectZenithDistanceRemeasure(const TZsvydatas& zenithView, const TZsvydatas& distanceView,
                                          const TsvydataLocations& indexErrorLocations,
                                          const TsvydataLocations& zenithLocations,
                                          const TsvydataLocations& distanceLocations)
{
    // counts[0] holds index-error flags, [1] zenith flags and [2] distance flags.
    struct Count {
        std::int32_t id = 0;
        int counts[3] = {0, 0, 0};
    };
    std::vector<Count> targets;
    auto count = [&](std::int32_t id, int kind) {
        auto it = std::find_if(targets.begin(), targets.end(), [&](const Count& c) { return c.id == id; });
        if (it == targets.end()) {
            targets.push_back(Count{id, {0, 0, 0}});
            it = targets.end() - 1;
        }
        ++it->counts[kind];
    };
    // Locations that name no entry are skipped; IdAt changes id only on success. A location listed
    // twice is counted twice.
    std::int32_t id = 0;
    for (const TsvydataLocation& loc : indexErrorLocations)
        if (IdAt(zenithView, loc, id))
            count(id, 0);
    for (const TsvydataLocation& loc : zenithLocations)
        if (IdAt(zenithView, loc, id))
            count(id, 1);
    for (const TsvydataLocation& loc : distanceLocations)
        if (IdAt(distanceView, loc, id))
            count(id, 2);

    // Whichever kind was flagged, zenith angle and distance are observed together.
    twoarrayInt tasks;
    // Targets keep the order their first flag was seen, index errors first. Example: two
    // index-error flags and one distance flag give max 2, so two tasks.
    for (const Count& c : targets) {
        const int n = std::max({c.counts[0], c.counts[1], c.counts[2]});
        for (int k = 0; k < n; ++k)
            tasks.push_back(oneArrayInt{c.id, 1, 1});
    }
    return tasks;
}
