/*
 * Tests the plane similarity fit T2DCnvtParam and its converter T2DRCdCnvtor. Each test fills
 * Lines with a header (sigma, scale flag, robust function, critical value) and one line per point
 * (name, target x and y, source x and y), runs Adjust or ParseInput, and checks status,
 * parameters, flagged coordinates and what CreateConverter maps. Target coordinates come from
 * Truth, which applies a known shift, rotation and scale, so expected values are exact apart from
 * the noise each test plants. For refused input, the tests expect zeroed parameters and an
 * identity converter.
 */
#include "network/similarity_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"

namespace {

// A named point in the source system; FitText derives its target coordinates through Truth.
struct Pair {
    std::string name;
    coor_2 from;
};

// "to" coordinates of the from points under a known shift, rotation and scale.
struct Truth {
    // rotationDms goes through DmsToRad and is compared through DmsToDeg, so it is in that packed
    // form, not decimal degrees; ppm is the scale offset in parts per million.
    double dx, dy, rotationDms, ppm;
    coor_2 Map(coor_2 p) const {
        // For 10 ppm, k = 1.00001.
        const double k = 1.0 + ppm / 1e6;
        const double t = DmsToRad(rotationDms);
        // The third and fourth arguments are k·sinθ and k·cosθ. The Converter test shows how they
        // are applied: x' = dx + b·x − a·y and y' = dy + a·x + b·y, where a is the sine term.
        return HelmertPoint(dx, dy, k * std::sin(t), k * std::cos(t), p);
    }
};

// Errors are added only to the target side, and only for the first errors.size() pairs, so a
// shorter list leaves the remaining pairs exact.
std::vector<std::string> FitText(const std::string& header, const std::vector<Pair>& pairs,
                                 const Truth& truth, const std::vector<coor_2>& errors = {}) {
    std::vector<std::string> lines{header};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        coor_2 to = truth.Map(pairs[i].from);
        if (i < errors.size()) {
            to.x += errors[i].x;
            to.y += errors[i].y;
        }
        lines.push_back(pairs[i].name + "," + FloatToStrFmt(to.x, 12, 6) + "," +
                        FloatToStrFmt(to.y, 12, 6) + "," + FloatToStrFmt(pairs[i].from.x, 12, 6) +
                        "," + FloatToStrFmt(pairs[i].from.y, 12, 6));
    }
    return lines;
}

// Four well-spread points give 8 coordinate observations for the 4 unknowns of a free-scale fit.
const std::vector<Pair> kFour = {
    {"P1", {100.0, 200.0}}, {"P2", {350.0, 240.0}}, {"P3", {310.0, 480.0}}, {"P4", {90.0, 430.0}}};

const Truth kTruth{1523.456, -2871.234, 123.4506, 10.0};

// Header: sigma 0.001, scale free (1), robust function 0 (Robust is expected false), critical
// value 2. The redundancy of 4 is 8 observations minus 4 unknowns.
TEST(SimilarityTransform, FourExactPairsRecoverShiftRotationAndScale) {
    T2DCnvtParam fit;
    fit.Lines = FitText("0.001,1,0,2", kFour, kTruth);
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    EXPECT_TRUE(fit.FreeScale);
    EXPECT_FALSE(fit.Robust);
    EXPECT_EQ(fit.CommonPointCount, 4);
    EXPECT_EQ(fit.Redundancy, 4);
    EXPECT_NEAR(fit.Dx, kTruth.dx, 1e-5);
    EXPECT_NEAR(fit.Dy, kTruth.dy, 1e-5);
    EXPECT_NEAR(fit.ScalePpm, 10.0, 0.01);
    // Rotation is kept in the packed form, so both sides are turned into degrees before comparing.
    EXPECT_NEAR(DmsToDeg(fit.Rotation), DmsToDeg(123.4506), 1e-7);
    EXPECT_LT(fit.ResultM0, 1e-5);
    EXPECT_TRUE(fit.FlaggedReport(false).empty());

    // The converter must reproduce the truth at (200, 300), a point that was not in the fit.
    const auto converter = fit.CreateConverter();
    const coor_2 expected = kTruth.Map({200.0, 300.0});
    const coor_2 got = converter->Transform(200.0, 300.0);
    EXPECT_NEAR(got.x, expected.x, 1e-5);
    EXPECT_NEAR(got.y, expected.y, 1e-5);
}

TEST(SimilarityTransform, HeldScaleStaysAtOne) {
    // Without scale in the data the held fit is exact ...
    Truth noScale = kTruth;
    noScale.ppm = 0.0;
    T2DCnvtParam exact;
    // A second header field of 0 holds the scale through one condition, so the redundancy becomes
    // 8 − 4 + 1 = 5.
    exact.Lines = FitText("0.001,0,0,2", kFour, noScale);
    exact.Adjust();
    ASSERT_EQ(exact.Status, 1);
    EXPECT_EQ(exact.ConditionCount, 1);
    EXPECT_EQ(exact.Redundancy, 5);
    EXPECT_NEAR(exact.ScalePpm, 0.0, 1e-6);
    EXPECT_NEAR(exact.Dx, kTruth.dx, 1e-6);
    EXPECT_NEAR(exact.Dy, kTruth.dy, 1e-6);
    EXPECT_NEAR(DmsToDeg(exact.Rotation), DmsToDeg(123.4506), 1e-7);

    // ... and with 10 ppm in the data the scale is still held, the rest absorbs it.
    T2DCnvtParam held;
    // With 10 ppm in the data and the scale held, the misfit stays in the residuals. The points
    // lie well over 100 m from their centroid, so 10 ppm leaves more than a millimetre there, and
    // ResultM0 exceeds 0.5 mm.
    held.Lines = FitText("0.001,0,0,2", kFour, kTruth);
    held.Adjust();
    ASSERT_EQ(held.Status, 1);
    EXPECT_NEAR(held.ScalePpm, 0.0, 1e-6);
    EXPECT_NEAR(DmsToDeg(held.Rotation), DmsToDeg(123.4506), 1e-6);
    EXPECT_GT(held.ResultM0, 0.0005);
}

// Seven points with sub-millimetre noise and a gross error of 30 mm in the x of P4; the
// scale is held (as the station comparison fits).
TEST(SimilarityTransform, RobustPassFlagsThePlantedGrossError) {
    const std::vector<Pair> pairs = {{"P1", {100.0, 200.0}}, {"P2", {350.0, 240.0}},
                                     {"P3", {310.0, 480.0}}, {"P4", {90.0, 430.0}},
                                     {"P5", {210.0, 330.0}}, {"P6", {420.0, 120.0}},
                                     {"P7", {40.0, 60.0}}};
    // Only P4's x carries 30 mm; every other component stays within 0.3 mm.
    const std::vector<coor_2> noise = {{0.0003, -0.0002}, {-0.0002, 0.0001}, {0.0001, 0.0003},
                                       {0.0300, -0.0001}, {-0.0003, -0.0002}, {0.0002, 0.0002},
                                       {-0.0001, -0.0001}};
    Truth truth = kTruth;
    truth.ppm = 0.0;
    T2DCnvtParam fit;
    // Robust function 2 switches the robust pass on, with the scale held.
    fit.Lines = FitText("0.001,0,2,2", pairs, truth, noise);
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    EXPECT_TRUE(fit.Robust);
    EXPECT_EQ(fit.RobustFunction, 2);
    EXPECT_EQ(fit.FlaggedReport(false), (std::vector<std::string>{"P4的X坐标"}));
    // Judging from HeaderFields, InputData has two entries per point, x first. Index 6 = 2·3 is
    // therefore the x of the fourth pair, P4.
    EXPECT_EQ(fit.Downweighted, (oneArrayInt{6}));

    // The passes that only changed weights must not carry the scale or the points away.
    EXPECT_NEAR(fit.ScalePpm, 0.0, 0.01);
    const auto converter = fit.CreateConverter();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // P4 is left out here because its target coordinate is wrong; it is checked on its own
        // below.
        if (i == 3) continue;
        const coor_2 got = converter->Transform(pairs[i].from.x, pairs[i].from.y);
        const coor_2 want = truth.Map(pairs[i].from);
        EXPECT_NEAR(got.x, want.x, 0.0006) << pairs[i].name;
        EXPECT_NEAR(got.y, want.y, 0.0006) << pairs[i].name;
    }
    const coor_2 p4 = converter->Transform(pairs[3].from.x, pairs[3].from.y);
    // The observed target x (truth + 0.03) minus the converted point should stay near 0.03,
    // meaning the fit did not absorb the error.
    EXPECT_NEAR(truth.Map(pairs[3].from).x + 0.03 - p4.x, 0.03, 0.001);
}

// Forty points: removing the 30 mm error moves the parameters by less than the iteration
// tolerance, so several weight-only passes follow each other. Each must start from the
// current unknowns, or the corrections pile up on the held scale and on every point.
TEST(SimilarityTransform, WeightOnlyPassesStartFromTheCurrentUnknowns) {
    std::vector<Pair> pairs;
    std::vector<coor_2> noise;
    std::uint32_t seed = 12345;
    // A fixed-seed generator makes the points and the noise repeatable. Values lie in [0, 1) in
    // steps of 1e-4.
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 10000u) / 10000.0;  // [0, 1)
    };
    for (int i = 0; i < 40; ++i) {
        // Names run QA0 … QZ0, then QA1 …, so pair 17 is QR0.
        pairs.push_back({"Q" + std::string(1, static_cast<char>('A' + i % 26)) +
                             std::string(1, static_cast<char>('0' + i / 26)),
                         {50.0 + 400.0 * next(), 50.0 + 400.0 * next()}});
        // Noise within ±0.3 mm on each coordinate.
        noise.push_back({(next() - 0.5) * 0.0006, (next() - 0.5) * 0.0006});
    }
    noise[17].x += 0.030;
    Truth truth = kTruth;
    truth.ppm = 0.0;
    // weight 1/u: the gross error is re-weighted on pass after pass
    T2DCnvtParam fit;
    fit.Lines = FitText("0.001,0,3,2", pairs, truth, noise);
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    // 34 = 2·17, the x entry of the pair carrying the planted error.
    EXPECT_EQ(fit.Downweighted, (oneArrayInt{34}));
    EXPECT_GT(fit.Iteration, 3) << "more than one weight-only pass";
    EXPECT_NEAR(fit.ScalePpm, 0.0, 0.01);
    const auto converter = fit.CreateConverter();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i == 17) continue;
        const coor_2 got = converter->Transform(pairs[i].from.x, pairs[i].from.y);
        const coor_2 want = truth.Map(pairs[i].from);
        EXPECT_NEAR(got.x, want.x, 0.0004) << pairs[i].name;
        EXPECT_NEAR(got.y, want.y, 0.0004) << pairs[i].name;
    }
}

// Two points give 4 observations for 4 unknowns. With redundancy 0, M0 is expected to equal the
// header sigma.
TEST(SimilarityTransform, TwoPointEdgeCases) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        double dx, dy, a, b, ppm, rotation;
    };
    // Quarter turn: source (1,0) goes to (0,1). With a = 1 and b = 0, x' = 0·1 − 1·0 = 0 and y' =
    // 1·1 + 0 = 1. Shift: (10,20) goes to (20,15) and (30,−5) to (40,−10), both by (10, −5).
    const Case cases[] = {
        {"same coordinates", {"1,1,0,2", "A,10,20,10,20", "B,30,-5,30,-5"}, 0, 0, 0, 1, 0, 0},
        {"quarter turn", {"1,1,0,2", "A,0,1,1,0", "B,-1,0,0,1"}, 0, 0, 1, 0, 0, 90},
        {"shift", {"1,1,0,2", "A,20,15,10,20", "B,40,-10,30,-5"}, 10, -5, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        T2DCnvtParam fit;
        fit.Lines = c.lines;
        fit.Adjust();
        ASSERT_EQ(fit.Status, 1) << c.what;
        EXPECT_EQ(fit.Redundancy, 0) << c.what;
        EXPECT_EQ(fit.M0, fit.Sigma0) << c.what;
        EXPECT_NEAR(fit.Dx, c.dx, 1e-9) << c.what;
        EXPECT_NEAR(fit.Dy, c.dy, 1e-9) << c.what;
        EXPECT_NEAR(fit.X[2][0], c.a, 1e-12) << c.what;
        EXPECT_NEAR(fit.X[3][0], c.b, 1e-12) << c.what;
        EXPECT_NEAR(fit.ScalePpm, c.ppm, 1e-6) << c.what;
        EXPECT_NEAR(fit.Rotation, c.rotation, 1e-9) << c.what;
    }
}

TEST(SimilarityTransform, InputThatCannotBeFittedIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::int32_t status;
    };
    // "B,5,6,7" has four fields and is skipped, which leaves one point. Coincident points give no
    // pair to start from. A sigma of zero or less is refused. The robust field must be an integer
    // with at most one sign, no decimals, and must fit in an int; 4294967298 exceeds any 32-bit
    // value.
    const Case cases[] = {
        {"one point (a line of four fields is skipped)",
         {"1,1,0,2", "A,1,2,3,4", "B,5,6,7"}, T2DCnvtParam::StatusNoStartPoints},
        {"header and one point do not parse", {"1,1,0,2", "A,1,2,3,4"},
         T2DCnvtParam::StatusNoStartPoints},
        {"all points coincide", {"1,0,0,2", "A,1,2,3,4", "B,1,2,3,4", "C,1,2,3,4"},
         T2DCnvtParam::StatusNoStartPoints},
        {"sigma 0", {"0.000,0,2,2", "A,1,2,3,4", "B,5,6,7,8"}, T2DCnvtParam::StatusBadSigma},
        {"negative sigma", {"-1,0,2,2", "A,1,2,3,4", "B,5,6,7,8"}, T2DCnvtParam::StatusBadSigma},
        {"robust function not an integer", {"1,0,x,2", "A,1,2,3,4", "B,5,6,7,8"},
         T2DCnvtParam::StatusBadHeader},
        {"robust function with two signs", {"1,0,+-5,2", "A,1,2,3,4", "B,5,6,7,8"},
         T2DCnvtParam::StatusBadHeader},
        {"robust function with decimals", {"1,0,2.0,2", "A,1,2,3,4", "B,5,6,7,8"},
         T2DCnvtParam::StatusBadHeader},
        {"robust function beyond an int", {"1,0,4294967298,2", "A,1,2,3,4", "B,5,6,7,8"},
         T2DCnvtParam::StatusBadHeader},
    };
    for (const Case& c : cases) {
        T2DCnvtParam fit;
        fit.Lines = c.lines;
        fit.Adjust();
        EXPECT_EQ(fit.Status, c.status) << c.what;
        EXPECT_EQ(fit.Iteration, 0) << c.what;
        EXPECT_EQ(fit.Dx, 0.0) << c.what;
        EXPECT_EQ(fit.ScalePpm, 0.0) << c.what;
        const auto converter = fit.CreateConverter();
        const coor_2 p = converter->Transform(3.0, 4.0);
        EXPECT_NEAR(p.x, 3.0, 1e-12) << c.what;
        EXPECT_NEAR(p.y, 4.0, 1e-12) << c.what;
    }
}

// A and A2 share their coordinates. C maps (3,35) to (13,30), the same (10, −5) shift as B.
TEST(SimilarityTransform, StartsFromTheFirstTwoDistinctPoints) {
    // The first two points coincide; the fit starts from the first and the third.
    T2DCnvtParam fit;
    fit.Lines = {"0.001,1,0,2", "A,20,15,10,20", "A2,20,15,10,20", "B,40,-10,30,-5",
                 "C,13,30,3,35"};
    fit.Adjust();
    ASSERT_EQ(fit.Status, 1);
    EXPECT_EQ(fit.CommonPointCount, 4);
    EXPECT_NEAR(fit.Dx, 10.0, 1e-9);
    EXPECT_NEAR(fit.Dy, -5.0, 1e-9);
    EXPECT_NEAR(fit.ScalePpm, 0.0, 1e-6);
}

TEST(SimilarityTransform, HeaderFields) {
    T2DCnvtParam fit;
    // Blanks separate fields as commas do. Function 5 switches the robust pass off and resets
    // RobustFunction to 0.
    fit.Lines = {"0.002 1 5 2.5", "A 1 2 3 4", "B 5 6 7 9"};
    fit.ParseInput();
    EXPECT_EQ(fit.Sigma0, 0.002);
    EXPECT_TRUE(fit.FreeScale);
    EXPECT_FALSE(fit.Robust) << "function 5 turns the robust pass off";
    EXPECT_EQ(fit.RobustFunction, 0);
    EXPECT_EQ(fit.CriticalValue, 2.5);
    ASSERT_EQ(fit.ToPoints.size(), 2u);
    EXPECT_EQ(fit.ToPoints[1].x, 5.0);
    EXPECT_EQ(fit.FromPoints[1].y, 9.0);
    // Two entries per point: entry 3 is B's second one, holding its source y of 9 with kind 8.
    ASSERT_EQ(fit.InputData.size(), 4u);
    EXPECT_EQ(fit.InputData[3].kind, 8);
    EXPECT_EQ(fit.InputData[3].value, 9.0);
    EXPECT_EQ(fit.InputData[3].name, "B");

    T2DCnvtParam held;
    // "1.0" is not the exact text 1, so the scale stays held; function 4 keeps the robust pass on.
    held.Lines = {"0.002,1.0,4,2", "A,1,2,3,4", "B,5,6,7,9"};
    held.ParseInput();
    EXPECT_FALSE(held.FreeScale) << "only the exact text 1 frees the scale";
    EXPECT_TRUE(held.Robust);
    EXPECT_EQ(held.RobustFunction, 4);

    T2DCnvtParam signed_;
    signed_.Lines = {"0.002,0,\t+3\t,2", "A,1,2,3,4", "B,5,6,7,9"};
    signed_.ParseInput();
    EXPECT_TRUE(signed_.Robust) << "TABs around the number and one sign are allowed";
    EXPECT_EQ(signed_.RobustFunction, 3);
}

TEST(SimilarityTransform, Converter) {
    // Mode 0 reads the third and fourth arguments as the packed rotation and ppm: 30° with 0 ppm
    // gives a = sin 30° = 0.5 and b = cos 30° ≈ 0.866.
    const T2DRCdCnvtor thirty(0.0, 0.0, 30.0, 0.0, 0);
    EXPECT_NEAR(thirty.a, 0.5, 1e-12);
    EXPECT_NEAR(thirty.b, 0.8660254, 1e-7);

    const T2DRCdCnvtor original(12.5, -3.0, 217.1234, -25.0, 0);
    // Mode 1 reads them as a and b, and must recover 217°12'34" and −25 ppm, and the same mapping.
    const T2DRCdCnvtor rebuilt(12.5, -3.0, original.a, original.b, 1);
    EXPECT_NEAR(DmsToDeg(rebuilt.Rotation), DmsToDeg(217.1234), 1e-8);
    EXPECT_NEAR(rebuilt.ScalePpm, -25.0, 1e-6);
    const coor_2 p = original.Transform(100.0, 50.0);
    const coor_2 q = rebuilt.Transform(100.0, 50.0);
    EXPECT_NEAR(p.x, q.x, 1e-9);
    EXPECT_NEAR(p.y, q.y, 1e-9);

    // Mode 7 is expected to keep the shift and zero both a and b.
    const T2DRCdCnvtor shiftOnly(1.0, 2.0, 5.0, 6.0, 7);
    EXPECT_EQ(shiftOnly.a, 0.0);
    EXPECT_EQ(shiftOnly.b, 0.0);
    EXPECT_EQ(shiftOnly.Dx, 1.0);
    EXPECT_EQ(shiftOnly.Dy, 2.0);

    // Worked values: x = 1 + 2·3 − 0.5·4 = 5 and y = 2 + 0.5·3 + 2·4 = 11.5.
    const coor_2 h = HelmertPoint(1.0, 2.0, 0.5, 2.0, coor_2{3.0, 4.0});
    EXPECT_EQ(h.x, 1.0 + 2.0 * 3.0 - 0.5 * 4.0);
    EXPECT_EQ(h.y, 2.0 + 0.5 * 3.0 + 2.0 * 4.0);
}

}  // namespace
