// The set-level checks as the main window hooks them into its run, on the offscreen
// platform: the set count label after re-measure sets, and the check window opened by hand
// on the window's own station.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "measuring/meas_run.h"
#include "measuring/task_list.h"
#include "measuring/set_checks.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/run_page.h"
#include "platform/ui/qt_text.h"
#include "records/ui/meas_check_form.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace {

// Builds a fresh main form for each test in its own temporary program folder, with scripted
// dialogs and a manual clock in place of the real ones.
struct SetChecksWindow : ::testing::Test {
    SetChecksWindow()
    {
        // Called before the form is built, since Qt widgets need an application object to exist
        // first.
        TestApp();
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        dialogs.allowNotices();
        form = TrondavoForm::Create(program.path(), services);
    }

    TempDir program;
    ScriptedDialogs dialogs;
    // Besides giving the form its time, the clock counts beeps, which the confirm test reads back.
    ManualClock clock{45356.5};
    std::unique_ptr<TrondavoForm> form;
};

// One direction per face and no zenith angle or distance, so the readings are left, right, then
// the 1.5 height.
TgeneralSurvey Target(int id, double left, double right)
{
    TgeneralSurvey t = NewTargetRecord(id, 1, 0, 0, 1.5);
    t.readings = {left, right, 1.5};
    return t;
}

}  // namespace

TEST_F(SetChecksWindow, TheRunsStepsAreHookedIn)
{
    TRunSteps& steps = form->RunPage().Run().Steps();
    EXPECT_TRUE(steps.CheckClosure && steps.Check2C && steps.RunLimitCheck && steps.ConfirmSupplementarySets);
}

// Seven task sets should show as "/7个测回" with the count kept in the label's Tag, after two beeps
// and exactly one notice.
TEST_F(SetChecksWindow, ConfirmingSetsShowsTheNewCountOnTheTaskPage)
{
    form->State().TaskList.assign(7, TTaskSet{"1,0,0", "P1,100,1.5,1"});
    ConfirmSupplementarySets(form->RunPage().Run());
    auto* label = form->findChild<QLabel*>("LblSetsSum");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ToStdString(label->text()), "/7个测回");
    EXPECT_EQ(label->property("Tag").toInt(), 7);
    EXPECT_EQ(clock.beeps(), 2);
    const auto asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, SupplementaryNotice);
}

TEST_F(SetChecksWindow, TwoCByHandOpensTheCheckWindowOnTheRunsStation)
{
    // Switches the 2C check to by hand, so a failure opens the check window instead of repeating
    // the set.
    form->findChild<QRadioButton*>("RadioButton2")->setChecked(true);  // "人工"
    TRondavoState& s = form->State();
    s.StationPoints = {"STN_A", "P1", "P2", "P3"};
    s.MeasLimits.twoCInSetLimit = 13;
    Tgeneral1Set set;
    // P2 reads 225.0030 against 45.0, a 2C of 30", above the 13" limit.
    set.targets = {Target(1, 0.0, 180.0), Target(2, 45.0, 225.0030), Target(3, 90.0, 270.0)};
    s.SetRecords = {set};

    int opened = 0;
    int rows = 0;
    int flagged = -1;
    QWidget* owner = nullptr;
    // The check window is modal, so Check2C blocks; this 5 ms timer finds it, records what it
    // shows and closes it so the call returns.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<Tmeaschk_frm*>(QApplication::activeModalWidget());
        if (!w) return;
        ++opened;
        owner = w->parentWidget();
        auto* grid = w->findChild<QTableWidget*>("sgrd_2c1");
        rows = grid->rowCount();
        // Row 0 holds point names; the row 1 cell under P2 carries its status as UserRole data.
        for (int c = 1; c < grid->columnCount(); ++c)
            if (grid->item(0, c) && grid->item(0, c)->text() == "P2" && grid->item(1, c))
                flagged = grid->item(1, c)->data(Qt::UserRole).toInt();
        w->close();
    });
    closer.start();
    form->RunPage().Run().Steps().Check2C(form->RunPage().Run());
    closer.stop();

    EXPECT_EQ(opened, 1);
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(flagged, StatusDiscarded);
    EXPECT_EQ(form->State().Run.RunState.load(), RunGoOn);
}
