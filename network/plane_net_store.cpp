/*
 * Forwards the store's pair and direction lookups to shared helpers, each reading one of the
 * store's lists (Distances, HeightDiffs or Directions); only DirectionIndex does work of its own,
 * scanning the targets of the station's direction set.
 */
#include "network/plane_net_store.h"

#include "network/pair_lookups.h"

std::int32_t TplaneNetAdjust::FindDistancePair(std::int32_t p1, std::int32_t p2,
                                               std::uint8_t mode) const {
    return FindPair(Distances, p1, p2, mode);
}

double TplaneNetAdjust::Distance(std::int32_t p1, std::int32_t p2, std::uint8_t mode,
                                 bool noValueIfMissing) const {
    return PairDistance(Distances, p1, p2, mode, noValueIfMissing);
}

double TplaneNetAdjust::HeightDiff(std::int32_t p1, std::int32_t p2, std::uint8_t mode) const {
    return PairHeightDiff(HeightDiffs, p1, p2, mode);
}

std::int32_t TplaneNetAdjust::DirectionSetOf(std::int32_t station) const {
    return FindDirectionSet(station, Directions);
}

std::int32_t TplaneNetAdjust::DirectionIndex(std::int32_t station, std::int32_t target) const {
    const std::int32_t k = DirectionSetOf(station);
    // Any negative result of DirectionSetOf becomes -1, which keeps -2 for a set that exists but
    // lacks the target.
    if (k < 0) return -1;
    const oneArrayInt& targets = Directions[static_cast<std::size_t>(k)].targets;
    // The scan returns the first matching position, so a target listed twice reports its first
    // place.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == target) return static_cast<std::int32_t>(i);
    return -2;
}

double TplaneNetAdjust::TurnedAngle(std::int32_t station, std::int32_t from, std::int32_t to,
                                    bool noValueIfMissing) const {
    return DirectionAngle(station, from, to, noValueIfMissing, Directions);
}
