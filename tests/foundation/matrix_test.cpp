/*
 * Checks the matrix helpers against small hand-worked results: the inversion that reports success
 * through a flag, MatInverse, products, transposes, scaling, sums over common shapes, traces,
 * filled squares, and the block helpers that cut, paste and join. Shapes are asserted before
 * values, which are compared within a tolerance that is 0 wherever the arithmetic is exact.
 */
#include <gtest/gtest.h>

#include "foundation/matrix.h"

namespace {

void ExpectMatrixNear(const twoarray& got, const twoarray& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "row " << i;
        for (std::size_t j = 0; j < want[i].size(); ++j)
            EXPECT_NEAR(got[i][j], want[i][j], tol) << "at " << i << "," << j;
    }
}

TEST(Matrix, InverseCases)
{
    struct Case {
        const char* what;
        twoarray a, inverse;
    };
    // For "general" the determinant is 4*6 - 7*2 = 10, so the inverse is {{6,-7},{-2,4}}/10. "zero
    // first pivot" begins with 0 in the corner and is its own inverse.
    const Case cases[] = {
        {"one cell", {{2}}, {{0.5}}},
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"zero first pivot repaired", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {"general", {{4, 7}, {2, 6}}, {{0.6, -0.7}, {-0.2, 0.4}}},
        // A normal matrix bordered by one constraint row, as the adjustment builds it:
        // the zero in the corner is no pivot by the time it is reached.
        {"bordered", {{2, 0, 1}, {0, 2, 1}, {1, 1, 0}},
         {{0.25, -0.25, 0.5}, {-0.25, 0.25, 0.5}, {0.5, 0.5, -1}}},
    };
    // Each case checks that the flag is set, that the inverse matches, that A times it gives the
    // identity MatFilledSquare(n,1,0), and that MatInverse agrees.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ok starts false, so only InverseGJ can make the check pass.
        bool ok = false;
        const twoarray inv = InverseGJ(ok, c.a);
        EXPECT_TRUE(ok);
        ExpectMatrixNear(inv, c.inverse, 1e-12);
        ExpectMatrixNear(MatMul(c.a, inv), MatFilledSquare(static_cast<int>(c.a.size()), 1, 0),
                         1e-12);
        ExpectMatrixNear(MatInverse(c.a), c.inverse, 1e-12);
    }
}

TEST(Matrix, SingularInverseFails)
{
    // In the first case row 2 is twice row 1. In the last case rows 1 and 3 are equal.
    const twoarray singular[] = {
        {{1, 2}, {2, 4}},
        {{0, 0}, {0, 1}},
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}},  // the zero pivot appears only after elimination
        {{1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
    };
    for (const twoarray& a : singular) {
        // ok starts true, so failure must clear it, and the result must be empty.
        bool ok = true;
        EXPECT_TRUE(InverseGJ(ok, a).empty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(MatInverse(a).empty());
    }
}

TEST(Matrix, NearlySingularIsStillInverted)
{
    bool ok = false;
    // The determinant is 1e-12, so the exact inverse has entries near 1e12, and the test expects
    // them rather than a failure.
    const twoarray inv = InverseGJ(ok, {{1, 1}, {1, 1 + 1e-12}});
    EXPECT_TRUE(ok);
    ASSERT_EQ(inv.size(), 2u);
    EXPECT_GT(std::abs(inv[0][0]), 1e11);
}

TEST(Matrix, ProductsSumsAndShapes)
{
    const twoarray a{{1, 2, 3}, {4, 5, 6}};
    // Row sums: 1 - 3 = -2 and 4 - 6 = -2.
    ExpectMatrixNear(MatMul(a, {{1}, {0}, {-1}}), {{-2}, {-2}}, 0);
    ExpectMatrixNear(MatTranspose(a), {{1, 4}, {2, 5}, {3, 6}}, 0);
    EXPECT_TRUE(MatTranspose({}).empty());
    EXPECT_TRUE(MatMul({}, a).empty());
    ExpectMatrixNear(MatScale(-2, a), {{-2, -4, -6}, {-8, -10, -12}}, 0);
    EXPECT_TRUE(MatScale(3, {}).empty());

    // Over the common rows and columns only.
    ExpectMatrixNear(MatAddSub(false, {{5, 6}, {7, 8}}, {{1}, {2}, {3}}), {{4}, {5}}, 0);
    // With true the sum is taken; the shapes agree here.
    ExpectMatrixNear(MatAddSub(true, {{5, 6}, {7, 8}}, {{1, 1}, {2, 2}}), {{6, 7}, {9, 10}}, 0);
    EXPECT_TRUE(MatAddSub(true, {}, {{1}}).empty());

    // Only the diagonal counts: 1 + 2.
    EXPECT_EQ(MatTrace({{1, 9}, {9, 2}}), 3.0);
    ExpectMatrixNear(MatFilledSquare(3, 1, 0), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0);
    // The first value goes on the diagonal and the second everywhere else.
    ExpectMatrixNear(MatFilledSquare(2, 4, -1), {{4, -1}, {-1, 4}}, 0);
}

TEST(Matrix, Blocks)
{
    const twoarray a{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Arguments are first row, row count, first column and column count, 0-based.
    ExpectMatrixNear(SubMatrix(1, 2, 1, 2, a), {{5, 6}, {8, 9}}, 0);
    ExpectMatrixNear(SubMatrix(2, 2, 2, 2, a), {{9, 0}, {0, 0}}, 0);  // outside reads 0

    twoarray target = MatFilledSquare(3, 0, 0);
    // The source's top-left lands at row 1, column 2 of the target, in place. Source cells outside
    // the target are dropped, here its second column and third row.
    const twoarray& result = PasteMatrix(1, 2, target, {{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(&result, &target);
    ExpectMatrixNear(target, {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, 0);
    twoarray t2 = MatFilledSquare(2, 0, 0);
    // A start row of -1 drops the source's first row and puts its second into target row 0.
    PasteMatrix(-1, 0, t2, {{1, 2}, {3, 4}});
    ExpectMatrixNear(t2, {{3, 4}, {0, 0}}, 0);

    // Mode 1 stacks b below a, mode 2 sets b to the right, and mode 3 joins them corner to corner.
    // Shorter parts are padded with zeros, an empty side yields the other, and any other mode
    // gives empty.
    ExpectMatrixNear(ConcatMatrix(1, {{1, 2}}, {{3, 4, 5}}), {{1, 2, 0}, {3, 4, 5}}, 0);
    ExpectMatrixNear(ConcatMatrix(2, {{1}, {2}}, {{3}}), {{1, 3}, {2, 0}}, 0);
    ExpectMatrixNear(ConcatMatrix(3, {{1}}, {{2}}), {{1, 0}, {0, 2}}, 0);
    ExpectMatrixNear(ConcatMatrix(1, {}, {{2}}), {{2}}, 0);
    ExpectMatrixNear(ConcatMatrix(2, {{1}}, {}), {{1}}, 0);
    EXPECT_TRUE(ConcatMatrix(4, {{1}}, {{2}}).empty());
}

}  // namespace
