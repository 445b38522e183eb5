// The parser finds the row a distance or height difference merges into through an index
// of the open rows. Here it is held against the plain scan it replaced (frozen below):
// same rows, same order, same bits, over texts that exercise every way a row is found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "network/pair_lookups.h"
#include "network/plane_net_store.h"

namespace {

// ---- the scan as it was ----------------------------------------------------------------

void FrozenWeightedPair(double a, double sigmaA, double b, double sigmaB, double& value,
                        double& sigma) {
    // Both errors known: the inverse-variance weighted mean. For a=10, sigmaA=1, b=12, sigmaB=2:
    // w=1+0.25=1.25, value=(10+12/4)/1.25=10.4, sigma=sqrt(0.8)≈0.894.
    if (sigmaA > 0.0 && sigmaB > 0.0) {
        const double w = 1.0 / (sigmaA * sigmaA) + 1.0 / (sigmaB * sigmaB);
        value = (a / (sigmaA * sigmaA) + b / (sigmaB * sigmaB)) / w;
        sigma = std::sqrt(1.0 / w);
    } else if (sigmaA > 0.0) {
        value = b;
        sigma = 0.0;
    } else if (sigmaB > 0.0) {
        value = a;
        sigma = 0.0;
    } else {
        value = (a + b) / 2.0;
        sigma = 0.0;
    }
}

// Merges a measurement taken at station towards target into a row keyed by the pair (lower index,
// higher index), or opens a row; firstFrom records the station that opened each row.
void FrozenMerge(TDistanceData& data, bool heightDiff, std::int32_t station, std::int32_t target,
                 double value, double sigma) {
    const bool forward = station < target;
    const double s = forward ? 1.0 : -1.0;
    const TpairPoint pair{std::min(station, target), std::max(station, target)};
    // Only the magnitude of the error is kept, so a negative sigma acts like its positive value.
    sigma = std::fabs(sigma);

    // A row can take this measurement only if it has the same pair, passes HoldsOneMeasurement and
    // was opened from the current target, i.e. it is the reverse measurement; a repeat in the same
    // direction opens a new row, and the lowest matching index wins. For a self-measurement the
    // loop body never runs, so k stays 0 and a row is opened only while none exists yet.
    std::size_t k = 0;
    const std::size_t rows = data.values.size();
    for (; k < rows && station != target; ++k) {
        const TpairPoint& p = data.pairs[k];
        if (p.p1 == pair.p1 && p.p2 == pair.p2 && HoldsOneMeasurement(data, k) &&
            k < data.firstFrom.size() && data.firstFrom[k] == target)
            break;
    }

    // New row: columns 0 and 1 hold the merged value and sigma, column 3 the first sigma; column 5
    // starts as the negated first sigma until a second measurement overwrites it.
    if (k == rows) {
        onearray row(6, 0.0);
        row[3] = sigma;
        row[5] = -sigma;
        row[1] = sigma;
        // s turns a height difference into the lower-to-higher sense, so a first 0.5 measured from
        // the higher index is stored as -0.5 in columns 0 and 2.
        if (heightDiff) {
            row[0] = s * value;
            row[2] = row[0];
        } else {
            // Column 0 keeps the raw distance; the measurement itself goes to column 4 when taken
            // from the lower index, column 2 otherwise.
            row[0] = value;
            row[forward ? 4 : 2] = value;
        }
        data.pairs.push_back(pair);
        data.values.push_back(std::move(row));
        data.firstFrom.push_back(station);
        return;
    }

    onearray& row = data.values[k];
    row[5] = sigma;
    // The second height goes to column 4 in its own sense and -row[4] flips it back. A first +0.5
    // from the lower index and a return of -0.502 give row[4]=-0.502; with both sigma 10 the pair
    // averages 0.5 and 0.502 to 0.501, sigma sqrt(50)≈7.07.
    if (heightDiff) {
        row[4] = -s * value;
        FrozenWeightedPair(row[2], row[3], -row[4], row[5], row[0], row[1]);
    } else {
        // Column 4 always pairs with the forward sigma and column 2 with the backward one,
        // whichever end was measured first.
        row[forward ? 4 : 2] = value;
        const double sigmaForward = forward ? row[5] : row[3];
        const double sigmaBackward = forward ? row[3] : row[5];
        FrozenWeightedPair(row[4], sigmaForward, row[2], sigmaBackward, row[0], row[1]);
    }
}

// The S and H lines of a parsed store replayed through the frozen scan.
void Replay(const TplaneNetAdjust& net, TDistanceData& distances, TDistanceData& heights) {
    // Both collections start empty with merging on, then receive only the lines from the first
    // station line on.
    distances = TDistanceData{};
    distances.merge = true;
    heights = TDistanceData{};
    heights.merge = true;
    const std::int32_t first = net.FirstStationLine();
    if (first < 0) return;
    std::int32_t station = -1;
    for (std::size_t i = static_cast<std::size_t>(first); i < net.TextLines.size(); ++i) {
        const std::string& line = net.TextLines[i];
        const TtxtElmor f(line, ',');
        const std::int32_t at = net.IndexOfPoint(Trim(line.substr(0, line.find(','))));
        // A single-field line names the station; an unknown name makes station negative, so the
        // lines after it are skipped until the next station line.
        if (f.Count() == 1) {
            station = at;
            continue;
        }
        if (f.Count() < 3 || station < 0) continue;
        const double value = f.ItemFloat(2);
        if (f.Item(1) == "S") {
            // A fourth field is read as the error even when it is empty or unreadable; only its
            // absence brings the default.
            const double sigma = f.Count() > 3 ? f.ItemFloat(3) : net.DefaultDistanceSigma(value);
            FrozenMerge(distances, false, station, at, value, sigma);
        } else if (f.Item(1) == "H") {
            FrozenMerge(heights, true, station, at, value, f.Count() > 3 ? f.ItemFloat(3) : 10.0);
        }
    }
}

// Bitwise equality: a NaN equals a NaN with the same bits, while 0.0 and -0.0 differ.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const TDistanceData& got, const TDistanceData& want, const std::string& what) {
    // Sizes are asserted first so the loop below never indexes past either side.
    ASSERT_EQ(got.values.size(), want.values.size()) << what;
    ASSERT_EQ(got.pairs.size(), want.pairs.size()) << what;
    ASSERT_EQ(got.firstFrom, want.firstFrom) << what;
    for (std::size_t k = 0; k < want.values.size(); ++k) {
        EXPECT_EQ(got.pairs[k].p1, want.pairs[k].p1) << what << " row " << k;
        EXPECT_EQ(got.pairs[k].p2, want.pairs[k].p2) << what << " row " << k;
        ASSERT_EQ(got.values[k].size(), want.values[k].size()) << what << " row " << k;
        for (std::size_t c = 0; c < want.values[k].size(); ++c)
            EXPECT_TRUE(SameBits(got.values[k][c], want.values[k][c]))
                << what << " row " << k << " column " << c << ": " << got.values[k][c] << " vs "
                << want.values[k][c];
    }
}

// A deterministic scramble of S and H lines between few points, so that pairs are met in
// every order, repeatedly, and from blocks that occur more than once.
std::vector<std::string> Scrambled(int points, int blocks, int linesPerBlock, std::uint32_t seed) {
    // The state advances as a linear congruential generator; the low 8 bits are dropped before the
    // modulo.
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    std::vector<std::string> lines{"1.8,2,2"};
    for (int b = 0; b < blocks; ++b) {
        lines.push_back("Q" + FloatToStrFmt(next(static_cast<std::uint32_t>(points)), 0, 0));
        for (int l = 0; l < linesPerBlock; ++l) {
            // The target is drawn independently of the block's station, so self-measurements occur
            // too.
            std::string line = "Q" + FloatToStrFmt(next(static_cast<std::uint32_t>(points)), 0, 0) +
                               (next(2) == 0 ? ",S," : ",H,") +
                               FloatToStrFmt(100.0 + next(1000) / 1000.0, 4);
            // One line in four is exact, one carries an error of 1 to 5, and the other two take
            // the default.
            switch (next(4)) {
                case 0: line += ",0"; break;                                        // exact
                case 1: line += "," + FloatToStrFmt(1.0 + next(5), 0, 0); break;   // own error
                default: break;                                                     // default
            }
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(PairMergeOrder, IndexedMergeGivesTheRowsOfThePlainScan) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"forward first", {"P1", "P2,S,100.000", "P2,H,0.5", "P2", "P1,S,100.004", "P1,H,-0.502"}},
        {"backward first", {"P2", "P1,S,100.004", "P1,H,-0.5", "P1", "P2,S,100.000", "P2,H,0.5"}},
        {"a third and fourth measurement of one pair",
         {"A", "B,S,10.001", "B", "A,S,10.002", "A", "B,S,10.003", "B", "A,S,10.004,3"}},
        {"a block repeated before the other end",
         {"A", "B,S,10.001", "B,H,1", "A", "B,S,10.002,1", "B,H,1.1", "B", "A,S,10.003",
          "A,H,-1.05", "A,S,10.004", "A,H,-1.2", "A,S,10.005"}},
        {"self-measurements, first and later",
         {"A", "A,S,5.0", "A,H,0.1", "B,S,6.0", "B", "B,S,7.0", "A,S,6.001", "A,H,-0.1"}},
        {"exact values", {"A", "B,S,10.000,0", "B,H,2,0", "B", "A,S,10.004,0", "A,H,-2.004,0"}},
        {"unreadable errors", {"A", "B,S,10.000,X", "B,H,2,", "B", "A,S,10.004,NAN", "A,H,-2,1"}},
        {"pairs interleaved over several stations",
         {"C", "A,S,1", "B,S,2", "D,H,3", "A", "C,S,1.1", "B,S,4", "D,H,5", "B", "A,S,4.1",
          "C,S,2.1", "D", "C,H,-3.1", "A,H,-5.1", "B,S,9"}},
        {"many points, scrambled", Scrambled(12, 150, 8, 7u)},
        {"few points, scrambled", Scrambled(4, 200, 6, 2024u)},
    };
    int merged = 0, openRows = 0;
    for (const Case& c : cases) {
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjust>(c.lines);
        net->ParseObservations();
        TDistanceData distances, heights;
        Replay(*net, distances, heights);
        ExpectSame(net->Distances, distances, std::string(c.what) + ", distances");
        ExpectSame(net->HeightDiffs, heights, std::string(c.what) + ", heights");
        // The conditional yields the counter itself, so ++ counts rows passing HoldsOneMeasurement
        // as open and the rest as merged.
        for (const TDistanceData* d : {&distances, &heights})
            for (std::size_t k = 0; k < d->values.size(); ++k)
                ++(HoldsOneMeasurement(*d, k) ? openRows : merged);
    }
    // the table reaches both outcomes of a merge, often
    EXPECT_GT(merged, 100);
    EXPECT_GT(openRows, 100);
}

}  // namespace
