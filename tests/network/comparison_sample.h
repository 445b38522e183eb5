#pragma once
// Two hand-made stations for the comparison tests. Station A's system is the reference;
// station B stands at A's point B with its x axis turned by -90 degrees, so every point
// of B's system is (y - yB, -(x - xB)) of A's. Four points carry plane coordinates in
// both stations (the stations A and B themselves, P1 and P2); N was seen only in height
// from B and only by direction from A.
#include <cmath>
#include <string>

#include "foundation/value_types.h"

namespace comparison_sample {

inline TKorviPoint Point(const std::string& name, double x, double y, std::uint8_t code) {
    TKorviPoint p;
    p.name = name;
    p.X = x;
    p.Y = y;
    p.code = code;
    return p;
}

// B's system from A's, exactly.
inline coor_2 ToB(double x, double y) { return coor_2{y - 35.0, -(x - 120.0)}; }

inline TKorviPoints StationA() {
    return {Point("A", 0.0, 0.0, 77), Point("B", 120.0, 35.0, 70), Point("P1", 60.0, 140.0, 70),
            Point("N", 0.0, 0.0, 0), Point("P2", -40.0, 90.0, 70)};
}

// Station B with small misfits (metres) on three points, and extra moved onto P2's x.
inline TKorviPoints StationB(double extraP2x = 0.0) {
    const coor_2 a = ToB(0.0, 0.0);
    const coor_2 p1 = ToB(60.0, 140.0);
    const coor_2 p2 = ToB(-40.0, 90.0);
    TKorviPoint n = Point("N", 0.0, 0.0, 7);
    n.Z = 1.2;
    return {Point("B", 0.0, 0.0, 77), Point("P1", p1.x, p1.y - 0.001, 70), n,
            Point("A", a.x + 0.002, a.y, 70), Point("P2", p2.x + 0.0015 + extraP2x, p2.y, 70)};
}

}  // namespace comparison_sample
