// The task page driven through its widgets: sets in and out of the task list, the row
// editors, the name notices and the task file buttons.

#include <fstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "foundation/field_split.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace task_page_test {

class TaskPageTest : public ::testing::Test {
protected:
    TaskPageTest()
    {
        TestApp();
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        form = TrondavoForm::Create(program.path(), services);
        grid = Child<QTableWidget>(form.get(), "SGRD_1setTask");
    }

    ~TaskPageTest() override
    {
        dialogs.discardScript();
        dialogs.answer(DlgYes);
        form->close();
    }

    void Click(const char* name) { Child<QPushButton>(form.get(), name)->click(); }
    std::string Label(const char* name) { return ToStdString(Child<QLabel>(form.get(), name)->text()); }
    TTaskPage& page() { return form->TaskPage(); }

    // Puts one set of targets named by the letters into the grid and adds it.
    void AddSet(const std::string& names)
    {
        TTaskRows rows;
        for (char c : names) rows.push_back(TTaskRow{std::string(1, c), "100", "1.5", "1"});
        page().SetGridRows(rows);
        Click("btnAdd1Set");
    }

    std::vector<std::string> FirstTargets()
    {
        std::vector<std::string> out;
        for (const auto& set : form->State().TaskList) out.push_back(set.at(1).substr(0, 1));
        return out;
    }

    TempDir program;
    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<TrondavoForm> form;
    QTableWidget* grid = nullptr;
};

}  // namespace task_page_test
using namespace task_page_test;

TEST_F(TaskPageTest, AddingShowingAndDeletingSets)
{
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第1");
    EXPECT_EQ(Label("LblSetsSum"), "/0个测回");
    AddSet("A");
    AddSet("B");
    AddSet("C");
    EXPECT_EQ(FirstTargets(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第3");
    EXPECT_EQ(Label("LblSetsSum"), "/3个测回");

    // "→" on the last shows the first; adding while set 1 is current puts the new set second.
    Click("SpeedButton2");
    EXPECT_EQ(page().CurrentSetNumber(), 1);
    EXPECT_EQ(CellText(grid, 0, 1), "A");
    AddSet("N");
    EXPECT_EQ(FirstTargets(), (std::vector<std::string>{"A", "N", "B", "C"}));
    EXPECT_EQ(page().CurrentSetNumber(), 2);

    // "←" on the first shows the last.
    Click("SpeedButton2");  // 3
    Click("SpeedButton1");  // 2
    Click("SpeedButton1");  // 1
    Click("SpeedButton1");  // wraps to 4
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第4");
    EXPECT_EQ(CellText(grid, 0, 1), "C");

    // "√" replaces the current set by the grid.
    page().SetGridRows({TTaskRow{"R", "111", "1.5", "1"}, TTaskRow{"S", "111", "1.5", "1"}});
    Click("SpeedButton3");
    EXPECT_EQ(form->State().TaskList[3], (TTaskSet{"2,2,2", "R,111,1.5,1", "S,111,1.5,1"}));

    // Deleting the last set shows the new last one.
    Click("SpeedButton4");
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第3");
    EXPECT_EQ(Label("LblSetsSum"), "/3个测回");
    EXPECT_EQ(CellText(grid, 0, 1), "B");
    Click("SpeedButton4");
    Click("SpeedButton4");
    Click("SpeedButton4");
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第1");
    EXPECT_EQ(Label("LblSetsSum"), "/0个测回");
    Click("SpeedButton4");  // nothing left: nothing happens
    Click("SpeedButton1");
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第0");
    // With no set, "√" adds one.
    Click("SpeedButton3");
    EXPECT_EQ(form->State().TaskList.size(), 1u);
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第1");
}

TEST_F(TaskPageTest, RowEditorsWriteIntoTheSelectedRow)
{
    auto* name = Child<QLineEdit>(form.get(), "Edit11");
    auto* count = Child<QLineEdit>(form.get(), "Edit7");
    auto* zenDist = Child<QCheckBox>(form.get(), "CheckBox4");
    auto* prism = Child<QComboBox>(form.get(), "cmbPrismName");
    prism->addItems({"1", "2", "3"});
    prism->setCurrentIndex(0);

    grid->setCurrentCell(1, 0);
    SetText(name, "p9");
    EXPECT_EQ(CellText(grid, 0, 1), "P9");  // stored upper-cased
    SetText(name, "P9");
    SetText(count, "3");
    EXPECT_EQ(CellText(grid, 1, 1), "113");

    // Unchecking zenith-and-distance keeps the count aside and writes "100"; checking it
    // again restores 3.
    zenDist->click();
    EXPECT_EQ(ToStdString(count->text()), "0");
    EXPECT_TRUE(count->isReadOnly());
    EXPECT_EQ(CellText(grid, 1, 1), "100");
    zenDist->click();
    EXPECT_EQ(ToStdString(count->text()), "3");
    EXPECT_EQ(CellText(grid, 1, 1), "113");

    // "+" with P9 in the editor adds P10 with the last row's content and height and the
    // prism after the selected one.
    SetCellText(grid, 2, 1, "1.62");
    Click("BtnAdd1Tgt");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(CellText(grid, 0, 2), "P10");
    EXPECT_EQ(CellText(grid, 1, 2), "113");
    EXPECT_EQ(CellText(grid, 2, 2), "1.62");
    EXPECT_EQ(CellText(grid, 3, 2), "2");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(ToStdString(name->text()), "P10");

    // Selecting a row loads it into the editors without writing back.
    SetCellText(grid, 1, 1, "011");
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(ToStdString(name->text()), "P9");
    EXPECT_FALSE(Child<QCheckBox>(form.get(), "CheckBox3")->isChecked());
    EXPECT_TRUE(zenDist->isChecked());
    EXPECT_EQ(ToStdString(count->text()), "1");
    EXPECT_EQ(CellText(grid, 1, 1), "011");

    // Moving and deleting rows.
    Click("btnMovetgtpost");
    EXPECT_EQ(CellText(grid, 0, 1), "P10");
    EXPECT_EQ(CellText(grid, 0, 2), "P9");
    EXPECT_EQ(grid->currentRow(), 2);
    Click("BtnMovetgtPre");
    EXPECT_EQ(CellText(grid, 0, 1), "P9");
    Click("Button31");  // ▲ never above row 1
    EXPECT_EQ(grid->currentRow(), 1);
    Click("Button30");
    EXPECT_EQ(grid->currentRow(), 2);
    Click("BtnDel1Tgt");
    EXPECT_EQ(grid->rowCount(), 2);
    Click("BtnDel1Tgt");  // the last data row stays
    EXPECT_EQ(grid->rowCount(), 2);

    // "批" writes the editors' content code into every row.
    Click("BtnAdd1Tgt");
    Child<QCheckBox>(form.get(), "CheckBox3")->setChecked(true);
    SetText(count, "2");
    Child<QCheckBox>(form.get(), "CheckBox14")->click();
    EXPECT_EQ(CellText(grid, 1, 1), "112");
    EXPECT_EQ(CellText(grid, 1, 2), "112");
}

TEST_F(TaskPageTest, NamesAreRepairedWithNoticesWhenASetIsAdded)
{
    page().SetGridRows({TTaskRow{"A", "100", "1.5", "1"}, TTaskRow{"", "100", "1.5", "1"},
                        TTaskRow{"A", "100", "1.5", "1"}, TTaskRow{"STN_A", "100", "1.5", "1"}});
    dialogs.acknowledge("2行点名为空，自动填写为\rT_2");
    dialogs.acknowledge("3行点名有重复，自动填写为\rA-1");
    dialogs.acknowledge("4行点名与测站名重复，请修改!");
    Click("btnAdd1Set");
    EXPECT_EQ(form->State().TaskList.at(0),
              (TTaskSet{"4,0,0", "A,100,1.5,1", "T_2,100,1.5,1", "A-1,100,1.5,1", "STN_A,100,1.5,1"}));
    EXPECT_EQ(CellText(grid, 0, 2), "T_2");
    EXPECT_EQ(form->State().StationPoints,
              (std::vector<std::string>{"STN_A", "A", "T_2", "A-1", "STN_A"}));
}

TEST_F(TaskPageTest, TaskFilesSavedAndOpenedThroughTheButtons)
{
    AddSet("ABC");
    AddSet("DE");
    dialogs.choosePath(program.file("plan.tsk"));
    Click("Button14");
    ASSERT_EQ(LoadListIfExists(program.file("plan.tsk")),
              (std::vector<std::string>{"STN_A", "1", "3,0,0", "A,100,1.5,1", "B,100,1.5,1", "C,100,1.5,1", "2",
                                        "2,0,0", "D,100,1.5,1", "E,100,1.5,1"}));

    // Clearing asks first; Cancel keeps the list.
    dialogs.answer(DlgCancel, std::nullopt, "清空当前定义的测回任务吗?");
    Click("Button13");
    EXPECT_EQ(form->State().TaskList.size(), 2u);
    dialogs.answer(DlgYes);
    Click("Button13");
    EXPECT_TRUE(form->State().TaskList.empty());
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Label("LblSetsSum"), "/0个测回");

    std::ofstream(program.file("other.tsk"), std::ios::binary)
        << "STN_B\r\n1\r\n0,0,0\r\nQ1,100,1.5,1\r\n2\r\n0,0,0\r\nQ2,100,1.5,1\r\n3\r\n0,0,0\r\nQ3,100,1.5,1\r\n";
    dialogs.choosePath(program.file("other.tsk"));
    Click("Button17");
    EXPECT_EQ(form->State().TaskList.size(), 3u);
    EXPECT_EQ(form->State().StationName, "STN_B");
    EXPECT_EQ(ToStdString(Child<QComboBox>(form.get(), "cmb_stnname")->currentText()), "STN_B");
    EXPECT_EQ(Label("LblSetsSum"), "/3个测回");

    // A cancelled open dialog changes nothing.
    dialogs.cancelPath();
    Click("Button17");
    EXPECT_EQ(form->State().TaskList.size(), 3u);
}

TEST_F(TaskPageTest, SupplementarySetLabelIsRed)
{
    AddSet("A");
    AddSet("B");
    form->State().Run.SetCountBeforeCheck = 1;
    page().ShowSet(1);
    EXPECT_NE(Child<QLabel>(form.get(), "LblCrntSetNum")->styleSheet().indexOf("#ff0000"), -1);
    page().ShowSet(0);
    EXPECT_EQ(Child<QLabel>(form.get(), "LblCrntSetNum")->styleSheet().indexOf("#ff0000"), -1);
    // An index outside the list only refreshes the labels.
    page().ShowSet(7);
    EXPECT_EQ(Label("LblCrntSetNum"), "当前第1");
    EXPECT_EQ(CellText(grid, 0, 1), "A");
}

// 打开任务 with a file whose prism height is letters: the task page's own refusal, naming the
// set and the row, and the list, the grid, the station box and the file as they were.
TEST_F(TaskPageTest, OpeningAFileWithAPrismHeightOfLettersChangesNothing)
{
    AddSet("AB");
    const std::string path = program.file("bad.tsk");
    const std::string bytes = "STN_B\r\n1\r\n0,1,1\r\nP1,111,1.5a,1\r\n";
    std::ofstream(path, std::ios::binary) << bytes;
    const TTaskRows rows = page().GridRows();
    dialogs.choosePath(path);
    dialogs.acknowledge("任务文件第1测回1行棱镜高必须是数字!\r" + path);
    Click("Button17");
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_EQ(form->State().TaskList, (TarrList{{"2,0,0", "A,100,1.5,1", "B,100,1.5,1"}}));
    EXPECT_EQ(form->State().StationName, "STN_A");
    EXPECT_EQ(ToStdString(Child<QComboBox>(form.get(), "cmb_stnname")->currentText()), "STN_A");
    EXPECT_EQ(Label("LblSetsSum"), "/1个测回");
    EXPECT_EQ(page().GridRows(), rows);
    EXPECT_EQ(LoadListIfExists(path), (std::vector<std::string>{"STN_B", "1", "0,1,1", "P1,111,1.5a,1"}));
}

// A prism number typed "1,2" is repaired with a notice as a set is added, in the grid too.
TEST_F(TaskPageTest, APrismNumberWithACommaIsRepairedWhenASetIsAdded)
{
    page().SetGridRows({TTaskRow{"A", "100", "1.5", "1,2"}, TTaskRow{"B", "100", "1.5", "2"}});
    dialogs.acknowledge("1行镜号含有逗号或换行，自动改为\r1_2");
    Click("btnAdd1Set");
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_EQ(form->State().TaskList.at(0), (TTaskSet{"2,0,0", "A,100,1.5,1_2", "B,100,1.5,2"}));
    EXPECT_EQ(CellText(grid, 3, 1), "1_2");
}
