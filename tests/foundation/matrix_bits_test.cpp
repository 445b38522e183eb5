// The product skips terms whose left factor is 0, and the inverse skips cells whose
// update changes no bit. Held here against both as they were (frozen below), bit for bit,
// over matrices full of zeros of either sign, with infinities and NaNs, repaired pivots,
// negative pivots and overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/matrix.h"

namespace {

// Reference product: every term is added, zero factors included, in k order onto +0.0. Sizes come
// from the first rows of A and B, so B needs at least as many rows as A has columns, and rows past
// that are never read.
twoarray FrozenMatMul(const twoarray& A, const twoarray& B)
{
    if (A.empty())
        return twoarray();
    const std::size_t r = A.size();
    const std::size_t m = A[0].size();
    const std::size_t c = B.empty() ? 0 : B[0].size();
    twoarray R(r, onearray(c, 0.0));
    for (std::size_t i = 0; i < r; ++i) {
        double* Ri = R[i].data();
        for (std::size_t k = 0; k < m; ++k) {
            const double a = A[i][k];
            const double* Bk = B[k].data();
            for (std::size_t j = 0; j < c; ++j)
                Ri[j] = Ri[j] + a * Bk[j];
        }
    }
    return R;
}

// Reference Gauss-Jordan inverse on the n x 2n block [A | I], with rows of A shorter than n padded
// by 0. A column with no nonzero entry from the diagonal down returns an empty matrix with ok
// false; an empty A gives an empty inverse with ok true.
twoarray FrozenInverseGJ(bool& ok, const twoarray& A)
{
    ok = false;
    const std::size_t n = A.size();
    const std::size_t w = 2 * n;
    twoarray W(n, onearray(w, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n && j < A[i].size(); ++j)
            W[i][j] = A[i][j];
        W[i][n + i] = 1.0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (W[i][i] == 0.0) {
            std::size_t k = i + 1;
            while (k < n && W[k][i] == 0.0)
                ++k;
            if (k == n)
                return twoarray();
            for (std::size_t j = i; j < w; ++j) {
                // Row i becomes row i plus row k, and the two subtractions give row k back its own
                // values when the sums are exact: with 0 on the pivot and 1 below, row i gets 1
                // and row k goes to 1 - 1 = 0, then 1 - 0 = 1.
                W[i][j] = W[i][j] + W[k][j];
                W[k][j] = W[i][j] - W[k][j];
                W[k][j] = W[i][j] - W[k][j];
            }
        }
        const double p = W[i][i];
        if (p != 1.0)
            for (std::size_t j = i; j < w; ++j)
                W[i][j] = W[i][j] / p;
        // Clears column i below the pivot; rows whose factor is zero are left untouched.
        for (std::size_t r = i + 1; r < n; ++r) {
            const double f = W[r][i];
            if (f != 0.0)
                for (std::size_t j = i; j < w; ++j)
                    W[r][j] = W[r][j] - f * W[i][j];
        }
    }
    // Back substitution runs from the last column down to column 1, clearing the cells above each
    // diagonal entry.
    for (std::size_t c = n; c-- > 1;) {
        for (std::size_t r = 0; r < c; ++r) {
            const double f = W[r][c];
            if (f != 0.0)
                for (std::size_t j = c; j < w; ++j)
                    W[r][j] = W[r][j] - W[c][j] * f;
        }
    }
    twoarray R(n, onearray(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            R[i][j] = W[i][n + j];
    ok = true;
    return R;
}

// Compares the stored bits, so +0 and -0 differ and two NaNs with the same bits match, where ==
// would do neither.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The ASSERTs end only this helper on a shape mismatch, so the remaining cases still run.
void ExpectSameBits(const twoarray& got, const twoarray& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << what << " row " << i;
        for (std::size_t j = 0; j < want[i].size(); ++j)
            EXPECT_TRUE(SameBits(got[i][j], want[i][j]))
                << what << " at " << i << "," << j << ": " << got[i][j] << " vs " << want[i][j];
    }
}

// Mostly zeros (+0 and -0), the rest spread over many magnitudes and both signs.
twoarray Sparse(std::size_t rows, std::size_t cols, std::uint32_t seed, int zeroPercent)
{
    // Fixed seeds give the same matrices on every run. Each cell is a zero with roughly
    // zeroPercent chance, its sign taken from bit 8 of the same draw, and otherwise a value in
    // [-50, 50) times a power of two from 2^-20 to 2^19.
    std::uint32_t s = seed;
    auto next = [&s]() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    twoarray m(rows, onearray(cols, 0.0));
    for (onearray& row : m)
        for (double& v : row) {
            const std::uint32_t u = next();
            if (static_cast<int>(u % 100) < zeroPercent)
                v = (u & 0x100u) ? -0.0 : 0.0;
            else
                v = std::ldexp(static_cast<double>(next() % 100000) / 1000.0 - 50.0,
                               static_cast<int>(next() % 40) - 20);
        }
    return m;
}

TEST(MatrixProductBits, SkippedZeroTermsChangeNoBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    twoarray withInfRow = Sparse(6, 5, 3u, 60);
    // A zero on the left times these infinities is NaN, so a product that left out zero terms
    // would differ here.
    withInfRow[2] = {inf, 0.0, -inf, 1.0, 0.0};
    twoarray withNanRow = Sparse(6, 5, 4u, 60);
    withNanRow[4] = {0.0, nan, 0.0, -0.0, 2.0};
    twoarray leftWithInf = Sparse(5, 6, 5u, 60);
    leftWithInf[1][3] = inf;
    twoarray leftWithNan = Sparse(5, 6, 6u, 60);
    leftWithNan[0][0] = nan;
    // Every term is -0 or +0, so only the signs the sums produce decide the bits.
    const twoarray negativeZeros(4, onearray(4, -0.0));
    // Products that cancel to 0 and a -0 term on top of them.
    const twoarray cancelling{{1.0, -1.0, -0.0}, {-0.0, 0.0, 3.0}};
    const twoarray cancelled{{2.5, -0.0}, {2.5, 4.0}, {-7.0, -0.0}};

    struct Case {
        const char* what;
        twoarray a, b;
    };
    const Case cases[] = {
        {"dense", Sparse(7, 9, 1u, 0), Sparse(9, 4, 2u, 0)},
        {"half zeros", Sparse(12, 15, 7u, 50), Sparse(15, 11, 8u, 50)},
        {"almost all zeros", Sparse(30, 40, 9u, 95), Sparse(40, 25, 10u, 95)},
        {"zeros on the right only", Sparse(10, 10, 11u, 0), Sparse(10, 10, 12u, 90)},
        {"all -0 on the left", negativeZeros, Sparse(4, 3, 13u, 30)},
        {"all -0 on the right", Sparse(3, 4, 14u, 30), negativeZeros},
        {"all -0 on both sides", negativeZeros, negativeZeros},
        {"terms that cancel", cancelling, cancelled},
        {"an infinite row on the right", Sparse(4, 6, 15u, 70), withInfRow},
        {"a NaN row on the right", Sparse(4, 6, 16u, 70), withNanRow},
        {"an infinity on the left", leftWithInf, Sparse(6, 3, 17u, 70)},
        {"a NaN on the left", leftWithNan, Sparse(6, 3, 18u, 70)},
        {"one column", Sparse(8, 1, 19u, 50), Sparse(1, 8, 20u, 50)},
        {"right factor with rows to spare", Sparse(3, 2, 21u, 40), Sparse(5, 3, 22u, 40)},
        {"right factor's spare row not finite", Sparse(2, 2, 23u, 40),
         {{0.0, 1.0}, {-0.0, 2.0}, {inf, nan}}},
        {"empty left", twoarray(), Sparse(3, 3, 24u, 0)},
    };
    // MatMul must match the reference bit for bit in every case, -0 against +0 included.
    for (const Case& c : cases)
        ExpectSameBits(MatMul(c.a, c.b), FrozenMatMul(c.a, c.b), c.what);

    // 0 times an infinity is still NaN: the terms are not skipped there.
    const twoarray r = MatMul({{0.0, 1.0}}, {{inf}, {2.0}});
    EXPECT_TRUE(std::isnan(r[0][0]));
}

// A normal matrix as an adjustment builds it (Mᵀ M of a sparse M), bordered by c
// condition rows whose corner is 0, so that the last pivots are negative.
twoarray Bordered(std::size_t t, std::size_t c, std::uint32_t seed)
{
    const twoarray m = Sparse(3 * t, t, seed, 70);
    twoarray mt(t, onearray(3 * t, 0.0));
    for (std::size_t i = 0; i < 3 * t; ++i)
        for (std::size_t j = 0; j < t; ++j)
            mt[j][i] = m[i][j];
    // Adding 1 to the diagonal keeps the MᵀM block invertible even when M has zero columns.
    twoarray n = FrozenMatMul(mt, m);
    for (std::size_t i = 0; i < t; ++i)
        n[i][i] = n[i][i] + 1.0;
    const twoarray cond = Sparse(c, t, seed + 1, 50);
    twoarray b(t + c, onearray(t + c, 0.0));
    for (std::size_t i = 0; i < t; ++i)
        for (std::size_t j = 0; j < t; ++j)
            b[i][j] = n[i][j];
    for (std::size_t k = 0; k < c; ++k)
        for (std::size_t j = 0; j < t; ++j)
            b[t + k][j] = b[j][t + k] = cond[k][j];
    return b;
}

TEST(MatrixInverseBits, SkippedCellsChangeNoBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Eliminating the first column turns row 1 into 0, 0, -5, 5, so the second pivot is 0 and row
    // 2, by then 0, -5, -7, -0, repairs it.
    twoarray laterZeroPivot{{1, 2, 3, 0}, {2, 4, 1, 5}, {3, 1, 2, -0.0}, {0, 5, -0.0, 7}};
    twoarray nanInside = Bordered(6, 1, 30u);
    nanInside[3][4] = nan;
    twoarray infInside = Bordered(6, 1, 31u);
    infInside[2][2] = inf;
    twoarray infBelow = Bordered(6, 0, 32u);
    infBelow[5][1] = -inf;
    twoarray overflowing = Bordered(5, 0, 33u);
    // A pivot of 1e-300 with 1e300 beside it scales row 0 to infinity, since 1e300 / 1e-300
    // overflows.
    overflowing[0][0] = 1e-300;
    overflowing[1][0] = overflowing[0][1] = 1e300;
    twoarray negativeZeros = Sparse(8, 8, 34u, 40);
    for (std::size_t i = 0; i < 8; ++i)
        negativeZeros[i][i] = -1.0 - static_cast<double>(i);

    struct Case {
        const char* what;
        twoarray a;
    };
    const Case cases[] = {
        {"one cell", {{2}}},
        {"negative one cell", {{-0.5}}},
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"first pivot repaired", {{0, 1}, {1, 0}}},
        {"a later pivot repaired", laterZeroPivot},
        {"singular", {{1, 2}, {2, 4}}},
        {"singular with a zero row", {{0, 0}, {0, 1}}},
        {"dense", Sparse(9, 9, 35u, 0)},
        {"mostly zeros, both signs", Sparse(12, 12, 36u, 60)},
        {"negative diagonal, -0 off it", negativeZeros},
        {"normal matrix", Bordered(20, 0, 37u)},
        {"bordered by conditions", Bordered(25, 3, 38u)},
        {"bordered, larger", Bordered(60, 5, 39u)},
        {"a NaN inside", nanInside},
        {"an infinity on the diagonal", infInside},
        {"an infinity below the diagonal", infBelow},
        // its row's pivot becomes -inf, not NaN, so the cells past n + i stay in the result
        {"an infinite factor in the last row", {{1, 2, 3}, {2, 5, 1}, {inf, 1, 1}}},
        {"overflow to infinity", overflowing},
        {"empty", {}},
    };
    // Both the ok flag and every bit of the result must agree; singular cases compare empty
    // results.
    for (const Case& c : cases) {
        bool ok = false, frozenOk = false;
        const twoarray got = InverseGJ(ok, c.a);
        const twoarray want = FrozenInverseGJ(frozenOk, c.a);
        EXPECT_EQ(ok, frozenOk) << c.what;
        ExpectSameBits(got, want, c.what);
    }
}

}  // namespace
