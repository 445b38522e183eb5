/*
 * Turns the result sections of station files into network observation lines: for each target a
 * direction (L), a horizontal distance (S) and a height difference (H). Sections are grouped by
 * upper-cased station name. A station with one section is copied through ResultsToNetworkLines,
 * and one with several is merged. Merging collects all its sections into one point list and
 * accumulator, turns every direction set to a common zero point, and averages the values, with
 * their counts as weights.
 */
#include "records/station_results.h"

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/line_text.h"
#include "records/observation_records.h"
#include "records/set_reduction.h"

namespace {

bool Filled(const std::string& field) { return !IsBlankText(field); }

int IndexOfName(const std::vector<std::string>& points, const std::string& name) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (SameTextAscii(points[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Weighted mean of mean (weight sum) and value (weight); a zero total weight
// leaves the mean as it was rather than dividing by it.
void AddWeighted(double& mean, double& weightSum, double value, double weight) {
    const double total = weightSum + weight;
    if (total == 0.0) return;
    mean = (mean * weightSum + value * weight) / total;
    weightSum = total;
}

// The zero point as a station's zero direction is chosen over its sets.
std::int32_t ChooseZeroPoint(const std::vector<TmergeDirections>& lists) {
    TDirsvydatas view;
    view.reserve(lists.size());
    for (const TmergeDirections& list : lists) {
        TDirSvy1Set set;
        set.reserve(list.size());
        for (const TmergeDirection& d : list) {
            Tdirsvyvalue v;
            v.id = d.point;
            set.push_back(v);
        }
        view.push_back(std::move(set));
    }
    return ChooseZeroDirection(view);
}

const TmergeDirection* EntryOf(std::int32_t point, const TmergeDirections& list) {
    for (const TmergeDirection& d : list) {
        if (d.point == point) return &d;
    }
    return nullptr;
}

}  // namespace

// Result fields: 0 name, 1 direction, 2 its count, 3 zenith, 4 count, 5 slope, 6 count, 7
// horizontal distance, 8 height difference, 9 count. A direction becomes an L line only when its
// count is filled. The first output line is the station name taken from the mark line.
std::vector<std::string> ResultsToNetworkLines(const std::vector<std::string>& section) {
    std::vector<std::string> out;
    if (section.empty()) return out;
    out.push_back(StationLineName(AfterFirstChar(section[0])));
    for (std::size_t i = 1; i < section.size(); ++i) {
        const std::vector<std::string> f = SplitToList(section[i], FieldSep, 10);
        if (Filled(f[2])) out.push_back(f[0] + ",L," + f[1]);
        if (Filled(f[7])) out.push_back(f[0] + ",S," + f[7]);
        if (Filled(f[8])) out.push_back(f[0] + ",H," + f[8]);
    }
    return out;
}

std::vector<std::string> StationsToNetworkText(const TstnResults& sections) {
    std::vector<std::string> names;                 // upper-cased, in order of first appearance
    std::vector<std::vector<std::size_t>> groups;   // section indices per name
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].empty()) continue;
        // Grouping ignores case, so sections saved as "a1" and "A1" form one station.
        const std::string name = UpperAscii(StationLineName(AfterFirstChar(sections[i][0])));
        std::size_t g = 0;
        while (g < names.size() && names[g] != name) ++g;
        if (g == names.size()) {
            names.push_back(name);
            groups.emplace_back();
        }
        groups[g].push_back(i);
    }

    std::vector<std::string> out;
    for (const std::vector<std::size_t>& group : groups) {
        std::vector<std::string> block;
        if (group.size() == 1) {
            block = ResultsToNetworkLines(sections[group[0]]);
        } else {
            TstnShapes shapes;
            shapes.reserve(group.size());
            for (std::size_t i : group) shapes.push_back(sections[i]);
            block = MergeStationResults(shapes);
        }
        for (std::string& line : block) out.push_back(std::move(line));
    }
    return out;
}

// dirs gets only this section's directions, while points and acc carry over between sections. A
// section of another station than points[0] adds nothing. New upper-cased names are appended, so a
// point keeps one index across all sections.
void CollectResultObservations(const std::vector<std::string>& section, std::vector<std::string>& points,
                               TmergeDirections& dirs, TmergeDistances& acc) {
    dirs.clear();
    if (section.empty()) return;
    const std::string station = UpperAscii(StationLineName(AfterFirstChar(section[0])));
    if (!points.empty() && points[0] != station) return;
    if (points.empty()) points.push_back(station);
    acc.resize(points.size());

    for (std::size_t i = 1; i < section.size(); ++i) {
        if (IsBlankText(section[i])) continue;  // no target behind it
        const std::vector<std::string> f = SplitToList(section[i], FieldSep, 10);
        const std::string name = UpperAscii(f[0]);
        int j = IndexOfName(points, name);
        if (j < 0) {
            points.push_back(name);
            acc.resize(points.size());
            j = static_cast<int>(points.size()) - 1;
        }
        if (Filled(f[2])) {
            dirs.push_back(TmergeDirection{j, StrToFloatSafe(f[2]), DmsToRad(StrToFloatSafe(f[1]))});
        }
        // A line carries the horizontal distance and height difference only for a
        // target that has them; without field 7 there is nothing to average.
        if (Filled(f[4]) && Filled(f[6]) && Filled(f[7])) {
            const double hd = StrToFloatSafe(f[7]);
            const double dh = StrToFloatSafe(f[8]);
            const double wz = StrToFloatSafe(f[4]);
            const double ws = StrToFloatSafe(f[6]);
            TmergeDistance& a = acc[static_cast<std::size_t>(j)];
            // The horizontal distance is weighted by the slope count and the height difference by
            // the zenith count. While the horizontal weight is still 0, the new values replace the
            // old.
            if (a.horizWeight == 0.0) {
                a.horizDistance = hd;
                a.horizWeight = ws;
                a.heightDiff = dh;
                a.heightWeight = wz;
            } else {
                AddWeighted(a.horizDistance, a.horizWeight, hd, ws);
                AddWeighted(a.heightDiff, a.heightWeight, dh, wz);
            }
        }
    }
}

// Puts the zero point first, keeps the others in cyclic order and subtracts its direction from
// each. Each weight becomes 2·wk·w/(wk+w): counts 4 and 2 give about 2.67, and the zero point
// keeps its own weight. A set without the zero point gives an empty list.
TmergeDirections ReorientDirections(std::int32_t zero, const TmergeDirections& list) {
    std::size_t k = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].point == zero) {
            k = i;
            break;
        }
    }
    if (k == list.size()) return {};
    // Already oriented: returned as it is, weights included.
    if (k == 0 && list[0].direction == 0.0) return list;

    const double d0 = list[k].direction;
    const double wk = list[k].weight;
    TmergeDirections out;
    out.reserve(list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
        const TmergeDirection& e = list[(k + n) % list.size()];
        TmergeDirection r = e;
        r.direction = Normalize2Pi(e.direction - d0);
        r.weight = wk + e.weight == 0.0 ? 0.0 : 2.0 * wk * e.weight / (wk + e.weight);
        out.push_back(r);
    }
    return out;
}

// A set is kept only with at least two directions.
std::vector<std::string> MergeStationResults(const TstnShapes& sections) {
    std::vector<std::string> points;
    TmergeDistances acc;
    std::vector<TmergeDirections> kept;
    for (const std::vector<std::string>& section : sections) {
        TmergeDirections dirs;
        CollectResultObservations(section, points, dirs, acc);
        if (dirs.size() > 1) kept.push_back(std::move(dirs));
    }
    std::vector<std::string> out;
    if (points.empty()) return out;
    out.push_back(points[0]);

    // With no zero point, no L lines are written, but S and H lines still are.
    const std::int32_t zero = ChooseZeroPoint(kept);
    if (zero >= 0) {
        for (TmergeDirections& list : kept) list = ReorientDirections(zero, list);
        for (std::size_t j = 1; j < points.size(); ++j) {
            // Each point's direction is a weighted mean of differences from the first value found
            // for it, added back and written in DMS with 6 decimals. A point with total weight 0
            // gets no L line.
            double reference = 0.0, sum = 0.0, wsum = 0.0;
            bool first = true;
            for (const TmergeDirections& list : kept) {
                const TmergeDirection* e = EntryOf(static_cast<std::int32_t>(j), list);
                if (e == nullptr) continue;
                if (first) {
                    reference = e->direction;
                    first = false;
                }
                // Differences across 0/360 must stay small, or 359.5958 and 0.0004 average to 180.
                sum += AngleDiff(e->direction, reference) * e->weight;
                wsum += e->weight;
            }
            if (wsum > 0.0) {
                out.push_back(points[j] + ",L," + FloatToStrFmt(RadToDms(Normalize2Pi(reference + sum / wsum)), 6));
            }
        }
    }
    for (std::size_t j = 1; j < points.size() && j < acc.size(); ++j) {
        if (!(acc[j].horizWeight > 0.0)) continue;
        out.push_back(points[j] + ",S," + FloatToStrFmt(acc[j].horizDistance, 4));
        out.push_back(points[j] + ",H," + FloatToStrFmt(acc[j].heightDiff, 4));
    }
    return out;
}
