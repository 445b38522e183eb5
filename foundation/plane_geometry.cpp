/*
 * Plane survey geometry in radians. An azimuth is measured from the x axis toward y and lies in
 * 0..2π. DistAzimuth is the core inverse, giving (distance, azimuth). The other inverse calls
 * reduce to it, and the intersection solvers use it for baselines. The forward calls PolarPoint,
 * TraverseStep and RayOffsetPoint return coordinates instead. SlopeReduce and DistanceSigma
 * convert measured slope distances and their error terms.
 */
#include "foundation/plane_geometry.h"

#include <cmath>

#include "foundation/angles.h"

namespace {

constexpr double HalfPi = Pi / 2.0;
constexpr double ThreeHalfPi = 3.0 * Pi / 2.0;
constexpr double EarthRadius = 6371000.0;

bool RunsAlongY(double az)
{
    // At these azimuths tan has no finite value, so RayIntersection treats such rays as the
    // vertical lines x = const.
    return std::fabs(az - HalfPi) < 1e-9 || std::fabs(az - ThreeHalfPi) < 1e-9;
}

}  // namespace

coor_2 DistAzimuth(double dx, double dy)
{
    const double d = std::sqrt(dx * dx + dy * dy);
    // Coincident points give azimuth 0, which avoids dividing by zero.
    if (d == 0.0)
        return coor_2{0.0, 0.0};
    double az = std::acos(dx / d);
    // acos covers only 0..π, so a negative dy mirrors the angle. For dx=0, dy=-1, acos gives π/2,
    // which becomes 3π/2.
    if (dy < 0.0)
        az = TwoPi - az;
    return coor_2{d, az};
}

double AzimuthOf(double dx, double dy) { return DistAzimuth(dx, dy).y; }

coor_2 InversePoints(coor_2 p1, coor_2 p2) { return DistAzimuth(p2.x - p1.x, p2.y - p1.y); }

coor_2 InverseXY(double x1, double y1, double x2, double y2)
{
    return DistAzimuth(x2 - x1, y2 - y1);
}

coor_2 KorviPointsInverse(const TKorviPoint& a, const TKorviPoint& b)
{
    return InversePoints(KorviPointXY(a), KorviPointXY(b));
}

coor_2 PolarPoint(double x0, double y0, double az, double D)
{
    return coor_2{x0 + D * std::cos(az), y0 + D * std::sin(az)};
}

coor_3 TraverseStep(double angle, double D, coor_3 state)
{
    double az = Normalize2Pi(state.z + angle);
    const double x = state.x + D * std::cos(az);
    const double y = state.y + D * std::sin(az);
    // With a negative D the point moves backwards, and the returned azimuth is turned by π so it
    // points the way travelled. From azimuth 0 with D=-5, x drops by 5 and the azimuth becomes π.
    if (D < 0.0)
        az = Normalize2Pi(az + Pi);
    return coor_3{x, y, az};
}

coor_2 RayOffsetPoint(double along, double across, coor_3 ray)
{
    const coor_3 s1 = TraverseStep(0.0, along, ray);
    // The across offset is taken at +π/2 from s1's azimuth, which is already reversed when along
    // is negative.
    const coor_3 s2 = TraverseStep(HalfPi, across, s1);
    return coor_2{s2.x, s2.y};
}

coor_2 DistDistIntersection(coor_2 p1, coor_2 p2, double r1, double r2, bool side)
{
    const coor_2 none{NoValue(), NoValue()};
    const coor_2 inv = InversePoints(p1, p2);
    const double D = inv.x;
    // A zero baseline or a zero r1 gives p1; otherwise a zero r2 gives p2.
    if (D * r1 * r2 == 0.0) {
        if (D == 0.0 || r1 == 0.0)
            return p1;
        return p2;
    }
    // Circles that do not meet, or only touch, give the NoValue pair.
    if (r1 + r2 <= D || std::fabs(r2 - r1) >= D)
        return none;
    // Law of cosines at p1. For p1 (0,0), p2 (10,0) and r1=r2=10, the cosine is 0.5 and alpha is
    // π/3. With side true the result is (5, 8.66).
    const double alpha = std::acos((r1 * r1 + D * D - r2 * r2) / (2.0 * r1 * D));
    const double dir = side ? inv.y + alpha : inv.y - alpha;
    return RayOffsetPoint(r1, 0.0, coor_3{p1.x, p1.y, dir});
}

coor_2 RayIntersection(coor_3 a, coor_3 b)
{
    coor_2 r{0.0, 0.0};
    const bool aAlongY = RunsAlongY(a.z);
    const bool bAlongY = RunsAlongY(b.z);
    if (aAlongY) {
        // Two vertical rays are parallel and give (0,0).
        if (bAlongY)
            return r;
        r.x = a.x;
        r.y = b.y + std::tan(b.z) * (a.x - b.x);
        return r;
    }
    if (bAlongY) {
        r.x = b.x;
        r.y = a.y + std::tan(a.z) * (b.x - a.x);
        return r;
    }
    const double ta = std::tan(a.z);
    const double tb = std::tan(b.z);
    if (std::fabs(ta - tb) < 1e-9)
        return r;
    // Solves a.y + ta(x-a.x) = b.y + tb(x-b.x) for x.
    r.x = (b.y - a.y + ta * a.x - tb * b.x) / (ta - tb);
    r.y = a.y + ta * (r.x - a.x);
    return r;
}

coor_2 ThreePointAngleSolve(coor_2 p1, coor_2 p2, coor_2 p3, double a1, double a2)
{
    const coor_2 i23 = InversePoints(p2, p3);
    const coor_2 i21 = InversePoints(p2, p1);
    const double d23 = i23.x, az23 = i23.y;
    const double d21 = i21.x, az21 = i21.y;
    const double theta = az21 - az23;
    const double N = (d23 / std::sin(a2)) * std::cos(a2) + (d21 / std::sin(a1)) * std::cos(theta + a1);
    const double M = (d21 / std::sin(a1)) * std::sin(theta + a1) - d23;
    // atan keeps gamma in -π/2..π/2. The point lies L from p2, at gamma off the direction to p3.
    const double gamma = std::atan(M / N);
    const double L = d23 * std::sin(gamma + a2) / std::sin(a2);
    return PolarPoint(p2.x, p2.y, az23 + gamma, L);
}

coor_2 SlopeReduce(double S, double zenith, double offset)
{
    double z = Normalize2Pi(DmsToRad(zenith));
    // A zenith past π is mirrored, so 270° is reduced as 90°.
    if (z > Pi)
        z = TwoPi - z;
    const double hd = S * std::sin(z);
    // Adds the curvature term hd²/(2R), which is about 0.078 for hd=1000, then the offset.
    const double dh = S * std::cos(z) + (hd * hd / 2.0) / EarthRadius + offset;
    return coor_2{hd, dh};
}

double DistanceSigma(double a, double b, double D, std::uint8_t mode)
{
    // b scales per 1000 units of D. For a=2, b=2, D=1000, mode 1 gives 4, mode 0 gives about 2.83,
    // and any other mode gives 0.
    const double dist = b * D / 1000.0;
    if (mode == 1)
        return a + dist;
    if (mode == 0)
        return std::sqrt(a * a + dist * dist);
    return 0.0;
}
