// The product skips terms whose left factor is 0. Held here against the full product as
// it was (frozen below), bit for bit, over matrices full of zeros of either sign, with
// infinities and NaNs in either factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/matrix.h"

namespace {

// Reference product that keeps every term, zero or not. Each output cell starts at +0.0 and adds
// a*Bk[j] in k order, so the sign of a zero sum and any NaN follow plain IEEE adds. MatMul must
// match these bits.
twoarray FrozenMatMul(const twoarray& A, const twoarray& B)
{
    // An empty left factor gives an empty result whatever the right factor holds.
    if (A.empty())
        return twoarray();
    const std::size_t r = A.size();
    const std::size_t m = A[0].size();
    // The column count comes from B's first row. Rows of B past index m-1 are never read, which
    // the "rows to spare" cases depend on.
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

// Compares raw bytes, so +0 and -0 differ and NaNs with the same payload match. With ==, NaN would
// never match and the two zeros always would.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const twoarray& got, const twoarray& want, const std::string& what)
{
    // ASSERT ends this helper at the first shape mismatch, so the element loop never indexes past
    // a shorter row.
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
    std::uint32_t s = seed;
    auto next = [&s]() {
        // Linear congruential step, with unsigned arithmetic wrapping mod 2^32. The shift drops
        // the low 8 bits and keeps the upper 24.
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    twoarray m(rows, onearray(cols, 0.0));
    for (onearray& row : m)
        for (double& v : row) {
            const std::uint32_t u = next();
            // A draw below zeroPercent gives a zero, so 0 means dense and 95 about 95% zeros, and
            // bit 8 of that draw picks the zero's sign. Otherwise the mantissa lies in [-50,
            // 49.999] and the exponent in [-20, 19]. A mantissa draw of 50000 still yields +0.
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

    // Row 2 puts ±inf under every left column 2. In the frozen product a zero left entry there
    // gives 0*inf = NaN, which skipping zero terms must not lose.
    twoarray withInfRow = Sparse(6, 5, 3u, 60);
    withInfRow[2] = {inf, 0.0, -inf, 1.0, 0.0};
    twoarray withNanRow = Sparse(6, 5, 4u, 60);
    withNanRow[4] = {0.0, nan, 0.0, -0.0, 2.0};
    // The left infinity meets the zeros of the right factor's row 3, giving NaN in the frozen
    // product.
    twoarray leftWithInf = Sparse(5, 6, 5u, 60);
    leftWithInf[1][3] = inf;
    twoarray leftWithNan = Sparse(5, 6, 6u, 60);
    leftWithNan[0][0] = nan;
    // Every term is ±0. Starting from +0.0, +0 + (-0) stays +0 in round-to-nearest, so every
    // frozen cell is +0.
    const twoarray negativeZeros(4, onearray(4, -0.0));
    // Products that cancel to 0 and a -0 term on top of them.
    const twoarray cancelling{{1.0, -1.0, -0.0}, {-0.0, 0.0, 3.0}};
    // In cell (0,0), 0 + 2.5 - 2.5 cancels to +0, and then -0 * -7 adds another +0.
    const twoarray cancelled{{2.5, -0.0}, {2.5, 4.0}, {-7.0, -0.0}};

    struct Case {
        const char* what;
        twoarray a, b;
    };
    // In "rows to spare" the left factor has 2 columns but the right has 5 rows, so rows 2 to 4
    // must leave no trace, even when they hold inf and NaN.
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
    for (const Case& c : cases)
        ExpectSameBits(MatMul(c.a, c.b), FrozenMatMul(c.a, c.b), c.what);

    // 0 times an infinity is still NaN: the terms are not skipped there.
    const twoarray r = MatMul({{0.0, 1.0}}, {{inf}, {2.0}});
    // The frozen product gives NaN here too: 0*inf is NaN, and adding 1*2 keeps it NaN.
    EXPECT_TRUE(std::isnan(r[0][0]));
}

}  // namespace
