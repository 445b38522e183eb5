// The run's set-level checks one at a time, on station data built in the test: the
// half-set closure, the within-set 2C, the station's limit check (automatic and by hand)
// and the pause for re-measure sets. The check window is a stand-in here; the whole runs
// against the simulator and the real window are in set_checks_run_test.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measuring/meas_run.h"
#include "measuring/set_checks.h"
#include "records/observation_records.h"
#include "tests/measuring/run_fixture.h"

using namespace rondavo;
using runtest::RunBench;

namespace set_checks_test {

// A record of one direction, one zenith angle and one distance per face.
TgeneralSurvey Target(int id, double left, double right, double zl = 90.0, double zr = 270.0, double d = 100.0)
{
    TgeneralSurvey t = NewTargetRecord(id, 1, 1, 1, 1.5);
    t.readings = {left, zl, d, right, zr, d, 1.5};
    t.prismLabel = "1";
    return t;
}

// A closing record: one direction per face.
TgeneralSurvey Closing(int id, double left, double right)
{
    TgeneralSurvey t = NewTargetRecord(id, 1, 0, 0, 0.0);
    t.readings = {left, right, 0.0};
    return t;
}

// Three targets at 0, 45 and 90 degrees; `shift` adds seconds to one target's direction in
// both faces, twoC to its face-right direction only.
Tgeneral1Set ThreeTargetSet(int shifted = 0, double shiftSeconds = 0.0, double twoCSeconds = 0.0)
{
    Tgeneral1Set set;
    const double base[] = {0.0, 45.0, 90.0};
    for (int i = 0; i < 3; ++i) {
        const double s = i == shifted ? shiftSeconds / 10000.0 : 0.0;
        const double c = i == shifted ? twoCSeconds / 10000.0 : 0.0;
        set.targets.push_back(Target(i + 1, base[i] + s, base[i] + 180.0 + s + c));
    }
    return set;
}

struct SetChecks : ::testing::Test {
    SetChecks()
    {
        b.ui.checks["RadioButton1"] = true;
        b.ui.checks["CheckBox6"] = true;
        b.state.StationPoints = {"STN_A", "P1", "P2", "P3"};
        TMeasLimits& l = b.state.MeasLimits;
        l.twoCInSetLimit = 13;
        l.twoCBetweenSetsLimit = 13;
        l.closureLimit = 12;
        l.dirBetweenSetsLimit = 9;
        l.indexErrorLimit = 7;
        l.zenBetweenSetsLimit = 7;
        l.distBetweenSetsLimit = 3;
        services.checkState = &check;
        services.window = &window;
    }

    // The check window as the steps see it: what it was given, and what the user left.
    struct Window : IRunCheckWindow {
        int twoC = 0;
        int checks = 0;
        std::vector<std::string> text;
        TMeasLimits limits{};
        std::function<void()> user;
        void ShowTwoC(const std::vector<std::string>& t, const TMeasLimits& l) override
        {
            ++twoC;
            text = t;
            limits = l;
            if (user) user();
        }
        void ShowCheck(const std::vector<std::string>& t, const TMeasLimits& l) override
        {
            ++checks;
            text = t;
            limits = l;
            if (user) user();
        }
    };

    RunBench b;
    TStationCheckState check;
    Window window;
    TSetCheckServices services;
};

}  // namespace set_checks_test
using namespace set_checks_test;

TEST(ClosureDifference, BothFacesAcrossZeroAndMissingRecords)
{
    Tgeneral1Set set;
    set.targets = {Target(1, 359.5955, 179.5950), Target(2, 45.0, 225.0), Closing(1, 0.0005, 180.0010)};
    EXPECT_NEAR(ClosureDifference(set, 0, true), 10.0, 1e-6);   // the wrap at 360 degrees
    EXPECT_NEAR(ClosureDifference(set, 0, false), 20.0, 1e-6);  // face right reads after nH+nV+nS
    // No reference, or the reference is the closing record itself: nothing to compare.
    EXPECT_EQ(ClosureDifference(set, -1, true), 0.0);
    EXPECT_EQ(ClosureDifference(set, 2, true), 0.0);
    EXPECT_EQ(ClosureDifference(set, 7, false), 0.0);
    EXPECT_EQ(ClosureDifference(Tgeneral1Set{}, 0, true), 0.0);
    // A face not measured reads zeros on both sides and passes.
    Tgeneral1Set unmeasured;
    unmeasured.targets = {NewTargetRecord(1, 1, 1, 1, 1.5), NewTargetRecord(2, 1, 1, 1, 1.5), Closing(1, 0, 0)};
    EXPECT_EQ(ClosureDifference(unmeasured, 0, false), 0.0);
}

TEST_F(SetChecks, ClosureWithinTheLimitOrAskedAbout)
{
    struct Case {
        double closingLeft;  // opening 359.5955
        std::optional<int> answer;
        int accepted;
    } cases[] = {
        {0.0005, std::nullopt, 1},  // 10" within 12"
        {359.5944, std::nullopt, 1},  // -11" the other way round
        {0.0010, DlgRetry, 0},      // 15": measured again
        {0.0010, DlgIgnore, 2},     // accepted by the user
        {0.0010, DlgCancel, 0},     // a box closed otherwise counts as Retry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closingLeft);
        b.state.SetRecords = {Tgeneral1Set{}};
        b.state.SetRecords.back().targets = {Target(1, 359.5955, 179.5955), Target(2, 45.0, 225.0),
                                              Closing(1, c.closingLeft, 179.5955)};
        b.state.Run.ClosureTargetIndex = 0;
        b.state.Run.FaceLeft = 1;
        b.state.Run.ClosureAccepted = -1;
        if (c.answer) b.dialogs.answer(*c.answer, "警告", "半测回归零差超限！需要重测?");
        const std::size_t asked = b.dialogs.askedCount();
        CheckClosure(*b.run);
        EXPECT_EQ(b.state.Run.ClosureAccepted, c.accepted);
        EXPECT_EQ(b.dialogs.askedCount() - asked, c.answer ? 1u : 0u);
    }
    // No set at all: within.
    b.state.SetRecords.clear();
    CheckClosure(*b.run);
    EXPECT_EQ(b.state.Run.ClosureAccepted, 1);
}

TEST_F(SetChecks, TwoCFailureRepeatsTheSetOrOpensTheWindowOnTheRunsStation)
{
    // The first set is clean; the set just finished has a 2C of 30" on P2.
    b.state.SetRecords = {ThreeTargetSet(), ThreeTargetSet(1, 0.0, 30.0)};
    EXPECT_EQ(SetTwoCOutliers(b.state.SetRecords, 1, 13), std::vector<std::string>{"1"});

    b.state.Run.RunState = RunGoOn;
    Check2C(*b.run, services);
    EXPECT_EQ(b.state.Run.RunState.load(), RunSetAgain);
    EXPECT_EQ(window.twoC, 0);

    b.ui.checks["RadioButton1"] = false;  // "人工"
    b.state.Run.RunState = RunGoOn;
    Check2C(*b.run, services);
    EXPECT_EQ(b.state.Run.RunState.load(), RunGoOn);
    ASSERT_EQ(window.twoC, 1);
    // The window gets the run's station text and the run's limits, not zeros.
    ASSERT_GT(window.text.size(), 3u);
    EXPECT_EQ(window.text[0], "*STN_A");
    EXPECT_EQ(window.limits.twoCInSetLimit, 13);
    EXPECT_EQ(b.state.SetRecords.size(), 2u);

    // Only the set just finished counts: a clean last set after a bad one passes.
    b.state.SetRecords = {ThreeTargetSet(1, 0.0, 30.0), ThreeTargetSet()};
    Check2C(*b.run, services);
    EXPECT_EQ(window.twoC, 1);
    EXPECT_EQ(b.state.Run.RunState.load(), RunGoOn);
}

// "自动" asks at the third 2C failure of one set in a row. A set's failures count for that
// set only: an earlier set's, and those before the set passed once, are no part of the three.
TEST_F(SetChecks, TwoCFailuresCountInARowForOneSetOnly)
{
    struct Step {
        int set;  // CurrentSetIndex
        bool bad;
        bool asks;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"an earlier set failed twice, then passed",
         {{0, true, false}, {0, true, false}, {0, false, false}, {1, true, false}, {1, true, false}, {1, true, true}}},
        {"an earlier set failed twice and was left",
         {{0, true, false}, {0, true, false}, {1, true, false}, {1, true, false}, {1, true, true}}},
        {"the set failed twice, passed, and was measured again",
         {{0, true, false}, {0, true, false}, {0, false, false}, {0, true, false}, {0, true, false}, {0, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRunControl& rc = b.state.Run;
        rc.TwoCFailures = 0;  // as at the start
        rc.TwoCFailedSet = -1;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            b.state.SetRecords = {step.bad ? ThreeTargetSet(1, 0.0, 30.0) : ThreeTargetSet()};
            rc.CurrentSetIndex = step.set;
            rc.RunState = RunGoOn;
            if (step.asks) b.dialogs.answer(DlgIgnore, "警告", TwoCRepeatQuestion(AutoTwoCAttempts));
            const std::size_t asked = b.dialogs.askedCount();
            Check2C(*b.run, services);
            EXPECT_EQ(b.dialogs.askedCount() - asked, step.asks ? 1u : 0u);
            // Measured again unasked; kept when asked and ignored, or when it passed.
            EXPECT_EQ(b.state.Run.RunState.load(), step.bad && !step.asks ? RunSetAgain : RunGoOn);
        }
    }
    EXPECT_EQ(window.twoC, 0);
}

TEST_F(SetChecks, NothingToJudgeGivesNoFinding)
{
    // An empty station, a set with no records, a set of one direction, a set index outside.
    b.ui.checks["RadioButton1"] = false;
    Tgeneral1Set oneDirection;
    oneDirection.targets = {Target(1, 0.0, 180.0050)};
    for (const TstnSurveydata& data : {TstnSurveydata{}, TstnSurveydata{Tgeneral1Set{}}, TstnSurveydata{oneDirection}}) {
        b.state.SetRecords = data;
        Check2C(*b.run, services);
        EXPECT_EQ(CheckLimits(*b.run, true, true, services), 0);
        EXPECT_TRUE(b.state.TaskList.empty());
        EXPECT_EQ(SetTwoCOutliers(data, 0, 13), std::vector<std::string>{});
        EXPECT_EQ(SetTwoCOutliers(data, -1, 13), std::vector<std::string>{});
        EXPECT_EQ(SetTwoCOutliers(data, 5, 13), std::vector<std::string>{});
    }
    EXPECT_EQ(window.twoC, 0);
    // By hand the window still opens, empty for an empty station.
    b.state.SetRecords.clear();
    EXPECT_EQ(CheckLimits(*b.run, false, true, services), 0);
    EXPECT_EQ(window.checks, 1);
    EXPECT_TRUE(window.text.empty());
}

TEST_F(SetChecks, AutomaticLimitCheckMarksAndAppendsTheMergedSets)
{
    // P2 turned 20" in the second of three sets: that set is measured again whole.
    b.state.TaskList = {{"3,3,3", "P1,111,1.5,1", "P2,111,1.5,1", "P3,111,1.5,1"}};
    b.state.SetRecords = {ThreeTargetSet(), ThreeTargetSet(1, 20.0), ThreeTargetSet()};
    check.CheckTaskList = {{"left over"}};
    RunLimitCheck(*b.run, services);
    ASSERT_EQ(b.state.TaskList.size(), 2u);
    EXPECT_EQ(b.state.TaskList[1],
              (TTaskSet{"3,0,0", "P1,100,1.5000,1", "P2,100,1.5000,1", "P3,100,1.5000,1"}));
    EXPECT_TRUE(check.CheckTaskList.empty());
    EXPECT_EQ(b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);
    EXPECT_EQ(b.state.SetRecords[0].targets[1].statusH, StatusNormal);
    EXPECT_EQ(window.checks, 0);

    // Checked again with the flagged direction left out: nothing more to measure.
    RunLimitCheck(*b.run, services);
    EXPECT_EQ(b.state.TaskList.size(), 2u);
    // Left in, the flagged direction is an outlier again and its set comes back.
    EXPECT_EQ(CheckLimits(*b.run, true, false, services), 1);
    EXPECT_EQ(b.state.TaskList.size(), 3u);
}

TEST_F(SetChecks, ByHandTheUsersSetsAreAppendedOnceWithTheEditedStation)
{
    b.ui.checks["RadioButton1"] = false;
    b.state.TaskList = {{"3,3,3", "P1,111,1.5,1", "P2,111,1.5,1", "P3,111,1.5,1"}};
    b.state.SetRecords = {ThreeTargetSet(), ThreeTargetSet(1, 20.0), ThreeTargetSet()};
    const TarrList made = {{"2,0,0", "P1,100,1.5000,1", "P2,100,1.5000,1"}, {"0,1,1", "P3,011,1.5000,1"}};

    struct Case {
        std::uint8_t add;
        bool sameStation;
        std::size_t sets;
        bool taken;
    } cases[] = {
        {0, true, 1, false},   // the user did not ask for them: nothing
        {1, true, 3, true},    // appended once, the edited station taken
        {1, false, 3, false},  // a station the window could not read whole is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.add));
        b.state.TaskList.resize(1);
        const TstnSurveydata before = b.state.SetRecords;
        window.user = [&] {
            check.CheckTaskList = made;
            check.AddToCurrentSet = c.add;
            // The window read the run's text back and the user edited set 1.
            check.CheckStationData = c.sameStation ? b.state.SetRecords : TstnSurveydata{};
            if (c.sameStation) check.CheckStationData[0].instHeight = 1.25f;
        };
        const int updates = b.ui.setCountUpdates;
        if (c.add == 1 && !c.sameStation) b.dialogs.acknowledge(EditsNotTakenNotice(0, 3));
        RunLimitCheck(*b.run, services);
        // The window saw the station as the run marked it ("不取标记数据" checked).
        EXPECT_EQ(window.limits.dirBetweenSetsLimit, 9);
        ASSERT_EQ(b.state.TaskList.size(), c.sets);
        if (c.sets == 3) {
            EXPECT_EQ(b.state.TaskList[1], made[0]);
            EXPECT_EQ(b.state.TaskList[2], made[1]);
            EXPECT_TRUE(check.CheckTaskList.empty());
            EXPECT_EQ(b.ui.setCountUpdates, updates + 1);
        } else {
            EXPECT_EQ(b.ui.setCountUpdates, updates);
        }
        EXPECT_EQ(b.state.SetRecords[0].instHeight, c.taken ? 1.25f : before[0].instHeight);
        EXPECT_EQ(b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);
        b.state.SetRecords = before;
    }
    EXPECT_EQ(window.checks, 3);
    // Without a window nothing is taken, but the statuses are marked.
    TSetCheckServices none;
    b.state.SetRecords[1].targets[1].statusH = StatusNormal;
    EXPECT_EQ(CheckLimits(*b.run, false, true, none), 0);
    EXPECT_EQ(b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);
}

TEST_F(SetChecks, ConfirmingSupplementarySetsBeepsTwiceAndReports)
{
    b.state.TaskList.assign(7, TTaskSet{"1,0,0", "P1,100,1.5,1"});
    b.dialogs.acknowledge("请查看并确认补测任务!\r\n需要补测请按【继续】,不需补测按【结束】。");
    ConfirmSupplementarySets(*b.run);
    EXPECT_EQ(b.manual.beeps(), 2);
    EXPECT_EQ(b.ui.setCountUpdates, 1);
    // Without a run going on there is nothing to pause.
    EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
    EXPECT_FALSE(b.ui.visible["Panel5"]);
}

TEST_F(SetChecks, InstalledStepsAreTheRunsHooks)
{
    TRunSteps steps;
    InstallSetChecks(steps, services);
    EXPECT_TRUE(steps.CheckClosure && steps.Check2C && steps.RunLimitCheck && steps.ConfirmSupplementarySets);
    EXPECT_FALSE(steps.ImportSetTargets);
    b.state.SetRecords = {ThreeTargetSet(1, 0.0, 30.0)};
    b.ui.checks["RadioButton1"] = false;
    steps.Check2C(*b.run);
    EXPECT_EQ(window.twoC, 1);
}
