/*
 * Drives the Tnet_frm window the way a user would, through child widgets found by object name. A
 * ScriptedDialogs object answers each file chooser and expected notice queued by the test, and
 * remaining() shows whether all were used. Each test gets a fresh window, and the helpers read
 * grids, memos, combo boxes and line edits back as std::string. The tests follow the window's
 * flow: text opened into Memo1, the store rebuilt by "更新↑", there-and-back tables, loop
 * composition and closure by grade, a station's block with its distances and angle, and station
 * files loaded from a project and saved into TRAVNET.
 */
#include "network/ui/net_frm.h"
#include "foundation/ui/grid_helpers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "platform/ui/qt_text.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "window_test_app.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string FixturePath(const std::string& name) { return JoinPath(RONDAVO_TEST_DATA, "network", name); }

class NetFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkTestApp();
        // The window is handed the scripted dialogs, so no chooser or message box waits for a
        // person.
        form = new Tnet_frm(dialogs);
    }
    // form is a QPointer. When the window has already deleted itself, data() is null and the
    // delete does nothing.
    void TearDown() override { delete form.data(); }

    template <class T>
    T* Get(const char* name) {
        // A missing widget records a failure naming it and yields null.
        T* w = Component<T>(*form, name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    void Click(const char* name) { Get<QPushButton>(name)->click(); }
    std::string Text(const char* edit) { return ToStdString(Get<QLineEdit>(edit)->text()); }
    std::vector<std::string> MemoLines(const char* memo) {
        return SplitLines(ToStdString(Get<QPlainTextEdit>(memo)->toPlainText()));
    }
    static std::vector<std::string> ComboItems(QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(ToStdString(combo->itemText(i)));
        return items;
    }
    // Pass firstRow 1 to skip StringGrid1's header row. A cell with no item reads as empty text.
    static Rows GridRows(QTableWidget* grid, int firstRow) {
        Rows rows;
        for (int r = firstRow; r < grid->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const auto* item = grid->item(r, c);
                row.push_back(item ? ToStdString(item->text()) : std::string());
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> LoopRows() {
        std::vector<std::string> names;
        // SG_closure has no header, so the loop's names start at row 0.
        for (const auto& row : GridRows(Get<QTableWidget>("SG_closure"), 0)) names.push_back(row.at(0));
        return names;
    }
    // The queued path answers the chooser that "打开↓" opens. "更新↑" then builds the model's store
    // from Memo1, and the tables and lists read that store.
    void OpenText(const std::string& fixture) {
        dialogs.choosePath(FixturePath(fixture));
        Click("Button3");  // 打开↓
        Click("Button1");  // 更新↑
    }
    // Ticks exactly the named items of CKL_pnts and presses "+".
    void AddToLoop(const std::vector<std::string>& names) {
        auto* list = Get<QListWidget>("CKL_pnts");
        // Every other item is unticked, so "+" appends only the named ones, in the list's order.
        for (int i = 0; i < list->count(); ++i) {
            const std::string name = ToStdString(list->item(i)->text());
            bool tick = false;
            for (const std::string& n : names) tick = tick || n == name;
            list->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
        }
        Click("Button18");
    }
    // The loop composed one name at a time, in the order given.
    void ComposeLoop(const std::vector<std::string>& names) {
        // Button11 empties the loop first. One "+" per name makes the rows follow the argument's
        // order rather than the list's.
        Click("Button11");
        for (const std::string& n : names) AddToLoop({n});
    }
    QColor VerdictColor(const char* label) { return Get<QLabel>(label)->palette().color(QPalette::WindowText); }

    ScriptedDialogs dialogs;
    QPointer<Tnet_frm> form;
};

TEST_F(NetFrmTest, LayoutAndDefaults) {
    EXPECT_EQ(ToStdString(form->windowTitle()), "控制网数据");
    EXPECT_EQ(form->objectName(), "net_frm");
    auto* outer = Get<QTabWidget>("PageControl4");
    EXPECT_EQ(ToStdString(outer->tabText(outer->currentIndex())), "浏览");
    auto* inner = Get<QTabWidget>("PageControl1");
    EXPECT_EQ(ToStdString(inner->tabText(inner->currentIndex())), "平面");
    // Edit1 holds k. The default 40 matches RadioGroup1's default index 2.
    EXPECT_EQ(Text("Edit1"), "40");
    EXPECT_EQ(form->RadioGroup1ItemIndex(), 2);
    EXPECT_EQ(form->RadioGroup2ItemIndex(), 2);
    EXPECT_EQ(GridRows(Get<QTableWidget>("StringGrid1"), 0),
              (Rows{{"合限", "起点", "终点", "往测", "返测", "差值(mm)", "高差"}}));
    EXPECT_EQ(Get<QTableWidget>("SG_closure")->rowCount(), 0);
    EXPECT_EQ(ToStdString(Get<QPushButton>("Button9")->text()), "@");
    EXPECT_EQ(ToStdString(Get<QPushButton>("Button18")->toolTip()), "增加目标点");

    // Each item of RadioGroup1 writes its k into Edit1.
    const char* ks[] = {"10", "25", "40", "60"};
    for (int i = 0; i < 4; ++i) {
        form->SetRadioGroup1ItemIndex(i);
        EXPECT_EQ(Text("Edit1"), ks[i]);
    }
}

TEST_F(NetFrmTest, ClosingFreesTheWindowAndTheCallersPointerClears) {
    form->show();
    form->close();
    // The window deletes itself on close. Delivering the deferred deletes lets the QPointer clear.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(NetFrmTest, LoopOfFourStationsThereAndBackRows) {
    OpenText("netwin_loop4.txt");
    EXPECT_EQ(ComboItems(Get<QComboBox>("ComboBox1")), (std::vector<std::string>{"L1", "L2", "L3", "L4"}));
    EXPECT_EQ(ComboItems(Get<QComboBox>("ComboBox2")), ComboItems(Get<QComboBox>("ComboBox1")));

    auto* grid = Get<QTableWidget>("StringGrid1");
    Get<QRadioButton>("RadioButton1")->click();  // 高差
    // The height table's last column shows distances, so its title is 距离.
    EXPECT_EQ(ToStdString(grid->item(0, 6)->text()), "距离");
    EXPECT_EQ(GridRows(grid, 1), (Rows{
                                     {"√", "L1", "L4", "0.5000", "-0.5000", "0.0", "181.108"},
                                     {"√", "L1", "L2", "1.2340", "-1.2380", "-4.0", "200.001"},
                                     {"√", "L2", "L3", "-1.3340", "1.3460", "12.0", "158.114"},
                                     {"√", "L3", "L4", "0.6000", "-0.6000", "0.0", "231.947"},
                                 }));

    // Second-order levelling: 12 mm on 158 m is over 10·√0.158 = 4.0 mm.
    form->SetRadioGroup1ItemIndex(0);
    // Changing the grade only rewrites Edit1. Clicking the radio button again rebuilds the table
    // with k = 10.
    Get<QRadioButton>("RadioButton1")->click();
    Rows rows = GridRows(grid, 1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "√");
    // L1–L2 has 4 mm, within 10·√0.200 = 4.5 mm. L2–L3 has 12 mm, over 4.0 mm.
    EXPECT_EQ(rows[2][0], "×");

    Get<QRadioButton>("RadioButton2")->click();  // 距离
    // Column 5 of the distance table is back minus forward: 200.0000 − 200.0030 = −3.0 mm.
    EXPECT_EQ(ToStdString(grid->item(0, 6)->text()), "高差");
    rows = GridRows(grid, 1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "L1", "L2", "200.0030", "200.0000", "-3.0", "1.236"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"", "L3", "L4", "231.9463", "231.9483", "2.0", "0.600"}));
    // Every digit shows: each column at least as wide as its widest text, the fixed one kept.
    EXPECT_GE(grid->columnWidth(0), 30);
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_GE(grid->columnWidth(c), ColumnTextWidth(*grid, c)) << "column " << c;

    // Edited without "更新↑": the table still reads the store made before.
    form->SetMemo1Lines({"X", "Y,S,10.0000", "Y", "X,S,10.0100"});
    Get<QRadioButton>("RadioButton2")->click();
    EXPECT_EQ(GridRows(grid, 1).size(), 4u);
    Click("Button1");
    Get<QRadioButton>("RadioButton2")->click();
    rows = GridRows(grid, 1);
    ASSERT_EQ(rows.size(), 1u);
    // The rebuilt store holds the one pair X–Y, whose two distances, 10.0000 and 10.0100, are 10
    // mm apart.
    EXPECT_EQ(rows[0][5], "-10.0");
}

// The k box read as 0 would fail every pair: a k that is not a number is named and the
// table stays as it was; the distance table does not read it.
TEST_F(NetFrmTest, AKThatIsNoNumberIsNamedAndTheTableKept) {
    OpenText("netwin_loop4.txt");
    auto* grid = Get<QTableWidget>("StringGrid1");
    Get<QRadioButton>("RadioButton1")->click();
    // before holds the header and the four rows, and it must survive every refusal.
    const Rows before = GridRows(grid, 0);
    ASSERT_EQ(before.size(), 5u);
    for (const char* k : {"40mm", "", "abc"}) {
        SCOPED_TRACE(k);
        Get<QLineEdit>("Edit1")->setText(QString::fromLatin1(k));
        // Each click must raise exactly the queued notice and leave the table as it was.
        dialogs.acknowledge("往返高差较差的限差必须是数字!");
        Get<QRadioButton>("RadioButton1")->click();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_EQ(GridRows(grid, 0), before);
    }
    // The distance table does not read k, so it fills even with the bad box.
    Get<QRadioButton>("RadioButton2")->click();
    EXPECT_EQ(ToStdString(grid->item(0, 6)->text()), "高差");
    EXPECT_EQ(GridRows(grid, 1).size(), 4u);
}

// A known coordinate with a letter: each use of the text names the line, and nothing is
// shown from it until it is mended.
TEST_F(NetFrmTest, AKnownCoordinateWithALetterIsNamedAndNothingIsShown) {
    std::vector<std::string> text = LoadListIfExists(FixturePath("netwin_connecting.txt"));
    ASSERT_GT(text.size(), 3u);
    const std::string clean = text[3];
    text[3] = "C,2100.000,18OO.000,99.800";
    const std::string notice = "第4行已知点坐标必须是数字!\r\"C,2100.000,18OO.000,99.800\"";
    form->SetMemo1Lines(text);
    dialogs.acknowledge(notice);
    Click("Button1");  // 更新↑
    dialogs.acknowledge(notice);
    Get<QRadioButton>("RadioButton1")->click();
    EXPECT_EQ(GridRows(Get<QTableWidget>("StringGrid1"), 1).size(), 0u);
    dialogs.acknowledge(notice);
    Click("Button10");  // ？
    // No points are listed from the refused text.
    EXPECT_EQ(Get<QListWidget>("CKL_pnts")->count(), 0);
    EXPECT_EQ(dialogs.remaining(), 0u);
    // The text itself is kept as typed, to be mended.
    EXPECT_EQ(MemoLines("Memo1"), text);

    text[3] = clean;
    form->SetMemo1Lines(text);
    Click("Button1");
    Click("Button10");
    ComposeLoop({"A", "B", "T1", "T2", "C", "D"});
    // With grade 0 and the mended text, the connecting traverse closes to 5.00, as in the model
    // test.
    form->SetRadioGroup2ItemIndex(0);
    Click("Button9");
    EXPECT_EQ(Text("Edit2"), "5.00");
}

TEST_F(NetFrmTest, LoopClosureEditsAndVerdictForTwoGrades) {
    OpenText("netwin_loop4.txt");
    Click("Button10");  // ？
    auto* names = Get<QListWidget>("CKL_pnts");
    ASSERT_EQ(names->count(), 4);

    // "全选" then "+" twice appends every name twice.
    Get<QCheckBox>("CheckBox1")->setChecked(true);
    Click("Button18");
    Click("Button18");
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L1", "L2", "L3", "L4"}));
    Get<QCheckBox>("CheckBox1")->setChecked(false);
    EXPECT_EQ(names->item(0)->checkState(), Qt::Unchecked);

    // The closed loop L1 L2 L3 L4 L1 L2: drop the last two rows.
    auto* loop = Get<QTableWidget>("SG_closure");
    for (int i = 0; i < 2; ++i) {
        // Button19 deletes the current row, here the last.
        loop->setCurrentCell(loop->rowCount() - 1, 0);
        Click("Button19");
    }
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L1", "L2"}));

    form->SetRadioGroup2ItemIndex(1);  // 精密(1.3")
    Click("Button9");
    // Six names, so four stations. The limit 2.6·√4 = 5.2 is below fa 6.00, so Label6 shows > and
    // both verdict labels turn red.
    EXPECT_EQ(Text("Edit2"), "6.00");
    EXPECT_EQ(Text("Edit5"), "5.2");
    EXPECT_EQ(Text("Edit3"), "-1.9");
    EXPECT_EQ(Text("Edit4"), "-7.2");
    EXPECT_EQ(Text("Edit6"), "-4.0");
    EXPECT_EQ(Text("Edit7"), "") << "the height limit box is not written";
    EXPECT_EQ(ToStdString(Get<QLabel>("Label6")->text()), ">");
    EXPECT_EQ(VerdictColor("Label6"), QColor(255, 0, 0));
    EXPECT_EQ(VerdictColor("Label7"), QColor(255, 0, 0));

    form->SetRadioGroup2ItemIndex(3);  // 四等(2.5")
    // Grade 3 gives 5·√4 = 10.0, above 6.00, so the verdict is < in green.
    Click("Button9");
    EXPECT_EQ(Text("Edit2"), "6.00");
    EXPECT_EQ(Text("Edit5"), "10.0");
    EXPECT_EQ(ToStdString(Get<QLabel>("Label6")->text()), "<");
    EXPECT_EQ(VerdictColor("Label6"), QColor(0, 128, 0));
    EXPECT_EQ(VerdictColor("Label7"), QColor(0, 128, 0));
}

TEST_F(NetFrmTest, ConnectingTraverseClosureForTwoGrades) {
    OpenText("netwin_connecting.txt");
    Click("Button10");
    ComposeLoop({"A", "B", "T1", "T2", "C", "D"});
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"A", "B", "T1", "T2", "C", "D"}));

    form->SetRadioGroup2ItemIndex(0);  // 二等(1.0"): limit 4.0
    // fa 5.00 against 2·√4 = 4.0 fails.
    Click("Button9");
    EXPECT_EQ(Text("Edit2"), "5.00");
    EXPECT_EQ(Text("Edit5"), "4.0");
    EXPECT_EQ(Text("Edit3"), "-7.5");
    EXPECT_EQ(Text("Edit4"), "5.7");
    EXPECT_EQ(Text("Edit6"), "5.5");
    EXPECT_EQ(ToStdString(Get<QLabel>("Label6")->text()), ">");
    EXPECT_EQ(VerdictColor("Label6"), QColor(255, 0, 0));

    form->SetRadioGroup2ItemIndex(2);  // 三等(1.8"): limit 7.2
    // 3.6·√4 = 7.2, which fa 5.00 stays under.
    Click("Button9");
    EXPECT_EQ(Text("Edit5"), "7.2");
    EXPECT_EQ(ToStdString(Get<QLabel>("Label6")->text()), "<");
    EXPECT_EQ(VerdictColor("Label7"), QColor(0, 128, 0));
}

TEST_F(NetFrmTest, LoopRowEditing) {
    OpenText("netwin_connecting.txt");
    Click("Button10");
    ComposeLoop({"A", "B", "C"});
    auto* loop = Get<QTableWidget>("SG_closure");

    loop->setCurrentCell(0, 0);
    Click("Button17");  // ↑ on the first row
    // Moving past either end changes nothing.
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"A", "B", "C"}));
    loop->setCurrentCell(2, 0);
    Click("Button8");  // ↓ on the last row
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"A", "B", "C"}));
    // The current cell is still row 2, so ↑ moves C above B.
    Click("Button17");
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"A", "C", "B"}));
    loop->setCurrentCell(0, 0);
    Click("Button8");
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"C", "A", "B"}));
    loop->setCurrentCell(1, 0);
    // Button19 deletes row 1, which holds A.
    Click("Button19");
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"C", "B"}));
    Click("Button11");  // ×
    EXPECT_EQ(loop->rowCount(), 0);
    // After × empties the loop, "+" starts a new one.
    AddToLoop({"D"});
    EXPECT_EQ(LoopRows(), (std::vector<std::string>{"D"}));
}

TEST_F(NetFrmTest, ClosureShowsNothingWhenItCannotClose) {
    OpenText("netwin_connecting.txt");
    // "@" before "？": no loop store yet.
    Click("Button11");
    Click("Button9");
    EXPECT_EQ(Text("Edit2"), "");

    Click("Button10");
    ComposeLoop({"A", "B", "T1", "T2", "C", "D"});
    Click("Button9");
    ASSERT_EQ(Text("Edit2"), "5.00");

    // Fewer than three names, then an unknown name at an end: the earlier result is gone.
    ComposeLoop({"A", "B"});
    Click("Button9");
    // Two names cannot close, and every result box is emptied.
    for (const char* edit : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) EXPECT_EQ(Text(edit), "") << edit;
    EXPECT_EQ(ToStdString(Get<QLabel>("Label6")->text()), "<");

    ComposeLoop({"A", "B", "T1", "T2", "C", "D"});
    Click("Button9");
    ASSERT_EQ(Text("Edit2"), "5.00");
    auto* loop = Get<QTableWidget>("SG_closure");
    // An unknown name at the end refuses the closure. The verdict label is then in neither the red
    // nor the green of a verdict.
    loop->item(5, 0)->setText("Q9");
    Click("Button9");
    EXPECT_EQ(Text("Edit2"), "");
    EXPECT_EQ(Text("Edit5"), "");
    EXPECT_NE(VerdictColor("Label6"), QColor(255, 0, 0));
    EXPECT_NE(VerdictColor("Label6"), QColor(0, 128, 0));
}

TEST_F(NetFrmTest, StationBlockDistancesAndAngle) {
    OpenText("netwin_loop4.txt");
    auto* station = Get<QComboBox>("ComboBox1");
    station->setCurrentIndex(1);  // L2
    // Memo2 shows L2's block: the station line, then its directions, distances and heights in text
    // order.
    EXPECT_EQ(MemoLines("Memo2"),
              (std::vector<std::string>{"L2", "L1,L,270.00000000", "L3,L,18.26058158", "L1,S,200.0030",
                                        "L1,H,-1.2380", "L3,S,158.1139", "L3,H,-1.3340"}));
    const std::vector<std::string> points = {"L2", "L1", "L3"};
    for (const char* combo : {"ComboBox3", "ComboBox4", "ComboBox5"})
        EXPECT_EQ(ComboItems(Get<QComboBox>(combo)), points) << combo;

    Get<QComboBox>("ComboBox4")->setCurrentIndex(0);  // station L2
    Get<QComboBox>("ComboBox3")->setCurrentIndex(1);  // backsight L1
    // Edit8 shows the backsight distance at once, while Edit9 waits for a foresight.
    EXPECT_EQ(Text("Edit8"), "200.0030");
    EXPECT_EQ(Text("Edit9"), "");
    Get<QComboBox>("ComboBox5")->setCurrentIndex(2);  // foresight L3
    EXPECT_EQ(Text("Edit9"), "158.1139");
    // The angle is the foresight direction minus the backsight's, carried past 360°: 18.26058158 +
    // 360 − 270 = 108.26058158 in degrees-minutes-seconds, shown to five decimals.
    EXPECT_EQ(Text("Edit12"), "108.26058");
    const double angle = DmsToRad(108.26058158);
    // The side distance is checked by the law of cosines from the two distances and that angle.
    const double side = std::sqrt(200.003 * 200.003 + 158.1139 * 158.1139 -
                                  2.0 * 200.003 * 158.1139 * std::cos(angle));
    EXPECT_EQ(Text("Edit11"), FloatToStrFmt(side, 12, 4));

    // Another station's block: the point lists follow it, the boxes keep their text.
    Get<QComboBox>("ComboBox2")->setCurrentIndex(3);
    EXPECT_EQ(ComboItems(Get<QComboBox>("ComboBox3")), points) << "ComboBox2 shows ComboBox1's block";
    station->setCurrentIndex(3);
    EXPECT_EQ(MemoLines("Memo2").front(), "L4");
    EXPECT_EQ(Text("Edit8"), "200.0030");
}

// The height list and the block's distances and angle read the texts as they stand: an
// observation of letters is named, and nothing is listed or computed from it.
TEST_F(NetFrmTest, AnObservationOfLettersIsNamedBeforeTheHeightListAndTheAngle) {
    form->SetMemo1Lines({"L1", "L2,S,100.0000", "L2,H,1.2O0"});
    dialogs.acknowledge("第3行观测值必须是数字!\r\"L2,H,1.2O0\"");
    Click("Button7");
    EXPECT_TRUE(MemoLines("Memo5").empty());
    EXPECT_EQ(dialogs.remaining(), 0u);

    OpenText("netwin_loop4.txt");
    Get<QComboBox>("ComboBox1")->setCurrentIndex(1);  // L2
    Get<QComboBox>("ComboBox4")->setCurrentIndex(0);  // station L2
    Get<QComboBox>("ComboBox3")->setCurrentIndex(1);  // backsight L1
    ASSERT_EQ(Text("Edit8"), "200.0030");
    // Memo2 is edited by hand, and the next selection reads it as it now stands.
    Get<QPlainTextEdit>("Memo2")->setPlainText("L2\nL1,L,270.00000000\nL3,L,18.26058158\nL1,S,2OO.0030");
    dialogs.acknowledge("第4行观测值必须是数字!\r\"L1,S,2OO.0030\"");
    Get<QComboBox>("ComboBox5")->setCurrentIndex(2);  // foresight L3
    EXPECT_EQ(dialogs.remaining(), 0u);
    // Edit8 keeps its earlier distance, and no angle is shown.
    EXPECT_EQ(Text("Edit8"), "200.0030");
    EXPECT_EQ(Text("Edit12"), "");
}

TEST_F(NetFrmTest, StationListsFollowEveryChangeOfTheText) {
    form->SetMemo1Lines({"l1", "", "L2,L,0", "L2", "x,L,0"});
    // An empty line is an empty station name; names upper-cased, each once.
    EXPECT_EQ(ComboItems(Get<QComboBox>("ComboBox1")), (std::vector<std::string>{"L1", "", "L2"}));
    auto* station = Get<QComboBox>("ComboBox1");
    station->setCurrentIndex(0);  // "L1": the text has "l1" only, and letter case counts
    EXPECT_TRUE(MemoLines("Memo2").empty());
    station->setCurrentIndex(2);
    // x,L,0 follows the station line L2, so it belongs to L2's block.
    EXPECT_EQ(MemoLines("Memo2"), (std::vector<std::string>{"L2", "x,L,0"}));

    Click("Button4");  // 清空
    EXPECT_EQ(station->count(), 0);
    EXPECT_EQ(Get<QComboBox>("ComboBox2")->count(), 0);
    // Dropping down an empty station list fills it with the points of the block shown.
    form->ComboBox1DropDown();
    EXPECT_EQ(ComboItems(station), (std::vector<std::string>{"L2", "x"}));
    form->ComboBox1DropDown();
    EXPECT_EQ(station->count(), 2);
}

// A station file whose result line was edited into letters: read as 0 it would be an
// observation of the network. The file and the line are told, and no text is built.
TEST_F(NetFrmTest, AStationFileWithALetterInAResultLineIsNamedAndNothingIsBuilt) {
    TempDir project;
    ASSERT_TRUE(project.ok());
    std::filesystem::create_directory(project.file("SURVEY"));
    std::filesystem::copy_file(FixturePath("cmp_station_a.txt"), JoinPath(project.file("SURVEY"), "a.txt", ""));
    std::vector<std::string> b = LoadListIfExists(FixturePath("cmp_station_b.txt"));
    ASSERT_EQ(b.at(2).rfind("A,196.15367369,2,", 0), 0u);
    b[2].replace(0, 17, "A,196.1S367369,2,");
    ASSERT_TRUE(WriteLinesFile(JoinPath(project.file("SURVEY"), "b.txt", ""), b));

    dialogs.acknowledge(JoinPath(project.file("SURVEY"), "b.txt", "") +
                        ", line 3: \"196.1S367369\" is not a valid number for the station direction");
    form->LoadStations({"a.txt", "b.txt"}, project.path());
    EXPECT_EQ(dialogs.remaining(), 0u);
    // No text is built from the good file either.
    EXPECT_TRUE(form->Memo1Lines().empty());
    EXPECT_EQ(Get<QComboBox>("ComboBox1")->count(), 0);
}

TEST_F(NetFrmTest, LoadStationsFromTheProjectAndSaveIntoTravnet) {
    TempDir project;
    ASSERT_TRUE(project.ok());
    std::filesystem::create_directory(project.file("SURVEY"));
    for (const char* name : {"cmp_station_a.txt", "cmp_station_b.txt"})
        std::filesystem::copy_file(FixturePath(name), JoinPath(project.file("SURVEY"), name, ""));

    // missing.txt is not in SURVEY and no dialog is queued for it. The two present files give one
    // A–B pair.
    form->LoadStations({"cmp_station_a.txt", "cmp_station_b.txt", "missing.txt"}, project.path());
    EXPECT_EQ(form->ProjectDir(), project.path());
    const std::vector<std::string> text = form->Memo1Lines();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), "A");
    EXPECT_EQ(ComboItems(Get<QComboBox>("ComboBox1")), (std::vector<std::string>{"A", "B"}));
    Get<QRadioButton>("RadioButton1")->click();
    const Rows rows = GridRows(Get<QTableWidget>("StringGrid1"), 1);
    ASSERT_EQ(rows.size(), 1u);
    // 0.5210 + (−0.5230) = −2.0 mm.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"√", "A", "B", "0.5210", "-0.5230", "-2.0", "125.000"}));

    // "保存": TRAVNET is made below the project, the dialog starts in the project folder.
    const std::string travnet = project.file("TRAVNET");
    // Button2 asks once for a path. TRAVNET is created below the project, and ProjectDir moves
    // into it.
    dialogs.choosePath(JoinPath(travnet, "net.txt", ""));
    Click("Button2");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(travnet));
    EXPECT_EQ(LoadListIfExists(JoinPath(travnet, "net.txt", "")), text);
    EXPECT_EQ(form->ProjectDir(), travnet);

    // The plane part without its height differences, saved next to it; no TRAVNET/TRAVNET.
    Click("Button5");
    const std::vector<std::string> plane = MemoLines("Memo4");
    for (const std::string& line : plane) EXPECT_EQ(line.find(",H,"), std::string::npos) << line;
    dialogs.choosePath(JoinPath(travnet, "plane.txt", ""));
    Click("Button6");
    EXPECT_EQ(LoadListIfExists(JoinPath(travnet, "plane.txt", "")), plane);

    // The height lines, and a cancelled save that changes nothing.
    Click("Button7");
    EXPECT_FALSE(MemoLines("Memo5").empty());
    dialogs.cancelPath();
    Click("Button14");
    dialogs.cancelPath();
    Click("Button2");
    // Both cancelled choosers leave ProjectDir and the folders as they were.
    EXPECT_EQ(form->ProjectDir(), travnet);
    EXPECT_FALSE(std::filesystem::exists(JoinPath(travnet, "TRAVNET", "")));
}

TEST_F(NetFrmTest, SavingWithoutAProjectFolderMakesNoTravnetAtTheRoot) {
    std::error_code ec;
    // Recorded first so only a newly made /TRAVNET would fail the check.
    const bool rootHadTravnet = std::filesystem::exists("/TRAVNET", ec);
    form->SetMemo1Lines({"A", "B,L,0"});
    dialogs.cancelPath();
    Click("Button2");
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(std::filesystem::exists("/TRAVNET", ec), rootHadTravnet);
    // With the chooser cancelled and no project loaded, ProjectDir stays empty.
    EXPECT_EQ(form->ProjectDir(), "");
}

}  // namespace
