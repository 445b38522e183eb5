/*
 * Checks PointsToLibraryLines against exact text. The title and point names come out upper-cased,
 * and a name longer than 14 characters is cut. X and Y carry four decimals and Z five, and remarks
 * keep their case. An empty title writes no title line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/library_lines.h"
#include "tests/records/line_compare.h"

namespace {

// Builds a point field by field for the table below.
TKorviPoint Point(const char* name, double x, double y, double z, std::uint8_t code, const char* remark) {
    TKorviPoint p;
    p.name = name;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.code = code;
    p.remark = remark;
    return p;
}

TEST(LibraryLines, HeaderAndPointLines) {
    const TKorviPoints points = {
        Point("stn_a", 1000.0, 2000.0, 50.123456, 77, "S9 2024-03-05"),
        Point("p1点", 1100.12345, -0.00004, 0.0, 70, ""),
        Point("ABCDEFGHIJKLMN点X", 1.0, 2.0, 3.0, 7, "remark kept As Is"),
    };
    EXPECT_TRUE(SameLines({"ZELVO POINT COORDINATES LIB,VER1.00", "STN_A,1000.0000,2000.0000,50.12346,77,S9 2024-03-05",
                           "P1点,1100.1235,-0.0000,0.00000,70,", "ABCDEFGHIJKLMN,1.0000,2.0000,3.00000,7,remark kept As Is"},
                          PointsToLibraryLines("Zelvo point coordinates lib,Ver1.00", points)));
    EXPECT_TRUE(SameLines({"P1点,1100.1235,-0.0000,0.00000,70,"}, PointsToLibraryLines("", {points[1]})));
}

}  // namespace
