// Whole automatic runs that end in re-measure sets: a target moved between sets beyond the
// direction limit is flagged by the run's limit check, the re-measure sets are confirmed
// and observed in mode 2 (a whole set with its own closing line, and a partial one), and
// the station's results take every set's opening and closing only. Then the ways a run
// stops in the middle of a set ("结束", closing the window): the unfinished set stays in
// the file, discarded, and the results are those of the finished sets.

#include <gtest/gtest.h>

#include <map>

#include "measuring/point_learning.h"
#include "measuring/set_checks.h"
#include "measuring/set_start.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/sim/target_move.h"

using namespace runtest;
using namespace rondavo;

namespace {

// Six targets around the horizon, so that one flagged target of a set stays a partial
// re-measure set (two ids of seven entries) and two re-measure sets of six stay two.
sim::Scene SixTargets()
{
    sim::Scene s = ThreeTargets(sim::Family::Tps1200, "TS30");
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567), sim::TargetDms("P2", 70.1512, 92.1527, 85.1234),
                 sim::TargetDms("P3", 130.4518, 88.0041, 310.2002), sim::TargetDms("P4", 190.0512, 90.1234, 150.5),
                 sim::TargetDms("P5", 250.3040, 89.5959, 99.9), sim::TargetDms("P6", 310.1111, 91.0101, 60.25)};
    return s;
}

const TTaskSet SixDirections = {"6,0,0",          "P1,100,1.5,1", "P2,100,1.5,1", "P3,100,1.5,1",
                                "P4,100,1.5,1",   "P5,100,1.5,1", "P6,100,1.5,1"};

// A run in mode 2 with the program's set-start import and the set-level checks, handled
// automatically; the test sees every caption "set/sets:face:target" before the instrument
// turns there.
struct AutoRun {
    AutoRun(const sim::Scene& s, const TarrList& sets) : scene(s)
    {
        b.Connect(scene, 2);
        b.Prisms();
        b.Plan(sets);
        b.Learn(scene);
        b.run->Steps().ImportSetTargets = ImportRunSetTargets;
        InstallSetChecks(b.run->Steps(), TSetCheckServices{&check, nullptr});
        b.ui.checks["CheckBox1"] = false;  // the beeps counted are the checks'
        b.ui.checks["RadioButton1"] = true;
        b.ui.afterJob = [this] {
            while (seen < b.ui.captions.size()) {
                const std::string caption = b.ui.captions[seen++];
                const int n = ++shown[caption];
                if (onTarget) onTarget(caption, n);
            }
        };
    }

    void Move(const std::string& name, double seconds) { ASSERT_TRUE(sim::MoveTarget(*b.station, name, seconds)); }

    TstnSurveydata StationFile(std::vector<std::string>* results = nullptr)
    {
        std::vector<std::string> points;
        TstnHeader header{};
        TstnSurveydata data;
        const TstationReadResult r = ReadStationFile(b.Path("SURVEY/STN_A"), points, header, data, false);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY/STN_A.1")));
        if (results) *results = ResultLines(FileLines(b.Path("SURVEY/STN_A")));
        return data;
    }

    static std::vector<std::string> ResultLines(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& l : lines) {
            if (!l.empty() && l[0] == '@') in = true;
            if (in) out.push_back(l);
        }
        return out;
    }

    RunBench b;
    sim::Scene scene;
    TStationCheckState check;
    std::size_t seen = 0;
    std::map<std::string, int> shown;
    std::function<void(const std::string&, int)> onTarget;
};

// Field k of the result line of a target.
std::string ResultField(const std::vector<std::string>& results, const std::string& name, std::size_t k)
{
    for (const std::string& l : results) {
        const std::vector<std::string> f = SplitToList(l, ',');
        if (!f.empty() && f[0] == name) return k < f.size() ? f[k] : std::string();
    }
    return "<none>";
}

}  // namespace

// P1, the zero target, moved 30" for the whole of set 2 (every other direction of the set
// is off) and P3 for the whole of set 4 (limit 9"). The check after set 6 appends set 2 whole
// and the partial set P1, P3; both are observed without a learning pause, the zero target
// twice per set with the closure on, and P1's result counts only openings and closings.
TEST(RemeasureRun, ATargetMovedBetweenSetsIsMeasuredAgainInModeTwo)
{
    for (const bool closure : {true, false}) {
        SCOPED_TRACE(closure ? "closure on" : "closure off");
        AutoRun r(SixTargets(), TarrList(6, SixDirections));
        r.b.ui.limits.CheckBox5 = closure;
        r.b.ui.limits.Edit5 = "1";  // two directions already close a set
        r.onTarget = [&](const std::string& caption, int n) {
            if (n != 1) return;
            if (caption == "2/6:正:P1") r.Move("P1", 30.0);
            if (caption == "3/6:正:P1") r.Move("P1", -30.0);
            if (caption == "4/6:正:P1") r.Move("P3", 30.0);
            if (caption == "5/6:正:P1") r.Move("P3", -30.0);
        };
        r.b.dialogs.acknowledge(SupplementaryNotice);
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Parked());

        // Flagged by the check, the re-measure sets confirmed.
        const TstnSurveydata& sets = r.b.state.SetRecords;
        ASSERT_EQ(sets.size(), 6u);
        for (int k = 1; k < 6; ++k) EXPECT_EQ(sets[1].targets[k].statusH, StatusOverLimit) << k;
        EXPECT_EQ(sets[1].targets[0].statusH, StatusNormal);
        EXPECT_EQ(sets[3].targets[2].statusH, StatusOverLimit);
        EXPECT_EQ(sets[3].targets[1].statusH, StatusNormal);
        TTaskSet whole = {closure ? "7,0,0" : "6,0,0"};
        for (const char* p : {"P1", "P2", "P3", "P4", "P5", "P6"}) whole.push_back(std::string(p) + ",100,1.5000,1");
        if (closure) whole.push_back("P1,100,1.5000,1");
        const TTaskSet partial = {"2,0,0", "P1,100,1.5000,1", "P3,100,1.5000,1"};
        ASSERT_EQ(r.b.state.TaskList.size(), 8u);
        EXPECT_EQ(r.b.state.TaskList[6], whole);
        EXPECT_EQ(r.b.state.TaskList[7], partial);
        EXPECT_EQ(r.b.manual.beeps(), 2);
        EXPECT_EQ(r.b.ui.texts["btnSVYStatus"], "测量暂停");

        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();  // "继续"
        ASSERT_TRUE(r.b.Finished());

        // No learning pause (an unexpected notice would fail the script), the check once more.
        EXPECT_EQ(r.b.Count("准备点学习"), 8u);
        EXPECT_EQ(r.b.Count("测量暂停"), 1u);
        EXPECT_EQ(r.b.Count("限差检查"), 2u);
        EXPECT_EQ(r.b.manual.beeps(), 2);
        EXPECT_EQ(r.b.state.TaskList.size(), 8u);
        const std::size_t zeroTimes = closure ? 2 : 1;
        for (int k = 1; k <= 8; ++k) {
            const std::string set = IntText(k) + (k <= 6 ? "/6" : "/8");
            EXPECT_EQ(r.shown[set + ":正:P1"], static_cast<int>(zeroTimes)) << set;
            EXPECT_EQ(r.shown[set + ":倒:P1"], static_cast<int>(zeroTimes)) << set;
        }
        EXPECT_EQ(r.shown["7/8:正:P6"], 1);
        EXPECT_EQ(r.shown["8/8:正:P3"], 1);
        EXPECT_EQ(r.shown["8/8:正:P2"], 0);

        std::vector<std::string> results;
        const TstnSurveydata file = r.StationFile(&results);
        ASSERT_EQ(file.size(), 8u);
        for (const Tgeneral1Set& set : file) EXPECT_EQ(set.status, StatusNormal);
        // The whole set's own closing line became its closing record.
        ASSERT_EQ(file[6].targets.size(), closure ? 7u : 6u);
        if (closure) {
            const TgeneralSurvey& closing = file[6].targets.back();
            EXPECT_EQ(closing.id, 1);
            EXPECT_EQ(closing.nH, 1);
            EXPECT_EQ(closing.readings.size(), 3u);
            EXPECT_EQ(closing.readings[2], 0.0);
            ASSERT_EQ(file[7].targets.size(), 3u);  // P1, P3 and the closing P1
            EXPECT_EQ(file[7].targets[2].id, 1);
        }
        EXPECT_EQ(ResultField(results, "P1", 1), "0.000000");
        // Every opening and closing; without the closure set 2 keeps P1 alone, which no
        // direction can be reduced to.
        EXPECT_EQ(ResultField(results, "P1", 2), closure ? "16" : "7");
        EXPECT_EQ(ResultField(results, "P2", 2), "6");  // sets 1, 3-7
        EXPECT_EQ(ResultField(results, "P3", 2), "6");  // sets 1, 3, 5-8
        EXPECT_EQ(ResultField(results, "P3", 1), "120.244800");
    }
}

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// The result section of the station file against that of the finished sets alone.
void ExpectResultsOfFinishedSets(const RunBench& b)
{
    TstnSurveydata finished;
    for (const Tgeneral1Set& set : b.state.SetRecords)
        if (set.status != StatusDiscarded) finished.push_back(set);
    const std::vector<std::string> expected =
        AutoRun::ResultLines(StationToLines(b.state.StationPoints, TstnHeader{}, finished));
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(AutoRun::ResultLines(FileLines(b.Path("SURVEY/STN_A"))), expected);
}

// The first lines of the station file (header, points, set 1) as the clean run wrote them.
void ExpectFirstSetAsBefore(const RunBench& b)
{
    std::vector<std::string> expected = FileLines(DataFile("tps1200_station.txt"));
    std::vector<std::string> actual = FileLines(b.Path("SURVEY/STN_A"));
    constexpr std::size_t head = 21;  // header, point list and set 1 with its closing direction
    ASSERT_GE(expected.size(), head);
    ASSERT_GE(actual.size(), head);
    for (std::size_t i = 0; i < head; ++i) EXPECT_TRUE(LineMatches(expected[i], actual[i])) << i << ": " << actual[i];
}

}  // namespace

// The run ends in the middle of set 2: by "结束" from a pause in either face or from the
// pause for missing learned directions, or by the window closing. The file keeps set 1 as
// it was and set 2 as far as it came, discarded, and the results are set 1's.
TEST(StopMidSet, TheUnfinishedSetIsKeptAsDiscarded)
{
    enum class Way { Stop, Close };
    const struct {
        const char* what;
        const char* pauseAt;  // the caption after which "暂停" is pressed; empty: learning pause
        Way way;
    } cases[] = {
        {"结束 in face left", "2/2:正:P2", Way::Stop},
        {"结束 in face right", "2/2:倒:P2", Way::Stop},
        {"结束 in the learning pause", "", Way::Stop},
        {"the window closes", "2/2:倒:P3", Way::Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({Set111, Set111});
        b.ui.limits.Edit5 = "2";
        if (*c.pauseAt) {
            b.PauseWhen([&] { return b.ui.caption == c.pauseAt; });
        } else {
            // P2's learned zenith goes as set 2 is loaded.
            b.ui.afterJob = [&, done = false]() mutable {
                if (done || b.Count("获取任务") != 2) return;
                done = true;
                b.ui.Cell("SGRD_learnpnt", 2, 2) = "";
            };
            b.dialogs.acknowledge(PointsMissingNotice);
        }
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        if (c.way == Way::Stop) {
            b.dialogs.acknowledge(UnfinishedSetNotice(2));
            b.dialogs.acknowledge("完成任务!");
            b.run->btnStopSVYClick();
        } else {
            // As the window does: the thread is joined, then the unsaved records are saved.
            b.run->CloseRun();
            EXPECT_EQ(b.state.DataSaved, 0);
            EXPECT_TRUE(b.run->SaveStationData());
        }
        EXPECT_FALSE(b.run->RunExists());

        ASSERT_EQ(b.state.SetRecords.size(), 2u);
        EXPECT_EQ(b.state.SetRecords[0].status, StatusNormal);
        EXPECT_EQ(b.state.SetRecords[1].status, StatusDiscarded);
        EXPECT_EQ(b.state.SetRecords[1].endTime, 0.0);
        const bool measuring = *c.pauseAt != '\0';
        EXPECT_EQ(b.state.SetRecords[1].targets[0].readings[0] != 0.0, measuring);  // its readings stay
        ExpectFirstSetAsBefore(b);
        std::vector<std::string> points;
        TstnHeader header{};
        TstnSurveydata file;
        ASSERT_TRUE(ReadStationFile(b.Path("SURVEY/STN_A"), points, header, file, false).ok);
        ASSERT_EQ(file.size(), 2u);
        EXPECT_EQ(file[1].status, StatusDiscarded);
        EXPECT_NEAR(file[1].targets[0].readings[0], b.state.SetRecords[1].targets[0].readings[0], 1e-9);
        ExpectResultsOfFinishedSets(b);
    }
}

// A stop once the last set is done (at the pause that asks to confirm the re-measure sets)
// leaves every set as measured, without the notice.
TEST(StopMidSet, AStopAtTheConfirmationKeepsTheFinishedSets)
{
    AutoRun r(ThreeTargets(sim::Family::Tps1200, "TS30"), TarrList(3, Set111));
    r.onTarget = [&](const std::string& caption, int n) {
        if (caption == "2/3:正:P1" && n == 1) r.Move("P2", 20.0);
        if (caption == "3/3:正:P1" && n == 1) r.Move("P2", -20.0);
    };
    r.b.dialogs.acknowledge(SupplementaryNotice);
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Parked());
    ASSERT_EQ(r.b.state.TaskList.size(), 4u);
    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnStopSVYClick();
    EXPECT_FALSE(r.b.run->RunExists());
    const TstnSurveydata file = r.StationFile();
    ASSERT_EQ(file.size(), 3u);
    for (const Tgeneral1Set& set : file) EXPECT_EQ(set.status, StatusNormal);
    EXPECT_EQ(file[1].targets[1].statusH, StatusOverLimit);
}
