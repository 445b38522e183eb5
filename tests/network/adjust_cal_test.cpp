/*
 * Tests TadjustCal's iterative least-squares adjustment through LineFit, which fits y = p0 + p1 x
 * and refills the design matrix A, the reduced observations L, the cofactors Q and an optional
 * condition C, W from the current unknowns X in Prepare. Adjust is then checked for its solve
 * count, its status on a singular normal matrix and at the iteration limit, and its robust pass,
 * which rescales Q through CheckIteration and RobustWeight. StaleFit keeps its first A and L, so
 * its solves never settle. The rest covers the chi-square bounds for M0 and the texts built from
 * TinputData.
 */
#include "network/adjust_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/matrix.h"

namespace {

// A straight line y = p0 + p1 x fitted to points, optionally with p0 + p1 held at a value.
// Like every subclass it rebuilds A, L and the constraint from the current unknowns.
class LineFit : public TadjustCal {
public:
    // Observed abscissas and ordinates, one observation per index; both must have the same length.
    std::vector<double> xs, ys;
    // When set, Prepare adds the single condition p0 + p1 = sum.
    bool holdSum = false;
    double sum = 0.0;
    // Becomes every diagonal entry of Q. Set it before Adjust, because Q is built only when its
    // size does not match.
    double variance = 1.0;

    // Both unknowns start at zero unless a test overwrites X before Adjust.
    LineFit(std::vector<double> x, std::vector<double> y) : xs(std::move(x)), ys(std::move(y)) {
        X = {{0.0}, {0.0}};
    }
    // The data come from the constructor, so there is no input to parse and no header to skip.
    void ParseInput() override {}
    int HeaderLineCount() override { return 0; }
    // Each row of A is the derivative [1, x], and L is observed minus computed at the current X.
    // For example, at X = (0, 0) and i = 2, L is 1.99.
    void Prepare() override {
        const std::size_t n = xs.size();
        A.assign(n, onearray(2, 0.0));
        L.assign(n, onearray(1, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            A[i] = {1.0, xs[i]};
            L[i][0] = ys[i] - (X[0][0] + X[1][0] * xs[i]);
        }
        // Q is built once, on the first pass. Rebuilding it on every Prepare would discard the
        // weights the robust step writes into its diagonal.
        if (Q.size() != n) {
            Q = MatFilledSquare(static_cast<std::int32_t>(n), variance, 0.0);
            InputData.assign(n, TinputData{});
            for (std::size_t i = 0; i < n; ++i)
                InputData[i] = TinputData{3, ys[i], "Y" + std::string(1, static_cast<char>('A' + i))};
        }
        if (holdSum) {
            // W is the misclosure at the current X. With sum = 1.8 and X = (0, 0), W is 1.8.
            C = {{1.0, 1.0}};
            W = {{sum - (X[0][0] + X[1][0])}};
        }
        Prepared = true;
    }
};

// Reduced observations that never follow the unknowns: every solve finds the same
// correction again, so the iteration cannot converge.
class StaleFit : public LineFit {
public:
    using LineFit::LineFit;
    // A and L are filled only on the first call, so L stays the misclosure at the start. Every
    // solve then returns the same correction and X keeps moving.
    void Prepare() override {
        if (A.empty()) LineFit::Prepare();
        Prepared = true;
    }
};

// Twenty observations with two unknowns leave a redundancy of 18.
constexpr std::size_t kPoints = 20;

std::vector<double> Xs() {
    std::vector<double> x;
    for (std::size_t i = 0; i < kPoints; ++i) x.push_back(static_cast<double>(i));
    return x;
}
std::vector<double> CleanYs() {
    // 1 + 0.5 x with small alternating noise
    std::vector<double> y;
    // Odd indices get +0.01 and even ones -0.01. For example, i = 3 gives 1 + 1.5 + 0.01 = 2.51.
    for (std::size_t i = 0; i < kPoints; ++i) y.push_back(1.0 + 0.5 * i + ((i % 2) ? 0.01 : -0.01));
    return y;
}

// From zero the first solve already reaches the linear optimum. The second solve finds a
// correction below the tolerance, so Iteration is 2.
TEST(AdjustCal, LinearProblemStopsAfterTwoSolvesOrOneFromTheSolution) {
    LineFit fit(Xs(), CleanYs());
    fit.Adjust();
    EXPECT_EQ(fit.Status, 1);
    EXPECT_EQ(fit.Iteration, 2);
    EXPECT_FALSE(fit.NotConverged);
    EXPECT_EQ(fit.ObsCount, 20);
    EXPECT_EQ(fit.UnknownCount, 2);
    EXPECT_EQ(fit.Redundancy, 18);
    const double p0 = fit.X[0][0], p1 = fit.X[1][0];

    // Started at the solution the first correction is already below the tolerance.
    LineFit again(Xs(), CleanYs());
    again.X = {{p0}, {p1}};
    again.Adjust();
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Iteration, 1);
    EXPECT_NEAR(again.X[0][0], p0, 1e-12);
    EXPECT_NEAR(again.X[1][0], p1, 1e-12);

    // The residuals are those of the final unknowns, the m0 their root mean square.
    double vpv = 0.0;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double v = p0 + p1 * Xs()[i] - CleanYs()[i];
        vpv += v * v;
    }
    // M0 is sqrt(vTv / redundancy), computed here from the final unknowns.
    EXPECT_NEAR(fit.M0, std::sqrt(vpv / 18.0), 1e-9);
}

TEST(AdjustCal, ConstraintIsHeldAndTheFitIsTheConstrainedOptimum) {
    LineFit fit(Xs(), CleanYs());
    fit.holdSum = true;
    fit.sum = 1.8;  // the free fit gives about 1.5
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    EXPECT_EQ(fit.ConditionCount, 1);
    // 20 observations minus 2 unknowns plus 1 condition gives 19.
    EXPECT_EQ(fit.Redundancy, 19);
    EXPECT_NEAR(fit.X[0][0] + fit.X[1][0], 1.8, 1e-12);

    // Substituting p1 = 1.8 - p0 leaves one unknown: y - 1.8 x = p0 (1 - x).
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double x = Xs()[i], y = CleanYs()[i];
        num += (1.0 - x) * (y - 1.8 * x);
        den += (1.0 - x) * (1.0 - x);
    }
    EXPECT_NEAR(fit.X[0][0], num / den, 1e-10);
}

// All x equal makes the two columns of A proportional, so the solve fails on the first pass and
// must not write X or any cofactors.
TEST(AdjustCal, FailedSolveStopsAndLeavesTheUnknowns) {
    // Every point at the same x: the normal matrix is singular.
    LineFit fit({2, 2, 2, 2}, {1, 2, 3, 4});
    fit.X = {{0.25}, {-0.5}};
    fit.Adjust();
    EXPECT_EQ(fit.Status, -1);
    EXPECT_EQ(fit.Iteration, 1);
    EXPECT_EQ(fit.X[0][0], 0.25);
    EXPECT_EQ(fit.X[1][0], -0.5);
    EXPECT_TRUE(fit.ResidualCofactors().empty());
    EXPECT_TRUE(fit.UnknownCofactors().empty());
}

// The correction never shrinks, so the loop ends only at the limit: 100 allowed iterations plus
// the first solve gives 101.
TEST(AdjustCal, IterationLimitEndsAfterTheLimitPlusOneSolves) {
    StaleFit fit(Xs(), CleanYs());
    fit.MaxIterations = 100;
    fit.Adjust();
    EXPECT_EQ(fit.Iteration, 101);
    EXPECT_EQ(fit.Status, -1);
}

TEST(AdjustCal, RobustWeightFunctions) {
    struct Case {
        std::uint8_t function;
        double u;
        double w;
    };
    // As tabulated, function 1 follows 1/u² and function 3 follows 1/u. Function 4 gives 1/u below
    // 3 and 1e-6 from 3 on. Function 2 and the unlisted codes 0 and 9 follow exp(1 - u²) away from
    // u = 0.
    const Case cases[] = {
        {1, 2.0, 0.25},          {1, 4.0, 1.0 / 16.0},       {2, 2.0, std::exp(-3.0)},
        {2, 0.0, 1e-6},          {3, 2.0, 0.5},              {4, 2.5, 0.4},
        {4, 3.0, 1e-6},          {4, 3.5, 1e-6},             {0, 2.0, std::exp(-3.0)},
        {9, 1.5, std::exp(1.0 - 2.25)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TadjustCal::RobustWeight(c.function, c.u), c.w)
            << "function " << int(c.function) << " u " << c.u;
}

// Two outliers, 0.5 and -0.4, in otherwise clean data.
std::vector<double> TwoOutlierYs() {
    std::vector<double> y = CleanYs();
    // Outliers at indices 3 (+0.5) and 14 (-0.4).
    y[3] += 0.5;
    y[14] -= 0.4;
    return y;
}

TEST(AdjustCal, RobustPassTakesOnlyTheWorstNewObservation) {
    for (std::uint8_t function = 1; function <= 4; ++function) {
        LineFit fit(Xs(), TwoOutlierYs());
        fit.variance = 0.0001;  // sigma 0.01
        fit.Sigma0 = 0.01;
        fit.Adjust();           // plain fit first
        ASSERT_EQ(fit.Status, 1);

        const twoarray qvv = fit.ResidualCofactors();
        ASSERT_EQ(qvv.size(), kPoints);
        // Recomputes the normalised residual |v| / (sqrt(qvv_ii) * s) as CheckIteration is
        // expected to. The scale s never drops below half of Sigma0.
        const double s = std::max(fit.M0, fit.Sigma0 / 2.0);
        std::vector<double> u(kPoints);
        for (std::size_t i = 0; i < kPoints; ++i)
            u[i] = std::fabs(fit.V[i][0]) / (std::sqrt(qvv[i][i]) * s);
        ASSERT_GE(u[3], fit.CriticalValue);
        ASSERT_GE(u[14], fit.CriticalValue) << "both outliers reach the limit";
        ASSERT_GT(u[3], u[14]);

        fit.Robust = true;
        fit.RobustFunction = function;
        // Every diagonal of Q is the same variance before the robust step.
        const double q = fit.Q[3][3];
        // One robust pass asks for another iteration without relinearising. It downweights only
        // the largest normalised residual by dividing its cofactor by the robust weight.
        EXPECT_TRUE(fit.CheckIteration());
        EXPECT_TRUE(fit.WeightsChanged);
        EXPECT_FALSE(fit.Relinearize);
        EXPECT_EQ(fit.Downweighted, (oneArrayInt{3}));
        EXPECT_DOUBLE_EQ(fit.Q[3][3], q / TadjustCal::RobustWeight(function, u[3]));
        EXPECT_EQ(fit.Q[14][14], q) << "the second outlier waits for a later pass";
        for (std::size_t i = 0; i < kPoints; ++i) {
            if (i != 3) {
                EXPECT_EQ(fit.Q[i][i], q) << i;
            }
        }
    }
}

TEST(AdjustCal, RobustAdjustmentFindsBothOutliersInTurnAndKeepsTheRest) {
    LineFit fit(Xs(), TwoOutlierYs());
    fit.variance = 0.0001;
    fit.Sigma0 = 0.01;
    fit.Robust = true;
    fit.RobustFunction = 2;
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    // The second outlier is taken on a later pass, and InitialVariances keeps the cofactor from
    // before any downweighting.
    EXPECT_EQ(fit.Downweighted, (oneArrayInt{3, 14}));
    ASSERT_EQ(fit.InitialVariances.size(), kPoints);
    EXPECT_DOUBLE_EQ(fit.InitialVariances[3][0], 0.0001);
    EXPECT_NEAR(fit.X[0][0], 1.0, 0.01);
    EXPECT_NEAR(fit.X[1][0], 0.5, 0.002);

    const std::vector<std::string> report = fit.FlaggedReport(false);
    EXPECT_EQ(report, (std::vector<std::string>{"高差(YD)", "高差(YO)"}));
    // Values are printed with four decimals and a unit. y[3] is 1 + 1.5 + 0.01 + 0.5 = 3.01.
    const std::vector<std::string> withValues = fit.FlaggedReport(true);
    ASSERT_EQ(withValues.size(), 2u);
    EXPECT_EQ(withValues[0], "高差(YD)3.0100m");
}

TEST(AdjustCal, ChiSquareBounds) {
    // Exact table values up to 45 degrees of freedom, an approximation at 46, and 0 for zero or
    // negative input.
    EXPECT_DOUBLE_EQ(ChiSquareLower(1), 0.001);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(1), 5.024);
    EXPECT_DOUBLE_EQ(ChiSquareLower(2), 0.051);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(2), 7.378);
    EXPECT_DOUBLE_EQ(ChiSquareLower(7), 1.69);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(7), 16.013);
    EXPECT_DOUBLE_EQ(ChiSquareLower(10), 3.247);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(10), 20.483);
    EXPECT_DOUBLE_EQ(ChiSquareLower(30), 16.791);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(30), 46.979);
    EXPECT_DOUBLE_EQ(ChiSquareLower(45), 28.366);
    EXPECT_DOUBLE_EQ(ChiSquareUpper(45), 65.41);
    EXPECT_NEAR(ChiSquareLower(46), 28.72, 0.005);
    EXPECT_NEAR(ChiSquareUpper(46), 66.12, 0.005);
    EXPECT_EQ(ChiSquareLower(0), 0.0);
    EXPECT_EQ(ChiSquareUpper(-3), 0.0);

    struct Case {
        int r;
        double lower, upper;  // as factors of sigma0
    };
    // Bounds are Sigma0 * sqrt(r / chi²), with the upper chi² value giving the lower bound. For r
    // = 1, sqrt(1 / 5.024) = 0.4461 and sqrt(1 / 0.001) = 31.62.
    const Case cases[] = {
        {1, 0.4461, 31.62},
        {7, std::sqrt(7.0 / 16.013), std::sqrt(7.0 / 1.69)},
        {46, std::sqrt(46.0 / ChiSquareUpper(46)), std::sqrt(46.0 / ChiSquareLower(46))},
        {0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        LineFit fit({}, {});
        fit.Sigma0 = 2.0;
        fit.Redundancy = c.r;
        fit.ChiSquareInterval();
        EXPECT_NEAR(fit.M0Lower, 2.0 * c.lower, 2.0 * 5e-4) << "r " << c.r;
        EXPECT_NEAR(fit.M0Upper, 2.0 * c.upper, 2.0 * 5e-3) << "r " << c.r;
    }
    // r = 46: about 0.835 and 1.266
    LineFit fit({}, {});
    // Sigma0 is not set here, and the expected bounds are the bare factors for r = 46. The test
    // therefore expects Sigma0 to start at 1.
    fit.Redundancy = 46;
    fit.ChiSquareInterval();
    EXPECT_NEAR(fit.M0Lower, 0.8341, 1e-3);
    EXPECT_NEAR(fit.M0Upper, 1.2656, 1e-3);
}

TEST(AdjustCal, InputDataTexts) {
    // Kinds 7 and 8 name the X and Y coordinates of a point, while 1, 2, 3, 5 and 11 name an
    // observation. Directions and zenith distances get six decimals, and lengths get four with
    // "m".
    const TinputDatas d = {
        {7, 12.5, "P7"},   {8, -3.25, "P7"}, {1, 12.3456, "K1"}, {2, 100.0, "K2"},
        {3, -1.5, "K3"},   {5, 90.1, "K4"},  {11, 1.0, "K5"},    {42, 1.0, "K6"},
    };
    struct Case {
        int index;
        bool values;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "P7的X坐标"},
        {0, true, "P7的X坐标12.5000m"},
        {1, true, "P7的Y坐标-3.2500m"},
        {2, true, "方向值(K1)12.345600(dms)"},
        {3, true, "平距(K2)100.0000m"},
        {4, true, "高差(K3)-1.5000m"},
        {5, true, "天顶距(K4)90.100000(dms)"},
        {6, false, "角度(K5)"},
        {7, true, "未知类型数据"},
        {8, false, ""},
        {-1, false, ""},
    };
    // Kind 42 yields the unknown-type text, and indices outside the list yield an empty string.
    for (const Case& c : cases) EXPECT_EQ(InputDataText(c.index, c.values, d), c.text) << c.index;
    // Lines follow the order of the given indices, not the order of the data.
    EXPECT_EQ(InputDataLines(false, d, {1, 0}), (std::vector<std::string>{"P7的Y坐标", "P7的X坐标"}));
    EXPECT_EQ(InputKindName(6), "高程");
    EXPECT_EQ(InputKindName(10), "天顶距");
    EXPECT_EQ(InputKindName(0), "未知数据");

    TinputData one;
    double target = 0.0;
    // Writes kind and name into the record and the value into the separate target.
    SetInputData(one, 9, 4.5, "Z1", target);
    EXPECT_EQ(one.kind, 9);
    EXPECT_EQ(one.name, "Z1");
    EXPECT_EQ(target, 4.5);
}

}  // namespace
