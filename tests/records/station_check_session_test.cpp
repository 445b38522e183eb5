// The station check window's logic without a screen, on the station
// tests/data/records/meas_check_window.txt (targets P direction only, Q, R, T;
// every set closed on P; T missing in set 1; set 4 discarded). Planted faults:
//   set 2, R: within-set 2C outlier only (+4" against -8" to -10")
//   set 3, P: opening 2C +20" (the closing normal), flagged between sets
//   set 3, Q: direction 20" off
//   set 2, Q: index error 20" (the others 5")
//   set 1, R: slope distance 5 mm long
//   set 3, T: slope distance discarded in the file

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "foundation/field_split.h"
#include "foundation/paths.h"
#include "line_compare.h"
#include "records/check_grid.h"
#include "records/station_check_session.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "tests/support/scripted_dialogs.h"

namespace {

std::vector<std::string> FixtureLines()
{
    return LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/records/meas_check_window.txt");
}

const std::vector<std::string> CheckedStatuses = {
    "set 0: 0/0/0 0/0/0 0/0/254 0/0/0",
    "set 0: 0/0/0 0/254/0 0/0/0 0/0/0 0/0/0",
    "set 0: 254/0/0 254/0/0 0/0/0 0/0/255 0/0/0",
    "set 255: 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0",
};

// The lines of the whole-set task of a set with T, as MakeDirectionTasks writes them.
const std::vector<std::string> WholeSetWithT = {
    "5,0,0", "P,100,1.1000,4", "Q,100,1.2000,1", "R,100,1.3000,2", "T,100,1.4000,3", "P,100,1.1000,4",
};

struct Checked {
    TStationCheckState state;
    TStationCheckSession session{state};
    ScriptedDialogs dialogs;

    Checked()
    {
        session.Limits = CheckFixtureLimits();
        session.RunCheck(FixtureLines(), dialogs);
    }
    TCheckGrid& Grid(TCheckGridId id) { return session.Grid(id); }
    // The column titled name.
    int Col(TCheckGridId id, const std::string& name)
    {
        const TCheckGrid& g = session.Grid(id);
        for (int c = 1; c < g.ColCount(); ++c)
            if (g.Text(c, 0) == name) return c;
        return -1;
    }
};

const std::string DirMsg1 = "创建了1个测回的方向观测任务到任务列表.";
const std::string ZenMsg2 = "创建了2个测回的天顶距、斜距测量任务到任务列表.";

}  // namespace

TEST(CheckGrid, ToggleRemeasureMarkFollowsTheStatusRules)
{
    struct Case {
        std::uint8_t from;
        bool mark;
        std::uint8_t to;
    };
    const Case cases[] = {
        {0, true, 210},    {10, true, 254},  {210, true, 210}, {254, true, 254}, {255, true, 255},
        {210, false, 0},   {254, false, 10}, {0, false, 0},    {10, false, 10},  {255, false, 255},
    };
    for (const Case& c : cases) {
        TCheckGrid g;
        g.Reset(2, 2);
        g.SetText(1, 1, "1.0");
        g.SetStatus(1, 1, c.from);
        ToggleRemeasureMark(g, 1, 1, c.mark);
        EXPECT_EQ(g.Status(1, 1), c.to) << int(c.from) << (c.mark ? " marked" : " unmarked");
    }
    // Title cells, blank cells and cells outside the grid never change.
    TCheckGrid g;
    g.Reset(2, 2);
    g.SetText(1, 0, "A");
    g.SetText(0, 1, "1");
    g.SetText(1, 1, "  ");
    EXPECT_FALSE(ToggleRemeasureMark(g, 1, 0, true));
    EXPECT_FALSE(ToggleRemeasureMark(g, 0, 1, true));
    EXPECT_FALSE(ToggleRemeasureMark(g, 1, 1, true));
    EXPECT_FALSE(ToggleRemeasureMark(g, 5, 5, true));
    EXPECT_FALSE(ToggleRemeasureMark(g, -1, -1, true));
    EXPECT_EQ(g.Status(1, 0) + g.Status(0, 1) + g.Status(1, 1), 0);
}

TEST(CheckGrid, SharedCellShowsTheHigherStatusAndPassesEditsToItsOwnEntries)
{
    TCheckGrid g;
    g.Reset(2, 2);
    g.PutEntry(1, 1, "20.0", TsvydataLocation{0, 0, 254});  // opening, flagged
    g.PutEntry(1, 1, "-10.0", TsvydataLocation{0, 4, 0});   // closing, written later
    EXPECT_EQ(g.Text(1, 1), "20.0");
    EXPECT_EQ(g.Status(1, 1), 254);

    const TsvydataLocations cell = {TsvydataLocation{1, 1, 0}};
    TsvydataLocations e = CellEntries(g, cell);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].status, 254);  // unedited: each keeps its own
    EXPECT_EQ(e[1].status, 0);

    ToggleRemeasureMark(g, 1, 1, false);  // accepted
    e = CellEntries(g, cell);
    EXPECT_EQ(e[0].status, 10);
    EXPECT_EQ(e[1].status, 0);

    // A tie shows the later entry; a mark reaches both.
    TCheckGrid t;
    t.Reset(2, 2);
    t.PutEntry(1, 1, "-10.0", TsvydataLocation{0, 0, 0});
    t.PutEntry(1, 1, "-9.0", TsvydataLocation{0, 3, 0});
    EXPECT_EQ(t.Text(1, 1), "-9.0");
    ToggleRemeasureMark(t, 1, 1, true);
    e = CellEntries(t, cell);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].status, 210);
    EXPECT_EQ(e[1].status, 210);
    EXPECT_TRUE(CellEntries(t, {TsvydataLocation{7, 7, 0}}).empty());
}

TEST(StationCheckSession, RunCheckWritesTheFlagsAndFillsTheGrids)
{
    Checked c;
    EXPECT_TRUE(c.session.HasStation());
    EXPECT_EQ(c.session.Caption(), "测站名:ST9");
    EXPECT_EQ(c.session.StationNameText(), "ST9");
    EXPECT_TRUE(SameLines(CheckedStatuses, Statuses(c.state.CheckStationData)));
    EXPECT_EQ(c.dialogs.askedCount(), 0u);

    // Within-set 2C: rows follow the station's sets, the discarded set's row holds its number only.
    const TCheckGrid& in = c.Grid(TCheckGridId::TwoCInSet);
    ASSERT_EQ(in.RowCount(), 5);
    ASSERT_EQ(in.ColCount(), 5);
    const int p = c.Col(TCheckGridId::TwoCInSet, "P");
    const int r = c.Col(TCheckGridId::TwoCInSet, "R");
    EXPECT_EQ(in.Text(p, 3), "20.0");
    EXPECT_EQ(in.Status(p, 3), 255);  // the opening's outlier, not the closing's 0
    EXPECT_EQ(in.Status(r, 2), 255);
    EXPECT_EQ(in.Text(p, 1), "-9.0");  // tie: the closing
    EXPECT_EQ(in.Text(0, 4), "4");
    for (int col = 1; col < 5; ++col) EXPECT_EQ(in.Text(col, 4), "");

    // Between-set 2C and directions: rows follow the view (three sets), T missing in set 1.
    const TCheckGrid& twoC = c.Grid(TCheckGridId::TwoCBetweenSets);
    ASSERT_EQ(twoC.RowCount(), 4);
    const int t2c = c.Col(TCheckGridId::TwoCBetweenSets, "T");
    EXPECT_EQ(twoC.Text(t2c, 1), "");
    EXPECT_EQ(twoC.Status(c.Col(TCheckGridId::TwoCBetweenSets, "P"), 3), 254);
    EXPECT_EQ(twoC.Status(c.Col(TCheckGridId::TwoCBetweenSets, "R"), 2), 0);
    const TCheckGrid& dir = c.Grid(TCheckGridId::Directions);
    const int pd = c.Col(TCheckGridId::Directions, "P");
    const int qd = c.Col(TCheckGridId::Directions, "Q");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(dir.Text(pd, row), "0.000000") << row;
    EXPECT_EQ(dir.Text(qd, 1), "45.300000");
    EXPECT_EQ(dir.Text(qd, 3), "45.302000");
    EXPECT_EQ(dir.Status(qd, 3), 254);

    // Per-target grids: P has no zenith angle or distance, so no column; T's values stand in rows 1 and 2.
    const TCheckGrid& zi = c.Grid(TCheckGridId::IndexErrors);
    EXPECT_EQ(zi.ColCount(), 4);
    EXPECT_EQ(c.Col(TCheckGridId::IndexErrors, "P"), -1);
    const int qz = c.Col(TCheckGridId::IndexErrors, "Q");
    EXPECT_EQ(zi.Text(qz, 2), "20.0");
    EXPECT_EQ(zi.Status(qz, 2), 254);
    const int tz = c.Col(TCheckGridId::Zeniths, "T");
    EXPECT_FALSE(c.Grid(TCheckGridId::Zeniths).Text(tz, 2).empty());
    EXPECT_TRUE(c.Grid(TCheckGridId::Zeniths).Text(tz, 3).empty());
    EXPECT_EQ(c.Grid(TCheckGridId::Zeniths).Text(c.Col(TCheckGridId::Zeniths, "Q"), 1), "88.00000");
    const TCheckGrid& d = c.Grid(TCheckGridId::Distances);
    EXPECT_EQ(d.Text(c.Col(TCheckGridId::Distances, "R"), 1), "150.0050");
    EXPECT_EQ(d.Status(c.Col(TCheckGridId::Distances, "R"), 1), 254);
    EXPECT_EQ(d.Text(c.Col(TCheckGridId::Distances, "T"), 1), "200.0010");
    EXPECT_TRUE(d.Text(c.Col(TCheckGridId::Distances, "T"), 2).empty());  // discarded in set 3

    // Reduction grids: one column per view entry, rows by set.
    const TCheckGrid& plane = c.Grid(TCheckGridId::HorizDistances);
    EXPECT_EQ(plane.ColCount(), 5);
    EXPECT_EQ(plane.Text(1, 0), "");  // P's group is empty
    EXPECT_EQ(plane.Text(4, 0), "T");
    EXPECT_FALSE(plane.Text(4, 2).empty());
    EXPECT_TRUE(plane.Text(4, 3).empty());

    // Raw data of set 1.
    const TCheckGrid& raw = c.Grid(TCheckGridId::RoundData);
    EXPECT_EQ(c.session.ShownRound(), 0);
    ASSERT_EQ(raw.RowCount(), 9);
    EXPECT_EQ(raw.Text(0, 1), "P");
    EXPECT_EQ(raw.Text(1, 1), "0.000500");
    EXPECT_EQ(raw.Text(1, 2), "180.001500");
    EXPECT_EQ(raw.Text(2, 3), "88.000500");
    EXPECT_EQ(raw.Text(3, 4), "100.0010");
    EXPECT_EQ(raw.Text(4, 3), "1.2000");
    EXPECT_EQ(raw.Text(5, 3), "1");
}

TEST(StationCheckSession, ConfirmationMakesTheRemeasureSetsLineForLine)
{
    Checked c;
    c.dialogs.acknowledge(DirMsg1).acknowledge(ZenMsg2);
    const auto memo2 = c.session.ConfirmTasks(c.dialogs);

    const std::vector<std::string> expected = {
        "5,2,2", "P,100,1.1000,4", "Q,111,1.2000,1", "R,111,1.3000,2", "T,100,1.4000,3", "P,100,1.1000,4",
    };
    ASSERT_EQ(c.state.CheckTaskList.size(), 1u);
    EXPECT_TRUE(SameLines(expected, c.state.CheckTaskList[0]));
    ASSERT_TRUE(memo2.has_value());
    std::vector<std::string> memo = {"1"};
    memo.insert(memo.end(), expected.begin(), expected.end());
    EXPECT_TRUE(SameLines(memo, *memo2));
    // Unedited cells write the checks' statuses back: the opening's 254 survives its closing's 0.
    EXPECT_TRUE(SameLines(CheckedStatuses, Statuses(c.state.CheckStationData)));

    // Twice gives the same sets, not twice as many.
    c.dialogs.acknowledge(DirMsg1).acknowledge(ZenMsg2);
    c.session.ConfirmTasks(c.dialogs);
    ASSERT_EQ(c.state.CheckTaskList.size(), 1u);
    EXPECT_TRUE(SameLines(expected, c.state.CheckTaskList[0]));
}

TEST(StationCheckSession, EachObservationKeepsTheHighestStatusOfItsCells)
{
    Checked c;
    // Accept Q's direction in set 3 (254 -> 10); its 2C cell stays 0.
    const int qd = c.Col(TCheckGridId::Directions, "Q");
    ASSERT_TRUE(c.session.ToggleMark(TCheckGridId::Directions, qd, 3, false));
    // Discard R's distance of set 1 on the raw-data page after the check: it stays discarded.
    ASSERT_TRUE(c.session.ShowRoundData(0));
    ASSERT_TRUE(c.session.DiscardObservation(3, 5, true));

    c.dialogs.allowNotices();
    c.session.ConfirmTasks(c.dialogs);
    const TstnSurveydata& data = c.state.CheckStationData;
    EXPECT_EQ(data[2].targets[1].statusH, 10);   // direction 10 over 2C 0
    EXPECT_EQ(data[2].targets[0].statusH, 254);  // the opening's 2C flag
    EXPECT_EQ(data[2].targets[4].statusH, 0);    // its closing
    EXPECT_EQ(data[1].targets[1].statusV, 254);  // index error 254 over zenith 0
    EXPECT_EQ(data[0].targets[2].statusS, 255);  // a fresh discard
}

TEST(StationCheckSession, MarksReachTheirTargetsByColumnTitleAndId)
{
    // T's zenith angle of set 2 stands in the third column of sgrd_Z while the
    // zenith view holds P's empty group first.
    Checked c;
    const int tz = c.Col(TCheckGridId::Zeniths, "T");
    ASSERT_EQ(tz, 3);
    ASSERT_TRUE(c.session.ToggleMark(TCheckGridId::Zeniths, tz, 1, true));
    c.dialogs.acknowledge(DirMsg1).acknowledge("创建了3个测回的天顶距、斜距测量任务到任务列表.");
    c.session.ConfirmTasks(c.dialogs);
    EXPECT_EQ(c.state.CheckStationData[1].targets[3].statusV, 210);
    EXPECT_EQ(c.state.CheckStationData[1].targets[2].statusV, 0);  // R untouched
    const std::vector<std::string> expected = {
        "5,3,3", "P,100,1.1000,4", "Q,111,1.2000,1", "R,111,1.3000,2", "T,111,1.4000,3", "P,100,1.1000,4",
    };
    ASSERT_EQ(c.state.CheckTaskList.size(), 1u);
    EXPECT_TRUE(SameLines(expected, c.state.CheckTaskList[0]));
}

TEST(StationCheckSession, AMarkOnTheClosingCellRemeasuresTheWholeSet)
{
    Checked c;
    const int pd = c.Col(TCheckGridId::Directions, "P");
    ASSERT_TRUE(c.session.ToggleMark(TCheckGridId::Directions, pd, 2, true));
    c.dialogs.acknowledge("创建了3个测回的方向观测任务到任务列表.").acknowledge(ZenMsg2);
    c.session.ConfirmTasks(c.dialogs);
    // Sets 2 and 3 now have tasks: more than a third of the sets, so every set whole.
    ASSERT_EQ(c.state.CheckTaskList.size(), 3u);
    EXPECT_TRUE(SameLines({"4,2,2", "P,100,1.1000,4", "Q,111,1.2000,1", "R,111,1.3000,2", "P,100,1.1000,4"},
                          c.state.CheckTaskList[0]));
    EXPECT_TRUE(SameLines(WholeSetWithT, c.state.CheckTaskList[1]));
    EXPECT_TRUE(SameLines(WholeSetWithT, c.state.CheckTaskList[2]));
    EXPECT_EQ(c.state.CheckStationData[1].targets[4].statusH, 210);
}

TEST(StationCheckSession, EmptyOrBrokenTextsLeaveNoStaleCells)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool message;
    };
    std::vector<std::string> broken = FixtureLines();
    broken[6] = "x,1.5000,20.00,1013.25,2024-05-07 09:00:00,09:20:00";  // set line of set 1
    const Case cases[] = {
        {"empty", {}, false},
        {"no station line", {"just", "some", "notes", "here"}, false},
        {"broken status", broken, true},
    };
    for (const Case& k : cases) {
        Checked c;
        if (k.message) c.dialogs.allowNotices();
        c.session.RunCheck(k.lines, c.dialogs);
        EXPECT_EQ(c.dialogs.askedCount(), k.message ? 1u : 0u) << k.name;
        EXPECT_FALSE(c.session.HasStation()) << k.name;
        EXPECT_TRUE(c.state.CheckStationData.empty()) << k.name;
        for (TCheckGridId id : {TCheckGridId::TwoCInSet, TCheckGridId::TwoCBetweenSets, TCheckGridId::Directions,
                                TCheckGridId::IndexErrors, TCheckGridId::Zeniths, TCheckGridId::Distances,
                                TCheckGridId::HorizDistances, TCheckGridId::HeightDiffs}) {
            EXPECT_EQ(c.Grid(id).ColCount(), 1) << k.name;
            EXPECT_EQ(c.Grid(id).Text(0, 0), "测回号") << k.name;
        }
        EXPECT_EQ(c.Grid(TCheckGridId::RoundData).RowCount(), 1) << k.name;
        // Nothing to convert, nothing to write over the text.
        c.session.ConfirmTasks(c.dialogs);
        EXPECT_TRUE(c.state.CheckTaskList.empty()) << k.name;
        EXPECT_FALSE(c.session.WriteBack().has_value()) << k.name;
    }
}

TEST(StationCheckSession, IndicesOutsideTheDataAndEmptySetsFindNothing)
{
    Checked c;
    EXPECT_FALSE(c.session.ToggleMark(TCheckGridId::Directions, 99, 1, true));
    EXPECT_FALSE(c.session.ToggleMark(TCheckGridId::Zeniths, 1, 99, true));
    EXPECT_FALSE(c.session.ShowRoundData(-1));
    EXPECT_FALSE(c.session.ShowRoundData(4));
    EXPECT_EQ(c.session.ShownRound(), 0);
    EXPECT_FALSE(c.session.DiscardObservation(2, 99, true));
    EXPECT_FALSE(c.session.DiscardObservation(4, 1, true));
    EXPECT_FALSE(c.session.DiscardObservation(1, 0, true));
    c.session.Show2CGrid(9);
    EXPECT_EQ(c.Grid(TCheckGridId::TwoCInSet).RowCount(), 1);

    // A set without records and a set with one direction.
    const std::vector<std::string> lines = {
        "*S0", "CONTROL,M,X,1,0,0,0.00,0.00", "A,B", "W", "1:A,\t2:B",
        "=1", "0,1.5000,20.00,1013.25,2024-05-07 09:00:00,09:20:00",
        "=2", "0,1.5000,20.00,1013.25,2024-05-07 09:30:00,09:50:00",
        "+1,1,0,0,1.0000,,20.00,1013.25,0.00,0.00,0.00", "0,10.00000,190.00000,0.00,10.000000",
    };
    TStationCheckState state;
    TStationCheckSession s(state);
    ScriptedDialogs dialogs;
    s.Limits = CheckFixtureLimits();
    s.RunCheck(lines, dialogs);
    EXPECT_TRUE(s.HasStation());
    ASSERT_EQ(state.CheckStationData.size(), 2u);
    EXPECT_TRUE(s.DirectionSets.empty());
    EXPECT_EQ(s.Grid(TCheckGridId::RoundData).RowCount(), 1);  // set 1 has no records
    s.Show2CGrid(-1);
    EXPECT_EQ(s.Grid(TCheckGridId::TwoCInSet).RowCount(), 3);
    s.ConfirmTasks(dialogs);
    EXPECT_TRUE(state.CheckTaskList.empty());
}

TEST(StationCheckSession, RawDataEditsActOnTheSetShown)
{
    Checked c;
    ASSERT_TRUE(c.session.ShowRoundData(2));
    EXPECT_EQ(c.session.RoundEditors().setNumber, "3");
    EXPECT_EQ(c.session.RoundEditors().instHeight, "1.5000");
    EXPECT_FALSE(c.session.RoundEditors().discarded);
    // T's discarded distance shows marked (blue) in both faces.
    EXPECT_EQ(c.Grid(TCheckGridId::RoundData).Status(3, 7), 210);
    EXPECT_EQ(c.Grid(TCheckGridId::RoundData).Status(3, 8), 210);

    // The face-right row of Q with the zenith column.
    ASSERT_TRUE(c.session.DiscardObservation(2, 4, true));
    EXPECT_EQ(c.state.CheckStationData[2].targets[1].statusV, 255);
    EXPECT_TRUE(c.session.ObservationDiscarded(2, 3));
    EXPECT_EQ(c.Grid(TCheckGridId::RoundData).Status(2, 3), 210);
    ASSERT_TRUE(c.session.DiscardObservation(2, 4, false));
    EXPECT_EQ(c.state.CheckStationData[2].targets[1].statusV, 0);
    EXPECT_EQ(c.Grid(TCheckGridId::RoundData).Status(2, 4), 0);

    c.session.SetShownRoundDiscarded(true);
    EXPECT_EQ(c.state.CheckStationData[2].status, 255);
    c.session.SetShownInstHeight("1.62");
    EXPECT_EQ(c.state.CheckStationData[2].instHeight, 1.62f);
    // Text that is no number is not taken: the set keeps its height and is told so.
    std::string refusal;
    EXPECT_FALSE(c.session.SetShownInstHeight("abc", &refusal));
    EXPECT_EQ(c.state.CheckStationData[2].instHeight, 1.62f);
    EXPECT_EQ(refusal, "仪高必须是数字! 本测回仪高仍为1.6200");
    EXPECT_EQ(c.state.CheckStationData[0].instHeight, 1.5f);
    ASSERT_TRUE(c.session.ShowRoundData(3));
    EXPECT_TRUE(c.session.RoundEditors().discarded);
}

// Each keystroke reaches the set: what is a number is taken (blank and 0 are a set-up of
// height 0), what is not leaves the height as it was.
TEST(StationCheckSession, TypedInstrumentHeightIsTakenOnlyWhenItIsANumber)
{
    struct Case {
        const char* text;
        bool taken;
        float height;
    } cases[] = {
        {"1.62", true, 1.62f}, {"1.5a", false, 1.5f}, {"1,5", false, 1.5f}, {"-", false, 1.5f},
        {" 1.7 ", true, 1.7f}, {"", true, 0.0f},      {"0", true, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Checked c;
        ASSERT_TRUE(c.session.ShowRoundData(2));
        ASSERT_EQ(c.state.CheckStationData[2].instHeight, 1.5f);
        std::string refusal;
        EXPECT_EQ(c.session.SetShownInstHeight(k.text, &refusal), k.taken);
        EXPECT_EQ(c.state.CheckStationData[2].instHeight, k.height);
        EXPECT_EQ(refusal.empty(), k.taken);
        // The written-back station carries the height the set kept.
        const auto lines = c.session.WriteBack();
        ASSERT_TRUE(lines.has_value());
        std::vector<std::string> points;
        TstnSurveydata back;
        ASSERT_TRUE(LinesToStation(*lines, points, back, false).ok);
        EXPECT_EQ(back[2].instHeight, k.height);
    }
}

TEST(StationCheckSession, WriteBackGivesTheEditedStationText)
{
    Checked c;
    const int qd = c.Col(TCheckGridId::Directions, "Q");
    c.session.ToggleMark(TCheckGridId::Directions, qd, 3, false);
    c.dialogs.allowNotices();
    c.session.ConfirmTasks(c.dialogs);
    const auto lines = c.session.WriteBack();
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(SameLines(StationToLines(c.session.PointNames, c.session.StationHeader, c.state.CheckStationData),
                          *lines));

    std::vector<std::string> points;
    TstnSurveydata back;
    ASSERT_TRUE(LinesToStation(*lines, points, back, false).ok);
    EXPECT_EQ(back[2].targets[1].statusH, 10);
    EXPECT_EQ(points, c.session.PointNames);

    // A new check shows only what the checks flag: the accepted value is flagged again.
    c.session.RunCheck(*lines, c.dialogs);
    EXPECT_EQ(c.Grid(TCheckGridId::Directions).Status(qd, 3), 254);
}

TEST(StationCheckSession, ANewWindowDropsLeftoverSetsAndKeepsTheSwitch)
{
    TStationCheckState state;
    state.CheckTaskList = {{"2,0,0", "A,100,1.0000,1", "B,100,1.0000,1"}};
    state.AddToCurrentSet = 1;
    TStationCheckSession s(state);
    EXPECT_TRUE(state.CheckTaskList.empty());
    EXPECT_EQ(state.AddToCurrentSet, 1);
    s.SetAddToCurrentSet(false);
    EXPECT_EQ(state.AddToCurrentSet, 0);

    state.CheckTaskList = {{"0,1,1", "A,011,1.0000,1"}, {"0,1,1", "B,011,1.0000,1"}};
    TarrList tasks = {{"1,0,0", "X,100,0.0000,"}};
    EXPECT_EQ(AppendCheckTaskSets(state, tasks), 2);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[2][1], "B,011,1.0000,1");
    EXPECT_TRUE(state.CheckTaskList.empty());
}

TEST(StationCheckSession, FileNamePieces)
{
    EXPECT_EQ(FileNameWithoutFolder("/p/SURVEY/ST9.TXT"), "ST9.TXT");
    EXPECT_EQ(FileNameWithoutFolder("ST9"), "ST9");
    EXPECT_EQ(FolderOfFile("/p/SURVEY/ST9.TXT"), "/p/SURVEY");
    EXPECT_EQ(FolderOfFile("/ST9"), "/");
    EXPECT_EQ(FolderOfFile("ST9"), "");
}

namespace take_back {

using Edit = void (*)(std::vector<std::string>&);

// The set line of set number k (the line after "=k").
std::string& SetLine(std::vector<std::string>& lines, int k)
{
    const auto at = std::find(lines.begin(), lines.end(), "=" + IntText(k));
    return *(at + 1);
}

// Temperature and pressure of a set line written as 0.00.
void WithoutWeather(std::string& setLine)
{
    std::vector<std::string> f = SplitToList(setLine, ',');
    f[2] = "0.00";
    f[3] = "0.00";
    setLine = JoinList(f, ",");
}

// Temperature and pressure of a set line as given.
void WithWeather(std::string& setLine, const char* temperature, const char* pressure)
{
    std::vector<std::string> f = SplitToList(setLine, ',');
    f[2] = temperature;
    f[3] = pressure;
    setLine = JoinList(f, ",");
}

// Set 4 (discarded in the fixture) as it is: every reading and its weather.
void AsMeasured(std::vector<std::string>&) {}
// Stopped in the set-end weather pause: every reading, no weather.
void WeatherNeverRead(std::vector<std::string>& lines) { WithoutWeather(SetLine(lines, 4)); }
// Stopped in face right before Q was measured again: Q's face-right readings were never
// taken, and the set's weather neither.
void StoppedInFaceRight(std::vector<std::string>& lines)
{
    WeatherNeverRead(lines);
    auto q = std::find(std::find(lines.begin(), lines.end(), "=4"), lines.end(),
                       "+2,1,1,1,1.2000,1,20.00,1013.25,0.00,0.00,0.00");
    *(q + 1) = "0,75.30060,0.00000,0.00,0.000000";
    *(q + 2) = "0,88.00050,0.00000,0.00,0.000000";
    *(q + 3) = "0,100.0000,0.0000,0.0,100.0000";
}
// Typed readings: no set carries the instrument's weather.
void TypedStation(std::vector<std::string>& lines)
{
    for (int k = 1; k <= 4; ++k) WithoutWeather(SetLine(lines, k));
}
// Set 4's line written elsewhere or edited, with a weather no air has: no weather either.
void PressureNoAirHas(std::vector<std::string>& lines) { WithWeather(SetLine(lines, 4), "20.00", "1700.00"); }
void TemperatureNoAirHas(std::vector<std::string>& lines) { WithWeather(SetLine(lines, 4), "-273.16", "1013.25"); }
void TypedStationSet4NoAirHas(std::vector<std::string>& lines)
{
    TypedStation(lines);
    WithWeather(SetLine(lines, 4), "20.00", "99999.00");
}

std::vector<std::string> Results(const std::optional<std::vector<std::string>>& text)
{
    return text ? ResultSectionLines(*text) : std::vector<std::string>{};
}

}  // namespace take_back

// Set 4 taken back on the raw-data page: only with its readings and its weather; a set
// the run kept unfinished stays discarded with the reason, and the results stay those of
// the other sets. A station of typed readings has no weather in any set and is reduced
// alike, so its set comes back as the measured one does.
TEST(StationCheckSession, ASetComesBackOnlyWithItsReadingsAndWeather)
{
    using namespace take_back;
    std::vector<std::string> measuredBack;
    const struct {
        const char* what;
        Edit edit;
        std::string refusal;
    } cases[] = {
        {"readings and weather", AsMeasured, ""},
        {"typed readings, no set with weather", TypedStation, ""},
        {"kept without its weather", WeatherNeverRead,
         "第4测回没有读到仪器的温度和气压，斜距无法改正，不能取消测回作废!"},
        {"a pressure no air has", PressureNoAirHas,
         "第4测回没有读到仪器的温度和气压，斜距无法改正，不能取消测回作废!"},
        {"a temperature no air has", TemperatureNoAirHas,
         "第4测回没有读到仪器的温度和气压，斜距无法改正，不能取消测回作废!"},
        {"typed readings, set 4 with a weather no air has", TypedStationSet4NoAirHas, ""},
        {"stopped in face right", StoppedInFaceRight, "第4测回Q倒镜没有方向值读数，不能取消测回作废!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = FixtureLines();
        c.edit(lines);
        TStationCheckState state;
        TStationCheckSession session(state);
        ScriptedDialogs dialogs;
        session.Limits = CheckFixtureLimits();
        session.RunCheck(lines, dialogs);
        ASSERT_TRUE(session.HasStation());
        const std::vector<std::string> discarded = Results(session.WriteBack());
        ASSERT_TRUE(session.ShowRoundData(3));
        ASSERT_TRUE(session.RoundEditors().discarded);

        std::string refusal;
        const bool taken = session.SetShownRoundDiscarded(false, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(taken, c.refusal.empty());
        EXPECT_EQ(state.CheckStationData[3].status, taken ? StatusNormal : StatusDiscarded);
        const std::vector<std::string> after = Results(session.WriteBack());
        if (!taken) {
            EXPECT_TRUE(SameLines(discarded, after));
            continue;
        }
        EXPECT_FALSE(SameLines(discarded, after));  // T's distance now rests on two sets
        if (measuredBack.empty())
            measuredBack = after;
        else
            EXPECT_TRUE(SameLines(measuredBack, after));  // not re-reduced from 0 hPa
    }
}

// A set without its weather comes back for its angles once its distances are discarded;
// a distance of it is then not restored, nor is an observation without its readings.
TEST(StationCheckSession, ObservationsOfAnUnfinishedSetComeBackOnlyWhole)
{
    using namespace take_back;
    std::vector<std::string> lines = FixtureLines();
    StoppedInFaceRight(lines);
    Checked c;
    c.session.RunCheck(lines, c.dialogs);
    ASSERT_TRUE(c.session.ShowRoundData(3));
    // Q (rows 3 and 4): direction, zenith angle and distance lack their face-right readings.
    for (int col : {1, 2, 3}) ASSERT_TRUE(c.session.DiscardObservation(col, 4, true));
    // R and T (rows 5 and 7): their distances.
    for (int row : {5, 7}) ASSERT_TRUE(c.session.DiscardObservation(3, row, true));
    std::string refusal;
    EXPECT_TRUE(c.session.SetShownRoundDiscarded(false, &refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(c.state.CheckStationData[3].status, StatusNormal);

    const struct {
        int col, row;
        std::string refusal;
    } restores[] = {
        {1, 3, "第4测回Q倒镜没有方向值读数，不能取消观测值作废!"},
        {2, 4, "第4测回Q倒镜没有天顶距读数，不能取消观测值作废!"},
        {3, 3, "第4测回Q倒镜没有斜距读数，不能取消观测值作废!"},
        {3, 6, "第4测回没有读到仪器的温度和气压，斜距无法改正，不能取消观测值作废!"},
    };
    for (const auto& r : restores) {
        SCOPED_TRACE(r.refusal);
        std::string why;
        EXPECT_FALSE(c.session.DiscardObservation(r.col, r.row, false, &why));
        EXPECT_EQ(why, r.refusal);
        EXPECT_TRUE(c.session.ObservationDiscarded(r.col, r.row));
    }
    // Discarding stays free, and a whole observation comes back.
    ASSERT_TRUE(c.session.DiscardObservation(1, 5, true));
    EXPECT_TRUE(c.session.DiscardObservation(1, 5, false));
    EXPECT_FALSE(c.session.ObservationDiscarded(1, 5));
}
