/*
 * Checks the plane survey computations: inverse from coordinate differences to distance and
 * azimuth, polar and traverse steps, circle and line intersections, three-point resection, slope
 * reduction and a distance sigma. Azimuths run from the +x axis toward +y and stay in [0, 2π), so
 * dx 0, dy 1 gives π/2. In inverse results x holds the distance and y the azimuth. A coor_3 ray or
 * traverse state carries a point in x, y and its azimuth in z. A computation that has no answer
 * reports NoValue in x.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/angles.h"
#include "foundation/plane_geometry.h"

namespace {

// dx and dy are the coordinate differences; dist and az are the expected inverse.
struct InverseCase {
    double dx, dy, dist, az;
};

// A zero vector must give distance 0 and azimuth 0 rather than an undefined angle. The last row
// traces (-3, 4) to distance 5 and azimuth π − acos(0.6), about 2.214.
TEST(PlaneGeometry, DistAzimuthQuadrantsAndZero)
{
    const InverseCase cases[] = {
        {0, 0, 0, 0},
        {1, 0, 1, 0},
        {0, 1, 1, Pi / 2.0},
        {-1, 0, 1, Pi},
        {0, -1, 1, 3.0 * Pi / 2.0},
        {1, -1, std::sqrt(2.0), 7.0 * Pi / 4.0},
        {-3, 4, 5, Pi - std::acos(3.0 / 5.0)},
    };
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        const coor_2 r = DistAzimuth(c.dx, c.dy);
        EXPECT_NEAR(r.x, c.dist, 1e-15);
        EXPECT_NEAR(r.y, c.az, 1e-15);
        EXPECT_GE(r.y, 0.0);
        EXPECT_LT(r.y, TwoPi);
        // AzimuthOf must match the inverse's azimuth bit for bit, not just within tolerance.
        EXPECT_EQ(AzimuthOf(c.dx, c.dy), r.y);
    }
}

// The three entry points, from two points, from four numbers and from two TKorviPoint X/Y fields,
// must agree exactly. The differences (3, 4) give distance 5.
TEST(PlaneGeometry, InverseFormsAgree)
{
    const coor_2 a = InversePoints(coor_2{10, 20}, coor_2{13, 24});
    const coor_2 b = InverseXY(10, 20, 13, 24);
    TKorviPoint p, q;
    p.X = 10;
    p.Y = 20;
    q.X = 13;
    q.Y = 24;
    const coor_2 c = KorviPointsInverse(p, q);
    EXPECT_DOUBLE_EQ(a.x, 5.0);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
}

// From (100, 200) at azimuth π/2 a 10 m leg adds only to y, giving (100, 210).
TEST(PlaneGeometry, PolarPointAndTraverse)
{
    const coor_2 p = PolarPoint(100, 200, Pi / 2.0, 10);
    EXPECT_NEAR(p.x, 100, 1e-12);
    EXPECT_NEAR(p.y, 210, 1e-12);

    // A negative leg walks backwards and carries the reversed azimuth on.
    const coor_3 back = TraverseStep(0, -10, coor_3{0, 0, 0});
    EXPECT_NEAR(back.x, -10, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    EXPECT_NEAR(back.z, Pi, 1e-15);

    // A square walked with right turns closes on its start, azimuths kept in one turn.
    coor_3 s{0, 0, 0};
    // Trace: azimuth 0 steps to (10, 0). Each turn then adds π/2 before stepping, reaching (10,
    // 10), (0, 10) and back to (0, 0), with the azimuth at 3π/2.
    s = TraverseStep(0, 10, s);
    for (int i = 0; i < 3; ++i)
        s = TraverseStep(Pi / 2.0, 10, s);
    EXPECT_NEAR(s.x, 0, 1e-12);
    EXPECT_NEAR(s.y, 0, 1e-12);
    EXPECT_NEAR(s.z, 3.0 * Pi / 2.0, 1e-15);

    // Along the ray, then across to its right.
    const coor_2 o = RayOffsetPoint(5, 2, coor_3{0, 0, 0});
    EXPECT_NEAR(o.x, 5, 1e-12);
    EXPECT_NEAR(o.y, 2, 1e-12);
}

// Centres 10 apart with radii 6 and 8: the foot lies 3.6 along the baseline and the offset is √(36
// − 12.96) = 4.8. The flag picks +y (true) or −y (false) in this layout.
TEST(PlaneGeometry, CircleIntersection)
{
    const coor_2 p1{0, 0}, p2{10, 0};
    const coor_2 left = DistDistIntersection(p1, p2, 6, 8, true);
    EXPECT_NEAR(left.x, 3.6, 1e-12);
    EXPECT_NEAR(left.y, 4.8, 1e-12);
    const coor_2 right = DistDistIntersection(p1, p2, 6, 8, false);
    EXPECT_NEAR(right.x, 3.6, 1e-12);
    EXPECT_NEAR(right.y, -4.8, 1e-12);

    struct NoCross {
        const char* what;
        double r1, r2;
    };
    // Tangent circles (4 + 6 = 10 and 12 − 2 = 10) count as not crossing, just like separate or
    // nested ones.
    const NoCross apart[] = {{"touch outside", 4, 6}, {"apart", 3, 4}, {"inside", 1, 12},
                             {"touch inside", 2, 12}};
    for (const NoCross& c : apart) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(IsNoValue(DistDistIntersection(p1, p2, c.r1, c.r2, true).x));
    }

    // A zero radius returns that circle's own centre, and coincident centres give x 0.
    const coor_2 r1zero = DistDistIntersection(p1, p2, 0, 8, true);
    EXPECT_EQ(r1zero.x, 0);
    EXPECT_EQ(r1zero.y, 0);
    const coor_2 r2zero = DistDistIntersection(p1, p2, 6, 0, true);
    EXPECT_EQ(r2zero.x, 10);
    const coor_2 same = DistDistIntersection(p1, p1, 6, 8, true);
    EXPECT_EQ(same.x, 0);
}

// The crossing is taken between the full lines, so it may lie behind a start point. In the
// diagonal row, (5, 5) lies backwards from (0, 10) along 3π/4. Parallel directions give (0, 0)
// instead of NoValue.
TEST(PlaneGeometry, RayIntersection)
{
    struct Case {
        const char* what;
        coor_3 a, b;
        double x, y;
    };
    const Case cases[] = {
        {"north-going ray meets an east-going one", {5, 0, Pi / 2.0}, {0, 3, 0}, 5, 3},
        {"the second along y", {0, 3, 0}, {5, 0, 3.0 * Pi / 2.0}, 5, 3},
        {"both along y", {0, 0, Pi / 2.0}, {1, 0, Pi / 2.0}, 0, 0},
        {"same azimuth", {0, 0, 0.3}, {5, 1, 0.3}, 0, 0},
        {"diagonals", {0, 0, Pi / 4.0}, {0, 10, 3.0 * Pi / 4.0}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const coor_2 r = RayIntersection(c.a, c.b);
        EXPECT_NEAR(r.x, c.x, 1e-9);
        EXPECT_NEAR(r.y, c.y, 1e-9);
    }
}

// Builds the angles a real station at (1000, 2000) would observe between consecutive targets,
// normalised into [0, 2π). The resection must then recover that station within a micrometre.
TEST(PlaneGeometry, ThreePointResectionFindsTheStation)
{
    const coor_2 station{1000.0, 2000.0};
    const coor_2 p1{1500.0, 1800.0}, p2{1600.0, 2300.0}, p3{900.0, 2700.0};
    const double az1 = InversePoints(station, p1).y;
    const double az2 = InversePoints(station, p2).y;
    const double az3 = InversePoints(station, p3).y;
    const double a1 = Normalize2Pi(az2 - az1);
    const double a2 = Normalize2Pi(az3 - az2);
    const coor_2 r = ThreePointAngleSolve(p1, p2, p3, a1, a2);
    EXPECT_NEAR(r.x, station.x, 1e-6);
    EXPECT_NEAR(r.y, station.y, 1e-6);
}

// Zenith is given in degrees. The horizontal distance is S·sin z, and the height difference is
// S·cos z plus the offset plus hd²/(2·6371000). For example 200 m at 60° gives hd ≈ 173.2 and hd²
// = 30000. Zeniths above 180 fold to 360 − z, so 270 acts as 90 and 300 as 60.
TEST(PlaneGeometry, SlopeReduce)
{
    struct Case {
        double S, zenith, offset, hd, dh;
    };
    const double curv = 10000.0 / 2.0 / 6371000.0;
    const Case cases[] = {
        {100, 90.0, 0, 100, curv},
        {100, 270.0, 0, 100, curv},  // face right folds back
        {100, 90.0, 1.5, 100, curv + 1.5},
        {200, 60.0, 0, 200 * std::sin(Pi / 3.0),
         200 * std::cos(Pi / 3.0) + 30000.0 / 2.0 / 6371000.0},
        {200, 300.0, 0, 200 * std::sin(Pi / 3.0),
         200 * std::cos(Pi / 3.0) + 30000.0 / 2.0 / 6371000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zenith " << c.zenith);
        const coor_2 r = SlopeReduce(c.S, c.zenith, c.offset);
        EXPECT_NEAR(r.x, c.hd, 1e-9);
        EXPECT_NEAR(r.y, c.dh, 1e-9);
    }
}

// With a distance of 1000 the second term equals its coefficient. Mode 1 adds the two terms (2 + 2
// = 4), mode 0 takes the root of their squares (√(9 + 16) = 5), and mode 7 gives 0.
TEST(PlaneGeometry, DistanceSigma)
{
    EXPECT_DOUBLE_EQ(DistanceSigma(2, 2, 1000, 1), 4.0);
    EXPECT_DOUBLE_EQ(DistanceSigma(3, 4, 1000, 0), 5.0);
    EXPECT_EQ(DistanceSigma(1, 1, 1, 7), 0.0);
}

}  // namespace
