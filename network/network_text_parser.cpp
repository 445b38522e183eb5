/*
 * Parses the network observation text into the plane network store, after checking it first. The
 * text has a header line of comma fields (the direction error and the distance constants), then
 * known-point lines, then station blocks. In a block, a line without a comma names a station and
 * each following comma line gives target, kind, value and an optional standard error.
 * NetworkTextRefusal finds non-numbers before parsing. CollectPointNames trims and upper-cases the
 * text in place and builds the ordered point list. ParseObservations, which calls
 * CollectPointNames when that list is empty, fills coordinates, direction sets, merged distance
 * and height rows, azimuths and side points; OpenRows pairs the measurements taken from both ends.
 */
#include "network/network_text_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"
#include "network/plane_net_store.h"

namespace {

bool HasComma(std::string_view line) { return line.find(',') != std::string_view::npos; }

// The trimmed text before the line's first comma: the point a line names.
std::string FirstFieldName(std::string_view line) {
    // With no comma, find gives npos and the whole trimmed line is the name, as for a station
    // line.
    return Trim(line.substr(0, line.find(',')));
}

// Combines two measurements of one quantity, each weighted by its own standard error.
// An error of 0 marks an exact value, which then decides alone.
void WeightedPair(double a, double sigmaA, double b, double sigmaB, double& value, double& sigma) {
    // Inverse-variance weighting. For a = 100.000 with error 2 and b = 100.003 with error 1: w =
    // 0.25 + 1 = 1.25, the value is (25 + 100.003) / 1.25 = 100.0024 and the error is √0.8 ≈
    // 0.894.
    if (sigmaA > 0.0 && sigmaB > 0.0) {
        const double w = 1.0 / (sigmaA * sigmaA) + 1.0 / (sigmaB * sigmaB);
        value = (a / (sigmaA * sigmaA) + b / (sigmaB * sigmaB)) / w;
        sigma = std::sqrt(1.0 / w);
    } else if (sigmaA > 0.0) {
        // Only b is exact (error 0), so b is taken as it stands, with error 0.
        value = b;
        sigma = 0.0;
    } else if (sigmaB > 0.0) {
        value = a;
        sigma = 0.0;
    } else {
        // Both are exact: their mean, with error 0.
        value = (a + b) / 2.0;
        sigma = 0.0;
    }
}

}  // namespace

std::string NetworkTextRefusal(const std::vector<std::string>& lines) {
    // The head as the parser finds it: the lines left once empty ones are dropped, the
    // first without a comma ending it.
    std::vector<std::size_t> kept;
    // kept holds the indexes of the non-blank lines, so a notice can still name the line's
    // position in the full text.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!IsBlankText(lines[i])) kept.push_back(i);
    // An empty or all-blank text is not refused.
    if (kept.empty()) return {};
    const auto broken = [&](std::size_t k, int from, int to) {
        // Fields are read as the parser will read them: trimmed, upper-cased and split on commas.
        // Fields past the line's end, and empty fields, pass.
        const TtxtElmor f(UpperAscii(TrimBlanks(lines[kept[k]])), ',');
        for (int i = from; i <= to && i < f.Count(); ++i)
            if (!f.Item(i).empty() && !IsNumberText(f.Item(i))) return true;
        return false;
    };
    const auto notice = [&](std::size_t k, const char* what) {
        // The line number counts from 1 over all lines, blank ones included, and the notice quotes
        // the line.
        return "第" + IntText(static_cast<long long>(kept[k]) + 1) + "行" + what + "必须是数字!\r" +
               QuoteForMessage(lines[kept[k]]);
    };
    // A first kept line with a comma is the header; its fields 0 to 2 become the direction error
    // and the two distance constants.
    const bool header = HasComma(lines[kept[0]]);
    if (header && broken(0, 0, 2)) return notice(0, "中误差和测距常数");
    // first stops at the first station line among the kept lines, past the header and the comma
    // lines after it.
    std::size_t first = header ? 1 : 0;
    while (first < kept.size() && HasComma(lines[kept[first]])) ++first;
    // Without a station line the parser reads no known point and no observation.
    if (first == kept.size()) return {};
    // On a known-point line the name in field 0 is free; fields 1 to 3 (two coordinates and a
    // height) must be numbers when given.
    for (std::size_t k = 1; k < first; ++k)
        if (broken(k, 1, 3)) return notice(k, "已知点坐标");
    // The observations: the value a number (empty, it would read as 0 too), and the
    // standard error when one is given (empty, it keeps its own meaning).
    for (std::size_t k = first; k < kept.size(); ++k) {
        // Station lines carry no value.
        if (!HasComma(lines[kept[k]])) continue;
        const TtxtElmor f(UpperAscii(TrimBlanks(lines[kept[k]])), ',');
        const std::string kind = f.Item(1);
        // Other kinds pass unchecked: a B line carries a point name, not a number, in field 2.
        if (kind != "L" && kind != "S" && kind != "H" && kind != "A") continue;
        // Field 2 must be a number even when empty; field 3 is checked only when it is non-empty.
        if (!IsNumberText(f.Item(2)) || broken(k, 3, 3)) return notice(k, "观测值");
    }
    return {};
}

bool ListNetworkStations(const std::vector<std::string>& lines, std::vector<std::string>& stations) {
    stations.clear();
    bool unique = true;
    for (const std::string& line : lines) {
        // Every line without a comma counts as a station line here, whatever its position.
        if (HasComma(line)) continue;
        // The comparison folds ASCII letters, so "a1" after "A1" is a repeat: it is not added and
        // the result turns false. Names are stored upper-cased.
        const bool known = std::any_of(stations.begin(), stations.end(), [&](const std::string& s) {
            return SameTextAscii(s, line);
        });
        if (known) unique = false;
        else stations.push_back(UpperAscii(line));
    }
    return unique;
}

// ---- TNetAdjust ------------------------------------------------------------------------

TNetAdjust::TNetAdjust() {
    NetIndex1 = -1;
    NetIndex2 = -1;
    CriticalValue = 1.5;
}

std::int32_t TNetAdjust::IndexOfPoint(const std::string& name) const {
    // The stored names are upper-cased, so the key is too.
    const std::string key = UpperAscii(name);
    const auto hit = pointIndex_.find(key);
    // The index entry is used only if it still points at the same name in the current list.
    // Otherwise a linear scan finds the first match, as after NetPointNames was edited without
    // IndexPointNames.
    if (hit != pointIndex_.end() && hit->second < static_cast<std::int32_t>(NetPointNames.size()) &&
        NetPointNames[static_cast<std::size_t>(hit->second)] == key)
        return hit->second;
    // NetPointNames may have been changed since it was indexed.
    for (std::size_t i = 0; i < NetPointNames.size(); ++i)
        if (NetPointNames[i] == key) return static_cast<std::int32_t>(i);
    return -1;
}

void TNetAdjust::IndexPointNames() {
    pointIndex_.clear();
    pointIndex_.reserve(NetPointNames.size());
    // emplace keeps the first index when a name appears twice.
    for (std::size_t i = 0; i < NetPointNames.size(); ++i)
        pointIndex_.emplace(NetPointNames[i], static_cast<std::int32_t>(i));
}

std::int32_t TNetAdjust::OrderPointNames(const std::vector<std::string>& known) {
    const auto byUpperBytes = [](const std::string& a, const std::string& b) {
        return UpperAscii(a) < UpperAscii(b);
    };
    // Example: points {B, K2, A} and known {K2, K9, K2}. The points sort to A, B, K2, and known
    // sorts and deduplicates to K2, K9. K9 is dropped because no station block uses it, and K2
    // moves from the front group to the end. The result is A, B, K2, with a return of 2,
    // PointCount 3 and KnownCount 1.
    std::vector<std::string> knownSorted = known;
    // stable_sort keeps names that are equal after folding in their former order.
    std::stable_sort(NetPointNames.begin(), NetPointNames.end(), byUpperBytes);
    std::stable_sort(knownSorted.begin(), knownSorted.end(), byUpperBytes);
    knownSorted.erase(std::unique(knownSorted.begin(), knownSorted.end()), knownSorted.end());

    const std::unordered_set<std::string> present(NetPointNames.begin(), NetPointNames.end());
    std::erase_if(knownSorted, [&](const std::string& name) { return !present.contains(name); });
    const std::unordered_set<std::string> knownSet(knownSorted.begin(), knownSorted.end());
    std::erase_if(NetPointNames, [&](const std::string& name) { return knownSet.contains(name); });

    const auto unknown = static_cast<std::int32_t>(NetPointNames.size());
    NetPointNames.insert(NetPointNames.end(), knownSorted.begin(), knownSorted.end());
    PointCount = static_cast<std::int32_t>(NetPointNames.size());
    KnownCount = static_cast<std::int32_t>(knownSorted.size());
    // Every position may have changed, so the index is rebuilt.
    IndexPointNames();
    return unknown;
}

// ---- TplaneNetAdjust: the text -------------------------------------------------------

TplaneNetAdjust::TplaneNetAdjust() { SetDefaults(); }

// Called from the constructor. ParseObservations later overwrites DirSigma, DistConstA and
// DistPpmB from a header line when the text has one.
void TplaneNetAdjust::SetDefaults() {
    DirSigma = 1.8;
    DistConstA = 2.0;
    DistPpmB = 2.0;
    MergePairs = true;
    CoordTolerance = 2.0;
    VarianceRatioTolerance = 0.1;
    DistanceWeightFactor = 1.0;
    MaxCoordIterations = 40;
    MaxWeightPasses = 20;
    UnitWeightSigma = 0.0;
    WeightMatching = false;
    Sigma0 = 1.8;
    Tolerance = 0.2;
    FullCovariance = false;
    Prepared = false;
    Sigma0Unit = "(秒)\"";
}

std::int32_t TplaneNetAdjust::FirstStationLine() const {
    for (std::size_t i = 0; i < TextLines.size(); ++i) {
        const std::string_view line = TextLines[i];
        // Before CollectPointNames cleans the text, the returned position counts blank lines too;
        // the result is -1 when there is no station line.
        if (!IsBlankText(line) && !HasComma(line)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

int TplaneNetAdjust::HeaderLineCount() {
    const std::int32_t first = FirstStationLine();
    // Without a station line, every line counts as header.
    return first < 0 ? static_cast<int>(TextLines.size()) : first;
}

double TplaneNetAdjust::DefaultDistanceSigma(double D) const {
    return DistanceSigma(DistConstA, DistPpmB, D, DistSigmaMode);
}

void TplaneNetAdjust::CollectPointNames() {
    // The loop runs backwards so that erasing a blank line does not shift lines still to be
    // visited.
    for (std::size_t i = TextLines.size(); i-- > 0;) {
        const std::string_view t = TrimBlanks(TextLines[i]);
        if (t.empty()) TextLines.erase(TextLines.begin() + static_cast<std::ptrdiff_t>(i));
        else TextLines[i] = UpperAscii(t);
    }
    // The text now has no blank lines, so the first station line is simply the first line without
    // a comma.
    const std::int32_t first = FirstStationLine();

    std::vector<std::string> known;
    std::unordered_set<std::string> seen;
    for (std::int32_t i = 1; i < first; ++i) {
        std::string name = FirstFieldName(TextLines[static_cast<std::size_t>(i)]);
        if (seen.insert(name).second) known.push_back(std::move(name));
    }

    NetPointNames.clear();
    seen.clear();
    // The point list holds every station and target named in the station blocks, in order of first
    // appearance, until OrderPointNames reorders it.
    if (first >= 0) {
        for (std::size_t i = static_cast<std::size_t>(first); i < TextLines.size(); ++i) {
            std::string name = FirstFieldName(TextLines[i]);
            if (seen.insert(name).second) NetPointNames.push_back(std::move(name));
        }
    }
    UnknownPointCount = OrderPointNames(known);
    // Two unknowns per point: its two coordinates.
    UnknownCount = 2 * UnknownPointCount;
}

// The open rows keyed by the station a row's first measurement was taken at and its
// target, each key's rows linked in row order, so that the front is the first row a
// measurement from the other end joins.
struct TplaneNetAdjust::OpenRows {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Queue {
        std::size_t head = kNone;
        std::size_t tail = kNone;
    };
    std::unordered_map<std::uint64_t, Queue> byEnds;
    std::vector<std::size_t> next;  // per row: the next open row of its key

    // from goes into the high 32 bits and to into the low 32 bits, so each ordered pair has its
    // own key: (3, 7) and (7, 3) differ.
    static std::uint64_t Key(std::int32_t from, std::int32_t to) {
        return (std::uint64_t{static_cast<std::uint32_t>(from)} << 32) |
               static_cast<std::uint32_t>(to);
    }
    void Append(std::uint64_t key, std::size_t row) {
        // next grows with kNone so that every row index can be linked.
        if (next.size() <= row) next.resize(row + 1, kNone);
        Queue& q = byEnds[key];
        // Rows join at the tail, keeping each key's rows in row order.
        if (q.head == kNone) q.head = row;
        else next[q.tail] = row;
        q.tail = row;
    }
    // Callers must check that q.head is not kNone first; the last pop also clears tail.
    static std::size_t PopFront(Queue& q, const std::vector<std::size_t>& next) {
        const std::size_t row = q.head;
        q.head = next[row];
        if (q.head == kNone) q.tail = kNone;
        return row;
    }
};

void TplaneNetAdjust::MergeMeasurement(TDistanceData& data, OpenRows& open, bool heightDiff,
                                       std::int32_t station, std::int32_t target, double value,
                                       double sigma) {
    // forward means the measurement was taken at the pair's lower-index point.
    const bool forward = station < target;
    const double s = forward ? 1.0 : -1.0;
    // Every merged row is stored under (lower, higher) index, whichever end measured it.
    const TpairPoint pair{std::min(station, target), std::max(station, target)};
    sigma = std::fabs(sigma);

    // A measurement joins a row only as the second one, taken at the other end: the first
    // such row. A point measured from itself falls on the list's first row.
    const std::size_t rows = data.values.size();
    std::size_t k = rows;
    if (station == target) {
        // When the list is still empty, 0 equals rows and a new row is made instead.
        k = 0;
    } else if (const auto hit = open.byEnds.find(OpenRows::Key(target, station));
               hit != open.byEnds.end()) {
        // Rows opened from target toward station are the ones this measurement can complete. Each
        // popped row leaves the queue even when found closed, since it can take no other
        // measurement.
        while (hit->second.head != OpenRows::kNone) {
            const std::size_t c = OpenRows::PopFront(hit->second, open.next);
            // A row closed behind the index's back (a self-measurement) stays closed.
            if (HoldsOneMeasurement(data, c)) {
                k = c;
                break;
            }
        }
    }

    if (k == rows) {
        onearray row(6, 0.0);
        row[3] = sigma;
        row[5] = -sigma;  // -0.0 for an exact value: the sign bit still marks one measurement
        row[1] = sigma;
        if (heightDiff) {
            // Height rows are oriented first to second: a value of +1.2 measured at 5 toward 2
            // goes to pair (2, 5) as -1.2.
            row[0] = s * value;
            row[2] = row[0];
        } else {
            row[0] = value;
            // A distance has no direction: the value goes to column 4 when measured at the pair's
            // first point, and to column 2 otherwise.
            row[forward ? 4 : 2] = value;
        }
        data.pairs.push_back(pair);
        data.values.push_back(std::move(row));
        data.firstFrom.push_back(station);
        // The row is keyed (station, target) so that a later measurement from target back to
        // station finds it.
        open.Append(OpenRows::Key(station, target), rows);
        return;
    }

    onearray& row = data.values[k];
    // Writing the error unsigned clears the single-measurement mark, even as +0.0.
    row[5] = sigma;
    if (heightDiff) {
        // Column 2 holds the first measurement first -> second, column 4 this one
        // second -> first.
        row[4] = -s * value;
        // Negating column 4 turns it back to first-to-second. With +1.2 from 2 to 5, a later
        // -1.199 measured at 5 toward 2 stores column 4 as -1.199, and equal errors combine 1.2
        // and 1.199 into 1.1995.
        WeightedPair(row[2], row[3], -row[4], row[5], row[0], row[1]);
    } else {
        // Column 4 was measured at the pair's first point, column 2 at its second; each
        // keeps the standard error it came with.
        row[forward ? 4 : 2] = value;
        // The first measurement sits in the other column, so its error row[3] belongs to that
        // column and this one's error row[5] to its own.
        const double sigmaForward = forward ? row[5] : row[3];
        const double sigmaBackward = forward ? row[3] : row[5];
        WeightedPair(row[4], sigmaForward, row[2], sigmaBackward, row[0], row[1]);
    }
}

void TplaneNetAdjust::ParseObservations() {
    // The point list is built only once, so a store parsed again keeps its cleaned text and
    // ordered points.
    if (NetPointNames.empty()) CollectPointNames();

    const std::size_t n = NetPointNames.size();
    PointCount = static_cast<std::int32_t>(n);
    // X is kept when its size already fits the point list, so earlier coordinates stay unless a
    // known-point line overwrites them. Heights always restarts at 0.
    if (X.size() != 2 * n) X.assign(2 * n, onearray(1, 0.0));
    Heights.assign(n, onearray(1, 0.0));
    Directions.clear();
    Azimuths = TAzimuthData{};
    SidePoints.clear();
    Distances = TDistanceData{};
    // HeightDiffs is always merged; Distances is merged only when MergePairs is set.
    Distances.merge = MergePairs;
    HeightDiffs = TDistanceData{};
    HeightDiffs.merge = true;

    OpenRows openDistances, openHeightDiffs;
    // Room for a row per line: growing the lists line by line costs more than the lists.
    const std::size_t lines = TextLines.size();
    for (TDistanceData* d : {&Distances, &HeightDiffs}) {
        d->pairs.reserve(lines);
        d->values.reserve(lines);
        d->firstFrom.reserve(lines);
    }
    for (OpenRows* o : {&openDistances, &openHeightDiffs}) {
        o->byEnds.reserve(lines);
        o->next.reserve(lines);
    }

    const std::int32_t first = FirstStationLine();
    std::size_t i = 0;
    // A first line with a comma is the header. Field 0 always sets DirSigma; the constants are set
    // only when their fields are present.
    if (!TextLines.empty() && HasComma(TextLines[0])) {
        const TtxtElmor header(TextLines[0], ',');
        DirSigma = header.ItemFloat(0);
        if (header.Count() > 1) DistConstA = header.ItemFloat(1);
        if (header.Count() > 2) DistPpmB = header.ItemFloat(2);
        i = 1;
    }
    // With no station line only the header is read: no known point and no observation.
    if (first < 0) return;

    const std::size_t firstStation = static_cast<std::size_t>(first);
    // Known-point lines run from after the header up to the first station line.
    if (i < firstStation && HasComma(TextLines[i])) {
        for (; i < firstStation; ++i) {
            const TtxtElmor f(TextLines[i], ',');
            const std::int32_t p = IndexOfPoint(FirstFieldName(TextLines[i]));
            // A known point that no station block uses has no index and is skipped.
            if (p < 0) continue;
            const auto row = static_cast<std::size_t>(p);
            // Coordinates need both fields; the height in field 3 is read on its own.
            if (f.Count() > 2 && !f.Item(1).empty() && !f.Item(2).empty()) {
                X[2 * row][0] = f.ItemFloat(1);
                X[2 * row + 1][0] = f.ItemFloat(2);
            }
            if (f.Count() > 3 && !f.Item(3).empty()) Heights[row][0] = f.ItemFloat(3);
        }
    }

    std::int32_t station = -1;
    std::int32_t blockSet = -1;  // the direction set of the current block
    for (std::size_t line = firstStation; line < TextLines.size(); ++line) {
        const TtxtElmor f(TextLines[line], ',');
        // A one-field line is a station line. blockSet is reset so that the block starts its own
        // direction set.
        if (f.Count() == 1) {
            station = IndexOfPoint(FirstFieldName(TextLines[line]));
            blockSet = -1;
            continue;
        }
        // Too short to carry a value: the line counts for the point list only.
        if (f.Count() < 3 || station < 0) continue;

        // target is -1 when the first field names no point.
        const std::int32_t target = IndexOfPoint(FirstFieldName(TextLines[line]));
        const std::string kind = f.Item(1);
        const double value = f.ItemFloat(2);
        const bool ownSigma = f.Count() > 3;

        if (kind == "L") {
            if (blockSet < 0) {
                // A set of fewer than two directions is useless; the next block takes it over.
                if (Directions.empty() || Directions.back().targets.size() >= 2)
                    Directions.emplace_back();
                blockSet = static_cast<std::int32_t>(Directions.size()) - 1;
                Directions.back() = TDirectiondata{};
                Directions.back().station = station;
            }
            TDirectiondata& set = Directions[static_cast<std::size_t>(blockSet)];
            const double sigma = ownSigma ? f.ItemFloat(3) : DirSigma;
            const auto at = std::find(set.targets.begin(), set.targets.end(), target);
            // A target repeated within one block replaces its earlier direction and error rather
            // than adding a second entry.
            if (at == set.targets.end()) {
                set.targets.push_back(target);
                set.directions.push_back(DmsToRad(value));
                set.sigmas.push_back(sigma);
            } else {
                const auto pos = static_cast<std::size_t>(at - set.targets.begin());
                set.directions[pos] = DmsToRad(value);
                set.sigmas[pos] = sigma;
            }
        } else if (kind == "S") {
            // A distance without its own error gets DistanceSigma of the constants and the
            // distance itself.
            const double sigma = ownSigma ? f.ItemFloat(3) : DefaultDistanceSigma(value);
            if (Distances.merge) {
                MergeMeasurement(Distances, openDistances, false, station, target, value, sigma);
            } else {
                Distances.pairs.push_back(TpairPoint{station, target});
                Distances.values.push_back({value, sigma});
                Distances.firstFrom.push_back(station);
            }
        } else if (kind == "H") {
            // A height difference without its own error gets the fixed error 10.
            const double sigma = ownSigma ? f.ItemFloat(3) : 10.0;
            MergeMeasurement(HeightDiffs, openHeightDiffs, true, station, target, value, sigma);
        } else if (kind == "A") {
            // An azimuth without its own error gets 0, which marks it fixed.
            const double sigma = ownSigma ? f.ItemFloat(3) : 0.0;
            Azimuths.pairs.push_back(TpairPoint{station, target});
            Azimuths.values.push_back({DmsToRad(value), sigma, 0.0});
            Azimuths.firstFrom.push_back(station);
        } else if (kind == "B") {
            // On a B line, field 2 is a point name, looked up as the side point; it is -1 when it
            // names no point.
            SidePoints.push_back(TbesideData{station, target, IndexOfPoint(f.Item(2))});
        }
    }
}
