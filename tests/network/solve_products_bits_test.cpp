// A solve reads AᵀP and VᵀPV off a diagonal weight matrix, skips the zero terms of the
// products and the inverse's idle cells. Held here against the solve as it was (frozen),
// bit for bit, with -0 in the design and off the diagonal, products of -0, infinite and NaN
// rows, a full weight matrix and a condition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/matrix.h"
#include "network/adjust_cal.h"
#include "tests/network/frozen_solve.h"

namespace {

class GivenSystem : public TadjustCal {
public:
    void ParseInput() override {}
    int HeaderLineCount() override { return 0; }
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const twoarray& got, const twoarray& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        for (std::size_t j = 0; j < want[i].size(); ++j)
            EXPECT_TRUE(SameBits(got[i][j], want[i][j]))
                << what << " at " << i << "," << j << ": " << got[i][j] << " vs " << want[i][j];
}

twoarray Diagonal(const onearray& d, double off = 0.0) {
    twoarray m(d.size(), onearray(d.size(), off));
    for (std::size_t i = 0; i < d.size(); ++i) m[i][i] = d[i];
    return m;
}

TEST(SolveProductsBits, DiagonalWeightsGiveTheBitsOfTheFullProducts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Five observations of three unknowns, most coefficients 0 as in a network; -0 where a
    // coefficient is minus a sine of 0.
    const twoarray A{{1.0, -0.0, 0.0}, {0.0, 2.0, -0.0}, {-0.5, 0.0, 1.5},
                     {0.0, -0.0, -3.0}, {1.25, -1.0, 0.0}};
    const twoarray L{{0.1}, {-0.2}, {0.05}, {0.3}, {-0.0}};
    const onearray w{1.0, 2.0, 0.5, 4.0, 1.5};
    twoarray negativeZeroOff = Diagonal(w, -0.0);
    twoarray full = Diagonal(w);
    full[0][4] = full[4][0] = 0.25;
    twoarray infRow = A;
    infRow[2] = {inf, 0.0, 1.0};
    twoarray nanRow = A;
    nanRow[3] = {0.0, nan, -0.0};
    twoarray infWeight = Diagonal(w);
    infWeight[1][1] = inf;
    twoarray nanOff = Diagonal(w);
    nanOff[3][2] = nan;
    // A weight of -0 in the diagonal: 0.0 + a * -0 must still be +0.
    const twoarray zeroWeight = Diagonal({1.0, -0.0, 0.5, 4.0, 1.5});

    struct Case {
        const char* what;
        twoarray a, l, p, c, w;
    };
    const Case cases[] = {
        {"diagonal weights", A, L, Diagonal(w), {}, {}},
        {"-0 off the diagonal", A, L, negativeZeroOff, {}, {}},
        {"a weight of -0", A, L, zeroWeight, {}, {}},
        {"full weights", A, L, full, {}, {}},
        {"with a condition", A, L, Diagonal(w), {{0.0, 1.0, -1.0}}, {{0.01}}},
        {"an infinite design row", infRow, L, Diagonal(w), {}, {}},
        {"a NaN design row", nanRow, L, Diagonal(w), {}, {}},
        {"an infinite weight", A, L, infWeight, {}, {}},
        {"a NaN off the diagonal", A, L, nanOff, {}, {}},
        {"an infinite observation", A, {{0.1}, {inf}, {0.0}, {0.0}, {0.0}}, Diagonal(w), {}, {}},
    };
    for (const Case& c : cases) {
        GivenSystem s;
        s.A = c.a;
        s.L = c.l;
        s.P = c.p;
        s.C = c.c;
        s.W = c.w;
        s.Solve(false);
        const frozen::Solved want = frozen::Solve(c.a, c.l, c.p, c.c, c.w, s.Sigma0);
        EXPECT_EQ(s.Status, want.ok ? 1 : -1) << c.what;
        if (!want.ok) continue;
        ExpectSameBits(s.DX, want.DX, std::string(c.what) + ": DX");
        ExpectSameBits(s.Qxx, want.Qxx, std::string(c.what) + ": Qxx");
        ExpectSameBits(s.V, want.V, std::string(c.what) + ": V");
        EXPECT_TRUE(SameBits(s.M0, want.M0)) << c.what << ": " << s.M0 << " vs " << want.M0;
    }
}

}  // namespace
