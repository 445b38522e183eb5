// Point learning: local points of the learning grid, self-learning from a library group,
// importing a set, turning learned directions after a new set-up, and aim-and-measure
// against the simulated total station.

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "instrument/leica_geocom.h"
#include "measuring/point_learning.h"
#include "tests/instrument/sim_bench.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace {

TLearnRow Row(std::initializer_list<const char*> cells)
{
    TLearnRow row;
    int c = 0;
    for (const char* text : cells) row[c++] = text;
    return row;
}

std::string Show(const TLearnRow& row)
{
    std::string s;
    for (int c = 0; c < LearnColumnCount; ++c) s += (c ? "|" : "") + row[c];
    return s;
}

#define EXPECT_ROW(row, ...) EXPECT_EQ(Show(row), Show(Row(__VA_ARGS__)))

// A project whose COORDLIB.TXT holds a one-point group, a group without common points and
// the group of STN_A (A, B, C of code 77, D of plan coordinates only, E).
struct LearnProject {
    LearnProject() { fs::copy_file(std::string(RONDAVO_TEST_DATA) + "/measuring/learn_lib_groups.txt", dir.file(CoordLibFileName)); }
    TLearnSite Site() const { return TLearnSite{dir.path(), "STN_A", 1.45}; }
    TempDir dir;
};

// The instrument set up again on STN_A and turned: A, at 0 in the library, reads 90.
TLearnRows SetUpRows()
{
    return {
        Row({"A", "90.0000", "89.5959", "1", "100.000", "1.700", "1.600", "1"}),
        Row({"B", "", "", "", "", "", "1.550", "1"}),
        Row({"C", "1.00000", "90.00000", "", "", "", "1.600", "1"}),
        Row({"D", "", "", "", "", "", "1.600", "1"}),
        Row({"E", "", "", "", "", "", "0", "="}),
    };
}

}  // namespace

TEST(PointLearning, LocalPointsAreTheStationAndTheNamedRows)
{
    const TLearnRows rows = {
        Row({"A", "90.0000", "", "1", "100.000", "1.234"}),       // measured: both coordinates
        Row({"m", "45.0000", "90.0000", "1", "", ""}),            // measured, no distance
        Row({"L", "180.00000", "90.00000", "", "50.000", "-2"}),  // learned
        Row({"  ", "10.0000", "", "1", "5.000"}),                 // no name
        Row({"N", "", "", "1", "20.000"}),                        // a distance, no direction
    };
    const TLocalPoints local = LearnGridToPoints(rows, " stn_a ");

    ASSERT_EQ(local.points.size(), 5u);
    EXPECT_EQ(local.measured, 1);
    const struct {
        const char* name;
        double x, y, z;
        int code;
    } expected[] = {{"STN_A", 0, 0, 0, 88}, {"A", 0, 100, 1.234, 88}, {"M", 0, 0, 0, 0}, {"L", -50, 0, -2, 0},
                    {"N", 0, 0, 0, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        const TKorviPoint& p = local.points[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_NEAR(p.X, expected[i].x, 1e-9);
        EXPECT_NEAR(p.Y, expected[i].y, 1e-9);
        EXPECT_NEAR(p.Z, expected[i].z, 1e-12);
        EXPECT_EQ(p.code, expected[i].code);
    }
}

TEST(PointLearning, SelfLearningFromTheStationAndOneMeasuredTarget)
{
    LearnProject project;
    TLearnRows rows = SetUpRows();

    EXPECT_EQ(SelfLearnTargets(rows, project.Site(), false), 2);

    // Common points STN_A and A: turned by 90 degrees, scale held; heights move by
    // (0 + 0.2) / 2. B at (30, 40, -0.25) in the library, seen over 1.55 with the
    // instrument at 1.45.
    EXPECT_ROW(rows[0], {"A", "90.0000", "89.5959", "1", "100.000", "1.700", "1.600", "1"});
    EXPECT_ROW(rows[1], {"B", "143.07484", "90.03263", "", "50.000", "-0.150", "1.550", "1"});
    EXPECT_ROW(rows[2], {"C", "216.52116", "88.08188", "", "100.000", "3.100", "1.600", "1"});
    // D has plan coordinates only; E is aimed by hand.
    EXPECT_ROW(rows[3], {"D", "", "", "", "", "", "1.600", "1"});
    EXPECT_ROW(rows[4], {"E", "", "", "", "", "", "0", "="});

    // "自学" fills only rows without a direction.
    TLearnRows onlyEmpty = SetUpRows();
    EXPECT_EQ(SelfLearnTargets(onlyEmpty, project.Site(), true), 1);
    EXPECT_EQ(onlyEmpty[1][LearnColDirection], "143.07484");
    EXPECT_ROW(onlyEmpty[2], {"C", "1.00000", "90.00000", "", "", "", "1.600", "1"});
}

// B's Y of letters once read 0 and B was learned at (30, 0): now B is learned from nowhere,
// the others as before, and the user is told the library's line.
TEST(PointLearning, ALibraryPointOfNoNumberIsNotLearnedAndItsLineIsTold)
{
    LearnProject project;
    const std::string lib = project.dir.file(CoordLibFileName);
    std::vector<std::string> lines = LoadListIfExists(lib);
    ASSERT_EQ(lines[10], "B,30.0000,40.0000,-0.25000,77,");
    lines[10] = "B,30.0000,4O.0000,-0.25000,77,";
    ASSERT_TRUE(WriteLinesFile(lib, lines));

    ScriptedDialogs dialogs;
    dialogs.acknowledge();
    TLearnRows rows = SetUpRows();
    EXPECT_EQ(SelfLearnTargets(rows, project.Site(), false, &dialogs), 1);
    EXPECT_ROW(rows[1], {"B", "", "", "", "", "", "1.550", "1"});
    EXPECT_ROW(rows[2], {"C", "216.52116", "88.08188", "", "100.000", "3.100", "1.600", "1"});
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const std::string told = dialogs.asked()[0].text;
    EXPECT_EQ(told.rfind(std::string(CoordLibUnreadableNotice) + lib + ", line 11: ", 0), 0u) << told;
    EXPECT_EQ(LoadListIfExists(lib), lines);
}

TEST(PointLearning, NothingIsLearnedWithoutAMeasuredRowWithADistanceOrWithoutALibrary)
{
    LearnProject project;
    TLearnRows rows = SetUpRows();
    // Measured by hand: angles only. Such a row would sit at the origin in the fit.
    rows[0] = Row({"A", "90.0000", "89.5959", "1", "", "", "1.600", "="});
    const TLearnRows before = rows;
    EXPECT_EQ(SelfLearnTargets(rows, project.Site(), false), 0);
    EXPECT_EQ(rows, before);

    TempDir empty;
    TLearnRows measured = SetUpRows();
    EXPECT_EQ(SelfLearnTargets(measured, TLearnSite{empty.path(), "STN_A", 1.45}, false), 0);
    EXPECT_EQ(measured, SetUpRows());
}

TEST(PointLearning, ImportPutsTheSetsTargetsFirstInSetOrderAndLearnsTheMissing)
{
    LearnProject project;
    TLearnRows rows = {
        Row({"C", "1.00000", "90.00000", "", "", "", "1.6", "="}),
        Row({"X", "5.00000", "90.00000", "", "10.000", "0.000", "1.5", "1"}),
        Row({"", "7.00000"}),
        Row({"A", "90.0000", "89.5959", "1", "100.000", "1.700", "1.5", "1"}),
    };
    const TarrList tasks = {{"1,1,1", "X,111,1.5,1"}, {"3,3,3", "a,111,1.600,1", " B ,111,1.550,2", "c,100,1.600,="}};
    ScriptedDialogs dialogs;

    ImportSetTargets(rows, tasks, 1, project.Site(), dialogs);

    ASSERT_EQ(rows.size(), 4u);
    EXPECT_ROW(rows[0], {"A", "90.0000", "89.5959", "1", "100.000", "1.700", "1.600", "1"});
    EXPECT_ROW(rows[1], {"B", "143.07484", "90.03263", "", "50.000", "-0.150", "1.550", "2"});
    EXPECT_ROW(rows[2], {"C", "1.00000", "90.00000", "", "", "", "1.600", "="});
    EXPECT_ROW(rows[3], {"X", "5.00000", "90.00000", "", "10.000", "0.000", "1.5", "1"});

    // An index outside the list changes nothing; an empty list says so.
    const TLearnRows before = rows;
    ImportSetTargets(rows, tasks, 2, project.Site(), dialogs);
    EXPECT_EQ(rows, before);
    dialogs.acknowledge(std::string(NoTaskNotice));
    ImportSetTargets(rows, {}, 0, project.Site(), dialogs);
    EXPECT_EQ(rows, before);
}

TEST(PointLearning, ImportAfterAFinishedRunTakesTheTaskPagesSet)
{
    const struct {
        int runIndex, sets, pageNumber, expected;
    } cases[] = {
        {1, 3, 3, 1},   // during a run: the run's set
        {3, 3, 2, 1},   // the run has finished: one past the last set
        {0, 2, 2, 0},
        {-1, 2, 5, 1},  // the page's number is clamped into the list
        {0, 0, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LearnImportSetIndex(c.runIndex, c.sets, c.pageNumber), c.expected)
            << c.runIndex << " of " << c.sets << ", page " << c.pageNumber;
}

TEST(PointLearning, TurningTheDirectionsMovesOnlyRowsWithADirection)
{
    TLearnRows rows = {
        Row({"A", "90.0000", "90.0000", "1", "100.000", "-0.150", "1.600", "1"}),  // measured again: was 80
        Row({"B", "170.12345", "91.00000", "", "50.000", "-0.150", "1.550", "1"}),
        Row({"C", "", "", "", "20.000", "0.000", "1.450", "1"}),
        Row({"D", "355.12345", "91.00000", "", "", "", "1.600", "1"}),
        Row({"E", "", "92.00000", "", "", "", "1.600", "="}),
    };
    ReorientLearnedDirections(rows, 1, "80.0000", 1.45);

    EXPECT_ROW(rows[0], {"A", "90.0000", "90.00000", "1", "100.000", "-0.150", "1.600", "1"});
    EXPECT_ROW(rows[1], {"B", "180.12345", "90.03263", "", "50.000", "-0.150", "1.550", "1"});
    // No direction: nothing to turn; the zenith comes from the distance alone.
    EXPECT_ROW(rows[2], {"C", "", "90.00000", "", "20.000", "0.000", "1.450", "1"});
    // No distance: the zenith angle stays.
    EXPECT_ROW(rows[3], {"D", "5.12345", "91.00000", "", "", "", "1.600", "1"});
    EXPECT_ROW(rows[4], {"E", "", "92.00000", "", "", "", "1.600", "="});

    // Without an earlier direction nothing turns.
    TLearnRows fresh = rows;
    ReorientLearnedDirections(fresh, 1, "", 1.45);
    EXPECT_EQ(fresh[3][LearnColDirection], "5.12345");
}

// ---- aim-and-measure on the simulated instrument

namespace {

sim::Scene AimScene()
{
    sim::Scene s;
    s.family = sim::Family::Tps1200;
    s.atrOn = true;
    s.targets = {sim::TargetDms("P1", 35.1524, 88.2512, 123.4567), sim::TargetDms("P2", 200.1234, 91.0523, 50.0),
                 sim::TargetDms("P3", 300.0, 90.0, 0.05)};
    return s;
}

TLearnRows AimRows()
{
    return {Row({"P1", "", "", "", "", "", "1.600", "1"}), Row({"P2", "", "", "", "", "", "1.600", "="}),
            Row({"P3", "", "", "", "", "", "1.600", "1"})};
}

bool Sent(const SimBench<TLeicaTPS1200>& b, const std::string& start)
{
    for (const std::string& r : b.station.requests())
        if (r.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(PointLearningAim, FineAimsAndMeasuresInFaceLeftAndInFaceRight)
{
    TempDir project;
    const TLearnSite site{project.path(), "STN_A", 1.45};
    for (bool faceLeft : {true, false}) {
        SCOPED_TRACE(faceLeft ? "face left" : "face right");
        SimBench<TLeicaTPS1200> b(AimScene());
        // The user points roughly; fine aiming finds the prism.
        b.station.AimAt(0, faceLeft);
        b.station.PointAt(b.station.TargetHzReading(0, faceLeft) + 0.01, b.station.TargetVReading(0, faceLeft) - 0.01);
        b.station.ClearRequests();
        TLearnRows rows = AimRows();

        const TAimOutcome outcome = AimAndMeasure(rows, 1, b.driver.get(), site, {true, false}, b.dialogs);

        EXPECT_TRUE(outcome.measured);
        EXPECT_FALSE(outcome.clearMirrorTurn);
        // Face-left values; the horizontal distance and the height difference from the
        // slope distance, the instrument at 1.45 and the prism at 1.60.
        EXPECT_ROW(rows[0], {"P1", "35.1524", "88.2512", "1", "123.410", "3.254", "1.600", "1"});
        EXPECT_EQ(rows[1], AimRows()[1]);
        EXPECT_TRUE(Sent(b, "%R1Q,9037:0.080000,0.080000"));
        EXPECT_EQ(b.dialogs.askedCount(), 0u);
    }
}

TEST(PointLearningAim, RefusedWithoutAutomaticModeTargetRecognitionOrARow)
{
    TempDir project;
    const TLearnSite site{project.path(), "STN_A", 1.45};
    const struct {
        const char* what;
        int row;
        std::uint8_t mode;
        bool atr;
        const char* notice;
    } cases[] = {
        {"mode 1", 1, 1, true, NoAutoModeNotice},
        {"target recognition off", 1, 2, false, AtrOffNotice},
        {"no row selected", 0, 2, true, SelectTargetNotice},
        {"a row past the grid", 4, 2, true, SelectTargetNotice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Scene scene = AimScene();
        scene.atrOn = c.atr;
        SimBench<TLeicaTPS1200> b(scene, 3, BenchClock::Manual, c.mode);
        b.station.AimAt(0, true);
        b.dialogs.acknowledge(std::string(c.notice));
        TLearnRows rows = AimRows();

        EXPECT_FALSE(AimAndMeasure(rows, c.row, b.driver.get(), site, {true, false}, b.dialogs).measured);

        EXPECT_EQ(rows, AimRows());
        EXPECT_FALSE(Sent(b, "%R1Q,2108")) << "angles measured";
    }
    // An empty grid: nothing to measure, nothing to say.
    SimBench<TLeicaTPS1200> b(AimScene());
    TLearnRows none;
    EXPECT_FALSE(AimAndMeasure(none, 1, b.driver.get(), site, {true, false}, b.dialogs).measured);
    EXPECT_EQ(b.dialogs.askedCount(), 0u);
}

TEST(PointLearningAim, AManualTargetTakesAnglesOnlyAndAShortDistanceStopsAfterTheAngles)
{
    TempDir project;
    const TLearnSite site{project.path(), "STN_A", 1.45};
    {
        // Aimed by hand in mode 1: no fine aiming, no distance, no learning from it.
        SimBench<TLeicaTPS1200> b(AimScene(), 3, BenchClock::Manual, 1);
        b.station.AimAt(1, false);
        b.station.ClearRequests();
        TLearnRows rows = AimRows();
        EXPECT_TRUE(AimAndMeasure(rows, 2, b.driver.get(), site, {true, false}, b.dialogs).measured);
        EXPECT_ROW(rows[1], {"P2", "200.1234", "91.0523", "1", "", "", "1.600", "="});
        EXPECT_FALSE(Sent(b, "%R1Q,9037"));
    }
    {
        SimBench<TLeicaTPS1200> b(AimScene());
        b.station.AimAt(2, true);
        b.dialogs.acknowledge("P3 方向的测量距离有误!\r\n请重新测量。");
        TLearnRows rows = AimRows();
        EXPECT_TRUE(AimAndMeasure(rows, 3, b.driver.get(), site, {true, false}, b.dialogs).measured);
        EXPECT_ROW(rows[2], {"P3", "300.0000", "90.0000", "1", "", "", "1.600", "1"});
    }
}

TEST(PointLearningAim, AMeasuredTargetTeachesTheOthersOrTurnsThem)
{
    LearnProject project;
    // The set-up of SetUpRows: A reads 90 in a level sight at 100 m.
    sim::Scene scene = AimScene();
    scene.targets = {sim::TargetDms("A", 90.0, 90.0, 100.0)};
    const TLearnRows start = {Row({"A", "", "", "", "", "", "1.600", "1"}), Row({"B", "", "", "", "", "", "1.550", "1"}),
                              Row({"C", "", "", "", "", "", "1.600", "1"})};
    {
        SimBench<TLeicaTPS1200> b(scene);
        b.station.AimAt(0, true);
        TLearnRows rows = start;
        AimAndMeasure(rows, 1, b.driver.get(), project.Site(), {true, false}, b.dialogs);
        EXPECT_ROW(rows[0], {"A", "90.0000", "90.0000", "1", "100.000", "-0.150", "1.600", "1"});
        EXPECT_EQ(rows[1][LearnColDirection], "143.07484");
        EXPECT_EQ(rows[1][LearnColHorizDistance], "50.000");
        EXPECT_EQ(rows[2][LearnColDirection], "216.52116");

        // Without "自动学习" the other rows stay as they are.
        TLearnRows quiet = start;
        AimAndMeasure(quiet, 1, b.driver.get(), project.Site(), {false, false}, b.dialogs);
        EXPECT_EQ(quiet[1], start[1]);
    }
    {
        // "仪镜变换": A was learned at 80 before the instrument was set up again.
        SimBench<TLeicaTPS1200> b(scene);
        b.station.AimAt(0, true);
        TLearnRows rows = start;
        rows[0][LearnColDirection] = "80.0000";
        rows[1] = Row({"B", "170.12345", "91.00000", "", "50.000", "-0.150", "1.550", "1"});
        const TAimOutcome outcome = AimAndMeasure(rows, 1, b.driver.get(), project.Site(), {true, true}, b.dialogs);
        EXPECT_TRUE(outcome.clearMirrorTurn);
        EXPECT_ROW(rows[1], {"B", "180.12345", "90.03263", "", "50.000", "-0.150", "1.550", "1"});
        EXPECT_EQ(rows[2], start[2]);
    }
}
