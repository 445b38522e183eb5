/*
 * Combines the two faces of each observation into station quantities and reduces sets of
 * directions to a zero target. The face functions take d.mmss, convert to radians and hand over to
 * their Rad forms, which return d.mmss or arc seconds. ChooseZeroDirection picks the zero and
 * ReduceRoundToZero writes each entry's result relative to it. StationDirectionValues runs both
 * steps before it averages the results over the sets. The zenith, distance and horizontal tables
 * average per target, in order of first appearance.
 */
#include "records/set_reduction.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/statistics.h"

namespace {

// Returns the entry for key and appends a default one when it is absent; the reference is valid
// only until the next append to the table, so callers use it at once.
TIntFloat2& FindOrAppend(TIntFloat2s& table, std::int32_t key, bool& appended) {
    const int i = IndexOfKey(key, table);
    appended = i < 0;
    if (appended) {
        TIntFloat2 e;
        e.key = key;
        table.push_back(e);
        return table.back();
    }
    return table[static_cast<std::size_t>(i)];
}

}  // namespace

// Example: left 359°59'50" and right+180 at 0°00'10": the sine of the 20" difference gives back
// 20", half of it is 10", and 359°59'50" + 10" normalises to 0.
double DirectionMeanRad(double l, double r) {
    // arcsin of the sine folds the face difference into +-90 deg, so faces that
    // straddle 0/360 still average to the right direction.
    return RadToDms(Normalize2Pi(l + std::asin(std::sin(r - l)) / 2.0));
}

double DirectionMean(double left, double right) { return DirectionMeanRad(DmsToRad(left), DmsToRad(right + 180.0)); }

double TwoCRad(double l, double r) {
    double x = Normalize2Pi(l - ReverseAzimuth(r));
    // Folded into (-180°, 180°] before scaling: left 0°00'00" against right 180°00'10" gives -10"
    // rather than 359°59'50".
    if (x > Pi) x -= TwoPi;
    return x * Rho;
}

double TwoC(double left, double right) { return TwoCRad(DmsToRad(left), DmsToRad(right)); }

// Example: zenith left 90°00'10" and right 270°00'00" give (360°00'10" - 360°) / 2 = +5".
double IndexErrorRad(double l, double r) { return (l + r - TwoPi) / 2.0 * Rho; }

double IndexError(double zenithLeft, double zenithRight) {
    return IndexErrorRad(DmsToRad(zenithLeft), DmsToRad(zenithRight));
}

// The same faces give (90°00'10" + 360° - 270°) / 2 = 90°00'05", with the index error removed.
double ZenithMeanRad(double l, double r) { return RadToDms((l + TwoPi - r) / 2.0); }

double ZenithMean(double zenithLeft, double zenithRight) {
    return ZenithMeanRad(DmsToRad(zenithLeft), DmsToRad(zenithRight));
}

double ReducedDirectionRad(double direction, double zeroRad) {
    return RadToDms(Normalize2Pi(DmsToRad(direction) - zeroRad));
}

double ReducedDirection(double direction, double zero) { return ReducedDirectionRad(direction, DmsToRad(zero)); }

std::int32_t ChooseZeroDirection(const TDirsvydatas& view) {
    TIntFloat2s counts;  // key id, count occurrences, in order of first occurrence
    for (const TDirSvy1Set& set : view) {
        for (const Tdirsvyvalue& e : set) {
            bool appended = false;
            ++FindOrAppend(counts, e.id, appended).count;
        }
    }
    // With a single id every set would reduce to it, so no zero is chosen; an empty view also
    // gives -1.
    if (counts.size() < 2) return -1;
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (counts[i].count > counts[best].count) best = i;
    }
    return counts[best].key;
}

void ReduceRoundToZero(TDirSvy1Set& set, std::int32_t zeroId) {
    if (set.empty()) return;
    // When the zero id is not in the set, c stays 0, so the set's first entry becomes the zero.
    const std::int32_t z = zeroId == -1 ? set.front().id : zeroId;
    std::size_t c = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i].id == z) {
            c = i;
            break;
        }
    }
    std::size_t d = c;
    // The search runs backwards and only above c, so d differs from c only when the zero target
    // appears again later in the set; its last occurrence is used.
    for (std::size_t i = set.size() - 1; i > c; --i) {
        if (set[i].id == z) {
            d = i;
            break;
        }
    }
    double zero = DirectionMean(set[c].left, set[c].right);
    if (d != c) {
        const double zc = DmsToRad(zero);
        const double zd = DmsToRad(DirectionMean(set[d].left, set[d].right));
        zero = RadToDms(Normalize2Pi(zc + AngleDiff(zd, zc) / 2.0));
    }
    // The zero converted once for the whole set.
    const double zeroRad = DmsToRad(zero);
    for (std::size_t i = 0; i < set.size(); ++i) {
        // Both zero entries get exactly 0 rather than their own reduced values.
        if (i == c || i == d) {
            set[i].result = 0.0;
        } else {
            set[i].result = ReducedDirectionRad(DirectionMean(set[i].left, set[i].right), zeroRad);
        }
    }
}

void ReduceRoundsToZero(TDirsvydatas& view, std::int32_t zeroId) {
    for (TDirSvy1Set& set : view) ReduceRoundToZero(set, zeroId);
}

TIntFloat2s StationDirectionValues(TDirsvydatas& view) {
    TIntFloat2s table;
    if (view.empty()) return table;
    const std::int32_t zero = ChooseZeroDirection(view);
    ReduceRoundsToZero(view, zero);
    for (const TDirSvy1Set& set : view) {
        bool hasZero = false;
        // Sets lacking the chosen zero are left out of the station values, although their results
        // were still reduced to their first entry.
        for (const Tdirsvyvalue& e : set) hasZero = hasZero || e.id == zero;
        if (!hasZero) continue;
        for (const Tdirsvyvalue& e : set) {
            bool appended = false;
            TIntFloat2& t = FindOrAppend(table, e.id, appended);
            const double result = DmsToRad(e.result);
            // value2 keeps the target's first reduced direction as the reference. Example:
            // 359°59'58" and then 0°00'02" give differences of 0 and +4", a mean of +2", and
            // 359°59'58" + 2" normalises to 0.
            if (appended) t.value2 = result;
            t.count += 1;
            // Differences to the first reduced direction, folded into +-90 deg, so
            // values either side of 0/360 average correctly.
            t.value += std::asin(std::sin(result - t.value2));
        }
    }
    for (TIntFloat2& t : table) t.value = RadToDms(Normalize2Pi(t.value / t.count + t.value2));
    return table;
}

TIntFloat2s StationZenithValues(const TZsvydatas& view) {
    TIntFloat2s table;
    for (const TZsvy1pnt& group : view) {
        for (const TZsvyvalue& e : group) {
            bool appended = false;
            TIntFloat2& t = FindOrAppend(table, e.id, appended);
            t.count += 1;
            t.value += DmsToRad(e.result);
        }
    }
    for (TIntFloat2& t : table) t.value = RadToDms(t.value / t.count);
    return table;
}

TIntFloat2s StationDistanceValues(const TZsvydatas& view) {
    TIntFloat2s table;
    for (const TZsvy1pnt& group : view) {
        for (const TZsvyvalue& e : group) {
            bool appended = false;
            TIntFloat2& t = FindOrAppend(table, e.id, appended);
            // Only the first entry sets value2; later entries with other heights leave it
            // unchanged.
            if (appended) t.value2 = e.instHeight - e.targetHeight;
            t.count += 1;
            t.value += e.result;
        }
    }
    for (TIntFloat2& t : table) t.value = t.value / t.count;
    return table;
}

TIntFloat2s StationHorizontalValues(const Tzdsvydatas& view) {
    TIntFloat2s table;
    table.reserve(view.size());
    for (const Tzdvalues& group : view) {
        TIntFloat2 t;
        if (!group.empty()) {
            onearray hd, dh;
            hd.reserve(group.size());
            dh.reserve(group.size());
            for (const TZDvalue& e : group) {
                hd.push_back(e.horizDistance);
                dh.push_back(e.heightDiff);
            }
            t.key = group.front().id;
            t.count = static_cast<std::int32_t>(group.size());
            t.value = MinMeanMax(hd).y;
            t.value2 = MinMeanMax(dh).y;
        }
        table.push_back(t);
    }
    return table;
}

int IndexOfKey(std::int32_t key, const TIntFloat2s& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].key == key) return static_cast<int>(i);
    }
    return -1;
}
