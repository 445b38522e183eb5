// The point coordinate library: reading it, adding a run's station group, keeping a file
// of another header aside, and moving a library group into the current set-up.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "foundation/plane_geometry.h"
#include "measuring/coord_lib.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) { return std::string(RONDAVO_TEST_DATA) + "/measuring/" + name; }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    std::ostringstream diff;
    const std::size_t n = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<none>";
        const std::string a = i < actual.size() ? actual[i] : "<none>";
        if (e != a) diff << "line " << i + 1 << "\n  expected: " << e << "\n  actual:   " << a << "\n";
    }
    EXPECT_TRUE(diff.str().empty()) << diff.str();
}

// A project with the station file of STN_A in SURVEY.
struct Project {
    Project()
    {
        fs::create_directories(fs::path(dir.path()) / "SURVEY");
        fs::copy_file(Fixture("learn_station_STN_A"), stationFile);
    }
    std::string Library() const { return dir.file(CoordLibFileName); }

    TempDir dir;
    std::string stationFile = dir.file("SURVEY/STN_A");
};

TKorviPoint Point(const std::string& name, double x, double y, double z, std::uint8_t code)
{
    TKorviPoint p;
    p.name = name;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.code = code;
    return p;
}

// The group's points as a similarity transformation would put them: scale m, rotation
// theta (radians, from X towards Y), then the shift.
TKorviPoints Similar(const TKorviPoints& points, double m, double theta, double dx, double dy, double dz,
                     std::uint8_t code)
{
    TKorviPoints out;
    for (const TKorviPoint& p : points)
        out.push_back(Point(p.name.str(), dx + m * (p.X * std::cos(theta) - p.Y * std::sin(theta)),
                            dy + m * (p.X * std::sin(theta) + p.Y * std::cos(theta)), p.Z + dz, code));
    return out;
}

}  // namespace

TEST(CoordLib, UpdatePutsTheRunsGroupAfterGroupZeroAndBeforeTheOlderGroups)
{
    Project p;
    fs::copy_file(Fixture("learn_lib_old.txt"), p.Library());

    const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");

    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.movedAside, "");
    // Group 0 (a point before any group line) first, the new STN_A group, then the older
    // STN_A and STN_B groups; a direction without a distance gives a point of code 0.
    ExpectSameLines(LoadListIfExists(p.Library()), LoadListIfExists(Fixture("learn_lib_updated.txt")));
    const std::string bytes = Bytes(p.Library());
    EXPECT_NE(bytes.find("ZELVO POINT COORDINATES LIB,Ver1.00\r\nBM1,"), std::string::npos);

    // The file reads back as it was written.
    const TSubNetCoords groups = ReadCoordLib(p.Library());
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].name, "");
    EXPECT_EQ(groups[0].points.size(), 2u);
    EXPECT_EQ(groups[1].name, "STN_A");
    EXPECT_EQ(groups[1].points.size(), 5u);
    EXPECT_EQ(groups[2].name, "STN_A");
    EXPECT_EQ(groups[3].name, "STN_B");
}

TEST(CoordLib, HeaderIsTheFirstFieldExactlyWithAByteOrderMarkIgnored)
{
    const struct {
        std::string header;
        bool reads;
    } cases[] = {
        {"ZELVO POINT COORDINATES LIB,Ver1.00", true},
        {"ZELVO POINT COORDINATES LIB,Ver2.10", true},
        {"ZELVO POINT COORDINATES LIB", true},
        {"\xEF\xBB\xBFZELVO POINT COORDINATES LIB,Ver1.00", true},
        {"zelvo point coordinates lib,Ver1.00", false},
        {"Zelvo Point Coordinates Lib,Ver1.00", false},
        {" ZELVO POINT COORDINATES LIB,Ver1.00", false},
        {"ZELVO POINT COORDINATES", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const TSubNetCoords groups = CoordLibFromLines({c.header, "stn_c", "p1,1,2,3,77,"});
        if (c.reads) {
            ASSERT_EQ(groups.size(), 2u);
            EXPECT_EQ(groups[1].name, "STN_C");
            EXPECT_EQ(groups[1].points[0].name, "P1");
        } else {
            EXPECT_TRUE(groups.empty());
        }
    }
    TempDir dir;
    EXPECT_TRUE(ReadCoordLib(dir.file(CoordLibFileName)).empty());
}

TEST(CoordLib, PointFieldsCodesAndCutsAsRead)
{
    std::string fault;
    const TSubNetCoords groups = CoordLibFromLines({
        "ZELVO POINT COORDINATES LIB,Ver1.00",
        "  ",
        "G1",
        "A,1.5,-2.25,x,77,remark, with a comma",
        "B,,,,7,",
        "C,0,0,0, 70 ,",
        "D,0,0,0,300,",
        "E,0,0,0,7.5,",
        "F,0,0,0,,",
        "点名点名点名X,0,0,0,77," + std::string(90, 'r'),
        ",9,9,9,77,",
    }, &fault);
    ASSERT_EQ(groups.size(), 2u);
    const TKorviPoints& p = groups[1].points;
    ASSERT_EQ(p.size(), 7u);
    // A coordinate that is no number, read as 0, would be fitted and learned: the point
    // knows no coordinate, as with a code that is no whole number of a byte. The first
    // such line is named.
    EXPECT_EQ(fault, "line 4: \"x\" is not a valid number for Z");
    EXPECT_EQ(p[0].X, 0.0);
    EXPECT_EQ(p[0].Z, 0.0);
    // The remark is the rest of the line.
    EXPECT_EQ(p[0].remark, "remark, with a comma");
    const std::uint8_t codes[] = {0, 0, 70, 0, 0, 0, 77};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p[i].code, codes[i]) << p[i].name.str();
    // 16 bytes hold five whole characters of three bytes; the cut never splits one.
    EXPECT_EQ(p[6].name, "点名点名点");
    EXPECT_EQ(p[6].remark.size(), 80u);
}

// A hand edit left letters in a coordinate: rewritten with the new group, the line would
// hold 0 for good. The library is left as it is, and the file and the line are told.
// Without such a line, a remark with a comma is written back whole.
TEST(CoordLib, UpdateLeavesALibraryWithALineOfLettersAsItIs)
{
    Project p;
    std::vector<std::string> lib = LoadListIfExists(Fixture("learn_lib_old.txt"));
    ASSERT_EQ(lib.at(2), "p9,12.3,-4,0.5,7,");
    lib[1] = "BM1,500.0000,600.0000,10.00000,77,control mark, south wall";
    ASSERT_TRUE(WriteLinesFile(p.Library(), lib));
    ASSERT_TRUE(UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A").written);
    EXPECT_EQ(LoadListIfExists(p.Library()).at(1), "BM1,500.0000,600.0000,10.00000,77,control mark, south wall");

    for (const std::string broken : {"p9,12.3,-4,O.5,7,", "p9,12.3,,0.5,7,", "p9,12.3,-4,0.5,7x,"}) {
        SCOPED_TRACE(broken);
        lib[2] = broken;
        ASSERT_TRUE(WriteLinesFile(p.Library(), lib));
        const std::string before = Bytes(p.Library());
        const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.unreadable.rfind(p.Library() + ", line 3: ", 0), 0u) << outcome.unreadable;
        EXPECT_EQ(outcome.unwritten, "");
        EXPECT_EQ(outcome.movedAside, "");
        EXPECT_EQ(Bytes(p.Library()), before);
        std::string fault;
        ReadCoordLib(p.Library(), &fault);
        EXPECT_EQ(fault, outcome.unreadable);
    }
}

// The station file's result line edited into letters: its points would enter the library
// with 0 for the value. Nothing is written, and the station file and its line are told.
TEST(CoordLib, UpdateTakesNoGroupFromAResultLineThatHoldsNoNumber)
{
    Project p;
    fs::copy_file(Fixture("learn_lib_old.txt"), p.Library());
    const std::string before = Bytes(p.Library());
    std::vector<std::string> station = LoadListIfExists(p.stationFile);
    const auto at = std::find(station.begin(), station.end(), "B,90.000000,2,90.300000,2,50.0010,2,50.0000,-0.2500,2");
    ASSERT_NE(at, station.end());
    *at = "B,90.000000,2,90.300000,2,50.0010,2,5O.0000,-0.2500,2";
    ASSERT_TRUE(WriteLinesFile(p.stationFile, station));
    const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.unwritten, p.stationFile + ", line " + std::to_string(at - station.begin() + 1) +
                                     ": \"5O.0000\" is not a valid number for the horizontal distance");
    EXPECT_EQ(Bytes(p.Library()), before);
}

// A station named with a comma: its group line would read back as a point line.
TEST(CoordLib, AGroupNameWithACommaStaysAGroupLine)
{
    Project p;
    ASSERT_TRUE(UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN,A").written);
    const TSubNetCoords groups = ReadCoordLib(p.Library());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].points.empty());
    EXPECT_EQ(groups[1].name, "STN_A");
    EXPECT_EQ(groups[1].points.size(), 5u);
}

TEST(CoordLib, AForeignFileIsKeptAsideUnderTheFirstFreeNumber)
{
    Project p;
    const std::string foreign = "zelvo point coordinates lib,Ver1.00\r\nSTN_B\r\nSTN_B,0.0000,0.0000,0.00000,77,\r\n";
    WriteBytes(p.Library(), foreign);
    WriteBytes(p.Library() + "1", "taken");

    const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");

    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.movedAside, p.Library() + "2");
    EXPECT_EQ(Bytes(p.Library() + "2"), foreign);
    EXPECT_EQ(Bytes(p.Library() + "1"), "taken");
    const std::vector<std::string> lines = LoadListIfExists(p.Library());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "ZELVO POINT COORDINATES LIB,Ver1.00");
    EXPECT_EQ(lines[1], "STN_A");
}

TEST(CoordLib, AnEditorsByteOrderMarkKeepsTheGroupsAndAnEmptyFileIsWrittenOver)
{
    {
        Project p;
        WriteBytes(p.Library(), "\xEF\xBB\xBFZELVO POINT COORDINATES LIB,Ver1.00\r\nSTN_B\r\nQ,1.0000,2.0000,3.00000,77,\r\n");
        const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.movedAside, "");
        const std::vector<std::string> lines = LoadListIfExists(p.Library());
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[0], "ZELVO POINT COORDINATES LIB,Ver1.00");
        EXPECT_EQ(lines[7], "STN_B");
        EXPECT_EQ(lines[8], "Q,1.0000,2.0000,3.00000,77,");
    }
    {
        Project p;
        WriteBytes(p.Library(), "\r\n  \r\n");
        const TCoordLibUpdate outcome = UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "STN_A");
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.movedAside, "");
        EXPECT_FALSE(fs::exists(p.Library() + "1"));
    }
}

TEST(CoordLib, NoUpdateWithoutTheWrittenStationFile)
{
    Project p;
    fs::copy_file(Fixture("learn_lib_old.txt"), p.Library());
    const std::string before = Bytes(p.Library());

    EXPECT_FALSE(UpdateCoordinateLibrary(p.dir.path(), p.dir.file("SURVEY/STN_A.1"), "STN_A").written);
    EXPECT_FALSE(UpdateCoordinateLibrary(p.dir.path(), "", "STN_A").written);
    EXPECT_FALSE(UpdateCoordinateLibrary("", p.stationFile, "STN_A").written);
    // A station file without a result section has nothing to give.
    WriteBytes(p.dir.file("SURVEY/EMPTY"), "*EMPTY\r\nCONTROL\r\n");
    EXPECT_FALSE(UpdateCoordinateLibrary(p.dir.path(), p.dir.file("SURVEY/EMPTY"), "EMPTY").written);
    EXPECT_EQ(Bytes(p.Library()), before);

    // Without a library a new one holds the header and the station's group; the group is
    // named by the file's station line when no name is given.
    fs::remove(p.Library());
    EXPECT_TRUE(UpdateCoordinateLibrary(p.dir.path(), p.stationFile, "").written);
    const std::vector<std::string> lines = LoadListIfExists(p.Library());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "STN_A");
}

TEST(CoordLib, TwoCommonPointsFitShiftAndRotationWithTheScaleHeld)
{
    // The library group, longer by 1:10000 than the set-up sees it: with two common points
    // the scale stays 1, so the group keeps its own distances.
    const TKorviPoints group = {Point("STN_A", 0, 0, 0, 77), Point("A", 100.01, 0, 1.5, 77),
                                Point("B", 30, 40, -0.25, 77), Point("D", 0, -80, 0, 70),
                                Point("E", 20, -20, 0.5, 7)};
    const TKorviPoints local = {Point("STN_A", 0, 0, 0, 88), Point("A", 0, 100, 1.7, 88), Point("B", 5, 5, 0, 0)};

    int count = -1;
    const TKorviPoints moved = TransformGroupToStation(count, local, group);

    ASSERT_EQ(moved.size(), group.size());
    EXPECT_EQ(count, 3);
    const std::uint8_t codes[] = {77, 77, 77, 0, 0};
    for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i].code, codes[i]) << moved[i].name.str();
    // Turned by 90 degrees; the shift splits the 1 cm between the two points.
    EXPECT_NEAR(moved[0].X, 0.0, 1e-6);
    EXPECT_NEAR(moved[0].Y, -0.005, 1e-6);
    EXPECT_NEAR(moved[1].X, 0.0, 1e-6);
    EXPECT_NEAR(moved[1].Y, 100.005, 1e-6);
    const coor_2 sb = InverseXY(moved[0].X, moved[0].Y, moved[2].X, moved[2].Y);
    EXPECT_NEAR(sb.x, 50.0, 1e-9);
    // Heights move by the mean difference of the common points: (0 + 0.2) / 2.
    EXPECT_NEAR(moved[2].Z, -0.15, 1e-12);
    // Points that are not of the fitted kind keep their values.
    EXPECT_EQ(moved[3].X, 0.0);
    EXPECT_EQ(moved[3].Y, -80.0);
}

TEST(CoordLib, FourCommonPointsAlsoFitTheScale)
{
    const TKorviPoints common = {Point("S", 0, 0, 0, 77), Point("P1", 100, 0, 1, 77), Point("P2", 0, 80, 2, 77),
                                 Point("P3", -60, -60, 3, 77)};
    TKorviPoints group = common;
    group.push_back(Point("FAR", 700, 700, 5, 77));
    const double m = 1.0005, theta = 0.6, dx = 12.5, dy = -7.25;
    const TKorviPoints truth = Similar(group, m, theta, dx, dy, 0.3, 88);

    for (std::size_t n : {4u, 3u}) {
        SCOPED_TRACE(n);
        const TKorviPoints local(truth.begin(), truth.begin() + static_cast<std::ptrdiff_t>(n));
        int count = 0;
        const TKorviPoints moved = TransformGroupToStation(count, local, group);
        EXPECT_EQ(count, 5);
        const double off = std::hypot(moved[4].X - truth[4].X, moved[4].Y - truth[4].Y);
        if (n == 4) {
            for (std::size_t i = 0; i < moved.size(); ++i) {
                EXPECT_NEAR(moved[i].X, truth[i].X, 2e-4) << i;
                EXPECT_NEAR(moved[i].Y, truth[i].Y, 2e-4) << i;
                EXPECT_NEAR(moved[i].Z, truth[i].Z, 1e-9) << i;
            }
        } else {
            // Held at 1, 990 m from the station miss the 1:2000 of the scale.
            EXPECT_GT(off, 0.3);
        }
    }
}

TEST(CoordLib, AFitThatFailsTransformsNothing)
{
    const TKorviPoints group = {Point("STN_A", 0, 0, 0, 77), Point("A", 100, 0, 1.5, 77), Point("B", 30, 40, 0, 77)};
    const struct {
        const char* what;
        TKorviPoints local;
    } cases[] = {
        {"one common point", {Point("STN_A", 0, 0, 0, 88), Point("X", 0, 100, 0, 88)}},
        {"common points of another kind", {Point("STN_A", 0, 0, 0, 88), Point("A", 0, 100, 0, 80)}},
        // Both at the origin: no rotation can be fitted, the engine refuses.
        {"coinciding points", {Point("STN_A", 0, 0, 0, 88), Point("A", 0, 0, 0, 88)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int count = -1;
        const TKorviPoints moved = TransformGroupToStation(count, c.local, group);
        EXPECT_EQ(count, 0);
        ASSERT_EQ(moved.size(), group.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            EXPECT_EQ(moved[i].code, 0);
            EXPECT_EQ(moved[i].X, group[i].X);
            EXPECT_EQ(moved[i].Y, group[i].Y);
        }
    }
}
