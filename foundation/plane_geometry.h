#pragma once
// Plane coordinate geometry: x points north, y east; azimuths are radians clockwise from
// +x, so the point at distance D and azimuth az from (x0, y0) is
// (x0 + D cos az, y0 + D sin az). Rays and traverse states are coor_3 {x, y, azimuth}.

#include <cstdint>

#include "foundation/value_types.h"

// {distance, azimuth in [0, 2pi)}; azimuth 0 for a zero distance.
coor_2 DistAzimuth(double dx, double dy);
double AzimuthOf(double dx, double dy);
coor_2 InversePoints(coor_2 p1, coor_2 p2);
coor_2 InverseXY(double x1, double y1, double x2, double y2);
coor_2 KorviPointsInverse(const TKorviPoint& a, const TKorviPoint& b);

coor_2 PolarPoint(double x0, double y0, double az, double D);
// Turns by angle, walks D; a negative D walks backwards and reverses the carried azimuth.
coor_3 TraverseStep(double angle, double D, coor_3 state);
// along the ray, then across at a right angle to the right.
coor_2 RayOffsetPoint(double along, double across, coor_3 ray);

// Where the circles of radius r1 about p1 and r2 about p2 meet, left (side set) or right
// of the line p1-p2 seen from p1. Circles that do not cross give NoValue in x (and y).
coor_2 DistDistIntersection(coor_2 p1, coor_2 p2, double r1, double r2, bool side);
// The crossing of two rays; (0, 0) for parallel rays.
coor_2 RayIntersection(coor_3 a, coor_3 b);
// Three-point resection: a1 is the angle seen between p1 and p2, a2 between p2 and p3.
coor_2 ThreePointAngleSolve(coor_2 p1, coor_2 p2, coor_2 p3, double a1, double a2);

// {horizontal distance, height difference} of slope distance S (m) at zenith (d.mmss),
// with the earth's curvature and offset (m) added to the height difference.
coor_2 SlopeReduce(double S, double zenith, double offset);
// mode 1: a + b D/1000; mode 0: sqrt(a^2 + (b D/1000)^2); otherwise 0. a in mm, b in ppm,
// D in m, result in mm.
double DistanceSigma(double a, double b, double D, std::uint8_t mode);
