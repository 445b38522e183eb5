#pragma once
// The misclosures of a closed loop or a connecting traverse walked through the plane
// network store (TplaneNetAdjust::LoopClosure, TplaneNetAdjust::TraverseMisclosure), and
// the angular limit by grade.
//
// A closed loop is listed with its first two points repeated at its end (p0, p1, ..., pk,
// p0, p1); any other list is a connecting traverse A, B, ..., C, D whose first two and
// last two points are known points.
#include <cstdint>

// The four misclosures.
struct TtraverseClosure {
    double fx = 0.0;  // metres
    double fy = 0.0;  // metres
    double fa = 0.0;  // radians, in (-pi, pi]
    double fh = 0.0;  // metres
};

// 2 x m x sqrt(stations) in arcseconds, m = GradeAngleSigma(gradeCode); stations is the
// number of angles used, the list length minus 2.
double AngleClosureLimit(std::uint8_t gradeCode, int stations);

// The angular misclosure (arcseconds) keeps within the limit: |fa| < limit.
bool AngleClosureWithin(double faSeconds, double limit);
