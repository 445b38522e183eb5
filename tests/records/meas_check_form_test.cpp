// The station check window under the offscreen platform, driven by its
// components' names, on tests/data/records/meas_check_window.txt (the faults
// are listed in station_check_session_test.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "line_compare.h"
#include "platform/ui/qt_text.h"
#include "records/station_file_reader.h"
#include "records/ui/meas_check_form.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace meas_check_form_test {

// Creates the process's one QApplication on the first call and reuses it afterwards. argc and argv
// are static because QApplication keeps referring to them while it lives.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "records_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// The station text every check in this file reads; RONDAVO_TEST_DATA names the test data folder.
std::string FixtureFile() { return std::string(RONDAVO_TEST_DATA) + "/records/meas_check_window.txt"; }

// The text colours that CellTextColor is compared against below. Status 0 draws black, an accepted
// flag (10) lime, and a user mark (210) or a discarded raw value blue. A flagged value (254) draws
// fuchsia, and in sgrd_2c1 a status of 255 draws red.
const QColor Black(0, 0, 0);
const QColor Lime(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Fuchsia(255, 0, 255);
const QColor Red(255, 0, 0);

// Each test gets a fresh window over the fixture's own state and scripted dialogs, so the window's
// writes to state can be checked afterwards, even after the window is gone.
class CheckWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // The window works on state and dialogs, and the tests read its results back from state.
        form = new Tmeaschk_frm(state, dialogs);
    }
    // form is a QPointer, so if the window has already destroyed itself, as after closing, data()
    // is null and the delete does nothing.
    void TearDown() override { delete form.data(); }

    template <class W>
    W* Find(const char* name)
    {
        // Lookup goes by objectName over all descendants; a missing widget records a failure and
        // yields nullptr.
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableWidget* Grid(const char* name) { return Find<QTableWidget>(name); }
    void Check() { form->CheckStationText(LoadListIfExists(FixtureFile()), CheckFixtureLimits()); }
    // Column 0 holds the set numbers, so the search over row 0's titles starts at column 1. A
    // result of -1 means no such title, and the helpers below then find no item.
    int Col(QTableWidget* g, const char* title)
    {
        for (int c = 1; c < g->columnCount(); ++c)
            if (g->item(0, c) && g->item(0, c)->text() == QString::fromUtf8(title)) return c;
        return -1;
    }
    std::string Text(QTableWidget* g, int col, int row)
    {
        // A missing cell reads as empty text.
        return g->item(row, col) ? ToStdString(g->item(row, col)->text()) : std::string();
    }
    int Status(QTableWidget* g, int col, int row)
    {
        // Each cell carries its status byte under Qt::UserRole; -1 means there is no cell.
        return g->item(row, col) ? g->item(row, col)->data(Qt::UserRole).toInt() : -1;
    }
    // The colour the window reports for the cell's text, so these checks do not depend on
    // rendering.
    QColor Color(QTableWidget* g, int col, int row) { return form->CellTextColor(*g, col, row); }
    std::vector<std::string> Lines(QPlainTextEdit* memo) { return SplitLines(ToStdString(memo->toPlainText())); }

    TStationCheckState state;
    ScriptedDialogs dialogs;
    // A QPointer, so a window that deletes itself on close leaves no dangling pointer.
    QPointer<Tmeaschk_frm> form;
};

}  // namespace meas_check_form_test
using namespace meas_check_form_test;

TEST_F(CheckWindow, LayoutNamesAndCaptions)
{
    EXPECT_EQ(ToStdString(form->windowTitle()), "测站数据检查");
    struct Named {
        const char* name;
        const char* caption;
    };
    const Named buttons[] = {{"btnCHK", "检查↑"},         {"btnCHK1", "更新↓"},          {"Button4", "打开"},
                             {"Button1", "另存"},         {"Button3", "清空"},           {"Button2", "显︾"},
                             {"Button6", "更新"},         {"btn_CfgRptDir1", "(确认)补测任务"},
                             {"btn_cfgRpt2C1", "重测最末测回"}};
    // A widget absent from the window fails in Find and is skipped here.
    for (const Named& b : buttons)
        if (auto* w = Find<QPushButton>(b.name)) {
            EXPECT_EQ(ToStdString(w->text()), b.caption) << b.name;
        }
    const Named boxes[] = {{"chk_rpt2C1", "重测"}, {"chk_rpt2C", "重测"},       {"chk_rptDir", "重测"},
                           {"chk_rptZi", "重测"},  {"chk_rptZ", "重测"},        {"chk_rptDist", "重测"},
                           {"CheckBox1", "测回作废"}, {"CheckBox2", "观测值作废"}, {"CheckBox3", "方向值"},
                           {"CheckBox4", "天顶距"}, {"CheckBox5", "斜距"},      {"CheckBox6", "添加补测任务"}};
    for (const Named& b : boxes)
        if (auto* w = Find<QCheckBox>(b.name)) {
            EXPECT_EQ(ToStdString(w->text()), b.caption) << b.name;
        }
    for (const char* g : {"sgrd_2c1", "sgrd_2c", "sgrd_dir", "sgrd_Zi", "sgrd_Z", "sgrd_D", "sgrd_plane",
                          "sgrd_height", "sgrd_Setdata"})
        Grid(g);
    for (const char* e : {"Edit1", "Edit2", "edtStnname"}) Find<QLineEdit>(e);
    Find<QSpinBox>("UpDown1");
    Find<QPlainTextEdit>("Memo1");
    Find<QPlainTextEdit>("Memo2");
    // Before any check, the last-set remeasure button and its box start disabled and CheckBox3
    // starts ticked.
    EXPECT_FALSE(Find<QPushButton>("btn_cfgRpt2C1")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chk_rpt2C1")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());

    auto* pages = Find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    const char* titles[] = {"方向值", "天顶距离", "原始数据", "观测文件"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ToStdString(pages->tabText(i)), titles[i]);

    QTableWidget* raw = Grid("sgrd_Setdata");
    const char* rawTitles[] = {"目标点名", "方向值", "天顶距", "斜距", "镜高", "棱镜号"};
    // Row 0 of the raw grid holds the six column titles as cells.
    ASSERT_EQ(raw->columnCount(), 6);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Text(raw, c, 0), rawTitles[c]);

    // The legend folds open and shut.
    auto* legend = Find<QFrame>("Panel6");
    // Panel6 starts hidden; each click of Button2 flips its visibility and its caption.
    auto* fold = Find<QPushButton>("Button2");
    EXPECT_TRUE(legend->isHidden());
    fold->click();
    EXPECT_FALSE(legend->isHidden());
    EXPECT_EQ(ToStdString(fold->text()), "隐︽");
    fold->click();
    EXPECT_TRUE(legend->isHidden());
    EXPECT_EQ(ToStdString(fold->text()), "显︾");
}

TEST_F(CheckWindow, CheckShowsEveryStatusInItsColour)
{
    Check();
    // After the check, the window title and the station name field both carry the station name
    // read from the fixture.
    EXPECT_EQ(ToStdString(form->windowTitle()), "测站名:ST9");
    EXPECT_EQ(ToStdString(Find<QLineEdit>("edtStnname")->text()), "ST9");

    QTableWidget* in = Grid("sgrd_2c1");
    // A title row plus one row per set; the fixture has four sets, so row numbers are set numbers.
    ASSERT_EQ(in->rowCount(), 5);
    EXPECT_EQ(Status(in, Col(in, "P"), 3), 255);
    EXPECT_EQ(Color(in, Col(in, "P"), 3), Red);
    EXPECT_EQ(Color(in, Col(in, "R"), 2), Red);
    EXPECT_NE(Color(in, Col(in, "Q"), 2), Red);

    QTableWidget* twoC = Grid("sgrd_2c");
    // P's value of 20.0 in set 3 exceeds the 13" between-sets limit and is drawn fuchsia; T has no
    // value in row 1.
    EXPECT_EQ(Text(twoC, Col(twoC, "P"), 3), "20.0");
    EXPECT_EQ(Color(twoC, Col(twoC, "P"), 3), Fuchsia);
    EXPECT_EQ(Color(twoC, Col(twoC, "R"), 2), Black);
    EXPECT_EQ(Text(twoC, Col(twoC, "T"), 1), "");

    QTableWidget* dir = Grid("sgrd_dir");
    EXPECT_EQ(Status(dir, Col(dir, "Q"), 3), 254);
    EXPECT_EQ(Color(dir, Col(dir, "Q"), 3), Fuchsia);
    EXPECT_EQ(Color(dir, Col(dir, "Q"), 2), Black);

    QTableWidget* zi = Grid("sgrd_Zi");
    EXPECT_EQ(Color(zi, Col(zi, "Q"), 2), Fuchsia);
    EXPECT_EQ(Color(zi, Col(zi, "T"), 1), Black);
    QTableWidget* d = Grid("sgrd_D");
    // R's set-1 distance reads 150.0050 and is flagged fuchsia against the 3 mm limit.
    EXPECT_EQ(Text(d, Col(d, "R"), 1), "150.0050");
    EXPECT_EQ(Color(d, Col(d, "R"), 1), Fuchsia);
    QTableWidget* plane = Grid("sgrd_plane");
    EXPECT_EQ(Color(plane, 2, 1), Black);

    // The station's statuses as the checks wrote them.
    const TstnSurveydata& data = state.CheckStationData;
    // CheckStationData is indexed from 0 by set, with targets in the order P, Q, R, T. So
    // data[2].targets[1] is Q in set 3, the same value as sgrd_dir's row 3 Q cell.
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[2].targets[0].statusH, 254);
    EXPECT_EQ(data[2].targets[1].statusH, 254);
    EXPECT_EQ(data[1].targets[1].statusV, 254);
    EXPECT_EQ(data[0].targets[2].statusS, 254);

    // Raw data: set 3's discarded distance of T is blue; the up-down runs to 4.
    auto* updown = Find<QSpinBox>("UpDown1");
    // The up-down's maximum is the set count.
    EXPECT_EQ(updown->maximum(), 4);
    updown->setValue(3);
    QTableWidget* raw = Grid("sgrd_Setdata");
    // Raw rows run two per target after the title row, face left then face right, so row 7 is T's
    // face-left row in set 3. Column 3 is the slope distance, whose 255 status draws blue.
    EXPECT_EQ(Text(raw, 0, 7), "T");
    EXPECT_EQ(Color(raw, 3, 7), Blue);
    EXPECT_EQ(Color(raw, 3, 1), Black);
    // Edit2 shows the set number chosen in the up-down.
    EXPECT_EQ(ToStdString(Find<QLineEdit>("Edit2")->text()), "3");
}

TEST_F(CheckWindow, GridDrawsTheStatusColour)
{
    Check();
    // The window must be shown and both tab pages set so sgrd_2c is on screen before processEvents
    // paints it and its viewport is grabbed.
    form->show();
    Find<QTabWidget>("PageControl1")->setCurrentIndex(0);
    Find<QTabWidget>("PageControl2")->setCurrentIndex(1);
    QTableWidget* twoC = Grid("sgrd_2c");
    QApplication::processEvents();
    const QImage image = twoC->viewport()->grab().toImage();
    // Counts the pixels of exactly the given colour inside one cell's rectangle of the grabbed
    // image.
    auto countColour = [&](int col, int row, QColor colour) {
        const QRect cell = twoC->visualRect(twoC->model()->index(row, col));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.rect().contains(x, y) && QColor(image.pixel(x, y)) == colour) ++n;
        return n;
    };
    // Q's set-1 cell should draw black text; no black pixel there means no text was rendered at
    // all, so the colour check cannot be made.
    if (countColour(Col(twoC, "Q"), 1, Black) == 0)
        GTEST_SKIP() << "no font renders text on this platform";
    EXPECT_GT(countColour(Col(twoC, "P"), 3, Fuchsia), 0);
    EXPECT_EQ(countColour(Col(twoC, "P"), 2, Fuchsia), 0);
}

TEST_F(CheckWindow, MarkToggledAndUntoggledByTheUsersClick)
{
    Check();
    QTableWidget* dir = Grid("sgrd_dir");
    auto* box = Find<QCheckBox>("chk_rptDir");
    const int q = Col(dir, "Q");
    const int r = Col(dir, "R");

    // Selecting shows the mark and changes nothing.
    dir->setCurrentCell(3, q);
    // Selecting a cell only sets the box to that cell's mark: ticked for Q's flagged 254 and
    // unticked for R's 0, with both statuses left unchanged.
    EXPECT_TRUE(box->isChecked());
    dir->setCurrentCell(1, r);
    EXPECT_FALSE(box->isChecked());
    dir->setCurrentCell(3, q);
    EXPECT_EQ(Status(dir, q, 3), 254);
    EXPECT_EQ(Status(dir, r, 1), 0);

    box->click();  // unmark a flagged value: accepted
    EXPECT_EQ(Status(dir, q, 3), 10);
    EXPECT_EQ(Color(dir, q, 3), Lime);
    // A second click on the accepted value restores 254 and fuchsia.
    box->click();
    EXPECT_EQ(Status(dir, q, 3), 254);
    EXPECT_EQ(Color(dir, q, 3), Fuchsia);

    dir->setCurrentCell(1, r);
    box->click();  // mark a normal value
    // Marking a normal value gives 210, drawn blue; a second click returns it to 0 and black.
    EXPECT_EQ(Status(dir, r, 1), 210);
    EXPECT_EQ(Color(dir, r, 1), Blue);
    box->click();
    EXPECT_EQ(Status(dir, r, 1), 0);
    EXPECT_EQ(Color(dir, r, 1), Black);

    // Moving the selection between the two keeps both.
    dir->setCurrentCell(3, q);
    // Moving between the two cells writes the box's state into neither of them.
    dir->setCurrentCell(1, r);
    EXPECT_EQ(Status(dir, q, 3), 254);
    EXPECT_EQ(Status(dir, r, 1), 0);

    // The distance box follows the reduction grids' selection onto sgrd_D's cell.
    QTableWidget* d = Grid("sgrd_D");
    auto* dist = Find<QCheckBox>("chk_rptDist");
    // The column index comes from sgrd_D but is used on sgrd_plane, whose columns line up with it.
    // Selecting there puts the distance box on sgrd_D's row 1 R cell, the flagged 150.0050.
    Grid("sgrd_plane")->setCurrentCell(1, Col(d, "R"));
    EXPECT_TRUE(dist->isChecked());
}

TEST_F(CheckWindow, ConfirmationCreatesTheRemeasureSets)
{
    Check();
    // Accept Q's direction of set 3.
    QTableWidget* dir = Grid("sgrd_dir");
    dir->setCurrentCell(3, Col(dir, "Q"));
    // Accepting Q's set-3 direction sets its status to 10 before the confirmation.
    Find<QCheckBox>("chk_rptDir")->click();

    // The confirmation raises two notices in this order, one for the direction tasks and one for
    // the zenith and distance tasks, and each scripted acknowledge answers one of them.
    dialogs.acknowledge("创建了1个测回的方向观测任务到任务列表.")
        .acknowledge("创建了2个测回的天顶距、斜距测量任务到任务列表.");
    Find<QPushButton>("btn_CfgRptDir1")->click();
    const std::vector<AskedQuestion> asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, AskedQuestion::Kind::Notice);

    // The created task set starts with a header line, then lists P, Q, R and T and closes on P
    // again; this layout is matched exactly.
    const std::vector<std::string> set = {
        "5,2,2", "P,100,1.1000,4", "Q,111,1.2000,1", "R,111,1.3000,2", "T,100,1.4000,3", "P,100,1.1000,4",
    };
    // CheckTaskList holds this one set; Memo2 shows it after a first line "1".
    ASSERT_EQ(state.CheckTaskList.size(), 1u);
    EXPECT_TRUE(SameLines(set, state.CheckTaskList[0]));
    std::vector<std::string> memo2 = {"1"};
    memo2.insert(memo2.end(), set.begin(), set.end());
    EXPECT_TRUE(SameLines(memo2, Lines(Find<QPlainTextEdit>("Memo2"))));
    // Confirmation keeps the accepted status.
    EXPECT_EQ(state.CheckStationData[2].targets[1].statusH, 10);

    // "更新↓": the memo holds the edited station.
    Find<QPushButton>("btnCHK1")->click();
    // btnCHK1 writes the edited station into the memo. Reading it back with LinesToStation shows
    // the accepted 10 on Q and P's 254 still flagged.
    std::vector<std::string> points;
    TstnSurveydata back;
    ASSERT_TRUE(LinesToStation(form->MemoLines(), points, back, false).ok);
    EXPECT_EQ(back[2].targets[1].statusH, 10);
    EXPECT_EQ(back[2].targets[0].statusH, 254);
}

TEST_F(CheckWindow, NewWindowShowsTheSwitchAndDropsLeftoverSets)
{
    // The fixture's window is deleted first, so a new one is built over the prepared state: a
    // leftover task set and the add-to-current-set switch on.
    delete form.data();
    state.CheckTaskList = {{"0,1,1", "X,011,1.0000,1"}};
    state.AddToCurrentSet = 1;
    form = new Tmeaschk_frm(state, dialogs);
    auto* box = Find<QCheckBox>("CheckBox6");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(state.AddToCurrentSet, 1);
    // Building the window empties the task list but keeps AddToCurrentSet, which CheckBox6 shows
    // ticked.
    EXPECT_TRUE(state.CheckTaskList.empty());
    // Each click of CheckBox6 toggles AddToCurrentSet between 0 and 1.
    box->click();
    EXPECT_EQ(state.AddToCurrentSet, 0);
    box->click();
    EXPECT_EQ(state.AddToCurrentSet, 1);
}

TEST_F(CheckWindow, RawDataPageEditsTheSetShownOnly)
{
    Check();
    auto* updown = Find<QSpinBox>("UpDown1");
    auto* edit1 = Find<QLineEdit>("Edit1");
    auto* discardSet = Find<QCheckBox>("CheckBox1");
    auto* discardObs = Find<QCheckBox>("CheckBox2");
    QTableWidget* raw = Grid("sgrd_Setdata");

    updown->setValue(4);  // the discarded set
    EXPECT_TRUE(discardSet->isChecked());
    updown->setValue(1);  // showing set 1 must not write set 4's editors into it, nor back
    // Showing set 1 loads its own editors: the box is unticked, the status stays 0 and the height
    // shows four decimals, while set 4 keeps 255.
    EXPECT_FALSE(discardSet->isChecked());
    EXPECT_EQ(state.CheckStationData[3].status, 255);
    EXPECT_EQ(state.CheckStationData[0].status, 0);
    EXPECT_EQ(ToStdString(edit1->text()), "1.5000");

    updown->setValue(3);
    // Edits go to the set shown only: set 3 becomes discarded and takes the new height, while set
    // 1 keeps 1.5.
    discardSet->click();
    EXPECT_EQ(state.CheckStationData[2].status, 255);
    edit1->setText("1.65");
    EXPECT_EQ(state.CheckStationData[2].instHeight, 1.65f);
    EXPECT_EQ(state.CheckStationData[0].instHeight, 1.5f);

    // Face-right row of Q, zenith column.
    raw->setCurrentCell(4, 2);
    // Discarding on Q's face-right zenith cell sets the record's single statusV to 255. Its
    // face-left zenith cell at row 3 is drawn blue as well.
    EXPECT_FALSE(discardObs->isChecked());
    discardObs->click();
    EXPECT_EQ(state.CheckStationData[2].targets[1].statusV, 255);
    EXPECT_EQ(Color(raw, 2, 3), Blue);
    // Moving onto T's discarded distance shows it checked without touching anything.
    raw->setCurrentCell(7, 3);
    // The box reflects T's 255 from the file; moving on to R's zenith unticks it, and no status is
    // written.
    EXPECT_TRUE(discardObs->isChecked());
    EXPECT_EQ(state.CheckStationData[2].targets[3].statusS, 255);
    raw->setCurrentCell(5, 2);
    EXPECT_FALSE(discardObs->isChecked());
    EXPECT_EQ(state.CheckStationData[2].targets[2].statusV, 0);

    // CheckBox4 governs the zenith column: clicking it hides column 2 and leaves the direction
    // column shown.
    Find<QCheckBox>("CheckBox4")->click();
    EXPECT_TRUE(raw->isColumnHidden(2));
    EXPECT_FALSE(raw->isColumnHidden(1));
}

// Typed key by key: the set takes each text that is a number; one that is not leaves
// the height it had and the label beside the box says why, with no box to click away.
TEST_F(CheckWindow, AnInstrumentHeightThatIsNoNumberIsNotTakenAndTheLabelSaysWhy)
{
    Check();
    auto* updown = Find<QSpinBox>("UpDown1");
    auto* edit1 = Find<QLineEdit>("Edit1");
    auto* why = Find<QLabel>("lblInstHeight");
    // Set 2 starts at 1.5 with an empty label.
    updown->setValue(2);
    ASSERT_EQ(state.CheckStationData[1].instHeight, 1.5f);
    EXPECT_TRUE(why->text().isEmpty());

    edit1->clear();
    EXPECT_EQ(state.CheckStationData[1].instHeight, 0.0f);  // blank: a set-up of height 0
    // Each text is set in turn as if typed. "1.6a" is refused, so the set keeps the 1.6 of the
    // text before, and the label states the kept height with four decimals.
    for (const char* typed : {"1", "1.", "1.6", "1.6a"}) edit1->setText(QString::fromLatin1(typed));
    EXPECT_EQ(state.CheckStationData[1].instHeight, 1.6f);
    EXPECT_EQ(ToStdString(why->text()), "仪高必须是数字! 本测回仪高仍为1.6000");
    // The next number is taken and clears the label.
    edit1->setText(QStringLiteral("1.62"));
    EXPECT_EQ(state.CheckStationData[1].instHeight, 1.62f);
    EXPECT_TRUE(why->text().isEmpty());

    // Showing another set shows its height and no stale word.
    edit1->setText(QStringLiteral("x"));
    // A refused text puts a word in the label. Switching to set 1 shows its height 1.5000 and
    // clears the label, and set 2 keeps its last accepted 1.62.
    EXPECT_FALSE(why->text().isEmpty());
    updown->setValue(1);
    EXPECT_EQ(ToStdString(edit1->text()), "1.5000");
    EXPECT_TRUE(why->text().isEmpty());
    EXPECT_EQ(state.CheckStationData[1].instHeight, 1.62f);
    // None of these steps raises a dialog.
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

TEST_F(CheckWindow, StoredFileAndFileCommands)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Checking from a file titles the window after the file's name and keeps the file's folder as
    // LastFolder.
    form->CheckStationFile(FixtureFile(), CheckFixtureLimits());
    EXPECT_EQ(ToStdString(form->windowTitle()), "测站文件:meas_check_window.txt");
    EXPECT_EQ(form->Session().LastFolder, std::string(RONDAVO_TEST_DATA) + "/records");
    EXPECT_EQ(state.CheckStationData.size(), 4u);

    // "另存" starts in the last folder and names the window after the file.
    const std::string saved = dir.file("COPY.TXT");
    // choosePath scripts the answer to the next file dialog.
    dialogs.choosePath(saved);
    Find<QPushButton>("Button1")->click();
    // Saving asks for a path, then names the window after the chosen file, moves LastFolder to its
    // folder and writes the text unchanged.
    EXPECT_EQ(dialogs.asked().back().kind, AskedQuestion::Kind::SaveFile);
    EXPECT_EQ(ToStdString(form->windowTitle()), "COPY.TXT");
    EXPECT_EQ(form->Session().LastFolder, dir.path());
    EXPECT_TRUE(SameLines(LoadListIfExists(FixtureFile()), LoadListIfExists(saved)));

    // "清空", then "打开" brings the saved text back; cancelling changes nothing.
    Find<QPushButton>("Button3")->click();
    EXPECT_TRUE(form->MemoLines().empty());
    // Two scripted answers: the first open takes the saved file, and the second is cancelled,
    // leaving the memo and the title as they were.
    dialogs.choosePath(saved).cancelPath();
    Find<QPushButton>("Button4")->click();
    EXPECT_TRUE(SameLines(LoadListIfExists(saved), form->MemoLines()));
    Find<QPushButton>("Button4")->click();
    EXPECT_TRUE(SameLines(LoadListIfExists(saved), form->MemoLines()));
    EXPECT_EQ(ToStdString(form->windowTitle()), "COPY.TXT");

    // An empty text: every result grid back to its title cell.
    Find<QPushButton>("Button3")->click();
    // Checking an empty memo cuts each result grid down to its one title cell and empties
    // CheckStationData.
    Find<QPushButton>("btnCHK")->click();
    for (const char* g : {"sgrd_2c1", "sgrd_2c", "sgrd_dir", "sgrd_Zi", "sgrd_Z", "sgrd_D"}) {
        EXPECT_EQ(Grid(g)->columnCount(), 1) << g;
        EXPECT_EQ(Text(Grid(g), 0, 0), "测回号") << g;
    }
    EXPECT_TRUE(state.CheckStationData.empty());
}

TEST_F(CheckWindow, TwoCPageOfTheRunsStation)
{
    // The 2C check by hand: the run's station text goes in, the 2C page comes up.
    form->CheckStationText(LoadListIfExists(FixtureFile()), CheckFixtureLimits());
    // ShowTwoCInSetPage selects the first page of both tab controls and shows sgrd_2c1 with all
    // four sets.
    form->ShowTwoCInSetPage();
    auto* inner = Find<QTabWidget>("PageControl2");
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_EQ(inner->currentIndex(), 0);
    QTableWidget* in = Grid("sgrd_2c1");
    EXPECT_EQ(in->rowCount(), 5);
    EXPECT_EQ(Color(in, Col(in, "R"), 2), Red);

    // A limit of 0 draws no outlier red.
    TMeasLimits none = CheckFixtureLimits();
    // With the in-set 2C limit at 0, Show2CGrid(1) shows a single set row, labelled 2, and R is no
    // longer red there.
    none.twoCInSetLimit = 0;
    form->SetLimits(none);
    form->Show2CGrid(1);
    ASSERT_EQ(in->rowCount(), 2);
    EXPECT_EQ(Text(in, 0, 1), "2");
    EXPECT_NE(Color(in, Col(in, "R"), 1), Red);

    // No station: the run's empty station gives an empty window and no question.
    form->CheckStationText({}, CheckFixtureLimits());
    // An empty station text clears the memo and cuts the grid to its title row without asking
    // anything.
    EXPECT_TRUE(form->MemoLines().empty());
    EXPECT_EQ(in->rowCount(), 1);
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

TEST_F(CheckWindow, ClosingFreesTheWindowAndKeepsTheResults)
{
    Check();
    // Ticking CheckBox6 turns AddToCurrentSet on, and allowNotices lets the confirmation's notices
    // through without scripted answers.
    Find<QCheckBox>("CheckBox6")->click();
    dialogs.allowNotices();
    Find<QPushButton>("btn_CfgRptDir1")->click();
    form->close();
    // Delivering the deferred-delete events destroys the closed window, and the QPointer then
    // reads null. The state still holds the switch, the one task set and the four sets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(state.AddToCurrentSet, 1);
    EXPECT_EQ(state.CheckTaskList.size(), 1u);
    EXPECT_EQ(state.CheckStationData.size(), 4u);
}

TEST_F(CheckWindow, EveryCellsTextFitsItsColumnAndFixedWidthsStayAsMinimums)
{
    Check();
    // Filling the reduction grids, showing set 3 and ticking all three column boxes puts the most
    // cells on show to be measured.
    Find<QPushButton>("Button6")->click();  // the reduction grids
    Find<QSpinBox>("UpDown1")->setValue(3);
    for (const char* box : {"CheckBox3", "CheckBox4", "CheckBox5"}) Find<QCheckBox>(box)->setChecked(true);

    int cells = 0;
    for (QTableWidget* g : form->findChildren<QTableWidget*>()) {
        for (int c = 0; c < g->columnCount(); ++c) {
            if (g->isColumnHidden(c)) continue;
            for (int r = 0; r < g->rowCount(); ++r) {
                const QTableWidgetItem* item = g->item(r, c);
                if (!item || item->text().isEmpty()) continue;
                ++cells;
                // Drawn 3 pixels in from the cell's left edge.
                const int need = QFontMetrics(item->font()).horizontalAdvance(item->text()) + 3;
                EXPECT_LE(need, g->columnWidth(c)) << ToStdString(g->objectName()) << " col " << c << " row " << r
                                                   << ": " << ToStdString(item->text());
            }
        }
    }
    // More than 100 measured cells shows that the grids were really filled.
    EXPECT_GT(cells, 100);
    QTableWidget* raw = Grid("sgrd_Setdata");
    // Columns sized to fit their text must still not shrink below these fixed widths.
    EXPECT_GE(raw->columnWidth(1), 60);
    EXPECT_GE(raw->columnWidth(2), 60);
    EXPECT_GE(raw->columnWidth(4), 36);
    EXPECT_GE(raw->columnWidth(5), 40);
    EXPECT_GE(Grid("sgrd_dir")->columnWidth(0), 40);
}

// Set 4 kept by a stop in the set-end weather pause: every reading, no weather. Unticking
// "测回作废" is refused with the reason; the set stays discarded and the memo written back
// holds the results of the other sets only.
TEST_F(CheckWindow, ASetKeptWithoutItsWeatherStaysDiscarded)
{
    std::vector<std::string> lines = LoadListIfExists(FixtureFile());
    // The line "=4" marks set 4; the line after it is the set line, a comma list whose field 0 is
    // its status.
    const auto mark = std::find(lines.begin(), lines.end(), "=4");
    ASSERT_NE(mark, lines.end());
    std::vector<std::string> setLine = SplitToList(*(mark + 1), ',');
    ASSERT_EQ(setLine[0], "255");
    // Fields 2 and 3 become 0.00, leaving set 4 discarded and without weather.
    setLine[2] = "0.00";
    setLine[3] = "0.00";
    *(mark + 1) = JoinList(setLine, ",");
    form->CheckStationText(lines, CheckFixtureLimits());
    auto* memo = Find<QPlainTextEdit>("Memo1");
    // btnCHK1 writes the station back into Memo1, and this text is what the memo must still read
    // after the refused click.
    Find<QPushButton>("btnCHK1")->click();
    const std::vector<std::string> before = Lines(memo);

    Find<QSpinBox>("UpDown1")->setValue(4);
    auto* discardSet = Find<QCheckBox>("CheckBox1");
    ASSERT_TRUE(discardSet->isChecked());
    // Unticking is refused with one notice, which the script must consume exactly.
    dialogs.acknowledge("第4测回没有读到仪器的温度和气压，斜距无法改正，不能取消测回作废!");
    discardSet->click();
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_TRUE(discardSet->isChecked());
    EXPECT_EQ(state.CheckStationData[3].status, StatusDiscarded);
    // Writing back again gives the same memo, so set 4 stays left out as before.
    Find<QPushButton>("btnCHK1")->click();
    EXPECT_TRUE(SameLines(before, Lines(memo)));

    // The same set with its weather comes back.
    form->CheckStationFile(FixtureFile(), CheckFixtureLimits());
    // Reloading the file restores set 4's own fields, and unticking is then allowed and sets the
    // set to StatusNormal.
    Find<QSpinBox>("UpDown1")->setValue(4);
    ASSERT_TRUE(discardSet->isChecked());
    discardSet->click();
    EXPECT_FALSE(discardSet->isChecked());
    EXPECT_EQ(state.CheckStationData[3].status, StatusNormal);
}
