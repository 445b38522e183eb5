// The learning grid's row a target of the automatic mode aims from. The names take typing
// while the run goes on; the directions come from learning and from the run. A row renamed
// during the run still holds the direction of the target it was learned for, so the run
// must not aim from it for the target it now names.

#include <gtest/gtest.h>

#include <functional>

#include "measuring/learned_row.h"
#include "measuring/meas_grid.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using namespace rondavo;

namespace learned_row_test {

const TTaskSet ThreeSet = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

void Name(TTestRunUi& ui, int row, const std::string& name)
{
    ui.Cell(ui_names::LearnGrid, LearnColName, row) = name;
}

// Face left's and face right's direction of each target of the first set.
std::vector<std::string> Directions(const RunBench& b)
{
    std::vector<std::string> out;
    for (const TgeneralSurvey& t : b.state.SetRecords.at(0).targets)
        out.push_back(FloatToStrFmt(ReadingAt(t, 0), 12, 4) + "/" +
                      FloatToStrFmt(ReadingAt(t, ReadingsPerFace(t)), 12, 4));
    return out;
}

}  // namespace learned_row_test

using namespace learned_row_test;

// The rows as the run first sees them count as learned under the names they carry; a row
// that holds a direction seen under another name was renamed since, and its new name finds
// no row to aim from. A case of letters, blanks around the name, or a row learned anew
// after its rename change nothing.
TEST(LearnedRow, ARenamedRowIsNoRowToAimFrom)
{
    const struct {
        const char* what;
        std::function<void(TTestRunUi&, TLearnedNames&)> change;  // after the run first looked
        const char* name;
        int row;
    } cases[] = {
        {"untouched", nullptr, "P2", 2},
        {"another case, blanks", [](TTestRunUi& ui, TLearnedNames&) { Name(ui, 2, " p2 "); }, "P2", 2},
        {"P2's row named P3", [](TTestRunUi& ui, TLearnedNames&) { Name(ui, 2, "P3"); }, "P3", -1},
        {"P2's row named P3: P2", [](TTestRunUi& ui, TLearnedNames&) { Name(ui, 2, "P3"); }, "P2", -1},
        {"P3's row named away first",
         [](TTestRunUi& ui, TLearnedNames&) {
             Name(ui, 3, "X");
             Name(ui, 2, "P3");
         },
         "P3", -1},
        {"P2 and P3 swapped",
         [](TTestRunUi& ui, TLearnedNames&) {
             Name(ui, 2, "P3");
             Name(ui, 3, "P2");
         },
         "P2", -1},
        {"P2's row named P3, then back",
         [](TTestRunUi& ui, TLearnedNames& names) {
             Name(ui, 2, "P3");
             EXPECT_EQ(names.AimRow(ui, "P3"), -1);
             Name(ui, 2, "P2");
         },
         "P2", 2},
        {"P2's row named P4, P4 learned anew in it",
         [](TTestRunUi& ui, TLearnedNames&) {
             Name(ui, 2, "P4");
             ui.FillGridRow(ui_names::LearnGrid, 2, {"P4", "200.0000", "88.0000"});
         },
         "P4", 2},
        {"the run measured P2, then P2's row named P3",
         [](TTestRunUi& ui, TLearnedNames& names) {
             ui.FillGridRow(ui_names::LearnGrid, 2, {"P2", "130.1513", "89.0001"});
             names.Learned(ui, 2, "P2");
             Name(ui, 2, "P3");
         },
         "P3", -1},
        {"P3's row named away, P3 typed into a row without a direction",
         [](TTestRunUi& ui, TLearnedNames&) {
             Name(ui, 3, "X");
             ui.FillGridRow(ui_names::LearnGrid, 4, {"P3"});
         },
         "P3", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestRunUi ui;
        ui.FillGridRow(ui_names::LearnGrid, 1, {"P1", "0.0000", "89.3015"});
        ui.FillGridRow(ui_names::LearnGrid, 2, {"P2", "130.1512", "89.0000"});
        ui.FillGridRow(ui_names::LearnGrid, 3, {"P3", "250.4518", "91.0000"});
        TLearnedNames names;
        EXPECT_EQ(names.AimRow(ui, "P1"), 1);
        if (c.change) c.change(ui, names);
        EXPECT_EQ(names.AimRow(ui, c.name), c.row);
    }

    // Two rows of one name before the run are the user's set-up: the first is aimed from.
    TTestRunUi ui;
    ui.FillGridRow(ui_names::LearnGrid, 1, {"P3", "250.4518", "91.0000"});
    ui.FillGridRow(ui_names::LearnGrid, 2, {"P3", "130.1512", "89.0000"});
    TLearnedNames names;
    EXPECT_EQ(names.AimRow(ui, "P3"), 1);
    EXPECT_EQ(names.AimRow(ui, "P3"), 1);
}

// Automatic run of P1/P2/P3 (P3's own directions 250.4518 and 70.4518, P2's 130.1512 and
// 310.1512). A row renamed during the run to another target's name pauses the run at that
// target as a missing row does, with the learning page shown, before the instrument turns
// to the other target; once the rows carry their names again, 继续 measures every target at
// its own direction, as a run whose grid nobody touched does.
TEST(LearnedRow, ARowRenamedDuringTheRunPausesTheTargetItNames)
{
    struct TRename {
        int row;
        const char* name;
    };
    const struct {
        const char* what;
        const char* after;  // the caption after which the rows are renamed
        std::vector<TRename> renames;
        int pausedTarget;         // 1-based
        const char* learnedP2 = nullptr;  // P2's learned direction, when not its own
    } cases[] = {
        // Learned 2" off: the run's own refresh of the row is what P3 would find.
        {"P2's row named P3 after P2's face left", "1/1:正:P3", {{2, "P3"}}, 3, "130.1510"},
        {"P3's row named away, then P2's named P3", "1/1:正:P3", {{3, "X"}, {2, "P3"}}, 3},
        {"P2 and P3 swapped after P1's face left", "1/1:正:P2", {{2, "P3"}, {3, "P2"}}, 2},
    };

    std::vector<std::string> untouched;
    {
        RunBench b;
        b.Automatic({ThreeSet});
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        untouched = Directions(b);
    }
    ASSERT_EQ(untouched.at(1), "130.1512/310.1512");
    ASSERT_EQ(untouched.at(2), "250.4518/70.4518");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({ThreeSet});
        if (c.learnedP2) b.ui.Cell(ui_names::LearnGrid, LearnColDirection, 2) = c.learnedP2;
        b.ui.afterJob = [&b, &c, done = false]() mutable {
            if (done || b.ui.caption != c.after) return;
            done = true;
            for (const TRename& r : c.renames) Name(b.ui, r.row, r.name);
        };
        b.dialogs.acknowledge(PointsMissingNotice);
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
        EXPECT_EQ(b.ui.shownPage, "PageControl2/tabsheet_learnpnt");
        EXPECT_EQ(b.ui.texts["Label31"], "P" + IntText(c.pausedTarget));
        const TgeneralSurvey& paused = b.state.SetRecords.at(0).targets.at(c.pausedTarget - 1);
        EXPECT_EQ(ReadingAt(paused, 0), 0.0);  // nothing measured for it

        for (int row = 1; row <= 3; ++row) Name(b.ui, row, "P" + IntText(row));
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        EXPECT_EQ(Directions(b), untouched);
    }
}
