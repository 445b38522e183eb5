/*
 * Computes the misclosures of a traverse walked angle by angle and leg by leg through the plane
 * network store, and the angular limit they are judged by. LoopClosure checks the list and fixes
 * the start and end: a local frame for a closed loop, or the stored coordinates of the known
 * points for a connecting traverse. TraverseMisclosure then walks the list from that start and
 * subtracts the end it should reach from the end it actually reaches.
 */
#include "network/traverse_closure.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/plane_geometry.h"
#include "network/pair_lookups.h"
#include "network/plane_net_store.h"

double AngleClosureLimit(std::uint8_t gradeCode, int stations) {
    // A negative count is taken as 0, which gives a limit of 0. With m = 1.8 and 4 angles the
    // limit is 2 × 1.8 × 2 = 7.2.
    if (stations < 0) stations = 0;
    return 2.0 * GradeAngleSigma(gradeCode) * std::sqrt(static_cast<double>(stations));
}

// The test is strict, so a misclosure exactly equal to the limit fails.
bool AngleClosureWithin(double faSeconds, double limit) { return std::fabs(faSeconds) < limit; }

bool TplaneNetAdjust::ValidList(const oneArrayInt& list) const {
    // A list needs at least three entries, and each must index a point of NetPointNames.
    if (list.size() < 3) return false;
    const auto n = static_cast<std::int32_t>(NetPointNames.size());
    for (std::int32_t p : list)
        if (p < 0 || p >= n) return false;
    return true;
}

std::optional<TtraverseClosure> TplaneNetAdjust::LoopClosure(const oneArrayInt& list) const {
    if (!ValidList(list)) return std::nullopt;
    const std::size_t n = NetPointNames.size();
    // X holds the x of point i at row 2i and its y at row 2i + 1; Heights holds one height per
    // point.
    if (X.size() < 2 * n || Heights.size() < n) return std::nullopt;  // not parsed

    // For p0, p1, p2, p0, p1 (five entries), last is 3. The walk stops at that entry, and the
    // entry after it only fixes the closing direction.
    const std::size_t last = list.size() - 2;  // the last station
    const bool closed = list[last] == list[0] && list[last + 1] == list[1];
    coor_3 start;
    coor_3 end;
    double knownHeightDiff = 0.0;
    if (closed) {
        // p0 at the origin, p1 on the x axis.
        start = coor_3{Distance(list[0], list[1], 0, false), 0.0, Pi};
        // In the closed frame the walk starts at p1 looking back at p0 (azimuth pi). It should end
        // at p0, at the origin, with azimuth 0 towards p1.
        end = coor_3{0.0, 0.0, 0.0};
    } else {
        const auto position = [this](std::int32_t p) {
            const auto i = static_cast<std::size_t>(p);
            return coor_2{X[2 * i][0], X[2 * i + 1][0]};
        };
        const coor_2 first = position(list[1]);
        const coor_2 lastStation = position(list[last]);
        // The start stands at B facing back to A, and the end at C facing on to D, both with
        // azimuths from the stored coordinates. The known height difference runs from A to D.
        start = coor_3{first.x, first.y, InversePoints(first, position(list[0])).y};
        end = coor_3{lastStation.x, lastStation.y,
                     InversePoints(lastStation, position(list[last + 1])).y};
        knownHeightDiff = Heights[static_cast<std::size_t>(list[last + 1])][0] -
                          Heights[static_cast<std::size_t>(list[0])][0];
    }
    return TraverseMisclosure(start, end, knownHeightDiff, list);
}

std::optional<TtraverseClosure> TplaneNetAdjust::TraverseMisclosure(coor_3 start, coor_3 end,
                                                                    double knownHeightDiff,
                                                                    const oneArrayInt& list) const {
    if (!ValidList(list)) return std::nullopt;
    const std::size_t last = list.size() - 2;

    coor_3 current = start;
    // On entering a station, the current azimuth points back to the previous point; adding the
    // angle turned from back to fore gives the leg to walk next.
    for (std::size_t i = 1; i <= last; ++i) {
        const double beta = TurnedAngle(list[i], list[i - 1], list[i + 1], false);
        if (i < last) {
            // A leg measured from either end counts.
            const double D = Distance(list[i], list[i + 1], 0, false);
            current = TraverseStep(beta, D, current);
            current.z = current.z - Pi;  // back to the station just left
        } else {
            // At the last station only the angle is added. That gives the closing azimuth, which
            // is compared with end.z.
            current.z = Normalize2Pi(current.z + beta);
        }
    }

    TtraverseClosure result;
    result.fa = AngleDiff(current.z - end.z, 0.0);
    result.fx = current.x - end.x;
    result.fy = current.y - end.y;

    const auto heightDiff = [this](std::int32_t p1, std::int32_t p2) {
        const double h = HeightDiff(p1, p2, 0);
        // A missing height difference counts as 0 instead of stopping the sum.
        return h == NoHeightDiff ? 0.0 : h;
    };
    double sum = 0.0;
    for (std::size_t j = 0; j < last; ++j) sum += heightDiff(list[j], list[j + 1]);
    // A loop returns to its first point, so its height differences alone are the misclosure. A
    // traverse also adds the last leg to D and subtracts the known difference from A to D.
    if (list[last] == list[0]) {
        result.fh = sum;
    } else {
        sum += heightDiff(list[last], list[last + 1]);
        result.fh = sum - knownHeightDiff;
    }
    return result;
}
