#include "foundation/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/number_text.h"

namespace {
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
}

TEST(Angles, DmsToDegGoesThroughNineDecimals) {
    EXPECT_EQ(DmsToDeg(12.3456), (12.0 + 34.0 / 60.0) + 56.0 / 3600.0);
    EXPECT_EQ(DmsToDeg(12.345678), (12.0 + 34.0 / 60.0) + 56.78 / 3600.0);
    EXPECT_EQ(DmsToDeg(-0.3), -0.5);
    EXPECT_EQ(DmsToDeg(12.6), 13.0);  // minutes are not checked against 60
    EXPECT_EQ(DmsToDeg(0.0), 0.0);
    EXPECT_EQ(DmsToDeg(359.5959), (359.0 + 59.0 / 60.0) + 59.0 / 3600.0);
    // Below 0.00001" the text rounds: the same degrees as the rounded value.
    EXPECT_EQ(DmsToDeg(12.34560000004), DmsToDeg(12.3456));
    EXPECT_EQ(DmsToDeg(1234567.1234), (1234567.0 + 12.0 / 60.0) + 34.0 / 3600.0);
}

TEST(Angles, DegToDmsDoesNotRoundSeconds) {
    EXPECT_EQ(DegToDms(12.5), 12.0 + 0.3);
    EXPECT_EQ(DegToDms(-12.5), -(12.0 + 0.3));
    // The 1e-17 nudge leaves a trace far below any written place.
    EXPECT_EQ(FloatToStrFmt(DegToDms(0.0), 12, 9), "0.000000000");
    // A whole minute reached through radians stays a hair below the minute and
    // shows 60 seconds when written; the text reads back to the same angle.
    const double dms = RadToDms(DegToRad(10.0 + 2.0 / 60.0));
    EXPECT_LT(dms, 10.02);
    EXPECT_GT(dms, 10.0159999);
    const std::string text = RadToDmsText(DegToRad(10.0 + 2.0 / 60.0), 5);
    EXPECT_EQ(text, "10.01600");
    EXPECT_NEAR(DmsToDeg(StrToFloatSafe(text)), 10.0 + 2.0 / 60.0, 1e-12);
}

TEST(Angles, UnitConversions) {
    EXPECT_EQ(DegToRad(180.0), Pi);
    EXPECT_EQ(DegToRad(90.0), (90.0 * Pi) / 180.0);
    EXPECT_EQ(RadToSeconds(1.0), 206264.80624709636);
    EXPECT_EQ(DmsToRad(180.0), Pi);
    EXPECT_EQ(DmsToRad(-90.0), -Pi / 2);  // not normalised
    EXPECT_EQ(DmsToRad(720.0), 4 * Pi);
    EXPECT_EQ(DmsTextToRad(" 180 "), Pi);
    EXPECT_NEAR(RadTextToDms("3.141592653589793"), 180.0, 1e-12);
    EXPECT_NEAR(RadToDms(-Pi / 2), 270.0, 1e-12);  // normalised first
    EXPECT_EQ(RadToDmsText(DmsToRad(12.3456), 4), "12.3456");
    EXPECT_EQ(RadToDmsText(DmsToRad(0.0001), 4), "0.0001");

    // d.mmss -> radians -> d.mmss keeps the angle for a spread of directions.
    const double dms[] = {0.0, 0.0001, 0.5959, 12.3456, 45.0, 90.0030, 179.5959, 180.0, 270.1530, 359.5959, 123.456789};
    for (double x : dms) {
        EXPECT_NEAR(DmsToDeg(RadToDms(DmsToRad(x))), DmsToDeg(x), 1e-10) << x;
    }
}

TEST(Angles, Normalize2Pi) {
    const struct { double x; double expected; double tol; } cases[] = {
        {-2 * Pi, 2 * Pi, 0},  // a negative whole turn gives 2pi, as computed
        {2 * Pi, 0, 0},
        {-Pi, Pi, 0},
        {7 * Pi, Pi, 1e-14},
        {0, 0, 0},
        {1.0, 1.0, 0},
        {-0.1, 2 * Pi - 0.1, 1e-15},
        {13.0, 13.0 - 4 * Pi, 1e-14},
        {-13.0, 6 * Pi - 13.0, 1e-14},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Normalize2Pi(c.x), c.expected, c.tol) << c.x;
    }
    EXPECT_NEAR(ReverseAzimuth(0.5), 0.5 + Pi, 1e-15);
    EXPECT_NEAR(ReverseAzimuth(Pi + 0.5), 0.5, 1e-15);
}

TEST(Angles, AngleDiffAndMean) {
    EXPECT_EQ(AngleDiff(0, Pi), Pi);  // exactly pi stays pi
    EXPECT_EQ(AngleDiff(Pi, 0), Pi);
    EXPECT_NEAR(AngleDiff(0.1, 2 * Pi - 0.1), 0.2, 1e-15);
    EXPECT_NEAR(AngleDiff(2 * Pi - 0.1, 0.1), -0.2, 1e-15);
    EXPECT_EQ(AngleDiff(1.0, 1.0), 0.0);

    EXPECT_NEAR(MeanAngle(10.0, 10.001, 0), DmsToRad(10.0005), 1e-15);
    EXPECT_NEAR(MeanAngle(359.0, 1.0, 1), Pi, 1e-14);  // not taken across zero
    EXPECT_NEAR(MeanAngle(0.2, 0.4, 2), 0.3, 1e-15);
}

TEST(Angles, IsDmsText) {
    const struct { const char* text; bool valid; } cases[] = {
        {"359.5959", true}, {"360", false}, {"-1", false}, {"12.6000", false}, {"12.3460", false},
        {"12.3", true}, {"0", true}, {"12.30", true}, {"359.59599", true}, {"360.0000", false},
        // short minute and second fields are leading digits
        {"12.7", false},     // 70 minutes
        {"12.305", true},    // 50 seconds
        {"12.306", false},   // 60 seconds
        {"12.", true},
        // not a number
        {"abc", false}, {"12a", false}, {"1,5", false}, {"12.30.00", false},
        // a cancelled input box is taken as 0
        {"", true}, {"  ", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDmsText(c.text), c.valid) << '"' << c.text << '"';
}

TEST(Angles, RangeAndFaceTests) {
    EXPECT_TRUE(IsAngle0To360(0));
    EXPECT_TRUE(IsAngle0To360(359.9999));
    EXPECT_FALSE(IsAngle0To360(360));
    EXPECT_FALSE(IsAngle0To360(-0.0001));
    EXPECT_FALSE(IsAngle0To360(kNan));

    const struct { double x; bool left; bool expected; } faces[] = {
        {90, true, true}, {270, true, false}, {180, true, true}, {180, false, true},
        {270, false, true}, {90, false, false}, {360, true, false}, {360, false, false},
        {-1, true, false},
    };
    for (const auto& c : faces) {
        EXPECT_EQ(IsZenithOfFace(c.x, c.left), c.expected) << c.x << (c.left ? " left" : " right");
    }
    EXPECT_TRUE(IsZenithTextOfFace("90.3000", true));
    EXPECT_FALSE(IsZenithTextOfFace("270.0000", true));
    EXPECT_TRUE(IsZenithTextOfFace("270.0000", false));
    EXPECT_FALSE(IsZenithTextOfFace("90.7000", true));
    EXPECT_FALSE(IsZenithTextOfFace("abc", true));

    const struct { double value, limit; bool expected; } limits[] = {
        {5, 0, true}, {5, 4, false}, {-1, 10, false}, {4, 4, true}, {5, -1, true}, {0, 3, true},
    };
    for (const auto& c : limits) {
        EXPECT_EQ(WithinLimit(c.value, c.limit), c.expected) << c.value << " / " << c.limit;
    }
}

// Conversions of NaN give NaN (never a NaN through an integer cast).
TEST(Angles, NanStaysNan) {
    EXPECT_TRUE(std::isnan(DmsToDeg(kNan)));
    EXPECT_TRUE(std::isnan(DegToDms(kNan)));
    EXPECT_TRUE(std::isnan(DmsToRad(kNan)));
    EXPECT_TRUE(std::isnan(RadToDms(kNan)));
    EXPECT_TRUE(std::isnan(Normalize2Pi(kNan)));
    EXPECT_TRUE(std::isnan(AngleDiff(kNan, 0)));
    EXPECT_EQ(RadToDmsText(kNan, 4), "Nan");
}
