// Edits made in the check window that a run opened by hand ("人工"): a set discarded there
// and written back with "更新↓" reaches the station only when the user takes it; a window
// closed without writing back asks nothing. Whole runs against the simulated total station
// with the real window on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>

#include "measuring/set_checks.h"
#include "measuring/ui/run_check_window.h"
#include "records/station_file_reader.h"
#include "records/ui/meas_check_form.h"
#include "tests/measuring/qt_app.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

const TTaskSet ThreeTargets111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// A run in the automatic mode with the checks handled by hand; every check window it opens
// is handed to `user` and then closed.
struct EditRun {
    explicit EditRun(const TarrList& sets)
    {
        TestApp();
        scene = ThreeTargets(sim::Family::Tps1200, "TS30");
        b.Connect(scene, 2);
        b.Prisms();
        b.Plan(sets);
        b.Learn(scene);
        b.ui.checks["CheckBox1"] = false;
        b.ui.checks["RadioButton1"] = false;  // "人工"
        b.ui.checks["CheckBox6"] = true;
        window = std::make_unique<rondavo::TRunCheckWindow>(nullptr, check, b.hooked);
        rondavo::InstallSetChecks(b.run->Steps(), rondavo::TSetCheckServices{&check, window.get()});
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<Tmeaschk_frm*>(w);
                if (!form || !form->isVisible() || form->property("seen").toBool()) continue;
                form->setProperty("seen", true);
                ++windows;
                if (user) user(*form);
                form->close();
            }
        });
        closer.start();
    }

    ~EditRun()
    {
        closer.stop();
        b.run.reset();
    }

    TstnSurveydata StationFile()
    {
        std::vector<std::string> points;
        TstnHeader header{};
        TstnSurveydata data;
        const TstationReadResult r = ReadStationFile(b.Path("SURVEY/STN_A"), points, header, data, false);
        EXPECT_TRUE(r.ok) << r.message;
        return data;
    }

    RunBench b;
    sim::Scene scene;
    TStationCheckState check;
    std::unique_ptr<rondavo::TRunCheckWindow> window;
    QTimer closer;
    int windows = 0;
    std::function<void(Tmeaschk_frm&)> user;
};

// On the raw-data page: set `number` marked "测回作废", then "更新↓" when asked.
void DiscardSet(Tmeaschk_frm& form, int number, bool writeBack)
{
    form.findChild<QSpinBox*>("UpDown1")->setValue(number);
    form.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    if (writeBack) form.findChild<QPushButton*>("btnCHK1")->click();
}

}  // namespace

// Set 2 of two is discarded in the limit check's window and written back: Yes stores it as
// 255, No keeps the run's set as measured.
TEST(CheckWindowEdits, LimitCheckWindowWrittenBackAsksWhetherToTakeTheEdits)
{
    for (const int answer : {DlgYes, DlgNo}) {
        SCOPED_TRACE(answer);
        EditRun r({ThreeTargets111, ThreeTargets111});
        r.user = [](Tmeaschk_frm& form) { DiscardSet(form, 2, true); };
        r.b.dialogs.answer(answer, "警告", rondavo::TakeEditsQuestion);
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());

        EXPECT_EQ(r.windows, 1);
        const std::uint8_t expected = answer == DlgYes ? StatusDiscarded : StatusNormal;
        ASSERT_EQ(r.b.state.SetRecords.size(), 2u);
        EXPECT_EQ(r.b.state.SetRecords[1].status, expected);
        const TstnSurveydata file = r.StationFile();
        ASSERT_EQ(file.size(), 2u);
        EXPECT_EQ(file[0].status, StatusNormal);
        EXPECT_EQ(file[1].status, expected);
        EXPECT_EQ(file[1].targets.size(), 3u);  // the readings stay either way
    }
}

// The same window edited but closed without "更新↓", or only looked at: no question, the
// run's data as measured.
TEST(CheckWindowEdits, WindowClosedWithoutWritingBackAsksNothing)
{
    for (const bool touched : {true, false}) {
        SCOPED_TRACE(touched);
        EditRun r({ThreeTargets111, ThreeTargets111});
        if (touched) r.user = [](Tmeaschk_frm& form) { DiscardSet(form, 2, false); };
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());
        EXPECT_EQ(r.windows, 1);
        EXPECT_EQ(r.b.dialogs.askedCount(), 1u);  // the end only
        const TstnSurveydata file = r.StationFile();
        ASSERT_EQ(file.size(), 2u);
        EXPECT_EQ(file[1].status, StatusNormal);
    }
}

// The by-hand 2C window: P2 reads 30" off in face right, the window opens on its 2C page;
// the set discarded there and written back is taken on Yes, and the limit check's window
// after it shows the station with that set discarded.
TEST(CheckWindowEdits, TwoCWindowWrittenBackAsksAsWell)
{
    for (const int answer : {DlgYes, DlgNo}) {
        SCOPED_TRACE(answer);
        EditRun r({ThreeTargets111});
        r.b.ui.limits.CheckBox2 = true;  // the within-set 2C check
        bool turned = false;
        std::size_t seen = 0;
        r.b.ui.afterJob = [&] {
            while (seen < r.b.ui.captions.size()) {
                const std::string caption = r.b.ui.captions[seen++];
                if (turned) {
                    r.b.station->Update([](sim::Scene& s) { s.targets[1].hz = Normalize2Pi(s.targets[1].hz - 30.0 / Rho); });
                    turned = false;
                } else if (caption == "1/1:倒:P2") {
                    r.b.station->Update([](sim::Scene& s) { s.targets[1].hz = Normalize2Pi(s.targets[1].hz + 30.0 / Rho); });
                    turned = true;
                }
            }
        };
        r.user = [&](Tmeaschk_frm& form) {
            if (r.windows == 1) DiscardSet(form, 1, true);
        };
        r.b.dialogs.answer(answer, "警告", rondavo::TakeEditsQuestion);
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());

        EXPECT_EQ(r.windows, 2);  // the 2C window, then the limit check's
        const TstnSurveydata file = r.StationFile();
        ASSERT_EQ(file.size(), 1u);
        EXPECT_EQ(file[0].status, answer == DlgYes ? StatusDiscarded : StatusNormal);
    }
}
