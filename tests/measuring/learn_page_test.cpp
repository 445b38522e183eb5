// The point-learning page of the main window against the simulated total station: the
// import after a finished run, row selection with the arrows, aim-and-measure through the
// selected row and "仪镜变换" cleared after use.

#include <fstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "instrument/driver_catalog.h"
#include "measuring/point_learning.h"
#include "measuring/ui/learn_page.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace learn_page_test {

class LearnPageTest : public ::testing::Test {
protected:
    LearnPageTest()
    {
        sim::Scene scene;
        scene.family = sim::Family::Tps1200;
        scene.atrOn = true;
        scene.targets = {sim::TargetDms("P1", 35.1524, 88.2512, 123.4567)};
        station = std::make_unique<sim::InstrumentSimulator>(scene);
        TestApp();
        std::ofstream(program.file("instParam.txt"), std::ios::binary)
            << "1.3.1\r\n仪器通信与棱镜参数:\r\n" << station->devicePath() << ",9600,8,0,1,3\r\n"
            << "Leica,TS30,365021,1,0,0,3000,1000\r\n1,0,0,0\r\n";
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        services.catalog = InstrumentDriverCatalog();
        form = TrondavoForm::Create(program.path(), services);
        form->State().ProjectDir = project.path();
        form->State().StationName = "STN_A";
    }

    QPushButton* Button(const char* name) { return Child<QPushButton>(form.get(), name); }
    QTableWidget* Grid() { return Child<QTableWidget>(form.get(), "SGRD_learnpnt"); }
    std::string Cell(int col, int row) { return CellText(Grid(), col, row); }

    std::unique_ptr<sim::InstrumentSimulator> station;
    TempDir program;
    TempDir project;
    ScriptedDialogs dialogs;
    ManualClock clock{45356.5};
    std::unique_ptr<TrondavoForm> form;
};

}  // namespace learn_page_test
using namespace learn_page_test;

TEST_F(LearnPageTest, ImportAfterAFinishedRunBringsTheTaskPagesSet)
{
    dialogs.acknowledge(std::string(NoTaskNotice));
    Button("Button21")->click();
    EXPECT_EQ(Grid()->rowCount(), 1);

    TRondavoState& s = form->State();
    s.TaskList = {{"2,2,2", "P1,111,1.5,1", "P2,111,1.5,1"}, {"2,2,2", "q2,111,1.6,2", "Q1,100,1.7,="}};
    s.Run.CurrentSetIndex = 2;  // a run went through both sets
    form->TaskPage().ShowSet(1);
    Button("Button21")->click();

    ASSERT_EQ(Grid()->rowCount(), 3);
    EXPECT_EQ(Cell(0, 1), "Q2");
    EXPECT_EQ(Cell(6, 1), "1.6");
    EXPECT_EQ(Cell(7, 1), "2");
    EXPECT_EQ(Cell(0, 2), "Q1");
    EXPECT_EQ(Cell(7, 2), "=");
    // Learned values are not typed: only the name and the hidden set columns take editing.
    QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = Grid()->itemDelegate();
    std::unique_ptr<QWidget> nameEditor(delegate->createEditor(Grid(), option, Grid()->model()->index(1, 0)));
    std::unique_ptr<QWidget> directionEditor(delegate->createEditor(Grid(), option, Grid()->model()->index(1, 1)));
    EXPECT_TRUE(nameEditor);
    EXPECT_FALSE(directionEditor);
}

TEST_F(LearnPageTest, AimAndMeasureTakesTheRowChosenWithTheArrows)
{
    Button("Button29")->click();
    TTheodoliteServer* driver = form->Instrument().CurrentDriver.get();
    ASSERT_TRUE(driver && driver->Connected);
    driver->MeasureMode = 2;
    station->AimAt(0, false);

    form->LearnPage().SetRows({TLearnRow{{"P1", "", "", "", "", "", "1.600", "1"}},
                               TLearnRow{{"P9", "20.00000", "90.00000", "", "", "", "1.600", "1"}}});
    dialogs.acknowledge(std::string(SelectTargetNotice));
    Button("Button11")->click();
    EXPECT_EQ(Cell(1, 1), "");

    Button("Button28")->click();  // ↓ to row 1
    Button("Button28")->click();  // row 2
    Button("Button20")->click();  // ↑ back to row 1, never above it
    Button("Button20")->click();
    EXPECT_EQ(form->LearnPage().SelectedRow(), 1);

    // An earlier direction of P1 at 30: the new set-up turns P9 by the difference.
    SetCellText(Grid(), 1, 1, "30.0000");
    Child<QCheckBox>(form.get(), "CheckBox16")->setChecked(true);
    Button("Button11")->click();

    EXPECT_EQ(Cell(1, 1), "35.1524");
    // Every row with a distance gets its zenith angle from distance and height difference.
    EXPECT_EQ(Cell(2, 1), "88.25121");
    EXPECT_EQ(Cell(3, 1), "1");
    EXPECT_EQ(Cell(4, 1), "123.410");
    EXPECT_EQ(Cell(1, 2), "25.15240");
    EXPECT_FALSE(Child<QCheckBox>(form.get(), "CheckBox16")->isChecked());
}
