// Whole automatic-mode runs whose targets were learned on the learning page: a first
// set-up learns every target by aiming and measuring and its run fills the coordinate
// library; after the instrument is set up again one target is measured, the others are
// learned from the library, and the second run turns to all of them by itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "measuring/point_learning.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged_child.h"

using namespace runtest;
using namespace rondavo;

namespace {

// One prism without eccentric corrections, so the library's marks are where the prisms are.
const TTaskSet ThreeTargets111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,1", "P3,111,1.5,1"};

TLearnSite Site(const RunBench& b) { return TLearnSite{b.project.path(), "STN_A", 0.0}; }

// The turns the run asked for ("%R1Q,9027:hz,v,...") as Hz readings.
std::vector<double> TurnReadings(const sim::InstrumentSimulator& station)
{
    std::vector<double> hz;
    for (const std::string& r : station.requests())
        if (r.rfind("%R1Q,9027:", 0) == 0) hz.push_back(StrToFloatSafe(SplitToList(r.substr(10), ',')[0]));
    return hz;
}

// Every turn aimed within 10" of a target in either face.
void ExpectTurnsOnTargets(const sim::InstrumentSimulator& station)
{
    const std::vector<double> turns = TurnReadings(station);
    EXPECT_GE(turns.size(), 6u);
    const std::size_t targets = station.scene().targets.size();
    for (double hz : turns) {
        double best = 10.0;
        for (std::size_t k = 0; k < targets; ++k)
            for (bool left : {true, false})
                best = std::min(best, std::fabs(AngleDiff(hz, station.TargetHzReading(k, left))));
        EXPECT_LT(best * Rho, 10.0) << "turned to " << RadToDms(hz);
    }
}

void RunToTheEnd(RunBench& b)
{
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
}

// A library of this program with one group, OLD, of the given number of points.
void WriteOldLibrary(const std::string& path, int points)
{
    std::ofstream out(path, std::ios::binary);
    out << CoordLibHeaderLine() << "\r\nOLD\r\n";
    for (int i = 0; i < points; ++i) out << "P" << i << ",100.0000,200.0000,3.00000,77,\r\n";
}

}  // namespace

TEST(LearnedRun, TargetsLearnedOnThePageAreAimedAtByTheRun)
{
    RunBench b;
    sim::Scene scene = ThreeTargets(sim::Family::Tps1200, "TS30");
    b.Connect(scene, 2);
    b.Prisms();
    b.Plan({ThreeTargets111});
    b.run->Steps().ImportSetTargets = ImportRunSetTargets;
    b.run->Steps().UpdateCoordinateLibrary = UpdateRunCoordinateLibrary;
    TTheodoliteServer* driver = b.instrument.CurrentDriver.get();

    // First set-up: "导入方向点", then each target aimed at and measured.
    TLearnRows rows;
    ImportSetTargets(rows, b.state.TaskList, 0, Site(b), b.dialogs);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        b.station->AimAt(k, true);
        ASSERT_TRUE(AimAndMeasure(rows, static_cast<int>(k) + 1, driver, Site(b), {true, false}, b.dialogs).measured);
    }
    WriteLearnGrid(b.ui, rows);
    b.station->ClearRequests();
    RunToTheEnd(b);
    ExpectTurnsOnTargets(*b.station);

    const TSubNetCoords first = ReadCoordLib(b.Path(CoordLibFileName));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].name, "STN_A");
    ASSERT_EQ(first[1].points.size(), 4u);
    for (const TKorviPoint& p : first[1].points) EXPECT_EQ(p.code, 77) << p.name.str();

    // Set up again on the same mark, the circle turned: the old directions are useless.
    b.station->Update([](sim::Scene& s) { s.orientation = 1.234; });
    b.state.SetRecords.clear();
    rows.clear();
    ImportSetTargets(rows, b.state.TaskList, 0, Site(b), b.dialogs);
    b.station->AimAt(0, true);
    ASSERT_TRUE(AimAndMeasure(rows, 1, driver, Site(b), {true, false}, b.dialogs).measured);
    // P2 and P3 come from the library group of the first run.
    for (std::size_t k = 1; k < 3; ++k) {
        SCOPED_TRACE(rows[k][LearnColName]);
        EXPECT_EQ(rows[k][LearnColSource], "");
        const double learned = DmsToRad(StrToFloatSafe(rows[k][LearnColDirection]));
        EXPECT_LT(std::fabs(AngleDiff(learned, b.station->TargetHzReading(k, true))) * Rho, 2.0);
        const double zenith = DmsToRad(StrToFloatSafe(rows[k][LearnColZenith]));
        EXPECT_LT(std::fabs(zenith - b.station->TargetVReading(k, true)) * Rho, 5.0);
    }
    WriteLearnGrid(b.ui, rows);
    b.station->ClearRequests();
    RunToTheEnd(b);
    ExpectTurnsOnTargets(*b.station);

    // The second station file is the newest group, before the first run's.
    EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/STN_A.1")));
    const TSubNetCoords second = ReadCoordLib(b.Path(CoordLibFileName));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].name, "STN_A");
    EXPECT_EQ(second[2].name, "STN_A");
    ASSERT_EQ(second[2].points.size(), first[1].points.size());
    for (std::size_t i = 0; i < second[2].points.size(); ++i) EXPECT_EQ(second[2].points[i].X, first[1].points[i].X);
}

// A card with room for the run's files but not for a second copy of a large library: the
// run's end says that the library could not be saved, and the old one stays as it was.
TEST(LearnedRun, ALibraryThatCannotBeSavedIsToldAndKept)
{
    RunBench b;
    b.Automatic({ThreeTargets111});
    b.run->Steps().UpdateCoordinateLibrary = UpdateRunCoordinateLibrary;
    const std::string lib = b.Path(CoordLibFileName);
    WriteOldLibrary(lib, 2000);
    const std::vector<std::string> before = FileLines(lib);
    const auto size = std::filesystem::file_size(lib);

    b.dialogs.acknowledge("保存坐标库失败！\r" + lib);
    {
        FileSizeLimit full(size);
        ASSERT_TRUE(full.ok());
        RunToTheEnd(b);
    }
    EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/STN_A")));
    EXPECT_EQ(FileLines(lib), before);
    EXPECT_EQ(std::filesystem::file_size(lib), size);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(b.project.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"COORDLIB.TXT", "SURVEY", "SVYBAK"}));
}

// A library its user may write but not read (root reads everything, so the run is the
// plain user's): written from what could be read, it would lose every group. The run's
// end keeps it whole and says which file it could not read.
TEST(LearnedRun, ALibraryThatCannotBeReadIsToldAndKeptWhole)
{
    const int code = RunAsUnprivilegedUser([] {
        int wrong = 0;
        RunBench b;
        b.Automatic({ThreeTargets111});
        b.run->Steps().UpdateCoordinateLibrary = UpdateRunCoordinateLibrary;
        const std::string lib = b.Path(CoordLibFileName);
        WriteOldLibrary(lib, 3000);
        const std::vector<std::string> before = FileLines(lib);
        if (before.size() != 3002 || ::chmod(lib.c_str(), 0200) != 0) return 1;

        b.dialogs.acknowledge("读取坐标库失败！\r" + lib);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        if (!b.Finished()) wrong |= 2;
        if (b.dialogs.remaining() != 0 || b.dialogs.askedCount() != 2) wrong |= 4;
        if (!std::filesystem::exists(b.Path("SURVEY/STN_A"))) wrong |= 8;
        if (::chmod(lib.c_str(), 0600) != 0 || FileLines(lib) != before) wrong |= 16;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(b.project.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        if (names != std::vector<std::string>{"COORDLIB.TXT", "SURVEY", "SVYBAK"}) wrong |= 32;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}
