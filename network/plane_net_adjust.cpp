/*
 * Prepares and runs a least-squares adjustment of a plane network of directions, distances and
 * azimuths. Prepare parses names and observations and checks the datum, fixing the first azimuth
 * when only one point is known. It then finds approximate coordinates through ApproxCoords, whose
 * polar, traverse, intersection and resection constructions run pass after pass over a PairTable
 * of distances and azimuths, and builds the linearized matrices once with their variances. Points
 * below UnknownPointCount are unknown, and X holds a point's x and y in rows 2p and 2p+1.
 * AdjustNetwork solves, adds the millimetre corrections to X and rebuilds until the corrections
 * fall below CoordTolerance; with WeightMatching it rebalances the distance weight from variance
 * components and repeats.
 */
#include "network/plane_net_adjust.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"
#include "network/pair_lookups.h"

namespace {

// The large-correction question speaks of metres, so the bound is taken in metres.
constexpr double kLargeCorrectionMetres = 100000.0;

// Points closer than this coincide. A micrometre is a hundredth of the 0.1 mm to which
// the texts give coordinates and distances, far below the spacing of any two marks, yet
// some 2,000 times the rounding step of grid coordinates of millions of metres (about
// 5e-10 m at 4e6 m), so a point that an iteration lands on another is caught, not only
// one at exactly zero distance. Below it the 1/S coefficients of the direction rows would
// swamp every other term of the normal equations.
constexpr double kCoincidentMetres = 1e-6;

bool Finite(double v) { return std::isfinite(v); }

// Gives the first position of value, or -1 when it is absent. Later duplicates are never reported.
std::int32_t IndexIn(const oneArrayInt& list, std::int32_t value) {
    const auto at = std::find(list.begin(), list.end(), value);
    return at == list.end() ? -1 : static_cast<std::int32_t>(at - list.begin());
}

// The point-pair table of the approximate coordinates: below the diagonal the distance
// of the pair (row = higher index), above it the azimuth from the lower index to the
// higher; NaN where unknown.
class PairTable {
public:
    // All n by n cells start as NoValue. The diagonal is never read or written, because every
    // accessor returns early when a == b.
    explicit PairTable(std::size_t n) : n_(n), cells_(n * n, NoValue()) {}

    double Dist(std::int32_t a, std::int32_t b) const {
        if (a == b) return NoValue();
        return cell(std::max(a, b), std::min(a, b));
    }
    // A later value overwrites an earlier one for the same pair, whichever order a and b come in.
    void SetDist(std::int32_t a, std::int32_t b, double d) {
        if (a != b) cell(std::max(a, b), std::min(a, b)) = d;
    }
    // Azimuth from a to b.
    double Az(std::int32_t a, std::int32_t b) const {
        if (a == b) return NoValue();
        const double v = cell(std::min(a, b), std::max(a, b));
        // An unknown cell is returned as NoValue. A stored cell holds the lower-to-higher azimuth,
        // so the reverse direction adds Pi: SetAz(5, 2, 0.3) stores 0.3 + Pi at cell (2, 5), and
        // Az(5, 2) turns it back into 0.3.
        if (IsNoValue(v) || a < b) return v;
        return Normalize2Pi(v + Pi);
    }
    void SetAz(std::int32_t a, std::int32_t b, double az) {
        if (a == b) return;
        // Both orders of the pair land in the one cell above the diagonal, turned by Pi when a is
        // the higher index.
        if (a < b) cell(a, b) = Normalize2Pi(az);
        else cell(b, a) = Normalize2Pi(az + Pi);
    }

private:
    // The index is row-major and operator[] is used, so r and c must lie within 0..n-1.
    double& cell(std::int32_t r, std::int32_t c) {
        return cells_[static_cast<std::size_t>(r) * n_ + static_cast<std::size_t>(c)];
    }
    double cell(std::int32_t r, std::int32_t c) const {
        return cells_[static_cast<std::size_t>(r) * n_ + static_cast<std::size_t>(c)];
    }

    std::size_t n_;
    std::vector<double> cells_;
};

// One leg of the orientation traverse: turn by beta at the point reached, walk D.
coor_3 TraverseLeg(coor_3 from, double beta, double D) {
    // The new bearing is the back bearing (bearing + Pi) turned clockwise by beta. Subtracting Pi
    // gives the same result modulo 2 Pi. x advances by cos and y by sin. Example: from (100, 0)
    // with bearing 0, beta Pi/2 and D 50 give bearing 3 Pi/2 and the point (100, -50).
    from.z = Normalize2Pi(from.z - Pi + beta);
    from.x += D * std::cos(from.z);
    from.y += D * std::sin(from.z);
    return from;
}

// The constructions that find approximate coordinates, pass after pass.
class ApproxCoords {
public:
    // has_ and table_ are sized by PointCount clamped at 0, while n_ keeps the raw count.
    explicit ApproxCoords(TplaneNetAdjustment& net)
        : net_(net),
          n_(net.PointCount),
          u_(net.UnknownPointCount),
          has_(static_cast<std::size_t>(std::max(net.PointCount, 0)), false),
          table_(static_cast<std::size_t>(std::max(net.PointCount, 0))) {}

    // Returns the number of unknown points still unplaced. Each successful Place lowers that count
    // by one.
    std::int32_t Run() {
        left_ = u_;
        // Unknown points, the indices below UnknownPointCount, have their X rows cleared to
        // NoValue so that only constructed coordinates count. Known points start as placed.
        for (std::int32_t p = 0; p < n_; ++p) {
            const bool known = p >= u_;
            has_[static_cast<std::size_t>(p)] = known;
            if (!known) {
                net_.X[2 * static_cast<std::size_t>(p)][0] = NoValue();
                net_.X[2 * static_cast<std::size_t>(p) + 1][0] = NoValue();
            }
        }
        // Observed values are tabled before DeriveDirections, because DeriveDirections needs
        // station-to-target distances to build its local frames.
        FillTable();
        DeriveDirections();

        refresh_ = true;
        while (left_ > 0) {
            // The table is recomputed from coordinates only after a placement. This overwrites the
            // observed values of pairs that are now placed with values from their coordinates.
            if (refresh_) {
                Refresh();
                refresh_ = false;
            }
            azimuthAdded_ = false;
            // The constructions run in a fixed priority. Polar points come first, the traverse
            // orientation only when nothing was placed, and then the four geometric constructions,
            // where || stops after the first one that places a point.
            bool changed = PolarPoints() > 0;
            if (!changed) {
                if (OrientationTransfer() > 0) {
                    changed = true;
                } else {
                    changed = AzimuthIntersection() > 0 || Trilateration() > 0 ||
                              SideAndAngle() > 0 || Resection() > 0;
                }
            }
            // An azimuth added by PolarPoints without any placement earns another pass. A pass
            // that neither places nor adds an azimuth ends the search, even with points left.
            if (!changed && !azimuthAdded_) break;
        }
        return left_;
    }

private:
    bool Has(std::int32_t p) const {
        return p >= 0 && p < n_ && has_[static_cast<std::size_t>(p)];
    }
    bool Valid(std::int32_t p) const { return p >= 0 && p < n_; }
    coor_2 Pt(std::int32_t p) const {
        return {net_.X[2 * static_cast<std::size_t>(p)][0],
                net_.X[2 * static_cast<std::size_t>(p) + 1][0]};
    }
    // Refuses an index outside the net, an already placed point and a non-finite result. A point
    // is therefore placed at most once, and left_ drops once per point.
    bool Place(std::int32_t p, coor_2 at) {
        if (!Valid(p) || Has(p) || !Finite(at.x) || !Finite(at.y)) return false;
        net_.X[2 * static_cast<std::size_t>(p)][0] = at.x;
        net_.X[2 * static_cast<std::size_t>(p) + 1][0] = at.y;
        has_[static_cast<std::size_t>(p)] = true;
        --left_;
        refresh_ = true;
        return true;
    }
    // Direction of target in set k; NaN when the set lacks it.
    double DirOf(std::size_t k, std::int32_t target) const {
        const TDirectiondata& set = net_.Directions[k];
        const std::int32_t i = IndexIn(set.targets, target);
        return i < 0 ? NoValue() : set.directions[static_cast<std::size_t>(i)];
    }
    // Direction of target in the station's first set; NaN when there is none.
    double StationDir(std::int32_t station, std::int32_t target) const {
        const std::int32_t k = net_.DirectionSetOf(station);
        return k < 0 ? NoValue() : DirOf(static_cast<std::size_t>(k), target);
    }

    // Only positive distances are tabled, and both ends must be valid indices. For repeated rows
    // of the same pair, the last one in list order wins.
    void FillTable() {
        const TDistanceData& d = net_.Distances;
        for (std::size_t k = 0; k < d.pairs.size() && k < d.values.size(); ++k) {
            const TpairPoint pr = d.pairs[k];
            const double v = d.values[k].empty() ? 0.0 : d.values[k][0];
            if (Valid(pr.p1) && Valid(pr.p2) && v > 0.0) table_.SetDist(pr.p1, pr.p2, v);
        }
        const TAzimuthData& a = net_.Azimuths;
        for (std::size_t k = 0; k < a.pairs.size() && k < a.values.size(); ++k) {
            const TpairPoint pr = a.pairs[k];
            if (Valid(pr.p1) && Valid(pr.p2) && !a.values[k].empty())
                table_.SetAz(pr.p1, pr.p2, a.values[k][0]);
        }
    }

    // A set with distances fixes the shape of its station and targets in a local frame;
    // that shape gives the targets directions to each other, and distances the table
    // lacks. These directions live only until the closing re-parse.
    void DeriveDirections() {
        // The count is fixed before the loop because sets added below are appended to the same
        // list and must not be derived from again. Each set is copied because push_back can
        // reallocate the list.
        const std::size_t original = net_.Directions.size();
        for (std::size_t k = 0; k < original; ++k) {
            const TDirectiondata set = net_.Directions[k];
            if (set.targets.size() < 2 || !Valid(set.station)) continue;
            // The station sits at the local origin, and each target with distance d and direction
            // r sits at (d·cos r, d·sin r), so the set's zero direction is the local x axis.
            oneArrayInt pts{set.station};
            std::vector<coor_2> loc{{0.0, 0.0}};
            for (std::size_t i = 0; i < set.targets.size(); ++i) {
                const std::int32_t t = set.targets[i];
                // Invalid targets, repeated targets and the station itself (already the first
                // entry) are skipped.
                if (!Valid(t) || IndexIn(pts, t) >= 0) continue;
                const double d = table_.Dist(set.station, t);
                if (IsNoValue(d)) continue;
                pts.push_back(t);
                loc.push_back({d * std::cos(set.directions[i]), d * std::sin(set.directions[i])});
            }
            // At least two targets with distances are needed besides the station, or no
            // target-to-target geometry arises.
            if (pts.size() < 3) continue;

            auto localAz = [&](std::size_t a, std::size_t b) {
                return AzimuthOf(loc[b].x - loc[a].x, loc[b].y - loc[a].y);
            };
            for (std::size_t a = 1; a < pts.size(); ++a) {
                const std::int32_t T = pts[a];
                const std::int32_t kT = net_.DirectionSetOf(T);
                // A target with no set of its own gets a new set. Its zero direction is its back
                // direction to the station, and it holds every other point of the frame with
                // DirSigma.
                if (kT < 0) {
                    TDirectiondata added;
                    added.station = T;
                    const double back = localAz(a, 0);
                    for (std::size_t b = 0; b < pts.size(); ++b) {
                        if (b == a) continue;
                        added.targets.push_back(pts[b]);
                        added.directions.push_back(Normalize2Pi(localAz(a, b) - back));
                        added.sigmas.push_back(net_.DirSigma);
                    }
                    net_.Directions.push_back(std::move(added));
                    continue;
                }
                // The reference is taken only on this branch, after the append branch has
                // continued, so no append in this iteration can invalidate it. The set is oriented
                // by its first target that lies in the frame, and only targets it lacks are
                // appended.
                TDirectiondata& own = net_.Directions[static_cast<std::size_t>(kT)];
                double orientation = NoValue();
                for (std::size_t i = 0; i < own.targets.size(); ++i) {
                    const std::int32_t b = IndexIn(pts, own.targets[i]);
                    if (b < 0 || static_cast<std::size_t>(b) == a) continue;
                    orientation = localAz(a, static_cast<std::size_t>(b)) - own.directions[i];
                    break;
                }
                // A set sharing no target with the frame cannot be tied to it, so it stays
                // unchanged.
                if (IsNoValue(orientation)) continue;
                for (std::size_t b = 0; b < pts.size(); ++b) {
                    if (b == a || IndexIn(own.targets, pts[b]) >= 0) continue;
                    own.targets.push_back(pts[b]);
                    own.directions.push_back(Normalize2Pi(localAz(a, b) - orientation));
                    own.sigmas.push_back(net_.DirSigma);
                }
            }
            // Distances between frame points are filled only where the table has none, so observed
            // distances keep priority. Example: targets at (100, 0) and (0, 100) give about 141.42
            // between them.
            for (std::size_t a = 0; a < pts.size(); ++a)
                for (std::size_t b = a + 1; b < pts.size(); ++b)
                    if (IsNoValue(table_.Dist(pts[a], pts[b])))
                        table_.SetDist(pts[a], pts[b],
                                       DistAzimuth(loc[b].x - loc[a].x, loc[b].y - loc[a].y).x);
        }
    }

    // Every pair of placed points gets its distance and azimuth from coordinates. A pair whose
    // distance is not above 0 (or is NaN) is skipped.
    void Refresh() {
        for (std::int32_t a = 0; a < n_; ++a) {
            if (!Has(a)) continue;
            for (std::int32_t b = a + 1; b < n_; ++b) {
                if (!Has(b)) continue;
                const coor_2 pa = Pt(a), pb = Pt(b);
                const coor_2 da = InverseXY(pa.x, pa.y, pb.x, pb.y);
                if (!(da.x > 0.0)) continue;
                table_.SetDist(a, b, da.x);
                table_.SetAz(a, b, da.y);
            }
        }
    }

    // Each set oriented by its first target of known azimuth; the other end of every
    // target with a distance is placed when exactly one end has coordinates.
    std::int32_t PolarPoints() {
        std::int32_t placed = 0;
        for (std::size_t k = 0; k < net_.Directions.size(); ++k) {
            const TDirectiondata& set = net_.Directions[k];
            const std::int32_t s = set.station;
            if (!Valid(s)) continue;
            double orientation = NoValue();
            for (std::size_t i = 0; i < set.targets.size(); ++i) {
                const double az = Valid(set.targets[i]) ? table_.Az(s, set.targets[i]) : NoValue();
                if (IsNoValue(az)) continue;
                // Example: azimuth 1.0 to the first target at direction 0.2 gives an orientation
                // of 0.8, so a target at direction 0.5 gets azimuth 1.3.
                orientation = az - set.directions[i];
                break;
            }
            if (IsNoValue(orientation)) continue;
            // Unknown azimuths are filled for every target, even without a distance, so later sets
            // and passes can be oriented by them.
            for (std::size_t i = 0; i < set.targets.size(); ++i) {
                const std::int32_t t = set.targets[i];
                if (!Valid(t) || t == s || !IsNoValue(table_.Az(s, t))) continue;
                table_.SetAz(s, t, orientation + set.directions[i]);
                azimuthAdded_ = true;
            }
            for (std::int32_t t : set.targets) {
                if (!Valid(t) || t == s) continue;
                const double d = table_.Dist(s, t);
                const double az = table_.Az(s, t);
                if (IsNoValue(d) || IsNoValue(az)) continue;
                // Once s is placed here, later targets of the same set can be placed from s within
                // this call, although the table is not refreshed until the next pass.
                if (Has(s) && !Has(t)) {
                    const coor_2 ps = Pt(s);
                    placed += Place(t, PolarPoint(ps.x, ps.y, az, d)) ? 1 : 0;
                } else if (!Has(s) && Has(t)) {
                    const coor_2 pt = Pt(t);
                    // From the target, the azimuth is turned by Pi to point back at the station.
                    placed += Place(s, PolarPoint(pt.x, pt.y, az + Pi, d)) ? 1 : 0;
                }
            }
        }
        return placed;
    }

    // The path i -> s -> ... -> j: each step from a station to a target of its set with a
    // known distance; a point passed through must observe the point it came from, so
    // that the angle there is known. Empty when there is none.
    oneArrayInt TraversePath(std::int32_t i, std::int32_t s, std::int32_t j) const {
        // parent -2 marks unvisited and -1 marks the start i. Marking i keeps the search from
        // passing back through it. The search is breadth-first, so the path has the fewest legs.
        std::vector<std::int32_t> parent(static_cast<std::size_t>(n_), -2);
        parent[static_cast<std::size_t>(i)] = -1;
        parent[static_cast<std::size_t>(s)] = i;
        std::deque<std::int32_t> queue{s};
        while (!queue.empty()) {
            const std::int32_t a = queue.front();
            queue.pop_front();
            const std::int32_t ka = net_.DirectionSetOf(a);
            if (ka < 0) continue;
            for (std::int32_t b : net_.Directions[static_cast<std::size_t>(ka)].targets) {
                if (!Valid(b) || parent[static_cast<std::size_t>(b)] != -2) continue;
                if (IsNoValue(table_.Dist(a, b))) continue;
                if (b == j) {
                    parent[static_cast<std::size_t>(b)] = a;
                    oneArrayInt path;
                    // Walks the parents back from j to the -1 of i, then reverses, giving i, s,
                    // ..., j.
                    for (std::int32_t p = j; p != -1; p = parent[static_cast<std::size_t>(p)])
                        path.push_back(p);
                    std::reverse(path.begin(), path.end());
                    return path;
                }
                // This comes after the test for j, since no angle is turned at j.
                if (net_.DirectionIndex(b, a) < 0) continue;
                parent[static_cast<std::size_t>(b)] = a;
                queue.push_back(b);
            }
        }
        return {};
    }

    // A pair i < j of known azimuth that i cannot use itself orients the unplaced
    // stations observing i, through a traverse from i over that station to j.
    std::int32_t OrientationTransfer() {
        std::int32_t added = 0;
        for (std::int32_t i = 0; i < n_; ++i) {
            for (std::int32_t j = i + 1; j < n_; ++j) {
                const double azIJ = table_.Az(i, j);
                if (IsNoValue(azIJ)) continue;
                // When i's set observes j, PolarPoints can orient that set directly, so the pair
                // is left to it.
                if (net_.DirectionSetOf(i) >= 0 && net_.DirectionIndex(i, j) >= 0) continue;
                for (std::size_t k = 0; k < net_.Directions.size(); ++k) {
                    const std::int32_t s = net_.Directions[k].station;
                    // Only unplaced stations qualify, and only through their first set, which is
                    // what the index check enforces. They must observe i, have a known i–s
                    // distance and no i–s azimuth yet.
                    if (!Valid(s) || s == i || s == j || Has(s)) continue;
                    if (net_.DirectionSetOf(s) != static_cast<std::int32_t>(k)) continue;
                    if (net_.DirectionIndex(s, i) < 0) continue;
                    const double dIS = table_.Dist(i, s);
                    if (IsNoValue(dIS) || !IsNoValue(table_.Az(i, s))) continue;
                    const oneArrayInt path = TraversePath(i, s, j);
                    if (path.size() < 3) continue;
                    // The local frame puts i at the origin with bearing 0 toward s, so s starts at
                    // (dIS, 0).
                    coor_3 state{dIS, 0.0, 0.0};
                    bool ok = true;
                    for (std::size_t m = 1; m + 1 < path.size(); ++m) {
                        // beta is the clockwise angle at path[m] from the point it came from to
                        // the next one, both read from path[m]'s first set.
                        const double beta = Normalize2Pi(StationDir(path[m], path[m + 1]) -
                                                         StationDir(path[m], path[m - 1]));
                        const double d = table_.Dist(path[m], path[m + 1]);
                        if (IsNoValue(beta) || IsNoValue(d)) {
                            ok = false;
                            break;
                        }
                        state = TraverseLeg(state, beta, d);
                    }
                    // A traverse that ends exactly at i's position gives j no bearing, so the pair
                    // yields nothing.
                    if (!ok || (state.x == 0.0 && state.y == 0.0)) continue;
                    // In the local frame i→s has bearing 0, so its true azimuth is azIJ less j's
                    // local bearing. For example, dIS 100, beta Pi/2 and 50 to j leave j at (100,
                    // -50). This adds an azimuth, not a point; Run counts it as a change.
                    table_.SetAz(i, s, azIJ - AzimuthOf(state.x, state.y));
                    ++added;
                }
            }
        }
        return added;
    }

    // Two azimuth rows to points with coordinates: where the rays cross.
    std::int32_t AzimuthIntersection() {
        std::int32_t placed = 0;
        const TAzimuthData& a = net_.Azimuths;
        for (std::int32_t p = 0; p < n_; ++p) {
            if (Has(p)) continue;
            std::vector<coor_3> rays;
            // Uses the first two azimuth rows joining p to a placed point, each as a ray from that
            // point toward p. A row stored from p is turned by Pi.
            for (std::size_t k = 0; k < a.pairs.size() && rays.size() < 2; ++k) {
                const TpairPoint pr = a.pairs[k];
                const double az = a.values[k][0];
                if (pr.p2 == p && pr.p1 != p && Has(pr.p1)) {
                    const coor_2 c = Pt(pr.p1);
                    rays.push_back({c.x, c.y, Normalize2Pi(az)});
                } else if (pr.p1 == p && pr.p2 != p && Has(pr.p2)) {
                    const coor_2 c = Pt(pr.p2);
                    rays.push_back({c.x, c.y, Normalize2Pi(az + Pi)});
                }
            }
            if (rays.size() < 2) continue;
            // Parallel rays do not cross; the intersection would give the origin.
            if (std::fabs(std::sin(rays[0].z - rays[1].z)) < 1e-9) continue;
            placed += Place(p, RayIntersection(rays[0], rays[1])) ? 1 : 0;
        }
        return placed;
    }

    // Three distance rows to points with coordinates: of the two crossings of the first
    // two circles, the one that fits the third distance better.
    std::int32_t Trilateration() {
        std::int32_t placed = 0;
        const TDistanceData& d = net_.Distances;
        for (std::int32_t p = 0; p < n_; ++p) {
            if (Has(p)) continue;
            std::vector<coor_2> centres;
            onearray radii;
            // Uses the first three positive distance rows joining p to a placed point, in list
            // order.
            for (std::size_t k = 0; k < d.pairs.size() && centres.size() < 3; ++k) {
                const TpairPoint pr = d.pairs[k];
                const double r = d.values[k][0];
                if (!(r > 0.0)) continue;
                const std::int32_t other = pr.p1 == p ? pr.p2 : (pr.p2 == p ? pr.p1 : -1);
                if (other == p || !Has(other)) continue;
                centres.push_back(Pt(other));
                radii.push_back(r);
            }
            if (centres.size() < 3) continue;
            const coor_2 a = DistDistIntersection(centres[0], centres[1], radii[0], radii[1], true);
            const coor_2 b = DistDistIntersection(centres[0], centres[1], radii[0], radii[1], false);
            // If either crossing of the first two circles is missing (NoValue), p is skipped.
            if (IsNoValue(a.x) || IsNoValue(b.x)) continue;
            const double fa = std::fabs(InversePoints(centres[2], a).x - radii[2]);
            const double fb = std::fabs(InversePoints(centres[2], b).x - radii[2]);
            // The crossing whose distance to the third centre is closer to the third radius wins,
            // and a tie goes to the first. Residuals of 0.02 and 3.5 pick the first.
            placed += Place(p, fb < fa ? b : a) ? 1 : 0;
        }
        return placed;
    }

    // A station seeing two points with coordinates, with the distance to the first: the
    // triangle by its side, side and angle. Ends at the first station that lacks them.
    std::int32_t SideAndAngle() {
        std::int32_t placed = 0;
        for (std::size_t k = 0; k < net_.Directions.size(); ++k) {
            const TDirectiondata& set = net_.Directions[k];
            const std::int32_t s = set.station;
            if (!Valid(s) || Has(s)) continue;
            std::int32_t ia = -1, ib = -1;
            for (std::size_t i = 0; i < set.targets.size(); ++i) {
                const std::int32_t t = set.targets[i];
                if (t != s && Has(t) && !IsNoValue(table_.Dist(s, t))) {
                    ia = static_cast<std::int32_t>(i);
                    break;
                }
            }
            if (ia >= 0) {
                for (std::size_t i = 0; i < set.targets.size(); ++i) {
                    const std::int32_t t = set.targets[i];
                    if (static_cast<std::int32_t>(i) != ia && t != s &&
                        t != set.targets[static_cast<std::size_t>(ia)] && Has(t)) {
                        ib = static_cast<std::int32_t>(i);
                        break;
                    }
                }
            }
            if (ia < 0 || ib < 0) break;
            const std::int32_t A = set.targets[static_cast<std::size_t>(ia)];
            const std::int32_t B = set.targets[static_cast<std::size_t>(ib)];
            const double d = table_.Dist(s, A);
            // Taken as the clockwise angle at the station, so that a B left of A (beta over
            // pi) gives the mirrored triangle through the sign of gamma.
            const double beta = Normalize2Pi(set.directions[static_cast<std::size_t>(ib)] -
                                             set.directions[static_cast<std::size_t>(ia)]);
            const coor_2 pa = Pt(A), pb = Pt(B);
            const coor_2 ab = InverseXY(pa.x, pa.y, pb.x, pb.y);
            if (!(ab.x > 0.0)) continue;
            // By the law of sines in the triangle station–A–B, d is opposite gamma at B and |AB|
            // is opposite beta. Example: d 100, beta Pi/6 and |AB| 100 give sin gamma 0.5.
            const double sinGamma = d * std::sin(beta) / ab.x;
            // A ratio above 1 in size means no triangle exists; only this station is skipped and
            // the loop goes on.
            if (!(std::fabs(sinGamma) <= 1.0)) continue;
            // asin yields gamma within ±Pi/2, so only the triangle whose angle at B is not obtuse
            // is built.
            const double gamma = std::asin(sinGamma);
            // The angle at A is Pi − gamma − beta, added to the azimuth A→B to give A→station. In
            // the example that is azimuth AB + 2 Pi/3.
            const double a = ab.y + Pi - gamma - beta;
            placed += Place(s, PolarPoint(pa.x, pa.y, a, d)) ? 1 : 0;
        }
        return placed;
    }

    // A station seeing three points with coordinates: the three-point resection.
    std::int32_t Resection() {
        std::int32_t placed = 0;
        for (std::size_t k = 0; k < net_.Directions.size(); ++k) {
            const TDirectiondata& set = net_.Directions[k];
            const std::int32_t s = set.station;
            if (!Valid(s) || Has(s)) continue;
            std::vector<std::size_t> seen;
            // Takes the first three placed targets in set order, excluding the station.
            for (std::size_t i = 0; i < set.targets.size() && seen.size() < 3; ++i)
                if (set.targets[i] != s && Has(set.targets[i])) seen.push_back(i);
            if (seen.size() < 3) continue;
            const double r1 = set.directions[seen[0]];
            const double r2 = set.directions[seen[1]];
            const double r3 = set.directions[seen[2]];
            // The two angles are plain differences of consecutive chosen directions. A non-finite
            // result is refused by Place.
            const coor_2 at = ThreePointAngleSolve(Pt(set.targets[seen[0]]), Pt(set.targets[seen[1]]),
                                                   Pt(set.targets[seen[2]]), r2 - r1, r3 - r2);
            placed += Place(s, at) ? 1 : 0;
        }
        return placed;
    }

    TplaneNetAdjustment& net_;
    std::int32_t n_;
    std::int32_t u_;
    std::vector<bool> has_;
    PairTable table_;
    // left_ counts unplaced unknown points. refresh_ asks Run to recompute the table.
    // azimuthAdded_ records an azimuth gained by PolarPoints in the current pass.
    std::int32_t left_ = 0;
    bool refresh_ = true;
    bool azimuthAdded_ = false;
};

// Concatenates rows in argument order. AdjustNetwork finds the distance rows of A and Q by this
// order: directions, then distances, then azimuths.
twoarray Stack(const twoarray& a, const twoarray& b, const twoarray& c) {
    twoarray out;
    out.reserve(a.size() + b.size() + c.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

}  // namespace

void TplaneNetAdjustment::Prepare() {
    // ComputeApproxCoords runs even when the datum check fails, so unplaceable points are reported
    // as well.
    Messages.clear();
    Prepared = false;
    datumAzimuthRow_ = -1;
    CollectPointNames();
    ParseObservations();
    const bool datumOk = CheckDatum();
    const std::int32_t left = ComputeApproxCoords();
    // An unplaced point or a failed datum leaves Status -3 with no equations built.
    if (left >= 1 || !datumOk) {
        Status = -3;
        Prepared = false;
        return;
    }
    Status = 0;
    // UnitWeightSigma 0 takes the direction error, and -1 a millimetre value from
    // DefaultDistanceSigma. Any other value is used as given, with Sigma0Unit left unchanged.
    if (UnitWeightSigma == 0.0) {
        Sigma0 = DirSigma;
        Sigma0Unit = "\"";
    } else if (UnitWeightSigma == -1.0) {
        Sigma0 = DefaultDistanceSigma(1000.0) * 0.206265;
        Sigma0Unit = "mm";
    } else {
        Sigma0 = UnitWeightSigma;
    }
    // With weight matching, the unit weight error is never below DirSigma.
    if (WeightMatching) Sigma0 = std::max(Sigma0, DirSigma);
    // A refused build leaves Status -1 from BuildEquations and Prepared false.
    if (!BuildEquations(true)) return;
    Prepared = true;
}

bool TplaneNetAdjustment::CheckDatum() {
    // These counts only serve the datum decision; BuildEquations recounts them from the rows it
    // builds.
    DirectionSetCount = static_cast<std::int32_t>(Directions.size());
    DirectionCount = 0;
    for (const TDirectiondata& set : Directions)
        DirectionCount += static_cast<std::int32_t>(set.targets.size());
    auto split = [](const TDistanceData& data, std::int32_t& weighted, std::int32_t& fixed) {
        weighted = 0;
        fixed = 0;
        for (const onearray& row : data.values) {
            // A row is weighted only when its second value is positive. A single-value row, or a
            // sigma of 0 or less, is a fixed condition.
            if (row.size() > 1 && row[1] > 0.0) ++weighted;
            else ++fixed;
        }
    };
    split(Distances, WeightedDistanceCount, FixedDistanceCount);
    split(Azimuths, WeightedAzimuthCount, FixedAzimuthCount);

    const std::int32_t known = PointCount - UnknownPointCount;
    if (known < 1) {
        Messages.push_back("没有已知点坐标，起算数据不足。");
        Status = -3;
        return false;
    }
    // With one known point the net needs an azimuth for orientation. When none is fixed yet, row 0
    // is fixed and moved from the weighted count to the fixed count.
    if (known == 1) {
        if (Azimuths.values.empty()) {
            Messages.push_back("只有一个已知坐标，没有已知方位，起算数据不足。");
            Status = -3;
            return false;
        }
        if (FixedAzimuthCount == 0) {
            datumAzimuthRow_ = 0;
            ApplyDatumAzimuth();
            --WeightedAzimuthCount;
            ++FixedAzimuthCount;
        }
    }
    // Example: 40 directions, 12 weighted distances and 1 weighted azimuth give 53 observations,
    // and 2 fixed distances plus 1 fixed azimuth give 3 conditions.
    ObsCount = DirectionCount + WeightedDistanceCount + WeightedAzimuthCount;
    ConditionCount = FixedDistanceCount + FixedAzimuthCount;
    return true;
}

void TplaneNetAdjustment::ApplyDatumAzimuth() {
    // A standard error of 0 turns the row into a condition. A row without a second value is left
    // as it is.
    if (datumAzimuthRow_ < 0) return;
    const auto row = static_cast<std::size_t>(datumAzimuthRow_);
    if (row < Azimuths.values.size() && Azimuths.values[row].size() > 1)
        Azimuths.values[row][1] = 0.0;
}

std::int32_t TplaneNetAdjustment::ComputeApproxCoords() {
    // X must hold two rows per named point before ApproxCoords indexes it.
    if (X.size() != 2 * NetPointNames.size()) ParseObservations();
    ApproxCoords work(*this);
    // Run's result is not used; the unplaced points are counted below from X.
    work.Run();

    // The constructions' own directions go; the coordinates found stay. The datum
    // azimuth fixed by the check must survive the re-parse.
    ParseObservations();
    ApplyDatumAzimuth();

    std::int32_t left = 0;
    std::vector<std::string> names;
    // Only unknown indices are checked. A point is unplaced while either coordinate is still
    // NoValue.
    for (std::int32_t p = 0; p < UnknownPointCount && p < PointCount; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (IsNoValue(X[2 * i][0]) || IsNoValue(X[2 * i + 1][0])) {
            ++left;
            names.push_back(NetPointNames[i]);
        }
    }
    if (left >= 1) {
        Status = -3;
        Messages.push_back("有不能计算出近似坐标的点:");
        Messages.insert(Messages.end(), names.begin(), names.end());
    }
    return left;
}

bool TplaneNetAdjustment::BuildEquations(bool withVariances) {
    const std::int32_t u = UnknownPointCount;
    const std::size_t sets = Directions.size();
    // The columns are two coordinate corrections per unknown point, then one orientation per set
    // at column 2u + j. Example: 5 unknown points and 3 sets give 13 columns.
    const std::size_t t = 2 * static_cast<std::size_t>(u) + sets;

    auto unknown = [u](std::int32_t p) { return p >= 0 && p < u; };
    auto valid = [this](std::int32_t p) { return p >= 0 && p < PointCount; };
    // Distance and azimuth from P to T; false when either lacks coordinates or they
    // coincide (closer than kCoincidentMetres), which no equation can carry.
    auto geometry = [&](std::int32_t P, std::int32_t T, double& S, double& az) {
        if (!valid(P) || !valid(T)) return false;
        const auto p = static_cast<std::size_t>(P), q = static_cast<std::size_t>(T);
        const coor_2 r = InverseXY(X[2 * p][0], X[2 * p + 1][0], X[2 * q][0], X[2 * q + 1][0]);
        S = r.x;
        az = r.y;
        return S >= kCoincidentMetres && Finite(S) && Finite(az);
    };
    auto angleRow = [&](onearray& row, std::int32_t P, std::int32_t T, double S, double az) {
        // Corrections are in millimetres and S is in metres, hence the division by 1000. The
        // station's x and y partials are sin az and −cos az over S, scaled by Rho, with opposite
        // signs for the target.
        const double k = Rho / S / 1000.0;
        if (unknown(P)) {
            row[2 * static_cast<std::size_t>(P)] = k * std::sin(az);
            row[2 * static_cast<std::size_t>(P) + 1] = -k * std::cos(az);
        }
        if (unknown(T)) {
            row[2 * static_cast<std::size_t>(T)] = -k * std::sin(az);
            row[2 * static_cast<std::size_t>(T) + 1] = k * std::cos(az);
        }
    };
    // Distance partials carry no scale, because the corrections and the misclosure are both in
    // millimetres. A known point's columns stay 0.
    auto distanceRow = [&](onearray& row, std::int32_t P, std::int32_t T, double az) {
        if (unknown(P)) {
            row[2 * static_cast<std::size_t>(P)] = -std::cos(az);
            row[2 * static_cast<std::size_t>(P) + 1] = -std::sin(az);
        }
        if (unknown(T)) {
            row[2 * static_cast<std::size_t>(T)] = std::cos(az);
            row[2 * static_cast<std::size_t>(T) + 1] = std::sin(az);
        }
    };
    // Status -1 marks a build refused for an invalid point, or for coincident or non-finite
    // geometry.
    auto refuse = [this]() {
        Status = -1;
        return false;
    };

    // Every row list is emptied, so a rebuild replaces the rows rather than appending to them.
    DirA.clear(); DirL.clear();
    DistA.clear(); DistL.clear();
    AziA.clear(); AziL.clear();
    FixedDistC.clear(); FixedDistW.clear();
    FixedAziC.clear(); FixedAziW.clear();
    twoarray dirQ, distQ, aziQ;

    for (std::size_t j = 0; j < sets; ++j) {
        const TDirectiondata& set = Directions[j];
        // A set without targets adds no rows, but its orientation column is still counted in t.
        if (set.targets.empty()) continue;
        const std::int32_t P = set.station;
        double S = 0.0, az = 0.0;
        if (!geometry(P, set.targets[0], S, az)) return refuse();
        // The orientation's start value: the azimuth to the first target less its direction.
        const double z = az - set.directions[0];
        for (std::size_t i = 0; i < set.targets.size(); ++i) {
            const std::int32_t T = set.targets[i];
            if (!geometry(P, T, S, az)) return refuse();
            onearray row(t, 0.0);
            // Each direction row carries −Rho in its own set's orientation column.
            row[2 * static_cast<std::size_t>(u) + j] = -Rho;
            angleRow(row, P, T, S, az);
            DirA.push_back(std::move(row));
            // asin(sin x) folds the misclosure into ±Pi/2, so 2 Pi − 0.001 becomes −0.001 before
            // scaling by Rho. Because of how z was chosen, the first target's misclosure is 0.
            DirL.push_back({Rho * std::asin(std::sin(z + set.directions[i] - az)), 0.0});
            dirQ.push_back({set.sigmas[i] * set.sigmas[i]});
        }
    }

    for (std::size_t k = 0; k < Distances.pairs.size() && k < Distances.values.size(); ++k) {
        const TpairPoint pr = Distances.pairs[k];
        const onearray& v = Distances.values[k];
        const double D0 = v.empty() ? 0.0 : v[0];
        const double sigma = v.size() > 1 ? v[1] : 0.0;
        // A distance with a sigma above 0 is an observation; otherwise it becomes a condition row
        // with its misclosure in W.
        const bool weighted = sigma > 0.0;
        // A condition between two known points binds no unknown and would make the
        // normal equations singular.
        if (!weighted && !unknown(pr.p1) && !unknown(pr.p2)) continue;
        double S = 0.0, az = 0.0;
        if (!geometry(pr.p1, pr.p2, S, az)) return refuse();
        onearray row(t, 0.0);
        distanceRow(row, pr.p1, pr.p2, az);
        if (weighted) {
            DistA.push_back(std::move(row));
            // The misclosure is in millimetres: 1000.123 observed against 1000.100 computed gives
            // 23.
            DistL.push_back({(D0 - S) * 1000.0, 0.0});
            distQ.push_back({sigma * sigma});
        } else {
            FixedDistC.push_back(std::move(row));
            FixedDistW.push_back({(D0 - S) * 1000.0});
        }
    }

    for (std::size_t k = 0; k < Azimuths.pairs.size() && k < Azimuths.values.size(); ++k) {
        const TpairPoint pr = Azimuths.pairs[k];
        const onearray& v = Azimuths.values[k];
        const double A0 = v.empty() ? 0.0 : v[0];
        const double sigma = v.size() > 1 ? v[1] : 0.0;
        const bool weighted = sigma > 0.0;
        // As with distances, a fixed azimuth between two known points is dropped.
        if (!weighted && !unknown(pr.p1) && !unknown(pr.p2)) continue;
        double S = 0.0, az = 0.0;
        if (!geometry(pr.p1, pr.p2, S, az)) return refuse();
        onearray row(t, 0.0);
        angleRow(row, pr.p1, pr.p2, S, az);
        // This uses the same folding as the directions; azimuth rows have no orientation unknown.
        const double reduced = Rho * std::asin(std::sin(A0 - az));
        if (weighted) {
            AziA.push_back(std::move(row));
            AziL.push_back({reduced, 0.0});
            aziQ.push_back({sigma * sigma});
        } else {
            FixedAziC.push_back(std::move(row));
            FixedAziW.push_back({reduced});
        }
    }

    // The counts now reflect the rows actually built, so dropped fixed rows between known points
    // are no longer counted.
    DirectionSetCount = static_cast<std::int32_t>(sets);
    DirectionCount = static_cast<std::int32_t>(DirA.size());
    WeightedDistanceCount = static_cast<std::int32_t>(DistA.size());
    FixedDistanceCount = static_cast<std::int32_t>(FixedDistC.size());
    WeightedAzimuthCount = static_cast<std::int32_t>(AziA.size());
    FixedAzimuthCount = static_cast<std::int32_t>(FixedAziC.size());

    A = Stack(DirA, DistA, AziA);
    L = Stack(DirL, DistL, AziL);
    C = Stack(FixedDistC, FixedAziC, {});
    W = Stack(FixedDistW, FixedAziW, {});
    // Q is rebuilt only on request. Later builds keep the first Q, so its row order must match
    // A's.
    if (withVariances) {
        DirQ = std::move(dirQ);
        DistQ = std::move(distQ);
        AziQ = std::move(aziQ);
        const twoarray diagonal = Stack(DirQ, DistQ, AziQ);
        const std::size_t n = diagonal.size();
        Q.assign(n, onearray(n, 0.0));
        for (std::size_t i = 0; i < n; ++i) Q[i][i] = diagonal[i][0];
    }

    ObsCount = static_cast<std::int32_t>(A.size());
    UnknownCount = static_cast<std::int32_t>(t);
    ConditionCount = static_cast<std::int32_t>(C.size());
    // Example: 53 observations, 19 unknowns and 3 conditions give a redundancy of 37.
    Redundancy = ConditionCount + (ObsCount - UnknownCount);
    return true;
}

bool TplaneNetAdjustment::Ask(const std::string& text) {
    // Without dialogs every question counts as no, so the adjustment stops wherever it would ask.
    if (Dialogs == nullptr) return false;
    return Dialogs->ask("", text, DlgType::Confirmation, DlgYesNo) == DlgYes;
}

void TplaneNetAdjustment::AdjustNetwork() {
    // A failed Prepare leaves Status negative, so the loop below never runs.
    if (!Prepared) Prepare();
    // Only the first 2u entries of DX are coordinate corrections; the orientation corrections
    // after them are not applied.
    const std::size_t coordCount = 2 * static_cast<std::size_t>(std::max(UnknownPointCount, 0));

    std::int32_t pass = 0;
    while (Status >= 0) {
        // Each weight pass after the first rebuilds the equations at the current coordinates.
        if (pass > 0 && !BuildEquations(false)) return;

        // Weights from the variances; the distances carry the balancing factor.
        const double s2 = Sigma0 * Sigma0;
        const std::size_t n = Q.size();
        const std::size_t distFrom = static_cast<std::size_t>(DirectionCount);
        const std::size_t distTo = distFrom + static_cast<std::size_t>(WeightedDistanceCount);
        // P is diagonal. For example, with Sigma0 1 a direction of sigma 2 gets weight 0.25, and
        // distance rows are multiplied by DistanceWeightFactor.
        P.assign(n, onearray(n, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            const double factor = (i >= distFrom && i < distTo) ? DistanceWeightFactor : 1.0;
            P[i][i] = factor * s2 / Q[i][i];
        }

        // Coordinate iterations. Only the coordinates take the corrections: each build
        // finds the orientations afresh from the coordinates.
        std::int32_t it = 0;
        for (;;) {
            if (it > 0 && !BuildEquations(false)) return;
            Solve(false);
            if (Status < 0) return;
            double m = 0.0;
            for (std::size_t i = 0; i < coordCount && i < DX.size() && i < X.size(); ++i) {
                // DX is in millimetres, and m keeps the largest absolute coordinate correction,
                // also in millimetres.
                X[i][0] += DX[i][0] / 1000.0;
                m = std::max(m, std::fabs(DX[i][0]));
            }
            ++it;
            // A no, or having no dialog, sets Status -2 and keeps the corrections already added to
            // X.
            if (m / 1000.0 > kLargeCorrectionMetres &&
                !Ask("坐标迭代差值超过100000m,是否继续迭代？")) {
                Status = -2;
                return;
            }
            // The test is negated, so a NaN m also ends the iterations.
            if (!(m > CoordTolerance)) break;
            if (it > MaxCoordIterations) {
                const std::string text = "坐标迭代次数已超过" +
                                         FloatToStrFmt(MaxCoordIterations, 0, 0) +
                                         "次，坐标差达到：" + FloatToStrFmt(m, 4) + "mm。" +
                                         "\r" + "是否继续迭代？";
                if (!Ask(text)) break;
                // A yes grants MaxCoordIterations more: with a limit of 10, the question comes
                // again after 10 further iterations.
                it -= MaxCoordIterations;
            }
        }

        // Weight matching needs redundancy, directions and weighted distances; otherwise one pass
        // ends the adjustment.
        if (!(WeightMatching && Redundancy >= 1 && DirectionCount >= 1 &&
              WeightedDistanceCount >= 1))
            break;

        // Variance components of directions and distances (simplified Helmert).
        const twoarray qxx = UnknownCofactors();
        if (qxx.empty()) break;
        // For each group it sums vᵀPv and the trace of P·A·Qxx·Aᵀ over the group's rows, using
        // only each row's nonzero columns. The component is vᵀPv divided by the row count less
        // that trace.
        auto component = [&](std::size_t from, std::size_t to, double& value) {
            double vpv = 0.0, trace = 0.0;
            std::vector<std::size_t> nz;
            for (std::size_t i = from; i < to; ++i) {
                const double p = P[i][i];
                vpv += p * V[i][0] * V[i][0];
                nz.clear();
                for (std::size_t c = 0; c < A[i].size(); ++c)
                    if (A[i][c] != 0.0) nz.push_back(c);
                double aqa = 0.0;
                for (std::size_t a : nz)
                    for (std::size_t b : nz) aqa += A[i][a] * qxx[a][b] * A[i][b];
                trace += p * aqa;
            }
            const double dof = static_cast<double>(to - from) - trace;
            // With no positive degrees of freedom there is no estimate, and the adjustment ends.
            if (!(dof > 0.0)) return false;
            value = vpv / dof;
            return true;
        };
        double varDir = 0.0, varDist = 0.0;
        if (!component(0, distFrom, varDir) || !component(distFrom, distTo, varDist)) break;
        VarDirections = varDir;
        VarDistances = varDist;
        // A component of 0 leaves no ratio to balance by.
        if (!(VarDirections > 0.0) || !(VarDistances > 0.0)) break;
        // Example: a direction component of 4 against a distance component of 1 multiplies the
        // factor by 4.
        DistanceWeightFactor = DistanceWeightFactor * VarDirections / VarDistances;

        ++pass;
        // A yes grants MaxWeightPasses more passes, in the same way as the iteration limit.
        if (pass > MaxWeightPasses) {
            if (!Ask("边角权匹配次数已超过" + FloatToStrFmt(pass, 0, 0) + "次，是否继续迭代？")) break;
            pass -= MaxWeightPasses;
        }
        // The passes end when the components agree within VarianceRatioTolerance percent of the
        // direction component; with a tolerance of 5, components 1.00 and 1.04 stop here. The
        // factor has already been updated at that point.
        if (std::fabs(VarDirections - VarDistances) / VarDirections <= VarianceRatioTolerance / 100.0)
            break;
    }
}
