// Whole measuring runs against the simulated total station with the set-level checks
// hooked in: the simulator's targets are turned at chosen moments of the run, so that a
// half-set closure, a 2C or a between-set direction breaks its limit. The check window is
// the real one on the offscreen platform; the test closes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

#include "measuring/set_checks.h"
#include "measuring/ui/run_check_window.h"
#include "platform/ui/qt_text.h"
#include "records/backup_restore.h"
#include "records/station_file_reader.h"
#include "records/ui/meas_check_form.h"
#include "tests/measuring/qt_app.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

const TTaskSet ThreeTargets111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

std::size_t CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

// A run in the automatic mode on three targets, with the set-level checks and the real
// check window.
struct CheckRun {
    explicit CheckRun(const TarrList& sets, bool automaticHandling)
    {
        TestApp();
        scene = ThreeTargets(sim::Family::Tps1200, "TS30");
        b.Connect(scene, 2);
        b.Prisms();
        b.Plan(sets);
        b.Learn(scene);
        b.ui.checks["CheckBox1"] = false;  // no beep after each set: the beeps counted are the checks'
        b.ui.checks["RadioButton1"] = automaticHandling;
        b.ui.checks["CheckBox6"] = true;
        window = std::make_unique<rondavo::TRunCheckWindow>(nullptr, check, b.hooked);
        rondavo::InstallSetChecks(b.run->Steps(), rondavo::TSetCheckServices{&check, window.get()});
        // Every caption "set/sets:face:target" is shown before the instrument turns there.
        b.ui.afterJob = [this] {
            while (seen < b.ui.captions.size()) {
                const std::string caption = b.ui.captions[seen++];
                const int n = ++shown[caption];
                if (onTarget) onTarget(caption, n);
            }
        };
        // Each check window the run opens is looked at and closed.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<Tmeaschk_frm*>(w);
                if (!form || !form->isVisible() || form->property("seen").toBool()) continue;
                form->setProperty("seen", true);
                ++windows;
                if (inspect) inspect(*form, windows);
                form->close();
            }
        });
        closer.start();
    }

    ~CheckRun()
    {
        closer.stop();
        b.run.reset();
    }

    // Turns target k of the scene by seconds (both faces read it turned).
    void Turn(std::size_t k, double seconds)
    {
        b.station->Update([=](sim::Scene& s) { s.targets[k].hz = Normalize2Pi(s.targets[k].hz + seconds / Rho); });
    }

    std::vector<rondavo::TTaskSet> Tasks() const { return b.state.TaskList; }

    // The station file the run left.
    TstnSurveydata StationFile()
    {
        std::vector<std::string> points;
        TstnHeader header{};
        TstnSurveydata data;
        const TstationReadResult r = ReadStationFile(b.Path("SURVEY/STN_A"), points, header, data, false);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY/STN_A.1")));  // one station
        return data;
    }

    RunBench b;
    sim::Scene scene;
    TStationCheckState check;
    std::unique_ptr<rondavo::TRunCheckWindow> window;
    std::size_t seen = 0;
    std::map<std::string, int> shown;
    std::function<void(const std::string&, int)> onTarget;
    QTimer closer;
    int windows = 0;
    std::function<void(Tmeaschk_frm&, int)> inspect;
};

template <class W>
W* Find(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

int Column(QTableWidget* g, const char* title)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->item(0, c) && g->item(0, c)->text() == QString::fromUtf8(title)) return c;
    return -1;
}

int Status(QTableWidget* g, int col, int row)
{
    return g && g->item(row, col) ? g->item(row, col)->data(Qt::UserRole).toInt() : -1;
}

// Face-left direction of record r of a set, in seconds of arc.
double LeftSeconds(const Tgeneral1Set& set, int r) { return RadToSeconds(DmsToRad(ReadingAt(set.targets[r], 0))); }
double RightSeconds(const Tgeneral1Set& set, int r)
{
    return RadToSeconds(DmsToRad(ReadingAt(set.targets[r], ReadingsPerFace(set.targets[r]))));
}

}  // namespace

// The closing direction comes back 20" off the opening one (limit 8"): P1 is turned for the
// closing direction, which face right measures first, and back before P1 itself.
TEST(SetChecksRun, HalfSetClosureRetryMeasuresTheSetAgainIgnoreGoesOn)
{
    for (const int answer : {DlgRetry, DlgIgnore}) {
        SCOPED_TRACE(answer);
        CheckRun r({ThreeTargets111}, true);
        r.b.ui.limits.Edit5 = "2";  // three directions close the set
        bool turned = false;
        r.onTarget = [&](const std::string& caption, int n) {
            if (caption == "1/1:正:P1" && n == 2) {  // the closing direction
                r.Turn(0, 20.0);
                turned = true;
            } else if (turned && (caption == "1/1:倒:P3" || caption == "1/1:正:P1")) {
                r.Turn(0, -20.0);
                turned = false;
            }
        };
        r.b.dialogs.answer(answer, "警告", "半测回归零差超限！需要重测?");
        if (answer == DlgIgnore) r.b.dialogs.answer(DlgIgnore, "警告", "半测回归零差超限！需要重测?");
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());

        const TstnSurveydata& sets = r.b.state.SetRecords;
        const std::vector<std::string>& s = r.b.ui.statuses;
        if (answer == DlgRetry) {
            // The attempt stays in the data, discarded; the set is measured again from its start.
            ASSERT_EQ(sets.size(), 2u);
            EXPECT_EQ(sets[0].status, StatusDiscarded);
            EXPECT_NEAR(rondavo::ClosureDifference(sets[0], 0, true), 20.0, 0.01);
            EXPECT_EQ(ReadingAt(sets[0].targets[0], 3), 0.0);  // face right never measured
            EXPECT_EQ(sets[1].status, StatusNormal);
            EXPECT_NEAR(rondavo::ClosureDifference(sets[1], 0, true), 0.0, 0.01);
            EXPECT_NEAR(rondavo::ClosureDifference(sets[1], 0, false), 0.0, 0.01);
            EXPECT_EQ(CountOf(s, "获取任务"), 2u);
            EXPECT_EQ(CountOf(s, "归零检查"), 2u);
            EXPECT_EQ(r.b.dialogs.askedCount(), 2u);  // the question and the end
        } else {
            // Accepted in both faces: the set stands as measured.
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].status, StatusNormal);
            EXPECT_NEAR(rondavo::ClosureDifference(sets[0], 0, true), 20.0, 0.01);
            EXPECT_NEAR(rondavo::ClosureDifference(sets[0], 0, false), 20.0, 0.01);
            EXPECT_EQ(CountOf(s, "获取任务"), 1u);
            EXPECT_EQ(r.b.dialogs.askedCount(), 3u);
        }
        EXPECT_EQ(CountOf(s, "归零差检查"), 1u);
        EXPECT_EQ(r.Tasks().size(), 1u);
        const TstnSurveydata file = r.StationFile();
        ASSERT_EQ(file.size(), sets.size());
        EXPECT_EQ(file[0].status, sets[0].status);
        EXPECT_EQ(r.windows, 0);
        EXPECT_EQ(r.b.manual.beeps(), 0);  // nothing appended: no beep, no pause
    }
}

// P2 reads 30" off in face right of the first attempt: a 2C of 30" against the limit 13".
TEST(SetChecksRun, TwoCFailureAutomaticMeasuresTheSetAgainAndKeepsTheAttempt)
{
    CheckRun r({ThreeTargets111}, true);
    r.b.ui.limits.CheckBox2 = true;  // the within-set 2C check
    bool turned = false;
    r.onTarget = [&](const std::string& caption, int n) {
        if (turned) {
            r.Turn(1, -30.0);
            turned = false;
        } else if (caption == "1/1:倒:P2" && n == 1) {
            r.Turn(1, 30.0);
            turned = true;
        }
    };
    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    const TstnSurveydata& sets = r.b.state.SetRecords;
    ASSERT_EQ(sets.size(), 2u);
    // The abandoned record keeps every reading it took, the bad one included.
    EXPECT_EQ(sets[0].status, StatusDiscarded);
    EXPECT_NEAR(RightSeconds(sets[0], 1) - RightSeconds(sets[1], 1), 30.0, 0.01);
    EXPECT_NEAR(LeftSeconds(sets[0], 1), LeftSeconds(sets[1], 1), 0.01);
    EXPECT_EQ(sets[1].status, StatusNormal);
    EXPECT_EQ(CountOf(r.b.ui.statuses, "2C检查"), 2u);
    EXPECT_EQ(CountOf(r.b.ui.statuses, "限差检查"), 1u);  // only after the set that passed
    EXPECT_EQ(r.windows, 0);
    EXPECT_EQ(r.b.manual.beeps(), 0);
    const TstnSurveydata file = r.StationFile();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].status, StatusDiscarded);
    EXPECT_NEAR(RightSeconds(file[0], 1) - RightSeconds(file[1], 1), 30.0, 0.01);
}

// A within-set 2C limit the instrument cannot meet (0: rounding alone breaks it; 1" on an
// instrument reading with 10" of noise) once measured the set again without end. Now the
// third failure in a row asks; Retry gives three more attempts, Ignore keeps the last one
// and the run ends by itself.
TEST(SetChecksRun, TwoCLimitThatCannotBeMetAsksAfterThreeAttempts)
{
    const struct {
        const char* limit;
        double noiseArcSec;
    } cases[] = {{"0", 2.0}, {"1", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        CheckRun r({ThreeTargets111}, true);
        r.b.station->Update([&](sim::Scene& s) { s.angleNoiseArcSec = c.noiseArcSec; });
        r.b.ui.limits.CheckBox2 = true;
        r.b.ui.limits.Edit16 = c.limit;
        const std::string question = rondavo::TwoCRepeatQuestion(3);
        EXPECT_EQ(question, "同测回2C互差连续3次超限！重测请按【重试】,否则按【忽略】：");
        r.b.dialogs.answer(DlgRetry, "警告", question);
        r.b.dialogs.answer(DlgIgnore, "警告", question);
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());

        std::vector<std::uint8_t> statuses;
        for (const Tgeneral1Set& set : r.b.state.SetRecords) statuses.push_back(set.status);
        EXPECT_EQ(statuses, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 0}));
        EXPECT_EQ(CountOf(r.b.ui.statuses, "2C检查"), 6u);
        EXPECT_EQ(r.windows, 0);
        EXPECT_EQ(r.StationFile().size(), 6u);
    }
}

// Every attempt a 2C failure measures again was backed up before the check: its backup is
// marked discarded with it, and the station rebuilt from the run folder ("备复") counts the
// one set kept, as the station file does.
TEST(SetChecksRun, TwoCRepeatsAreDiscardedInTheirBackups)
{
    CheckRun r({ThreeTargets111}, true);
    r.b.station->Update([](sim::Scene& s) { s.angleNoiseArcSec = 2.0; });
    r.b.ui.limits.CheckBox2 = true;
    r.b.ui.limits.Edit16 = "0";  // rounding alone breaks it
    const std::string question = rondavo::TwoCRepeatQuestion(3);
    r.b.dialogs.answer(DlgRetry, "警告", question);
    r.b.dialogs.answer(DlgIgnore, "警告", question);
    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    const std::vector<std::string> station = FileLines(r.b.Path("SURVEY/STN_A"));
    const std::vector<std::string> statuses = {"255", "255", "255", "255", "255", "0"};
    ASSERT_EQ(SetStatusesOfText(station), statuses);
    std::vector<std::string> backedUp;
    for (int n = 1; n <= 6; ++n)
        backedUp.push_back(SetStatusesOfText(FileLines(r.b.RunFolder() + "/STN_A.B" + IntText(n)))[0]);
    EXPECT_EQ(backedUp, statuses);
    EXPECT_FALSE(std::filesystem::exists(r.b.RunFolder() + "/STN_A.B7"));
    const std::vector<std::string> restored = RestoreStationFromBackup(r.b.RunFolder());
    EXPECT_EQ(SetStatusesOfText(restored), statuses);
    EXPECT_EQ(ResultSectionLines(restored), ResultSectionLines(station));
}

// "人工": the check window opens on its 2C page with the run's station and limits; once the
// test has closed it the run goes on without measuring the set again.
TEST(SetChecksRun, TwoCFailureByHandShowsTheWindowAndGoesOn)
{
    CheckRun r({ThreeTargets111}, false);
    r.b.ui.limits.CheckBox2 = true;
    bool turned = false;
    r.onTarget = [&](const std::string& caption, int n) {
        if (turned) {
            r.Turn(1, -30.0);
            turned = false;
        } else if (caption == "1/1:倒:P2" && n == 1) {
            r.Turn(1, 30.0);
            turned = true;
        }
    };
    std::vector<std::string> seen;
    r.inspect = [&](Tmeaschk_frm& form, int n) {
        QTableWidget* grid = Find<QTableWidget>(form, "sgrd_2c1");
        seen.push_back(ToStdString(form.windowTitle()));
        if (n != 1) return;
        // In front, filled from the run's station, coloured with the copied 13" limit.
        EXPECT_TRUE(grid->isVisible());
        EXPECT_EQ(form.Limits().twoCInSetLimit, 13);
        ASSERT_EQ(grid->rowCount(), 2);
        const int p1 = Column(grid, "P1"), p2 = Column(grid, "P2"), p3 = Column(grid, "P3");
        ASSERT_GT(p1, 0);
        ASSERT_GT(p2, 0);
        ASSERT_GT(p3, 0);
        EXPECT_EQ(Status(grid, p2, 1), StatusDiscarded);
        EXPECT_EQ(form.CellTextColor(*grid, p2, 1), QColor(255, 0, 0));
        EXPECT_EQ(Status(grid, p1, 1), 0);
        EXPECT_EQ(Status(grid, p3, 1), 0);
        EXPECT_NE(form.CellTextColor(*grid, p1, 1), QColor(255, 0, 0));
    };
    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    // The 2C window, then the limit check's own window after the last set.
    EXPECT_EQ(r.windows, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"测站名:STN_A", "测站名:STN_A"}));
    const TstnSurveydata& sets = r.b.state.SetRecords;
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].status, StatusNormal);
    EXPECT_NEAR(RightSeconds(sets[0], 1) - (LeftSeconds(sets[0], 1) + 180.0 * 3600.0), 30.0, 0.01);
    EXPECT_EQ(CountOf(r.b.ui.statuses, "获取任务"), 1u);
    EXPECT_TRUE(r.check.CheckTaskList.empty());
    EXPECT_EQ(r.StationFile().size(), 1u);
}

// P2 turned 20" for the whole of the second of three sets: the between-set direction check
// after the last set appends that set again; the run beeps twice, shows the notice and
// pauses; continuing observes the new set into the same station.
TEST(SetChecksRun, BetweenSetDirectionErrorAppendsSetsPausesAndObservesThem)
{
    CheckRun r({ThreeTargets111, ThreeTargets111, ThreeTargets111}, true);
    r.onTarget = [&](const std::string& caption, int n) {
        if (caption == "2/3:正:P1" && n == 1) r.Turn(1, 20.0);
        if (caption == "3/3:正:P1" && n == 1) r.Turn(1, -20.0);
    };
    r.b.dialogs.acknowledge(rondavo::SupplementaryNotice);
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.ui.ServeFor([&] { return r.b.run->ThreadParked(); }));

    const TTaskSet again = {"3,0,0", "P1,100,1.5000,1", "P2,100,1.6000,2", "P3,100,1.5000,1"};
    ASSERT_EQ(r.Tasks().size(), 4u);
    EXPECT_EQ(r.Tasks()[3], again);
    EXPECT_EQ(r.b.manual.beeps(), 2);
    EXPECT_GE(r.b.ui.setCountUpdates, 1);
    EXPECT_EQ(r.b.ui.texts["btnSVY"], "继续");
    EXPECT_EQ(r.b.ui.texts["btnSVYStatus"], "测量暂停");
    EXPECT_TRUE(r.b.ui.visible["Panel5"]);
    EXPECT_EQ(r.b.state.Run.SetCountBeforeCheck, 3);
    ASSERT_EQ(r.b.state.SetRecords.size(), 3u);
    EXPECT_EQ(r.b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);
    EXPECT_EQ(r.b.state.SetRecords[0].targets[1].statusH, StatusNormal);

    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();  // "继续"
    ASSERT_TRUE(r.b.Finished());

    EXPECT_EQ(r.b.manual.beeps(), 2);  // the second check found nothing more
    EXPECT_EQ(CountOf(r.b.ui.statuses, "限差检查"), 2u);
    EXPECT_EQ(CountOf(r.b.ui.captions, "4/4:正:P2"), 1u);
    EXPECT_EQ(r.Tasks().size(), 4u);
    const TstnSurveydata file = r.StationFile();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[1].targets[1].statusH, StatusOverLimit);
    ASSERT_EQ(file[3].targets.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const TgeneralSurvey& t = file[3].targets[k];
        EXPECT_EQ(t.id, k + 1);
        EXPECT_EQ(t.nH, 1);
        EXPECT_EQ(t.nV, 0);
        EXPECT_EQ(t.nS, 0);
        EXPECT_EQ(t.statusH, StatusNormal);
        EXPECT_NEAR(LeftSeconds(file[3], k), LeftSeconds(file[0], k), 0.01);
    }
    // The run's own backups hold the re-measure set too, and the flag on set 2's P2: the
    // station rebuilt from them ("备复") counts what the station file counts.
    EXPECT_TRUE(std::filesystem::exists(r.b.RunFolder() + "/STN_A.B4"));
    EXPECT_EQ(ResultSectionLines(RestoreStationFromBackup(r.b.RunFolder())),
              ResultSectionLines(FileLines(r.b.Path("SURVEY/STN_A"))));
}

// "人工": the limit check opens the window on the run's station; the user confirms the
// re-measure set with "添加补测任务" and edits set 1 before closing. The set is appended once,
// the edited station becomes the run's, and the next window shows the switch as it stands.
TEST(SetChecksRun, BetweenSetDirectionErrorByHandTakesTheUsersSetsOnce)
{
    CheckRun r({ThreeTargets111, ThreeTargets111, ThreeTargets111}, false);
    r.onTarget = [&](const std::string& caption, int n) {
        if (caption == "2/3:正:P1" && n == 1) r.Turn(1, 20.0);
        if (caption == "3/3:正:P1" && n == 1) r.Turn(1, -20.0);
    };
    bool secondShowedTheSwitch = false;
    r.inspect = [&](Tmeaschk_frm& form, int n) {
        QCheckBox* add = Find<QCheckBox>(form, "CheckBox6");
        if (n == 2) {
            secondShowedTheSwitch = add->isChecked();
            return;  // closed without confirming
        }
        QTableWidget* dirs = Find<QTableWidget>(form, "sgrd_dir");
        const int p2 = Column(dirs, "P2");
        ASSERT_GT(p2, 0);
        EXPECT_EQ(Status(dirs, p2, 2), StatusOverLimit);
        EXPECT_EQ(Status(dirs, p2, 1), 0);
        add->setChecked(true);
        Find<QPushButton>(form, "btn_CfgRptDir1")->click();
        Find<QLineEdit>(form, "Edit1")->setText("1.234");  // the raw-data page shows set 1
    };
    r.b.dialogs.acknowledge("创建了1个测回的方向观测任务到任务列表.");
    r.b.dialogs.acknowledge(rondavo::SupplementaryNotice);
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.ui.ServeFor([&] { return r.b.run->ThreadParked(); }));

    ASSERT_EQ(r.Tasks().size(), 4u);
    EXPECT_EQ(r.Tasks()[3], (TTaskSet{"3,0,0", "P1,100,1.5000,1", "P2,100,1.6000,2", "P3,100,1.5000,1"}));
    EXPECT_TRUE(r.check.CheckTaskList.empty());
    EXPECT_EQ(r.b.manual.beeps(), 2);
    EXPECT_GE(r.b.ui.setCountUpdates, 2);  // the append and the confirmation
    ASSERT_EQ(r.b.state.SetRecords.size(), 3u);
    EXPECT_FLOAT_EQ(r.b.state.SetRecords[0].instHeight, 1.234f);  // the checked and edited station
    EXPECT_EQ(r.b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);

    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    EXPECT_EQ(r.windows, 2);
    EXPECT_TRUE(secondShowedTheSwitch);
    EXPECT_EQ(r.Tasks().size(), 4u);  // nothing left over is appended again
    const TstnSurveydata file = r.StationFile();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_FLOAT_EQ(file[0].instHeight, 1.234f);
    EXPECT_EQ(file[1].targets[1].statusH, StatusOverLimit);
    ASSERT_EQ(file[3].targets.size(), 3u);
    EXPECT_EQ(file[3].targets[1].nH, 1);
    EXPECT_EQ(file[3].targets[1].nV, 0);
}

// The same confirmed re-measure set, but set 3 cut out of the window's station text and
// checked again before closing: the set is still appended, the station of two sets does not
// replace the run's three, and the user is told so.
TEST(SetChecksRun, ReMeasureWithAStationOfAnotherSetCountKeepsTheRunsSets)
{
    CheckRun r({ThreeTargets111, ThreeTargets111, ThreeTargets111}, false);
    r.onTarget = [&](const std::string& caption, int n) {
        if (caption == "2/3:正:P1" && n == 1) r.Turn(1, 20.0);
        if (caption == "3/3:正:P1" && n == 1) r.Turn(1, -20.0);
    };
    r.inspect = [&](Tmeaschk_frm& form, int n) {
        if (n == 2) return;
        Find<QCheckBox>(form, "CheckBox6")->setChecked(true);
        Find<QPushButton>(form, "btn_CfgRptDir1")->click();
        Find<QLineEdit>(form, "Edit1")->setText("1.234");
        std::vector<std::string> lines;
        bool cut = false;
        for (const std::string& line : form.MemoLines()) {
            if (line == "=3") cut = true;
            else if (!line.empty() && line[0] == '@') cut = false;
            if (!cut) lines.push_back(line);
        }
        form.SetMemoLines(lines);
        Find<QPushButton>(form, "btnCHK")->click();
    };
    r.b.dialogs.acknowledge("创建了1个测回的方向观测任务到任务列表.");
    r.b.dialogs.acknowledge("检查窗口中的测站数据有2个测回，与当前测站的3个测回不符，修改后的数据不能采用!");
    r.b.dialogs.acknowledge(rondavo::SupplementaryNotice);
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.ui.ServeFor([&] { return r.b.run->ThreadParked(); }));

    ASSERT_EQ(r.Tasks().size(), 4u);
    EXPECT_TRUE(r.check.CheckTaskList.empty());
    ASSERT_EQ(r.b.state.SetRecords.size(), 3u);
    EXPECT_NE(r.b.state.SetRecords[0].instHeight, 1.234f);
    EXPECT_EQ(r.b.state.SetRecords[1].targets[1].statusH, StatusOverLimit);  // as the run marked it

    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());

    const TstnSurveydata file = r.StationFile();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_NE(file[0].instHeight, 1.234f);
    ASSERT_EQ(file[2].targets.size(), 3u);
    ASSERT_EQ(file[3].targets.size(), 3u);
}

// "人工": in the limit check's window the user confirms the re-measure set and discards set 1
// there. The edited station becomes the run's, and set 1's backup, written before the check,
// is marked discarded with it: the station rebuilt from the run folder ("备复") counts the
// sets the station file counts.
TEST(SetChecksRun, ASetDiscardedWithTheReMeasureSetConfirmedIsDiscardedInItsBackup)
{
    CheckRun r({ThreeTargets111, ThreeTargets111, ThreeTargets111}, false);
    r.onTarget = [&](const std::string& caption, int n) {
        if (caption == "2/3:正:P1" && n == 1) r.Turn(1, 20.0);
        if (caption == "3/3:正:P1" && n == 1) r.Turn(1, -20.0);
    };
    r.inspect = [&](Tmeaschk_frm& form, int n) {
        if (n == 2) return;
        Find<QCheckBox>(form, "CheckBox6")->setChecked(true);
        Find<QPushButton>(form, "btn_CfgRptDir1")->click();
        Find<QSpinBox>(form, "UpDown1")->setValue(1);
        Find<QCheckBox>(form, "CheckBox1")->setChecked(true);  // "测回作废"
    };
    r.b.dialogs.acknowledge("创建了1个测回的方向观测任务到任务列表.");
    r.b.dialogs.acknowledge(rondavo::SupplementaryNotice);
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.ui.ServeFor([&] { return r.b.run->ThreadParked(); }));
    ASSERT_EQ(r.Tasks().size(), 4u);
    ASSERT_EQ(r.b.state.SetRecords.size(), 3u);
    EXPECT_EQ(r.b.state.SetRecords[0].status, StatusDiscarded);
    EXPECT_EQ(SetStatusesOfText(FileLines(r.b.RunFolder() + "/STN_A.B1")), (std::vector<std::string>{"255"}));

    r.b.dialogs.acknowledge("完成任务!");
    r.b.run->btnSVYClick();
    ASSERT_TRUE(r.b.Finished());
    const std::vector<std::string> station = FileLines(r.b.Path("SURVEY/STN_A"));
    ASSERT_EQ(SetStatusesOfText(station), (std::vector<std::string>{"255", "0", "0", "0"}));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(SetStatusesOfText(FileLines(r.b.RunFolder() + "/STN_A.B" + IntText(k))),
                  (std::vector<std::string>{k == 1 ? "255" : "0"}))
            << k;
    EXPECT_EQ(SetStatusesOfText(RestoreStationFromBackup(r.b.RunFolder())), SetStatusesOfText(station));
}

// Once the run has ended, the current station checked again by hand (the data page's
// "检查当前测站") and set 3 discarded in the window, taken at the question or with the
// re-measure set confirmed: the records in memory take it, but the run's backups stay as
// the run left them. They were written of the run's own sets; the user's later edits are
// not theirs.
TEST(SetChecksRun, OutsideARunTheWindowsEditsLeaveTheLastRunsBackupsAlone)
{
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "with the re-measure set confirmed" : "taken at the question");
        CheckRun r({ThreeTargets111, ThreeTargets111, ThreeTargets111}, false);
        r.onTarget = [&](const std::string& caption, int n) {
            if (caption == "2/3:正:P1" && n == 1) r.Turn(1, 20.0);
            if (caption == "3/3:正:P1" && n == 1) r.Turn(1, -20.0);
        };
        r.b.dialogs.acknowledge("完成任务!");
        r.b.run->btnSVYClick();
        ASSERT_TRUE(r.b.Finished());
        ASSERT_EQ(r.windows, 1);
        std::vector<std::vector<std::string>> backups;
        for (int k = 1; k <= 3; ++k) backups.push_back(FileLines(r.b.RunFolder() + "/STN_A.B" + IntText(k)));
        ASSERT_EQ(SetStatusesOfText(backups[2]), (std::vector<std::string>{"0"}));

        r.inspect = [&](Tmeaschk_frm& form, int) {
            if (confirmed) {
                Find<QCheckBox>(form, "CheckBox6")->setChecked(true);
                Find<QPushButton>(form, "btn_CfgRptDir1")->click();
            }
            Find<QSpinBox>(form, "UpDown1")->setValue(3);
            Find<QCheckBox>(form, "CheckBox1")->setChecked(true);  // "测回作废"
            if (!confirmed) Find<QPushButton>(form, "btnCHK1")->click();  // "更新↓"
        };
        if (confirmed)
            r.b.dialogs.acknowledge("创建了1个测回的方向观测任务到任务列表.");
        else
            r.b.dialogs.answer(DlgYes, "警告", rondavo::TakeEditsQuestion);
        rondavo::CheckLimits(*r.b.run, false, false, rondavo::TSetCheckServices{&r.check, r.window.get()});
        EXPECT_EQ(r.windows, 2);
        EXPECT_EQ(r.b.dialogs.remaining(), 0u);
        ASSERT_EQ(r.b.state.SetRecords.size(), 3u);
        EXPECT_EQ(r.b.state.SetRecords[2].status, StatusDiscarded);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(FileLines(r.b.RunFolder() + "/STN_A.B" + IntText(k)), backups[static_cast<std::size_t>(k) - 1])
                << k;
    }
}
