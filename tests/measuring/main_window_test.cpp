// The main window on the offscreen platform: first start, settings read and written,
// closing, the limit page and the station name.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "foundation/field_split.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"
#include "tests/support/unprivileged_child.h"

using namespace rondavo;

namespace main_window_test {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() { TestApp(); }

    std::unique_ptr<TrondavoForm> Start()
    {
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        return TrondavoForm::Create(program.path(), services);
    }

    std::string Text(const TrondavoForm& f, const char* name)
    {
        if (auto* l = f.findChild<QLabel*>(name)) return ToStdString(l->text());
        if (auto* e = f.findChild<QLineEdit*>(name)) return ToStdString(e->text());
        if (auto* c = f.findChild<QComboBox*>(name)) return ToStdString(c->currentText());
        ADD_FAILURE() << "no text component " << name;
        return {};
    }

    std::string CurrentPage(const TrondavoForm& f, const char* book)
    {
        return Child<QTabWidget>(&f, book)->currentWidget()->objectName().toStdString();
    }

    void WriteSettings(const std::string& path, const std::vector<std::string>& lines)
    {
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }

    TempDir program;
    TempDir project;
    ScriptedDialogs dialogs;
    ManualClock clock{45356.5};  // 2024-03-05 12:00
};

}  // namespace main_window_test
using namespace main_window_test;

TEST_F(MainWindowTest, FirstStartInAnEmptyProgramFolder)
{
    auto form = Start();
    EXPECT_EQ(Text(*form, "lblversion"), "Version:r3.1");
    EXPECT_EQ(CurrentPage(*form, "PageControl1"), "TabSheet1");
    EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheetPath");
    EXPECT_EQ(Text(*form, "cmb_stnname"), "STN_A");
    EXPECT_EQ(form->State().StationName, "STN_A");
    EXPECT_EQ(Text(*form, "Label37"), "未连接");
    EXPECT_EQ(Child<QComboBox>(form.get(), "cmbPrismName")->count(), 0);
    EXPECT_TRUE(form->State().ProjectDir.empty());
    EXPECT_TRUE(form->State().TaskList.empty());
    // The offline driver holds the built-in instrument; no port is open.
    ASSERT_TRUE(form->Instrument().CurrentDriver);
    EXPECT_EQ(form->Instrument().CurrentDriver->Model, "TCA2003");
    EXPECT_FALSE(form->Instrument().CurrentDriver->Connected);
    // Without a settings file the record is the designed one, not zeros.
    EXPECT_EQ(form->State().MeasLimits.closureLimit, 8);
    EXPECT_EQ(form->State().MeasLimits.closureOn, 1);

    dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
    EXPECT_TRUE(form->close());
    const std::vector<std::string> lines = LoadListIfExists(program.file("SVYPARAMS.TXT"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "0,2");
    EXPECT_EQ(lines[1], "1,0,13,13,8,9,1,3");
    EXPECT_EQ(lines[4], "STN_A,,,0,12.0,1013.0,0,2,1");
    EXPECT_EQ(lines[5], "");
    EXPECT_FALSE(std::filesystem::exists(program.file("SURVEY")));
}

// A SVYPARAMS.TXT its user may write but not read (root reads everything, so the window is
// the plain user's): the window starts with its own limits on the path page and names the
// file; closing keeps the file rather than write those defaults over the user's limits.
TEST(MainWindowSettings, ASettingsFileThatCannotBeReadIsToldAndKeptWhole)
{
    const int code = RunAsUnprivilegedUser([] {
        TestApp();
        TempDir program;
        const std::string file = program.file("SVYPARAMS.TXT");
        const std::vector<std::string> before{"0,1", "1,1,12,11,7,10,1,4", "2,6,6", "1,2,4,2",
                                              "STN_Q,Zhang San,Li,1,20.5,990.0,1.61,3,0", "", "1,0,0",
                                              "1,0,0,0,1.7,B"};
        if (!WriteLinesFile(file, before) || ::chmod(file.c_str(), 0200) != 0) return 1;
        ScriptedDialogs dialogs;
        ManualClock clock{45356.5};
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        int wrong = 0;
        {
            dialogs.acknowledge("读取设置文件失败！\r" + file);
            auto form = TrondavoForm::Create(program.path(), services);
            if (dialogs.remaining() != 0) wrong |= 2;
            if (form->State().MeasLimits.closureLimit != 8) wrong |= 4;  // the designed limits
            dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
            dialogs.acknowledge("保存设置文件失败！\r" + file);
            if (!form->close()) wrong |= 8;
        }
        if (dialogs.remaining() != 0) wrong |= 16;
        if (::chmod(file.c_str(), 0600) != 0 || LoadListIfExists(file) != before) wrong |= 32;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, SettingsFileFillsTheControlsWithoutRunningTheirHandlers)
{
    // Class "1" in line 1, but the limits of line 2 are the file's own: they must win over
    // the class presets, and line 8 must not write into the task grid.
    WriteSettings(program.file("SVYPARAMS.TXT"),
                  {"0,1", "1,1,12,11,7,10,1,4", "2,6,6", "1,2,4,2", "STN_Q,Zhang San,Li,1,20.5,990.0,1.61,3,0",
                   project.path(), "1,0,0", "1,0,0,0,1.7,B"});
    auto form = Start();
    EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheetStation");
    EXPECT_EQ(form->State().ProjectDir, project.path());
    EXPECT_EQ(Text(*form, "Label11"), project.path());
    EXPECT_EQ(Text(*form, "Edit16"), "12");
    EXPECT_EQ(Text(*form, "Edit19"), "10");
    EXPECT_EQ(Child<QButtonGroup>(form.get(), "RadioGroup1Items")->checkedId(), 1);
    EXPECT_EQ(form->State().MeasLimits.twoCInSetLimit, 12);
    EXPECT_EQ(form->State().StationName, "STN_Q");
    EXPECT_EQ(Text(*form, "Edit9"), "Zhang San");
    EXPECT_EQ(Text(*form, "ComboBox8"), "阴");
    EXPECT_EQ(Text(*form, "Edit7"), "0");
    EXPECT_EQ(Text(*form, "Edit22"), "1.7");
    auto* grid = Child<QTableWidget>(form.get(), "SGRD_1setTask");
    EXPECT_EQ(CellText(grid, 1, 1), "111");
    EXPECT_EQ(CellText(grid, 2, 1), "1.5");

    // Closing writes back what was read, line for line.
    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(LoadListIfExists(program.file("SVYPARAMS.TXT")),
              (std::vector<std::string>{"0,1", "1,1,12,11,7,10,1,4", "2,6,6", "1,2,4,2",
                                        "STN_Q,Zhang San,Li,1,20.5,990.0,1.61,3,0", project.path(), "1,0,0",
                                        "1,0,0,0,1.7,B"}));
}

TEST_F(MainWindowTest, ClosingWritesIntoTheProgramFolderEvenWhenTheProjectCopyWasRead)
{
    WriteSettings(program.file("SVYPARAMS.TXT"), {"0,2", "1,0,13,13,8,9,1,3", "", "", "", project.path()});
    std::filesystem::create_directory(project.file("SURVEY"));
    const std::vector<std::string> projectCopy = {"0,0", "1,0,8,8,4,4,1,3"};
    WriteSettings(project.file("SURVEY/SVYPARAMS.TXT"), projectCopy);
    auto form = Start();
    form->LoadSettings();  // the project's copy is preferred once a project is set
    EXPECT_EQ(form->State().MeasLimits.closureLimit, 4);

    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
    const auto written = LoadListIfExists(program.file("SVYPARAMS.TXT"));
    ASSERT_EQ(written.size(), 8u);
    EXPECT_EQ(written[1], "1,0,8,8,4,4,1,3");
    EXPECT_EQ(LoadListIfExists(project.file("SURVEY/SVYPARAMS.TXT")), projectCopy);
}

TEST_F(MainWindowTest, ClosingWithCancelKeepsEverything)
{
    auto form = Start();
    form->State().SetRecords.resize(1);
    dialogs.answer(DlgCancel, std::nullopt, "退出测量吗");
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(std::filesystem::exists(program.file("SVYPARAMS.TXT")));
    EXPECT_FALSE(std::filesystem::exists(program.file("SURVEY")));
    EXPECT_EQ(form->State().SetRecords.size(), 1u);
    // A dismissed box (its escape answer) is no Yes either.
    dialogs.answer(DlgEscapeAnswer(DlgYesCancel));
    EXPECT_FALSE(form->close());
    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
}

TEST_F(MainWindowTest, ClosingSavesMeasuredSetsThatAreNotSaved)
{
    auto form = Start();
    TRondavoState& s = form->State();
    s.StationPoints = {"STN_A", "P1"};
    Tgeneral1Set set;
    set.targets.push_back(NewTargetRecord(1, 1, 0, 0, 1.5));
    s.SetRecords.push_back(set);
    s.DataSaved = 0;
    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
    // No project chosen: the program folder's project takes the station file.
    const std::string station = program.file("SURVEY/STN_A");
    ASSERT_TRUE(std::filesystem::exists(station));
    EXPECT_EQ(LoadListIfExists(station).front(), "*STN_A");
    EXPECT_EQ(s.CurrentStationFile, station);
    EXPECT_EQ(s.DataSaved, 1);
    EXPECT_EQ(Text(*form, "Label11"), program.path());
}

TEST_F(MainWindowTest, LimitsTypedAndNotLeftStillReachTheFile)
{
    auto form = Start();
    SetText(Child<QLineEdit>(form.get(), "Edit16"), "9");
    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(LoadListIfExists(program.file("SVYPARAMS.TXT"))[1], "1,0,9,13,8,9,1,3");
}

TEST_F(MainWindowTest, LeavingTheLimitPageTakesTheRecordOrStaysWithTheError)
{
    auto form = Start();
    auto* book = Child<QTabWidget>(form.get(), "PageControl2");
    book->setCurrentWidget(Child<QWidget>(form.get(), "TabSheet4"));

    // Choosing class "1" fills the presets; the record changes only on leaving.
    Child<QAbstractButton>(form.get(), "RadioGroup1Item1")->click();
    EXPECT_EQ(Text(*form, "Edit16"), "9");
    EXPECT_EQ(Text(*form, "Edit20"), "6");
    EXPECT_EQ(Text(*form, "Edit24"), "5");
    EXPECT_EQ(form->State().MeasLimits.twoCInSetLimit, 13);

    SetText(Child<QLineEdit>(form.get(), "Edit19"), "x");
    dialogs.acknowledge("\"x\" is not a valid integer value");
    book->setCurrentWidget(Child<QWidget>(form.get(), "TabSheetStation"));
    EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheet4");
    EXPECT_EQ(form->State().MeasLimits.twoCInSetLimit, 13);

    SetText(Child<QLineEdit>(form.get(), "Edit19"), "6");
    book->setCurrentWidget(Child<QWidget>(form.get(), "TabSheetStation"));
    EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheetStation");
    EXPECT_EQ(form->State().MeasLimits.twoCInSetLimit, 9);
    EXPECT_EQ(form->State().MeasLimits.closureLimit, 6);
    EXPECT_EQ(form->State().MeasLimits.instrumentClass, 1);
    dialogs.answer(DlgYes);
    form->close();
}

// "-1" once became a limit of 255 in the record and in SVYPARAMS.TXT while the box still
// showed "-1": now leaving the page is refused with the box's meaning, and the file keeps
// the limit last taken.
TEST_F(MainWindowTest, ANegativeLimitIsRefusedWhereItIsTypedAndNeverReachesTheFile)
{
    auto form = Start();
    auto* book = Child<QTabWidget>(form.get(), "PageControl2");
    book->setCurrentWidget(Child<QWidget>(form.get(), "TabSheet4"));
    SetText(Child<QLineEdit>(form.get(), "Edit27"), "-1");
    dialogs.acknowledge("读数互差必须是0到255的整数!");
    book->setCurrentWidget(Child<QWidget>(form.get(), "TabSheetStation"));
    EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheet4");
    EXPECT_EQ(form->State().MeasLimits.distSpreadLimit, 5);

    dialogs.answer(DlgYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(LoadListIfExists(program.file("SVYPARAMS.TXT"))[3], "1,1,5,3");
}

// Opening a task file as the project takes the limit page as it stands: a box outside
// 0..255 is refused with its meaning and the record keeps the limits last taken; the file
// is opened all the same.
TEST_F(MainWindowTest, OpeningAProjectTakesTheLimitPageAndRefusesABoxOutsideItsRange)
{
    auto form = Start();
    const std::string task = project.file("T1.TSK");
    std::ofstream(task, std::ios::binary) << "STN_B\r\n1\r\n2,0,0\r\nQ1,100,1.5,1\r\nQ2,100,1.5,1\r\n";
    SetText(Child<QLineEdit>(form.get(), "Edit27"), "-1");
    dialogs.acknowledge("读数互差必须是0到255的整数!");
    form->OpenProject(task);
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_EQ(form->State().MeasLimits.distSpreadLimit, 5);
    EXPECT_EQ(form->State().TaskList.size(), 1u);

    SetText(Child<QLineEdit>(form.get(), "Edit27"), "7");
    form->OpenProject(task);
    EXPECT_EQ(form->State().MeasLimits.distSpreadLimit, 7);
    dialogs.answer(DlgYes);
    form->close();
}

TEST_F(MainWindowTest, StationNameIsRepairedWhenTyped)
{
    auto form = Start();
    auto* box = Child<QComboBox>(form.get(), "cmb_stnname");
    box->setEditText("K1,K2");
    dialogs.acknowledge("测站名含有逗号、冒号或换行，自动改为\rK1_K2");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(form->State().StationName, "K1_K2");
    EXPECT_EQ(Text(*form, "cmb_stnname"), "K1_K2");
    dialogs.answer(DlgYes);
    form->close();
}

TEST_F(MainWindowTest, BrokenPortNumberAtStartLeavesNoDriver)
{
    std::ofstream(program.file("instParam.txt"), std::ios::binary)
        << "1.3.1\r\n仪器通信与棱镜参数:\r\nCOM2,fast,8,0,1,5\r\nLeica,TCA2003,1,2,0,0,3000,1000\r\nB1,1,2,3\r\n\r\nB2,,,\r\n";
    dialogs.acknowledge("\"fast\" is not a valid integer value");
    auto form = Start();
    EXPECT_FALSE(form->Instrument().CurrentDriver);
    // The prism list still comes from the file's prism lines, empty lines skipped.
    auto* prisms = Child<QComboBox>(form.get(), "cmbPrismName");
    ASSERT_EQ(prisms->count(), 2);
    EXPECT_EQ(prisms->itemText(1).toStdString(), "B2");
    EXPECT_EQ(form->Instrument().PrismCorrections[0].z, 3.0);
    // Connecting stops at the same conversion before the driver is touched.
    dialogs.acknowledge("\"fast\" is not a valid integer value");
    Child<QPushButton>(form.get(), "Button29")->click();
    EXPECT_EQ(Text(*form, "Label37"), "未连接");
    dialogs.answer(DlgYes);
    form->close();
}

TEST_F(MainWindowTest, ConnectingAModelNoDriverServes)
{
    std::ofstream(program.file("instParam.txt"), std::ios::binary)
        << "1.3.1\r\n仪器通信与棱镜参数:\r\nCOM2,9600,8,0,1,1\r\nLeica,XYZ,1,2,0,0,3000,1000\r\n1,,,\r\n=,,,\r\n";
    auto form = Start();
    dialogs.acknowledge("不支持该仪器类型！\rXYZ");
    Child<QPushButton>(form.get(), "Button29")->click();
    EXPECT_EQ(Text(*form, "Label37"), "未连接");
    EXPECT_FALSE(form->Instrument().CurrentDriver);
    EXPECT_EQ(Child<QComboBox>(form.get(), "cmbPrismName")->count(), 2);
    dialogs.answer(DlgYes);
    form->close();
}

TEST_F(MainWindowTest, MeasuringGridColumnsAndFoldingPanels)
{
    auto form = Start();
    auto* grid = Child<QTableWidget>(form.get(), "sgrd_crntSet");
    EXPECT_EQ(grid->columnCount(), 9);
    EXPECT_EQ(CellText(grid, 8, 0), "PrismID");
    EXPECT_TRUE(grid->isColumnHidden(5));
    EXPECT_FALSE(grid->isColumnHidden(4));
    Child<QAbstractButton>(form.get(), "CheckBox21")->click();
    EXPECT_TRUE(grid->isColumnHidden(4));
    // The task file panel folds out.
    auto* fold = Child<QPushButton>(form.get(), "Button6");
    EXPECT_TRUE(Child<QWidget>(form.get(), "Panel33")->isHidden());
    EXPECT_EQ(fold->text().toStdString(), "︾");
    fold->click();
    EXPECT_FALSE(Child<QWidget>(form.get(), "Panel33")->isHidden());
    EXPECT_EQ(fold->text().toStdString(), "︽");
    dialogs.answer(DlgYes);
    form->close();
}

TEST_F(MainWindowTest, ProjectNameAndKind)
{
    auto form = Start();
    form->SetProjectDir("/data/PRJ1");
    EXPECT_EQ(form->GetProjectName(), "PRJ1");
    form->SetProjectDir("C:\\survey\\PRJ2");
    EXPECT_EQ(form->GetProjectName(), "PRJ2");
    form->SetProjectDir("  ");
    EXPECT_EQ(form->GetProjectName(), "");
    EXPECT_EQ(form->GetKindTitle(), "导线测量");
    EXPECT_TRUE(form->GetAutoOpen());
    EXPECT_EQ(form->GetSettingsFileName(), "SVYPARAMS.TXT");
    form->SetProjectDir("");
    dialogs.answer(DlgYes);
    form->close();
}

// A settings file whose limit is letters (a hand edit, a damaged card) once started the
// window with that limit as 0 and the closure check off. The window now starts as with a
// file it cannot read: its own limits on the path page, the file named with its line, and
// the file kept as it is when the window closes. The observer box "甲,乙" of the window that
// closes then reads back whole at the next start.
TEST_F(MainWindowTest, ASettingsFileWithALimitOfLettersIsRefusedAndKept)
{
    const std::string file = program.file("SVYPARAMS.TXT");
    const std::vector<std::string> damaged{"0,2", "1,0,13,13,x,9,1,3", "2,7,7", "1,1,5,3",
                                           "STN_Q,Zhang San,Li,1,20.5,990.0,1.61,3,0", project.path(), "1,0,0",
                                           "1,0,0,0,1.7,B"};
    WriteSettings(file, damaged);
    {
        dialogs.acknowledge("设置文件第2行第5项必须是0到255的整数!\r" + file);
        auto form = Start();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_EQ(CurrentPage(*form, "PageControl2"), "TabSheetPath");
        EXPECT_EQ(form->State().MeasLimits.closureLimit, 8);
        EXPECT_EQ(form->State().MeasLimits.closureOn, 1);
        EXPECT_EQ(Text(*form, "Edit20"), "8");
        EXPECT_EQ(form->State().StationName, "STN_A");
        EXPECT_EQ(form->State().ProjectDir, "");
        dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
        dialogs.acknowledge("保存设置文件失败！\r" + file);
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(LoadListIfExists(file), damaged);

    std::filesystem::remove(file);
    {
        auto form = Start();
        SetText(Child<QLineEdit>(form.get(), "Edit9"), "甲,乙");
        SetText(Child<QLineEdit>(form.get(), "Edit2"), "1.5");
        dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(LoadListIfExists(file).at(4), "STN_A,甲_乙,,0,12.0,1013.0,1.5,2,1");
    auto form = Start();
    EXPECT_EQ(Text(*form, "Edit9"), "甲_乙");
    EXPECT_EQ(Text(*form, "Edit10"), "");
    EXPECT_EQ(Text(*form, "Edit3"), "12.0");
    EXPECT_EQ(Text(*form, "Edit8"), "1013.0");
    EXPECT_EQ(Text(*form, "Edit2"), "1.5");
    EXPECT_EQ(Text(*form, "Edit13"), "2");
    dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
    form->close();
}
