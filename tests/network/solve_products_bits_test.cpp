// A solve reads AᵀP and VᵀPV off a diagonal weight matrix and skips the zero terms of the
// products. Held here against the solve's full products as they were (frozen below), bit
// for bit, with -0 in the design and off the diagonal, products of -0, infinite and NaN
// rows, a full weight matrix and a condition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/matrix.h"
#include "network/adjust_cal.h"

namespace {

twoarray FrozenMatMul(const twoarray& A, const twoarray& B) {
    if (A.empty()) return twoarray();
    const std::size_t r = A.size(), m = A[0].size(), c = B.empty() ? 0 : B[0].size();
    twoarray R(r, onearray(c, 0.0));
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t k = 0; k < m; ++k) {
            const double a = A[i][k];
            for (std::size_t j = 0; j < c; ++j) R[i][j] = R[i][j] + a * B[k][j];
        }
    return R;
}

struct Solved {
    bool ok = false;
    twoarray DX, Qxx, V;
    double M0 = 0.0;
};

// The solve's arithmetic with the full products.
Solved FrozenSolve(const twoarray& A, const twoarray& L, const twoarray& P, const twoarray& C,
                   const twoarray& W, double sigma0) {
    Solved s;
    const std::size_t t = A[0].size(), c = C.size();
    const std::int32_t r = static_cast<std::int32_t>(c + A.size()) - static_cast<std::int32_t>(t);
    const twoarray atp = FrozenMatMul(MatTranspose(A), P);
    const twoarray normal = FrozenMatMul(atp, A);
    const twoarray rhs = ConcatMatrix(1, FrozenMatMul(atp, L), W);
    twoarray bordered = MatFilledSquare(static_cast<std::int32_t>(t + c), 0.0, 0.0);
    PasteMatrix(0, 0, bordered, normal);
    if (c > 0) {
        PasteMatrix(static_cast<std::int32_t>(t), 0, bordered, C);
        PasteMatrix(0, static_cast<std::int32_t>(t), bordered, MatTranspose(C));
    }
    bool ok = false;
    const twoarray inverse = InverseGJ(ok, bordered);
    if (!ok) return s;
    const twoarray solution = FrozenMatMul(inverse, rhs);
    s.DX = SubMatrix(0, static_cast<std::int32_t>(t), 0, 1, solution);
    s.Qxx = SubMatrix(0, static_cast<std::int32_t>(t), 0, static_cast<std::int32_t>(t), inverse);
    for (const onearray& row : s.DX)
        if (!std::isfinite(row[0])) return s;
    s.V = MatAddSub(false, FrozenMatMul(A, s.DX), L);
    s.M0 = r > 0 ? std::sqrt(FrozenMatMul(FrozenMatMul(MatTranspose(s.V), P), s.V)[0][0] / r)
                 : sigma0;
    s.ok = true;
    return s;
}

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
        const Solved want = FrozenSolve(c.a, c.l, c.p, c.c, c.w, s.Sigma0);
        EXPECT_EQ(s.Status, want.ok ? 1 : -1) << c.what;
        if (!want.ok) continue;
        ExpectSameBits(s.DX, want.DX, std::string(c.what) + ": DX");
        ExpectSameBits(s.Qxx, want.Qxx, std::string(c.what) + ": Qxx");
        ExpectSameBits(s.V, want.V, std::string(c.what) + ": V");
        EXPECT_TRUE(SameBits(s.M0, want.M0)) << c.what << ": " << s.M0 << " vs " << want.M0;
    }
}

}  // namespace
