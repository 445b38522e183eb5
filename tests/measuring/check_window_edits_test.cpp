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
#include "records/backup_restore.h"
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

// The memo's station text with the block of set `number` cut out, or with a copy of set 1
// added after the last set: either reads back with another number of sets.
std::vector<std::string> CutSet(const std::vector<std::string>& lines, int number)
{
    const std::string mark = "=" + IntText(number);
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == mark) inside = true;
        else if (inside && !line.empty() && (line[0] == '=' || line[0] == '@')) inside = false;
        if (!inside) out.push_back(line);
    }
    return out;
}

std::vector<std::string> CopyFirstSet(const std::vector<std::string>& lines)
{
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "=1") inside = true;
        else if (inside && !line.empty() && (line[0] == '=' || line[0] == '@')) break;
        if (inside) block.push_back(line);
    }
    block[0] = "=9";
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '@') out.insert(out.end(), block.begin(), block.end());
        out.push_back(line);
    }
    return out;
}

// The memo edited by hand and checked again ("检查↑").
void EditText(Tmeaschk_frm& form, const std::function<std::vector<std::string>(const std::vector<std::string>&)>& edit)
{
    form.SetMemoLines(edit(form.MemoLines()));
    form.findChild<QPushButton*>("btnCHK")->click();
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

// Set 2 discarded in the limit check's window and taken: its backup, written before the
// check, is marked discarded too, so the station rebuilt from the run folder ("备复") counts
// set 1 alone, as the station file does.
TEST(CheckWindowEdits, ASetDiscardedInTheWindowAndTakenIsDiscardedInItsBackup)
{
    EditRun r({ThreeTargets111, ThreeTargets111});
    r.user = [](Tmeaschk_frm& form) { DiscardSet(form, 2, true); };
    r.b.dialogs.answer(DlgYes, "警告", rondavo::TakeEditsQuestion);
    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    const std::vector<std::string> station = FileLines(r.b.Path("SURVEY/STN_A"));
    ASSERT_EQ(SetStatusesOfText(station), (std::vector<std::string>{"0", "255"}));
    EXPECT_EQ(SetStatusesOfText(FileLines(r.b.RunFolder() + "/STN_A.B1")), (std::vector<std::string>{"0"}));
    EXPECT_EQ(SetStatusesOfText(FileLines(r.b.RunFolder() + "/STN_A.B2")), (std::vector<std::string>{"255"}));
    const std::vector<std::string> restored = RestoreStationFromBackup(r.b.RunFolder());
    EXPECT_EQ(SetStatusesOfText(restored), (std::vector<std::string>{"0", "255"}));
    EXPECT_EQ(ResultSectionLines(restored), ResultSectionLines(station));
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

// A station text edited in the window so that it reads back with one set fewer or one more:
// taking it would drop a measured set or bring in one never measured. The user is told why
// the edits are not taken, is asked nothing, and the run's two sets stay as measured.
TEST(CheckWindowEdits, StationOfAnotherSetCountIsNotTakenAndTheUserIsTold)
{
    const struct {
        const char* what;
        std::vector<std::string> (*edit)(const std::vector<std::string>&);
        const char* notice;
    } cases[] = {
        {"set 2 cut out", [](const std::vector<std::string>& l) { return CutSet(l, 2); },
         "检查窗口中的测站数据有1个测回，与当前测站的2个测回不符，修改后的数据不能采用!"},
        {"set 1 copied", CopyFirstSet, "检查窗口中的测站数据有3个测回，与当前测站的2个测回不符，修改后的数据不能采用!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditRun r({ThreeTargets111, ThreeTargets111});
        r.user = [&](Tmeaschk_frm& form) { EditText(form, c.edit); };
        r.b.dialogs.acknowledge(c.notice);
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());

        EXPECT_EQ(r.windows, 1);
        EXPECT_EQ(r.b.dialogs.askedCount(), 2u);  // the notice and the end, no question
        EXPECT_EQ(rondavo::EditsNotTakenNotice(1, 2), cases[0].notice);
        ASSERT_EQ(r.b.state.SetRecords.size(), 2u);
        const TstnSurveydata file = r.StationFile();
        ASSERT_EQ(file.size(), 2u);
        for (const Tgeneral1Set& set : file) {
            EXPECT_EQ(set.status, StatusNormal);
            EXPECT_EQ(set.targets.size(), 3u);
        }
    }
}
