/*
 * Checks the target lookups. FindTargetInResults finds a target by name, ignoring letter case, in
 * one result section and returns found 0 with its horizontal distance and height difference, or -1
 * with zeros. FindTargetInStations gathers those pairs for a target from every file of one station
 * in a survey folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/target_lookup.h"
#include "tests/records/scratch_folder.h"

namespace {

using Lines = std::vector<std::string>;

TEST(TargetLookup, InOneResultSection) {
    // The lookup returns the eighth and ninth fields of a line; a line that stops at the direction
    // fields, like the first P1, or has empty fields, like P3, gives nothing.
    const Lines section = {
        "@S",
        "P1,10.000000,2,90.000000,2,100.0000,2",           // direction only: nothing to compare
        "",
        "p1,10.000000,2,90.000000,2,100.0020,2,99.9990,-0.1234,2",
        "P2,20.000000,2,90.000000,2,50.0000,2,49.9990,0.5000,2",
        "P3,30.000000,2,,,,",
    };
    // found is 0 when a result line matched and -1 otherwise; hd and dh are then 0.
    struct Case {
        const char* target;
        int found;
        double hd, dh;
    };
    const Case cases[] = {
        {"P1", 0, 99.999, -0.1234},  // the later line with a distance, letter case ignored
        {"p2", 0, 49.999, 0.5},
        {"P3", -1, 0, 0},
        {"S", -1, 0, 0},              // the mark line is not a result line
        {"P4", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const TtargetResult r = FindTargetInResults(c.target, section);
        EXPECT_EQ(c.found, r.found);
        EXPECT_DOUBLE_EQ(c.hd, r.horizDistance);
        EXPECT_DOUBLE_EQ(c.dh, r.heightDiff);
    }
    // An empty section finds nothing.
    EXPECT_EQ(-1, FindTargetInResults("P1", {}).found);
}

// A smallest station file: the station line, its header lines, one target, the result mark and one
// result line.
Lines StationFile(const std::string& station, const std::string& resultLine) {
    return {"*" + station, "CONTROL,,,,0,0,0,0", ",", "", "1:P", "@" + station, resultLine};
}

TEST(TargetLookup, OverTheFilesOfAStation) {
    ScratchFolder survey;
    survey.Write("A.TXT", StationFile("A", "P,1.000000,1,90.000000,1,100.0000,1,100.0000,1.0000,1"));
    survey.Write("a.dat", StationFile("a", "P,1.000000,1,90.000000,1,100.0100,1,100.0100,1.0100,1"));
    survey.Write("A.1", StationFile("A", "Q,1.000000,1,90.000000,1,5.0000,1,5.0000,0.0000,1"));  // no P
    survey.Write("A_2.TXT", StationFile("A_2", "P,1.000000,1,90.000000,1,200.0000,1,200.0000,2.0000,1"));
    survey.Write("B.TXT", StationFile("B", "P,1.000000,1,90.000000,1,300.0000,1,300.0000,3.0000,1"));
    survey.MakeFolder("A.OLD");  // a folder named like a station file
    // A hand edit left a letter in a distance: it gives nothing rather than 0.
    survey.Write("A.2", StationFile("A", "P,1.000000,1,90.000000,1,100.0000,1,1OO.0000,1.0000,1"));

    // Station "a" and target "p" match A.TXT and a.dat by name regardless of case. A.1 holds no P,
    // and A.2's distance does not parse. A_2.TXT and B.TXT belong to other stations, and the
    // folder A.OLD is passed over, so exactly two pairs come back.
    coor_2s found = FindTargetInStations("a", "p", survey.Path());
    ASSERT_EQ(2u, found.size());
    // Sorted by distance, so the checks do not depend on the order in which the files are read.
    std::sort(found.begin(), found.end(), [](const coor_2& l, const coor_2& r) { return l.x < r.x; });
    EXPECT_DOUBLE_EQ(100.0, found[0].x);
    EXPECT_DOUBLE_EQ(1.0, found[0].y);
    EXPECT_DOUBLE_EQ(100.01, found[1].x);
    EXPECT_DOUBLE_EQ(1.01, found[1].y);

    EXPECT_TRUE(FindTargetInStations("C", "P", survey.Path()).empty());
    // A folder path that does not exist gives an empty result.
    EXPECT_TRUE(FindTargetInStations("A", "P", survey.File("missing")).empty());
}

}  // namespace
