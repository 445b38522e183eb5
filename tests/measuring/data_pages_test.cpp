// The path, data and check pages and the data page's station commands in the main window
// on the offscreen platform, over a temporary project folder.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "foundation/field_split.h"
#include "foundation/file_replace.h"
#include "measuring/set_aside_rename.h"
#include "measuring/ui/check_page.h"
#include "measuring/ui/data_page.h"
#include "measuring/ui/main_commands.h"
#include "measuring/ui/path_page.h"
#include "measuring/ui/project_pages.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/widget_access.h"
#include "network/ui/form_compair.h"
#include "network/ui/net_frm.h"
#include "records/station_file_reader.h"
#include "records/ui/meas_check_form.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/hang_guard.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace data_pages_test {

const std::string DataDir = std::string(RONDAVO_TEST_DATA) + "/measuring";
using Names = std::vector<std::string>;

class DataPagesTest : public ::testing::Test {
protected:
    DataPagesTest()
    {
        TestApp();
        prj = project.file("Prj");
        survey = prj + "/SURVEY";
        fs::create_directories(survey);
        for (const char* name : {"S1", "A", "A.1", "AB", "B"})
            fs::copy_file(DataDir + "/project/" + name, survey + "/" + name);
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        form = TrondavoForm::Create(program.path(), services);
        dialogs.allowNotices();
    }

    ~DataPagesTest() override
    {
        form->State().Run.MeasWorker = nullptr;
        EXPECT_EQ(dialogs.remaining(), 0u) << "a scripted answer was not asked for";
        dialogs.discardScript();
        form.reset();
    }

    TPathPage& Path() { return form->ProjectPages().PathPage(); }
    TDataPage& Data() { return form->ProjectPages().DataPage(); }
    TMainCommands& Commands() { return form->ProjectPages().Commands(); }

    template <class T>
    T* W(const char* name) { return Child<T>(form.get(), name); }

    std::string LabelText(const char* name) { return ToStdString(W<QLabel>(name)->text()); }

    // Pretends a run exists: only the existence query looks at it.
    void FakeRun() { form->State().Run.MeasWorker = reinterpret_cast<TmeasWorker*>(&fakeWorker_); }

    void LoadCurrentStation()
    {
        TstnHeader header{};
        ASSERT_TRUE(ReadStationFile(survey + "/S1", form->State().StationPoints, header, form->State().SetRecords,
                                    false).ok);
    }

    void CheckItems(const Names& names)
    {
        auto* list = W<QListWidget>("chkboxstn");
        for (int i = 0; i < list->count(); ++i) {
            const std::string name = ToStdString(list->item(i)->text());
            const bool on = std::find(names.begin(), names.end(), name) != names.end();
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }

    std::vector<Names> GridRows(const char* name)
    {
        auto* grid = W<QTableWidget>(name);
        std::vector<Names> rows;
        for (int r = 1; r < grid->rowCount(); ++r) {
            Names row;
            for (int c = 0; c < grid->columnCount(); ++c) row.push_back(CellText(grid, c, r));
            rows.push_back(row);
        }
        return rows;
    }

    TempDir program;
    TempDir project;
    std::string prj;
    std::string survey;
    ScriptedDialogs dialogs;
    ManualClock clock{45418.5};
    std::unique_ptr<TrondavoForm> form;
    int fakeWorker_ = 0;
};

}  // namespace data_pages_test
using namespace data_pages_test;

TEST_F(DataPagesTest, ChoosingAFolderSetsTheProject)
{
    fs::create_directories(survey + "/OLD");
    fs::create_directories(prj + "/SVYBAK/20240506/3_S1");
    Path().SelectFolder(survey + "/OLD");
    EXPECT_EQ(form->State().ProjectDir, prj);
    EXPECT_EQ(LabelText("Label11"), prj);
    EXPECT_EQ(ToStdString(form->windowTitle()), "Prj");
    EXPECT_FALSE(Path().SurveyFolderSelected());
    EXPECT_TRUE(W<QPushButton>("Button12")->isHidden());

    Path().SelectFolder(survey);
    EXPECT_TRUE(Path().SurveyFolderSelected());
    EXPECT_EQ(form->State().ProjectDir, prj);

    Path().SelectFolder(prj + "/SVYBAK/20240506/3_S1");
    EXPECT_FALSE(W<QPushButton>("Button12")->isHidden());
    EXPECT_EQ(form->State().ProjectDir, prj);
    Path().SelectFolder(prj + "/SVYBAK/20240506");
    EXPECT_TRUE(W<QPushButton>("Button12")->isHidden());

    // A folder that is no project's part is the project itself.
    Path().SelectFolder(project.path());
    EXPECT_EQ(form->State().ProjectDir, project.path());
}

// Choosing /proc shows it in the folder tree and the file list without opening one of its
// files: naming a file's type from its first bytes waited for ever in /proc/kmsg and froze the
// window (as root; a plain user's open of it is refused, and nothing waited).
TEST_F(DataPagesTest, ChoosingProcListsItWithoutOpeningItsFiles)
{
    auto* tree = W<QTreeView>("ShellTreeView1");
    auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
    auto* files = W<QListView>("FileListBox1");
    auto* listed = qobject_cast<QFileSystemModel*>(files->model());
    ASSERT_TRUE(folders && listed);
    const auto names = [](QFileSystemModel* model, const QModelIndex& folder) {
        Names out;
        for (int r = 0; r < model->rowCount(folder); ++r)
            out.push_back(ToStdString(model->index(r, 0, folder).data().toString()));
        return out;
    };
    const auto has = [](const Names& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    const HangGuard guard("choosing /proc", std::chrono::seconds(20));
    Path().SelectFolder("/proc");
    tree->expand(tree->currentIndex());
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return has(names(listed, files->rootIndex()), "version") && has(names(folders, tree->currentIndex()), "self");
    }, 10000));
    EXPECT_EQ(form->State().ProjectDir, "/proc");
    EXPECT_EQ(LabelText("Label11"), "/proc");
    // Their icons are taken as well, still without opening a file.
    for (int r = 0; r < listed->rowCount(files->rootIndex()); ++r)
        listed->index(r, 0, files->rootIndex()).data(Qt::DecorationRole);
    QCoreApplication::processEvents();
}

TEST_F(DataPagesTest, ContinueIsOfferedForOneFileOfASurveyFolder)
{
    Path().SelectFolder(survey);
    auto* files = W<QListView>("FileListBox1");
    auto* model = qobject_cast<QFileSystemModel*>(files->model());
    ASSERT_TRUE(model);
    ASSERT_TRUE(ProcessEventsUntil([&] { return model->rowCount(files->rootIndex()) == 5; }));
    EXPECT_TRUE(W<QPushButton>("Button32")->isHidden());
    const QModelIndex s1 = model->index(ToQString(survey + "/S1"));
    files->selectionModel()->select(s1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(Path().SelectedFiles(), (Names{survey + "/S1"}));
    EXPECT_FALSE(W<QPushButton>("Button32")->isHidden());
    files->selectionModel()->select(model->index(ToQString(survey + "/B")), QItemSelectionModel::Select);
    EXPECT_TRUE(W<QPushButton>("Button32")->isHidden());

    // "删除文件" acts on one selected file only, after the question.
    W<QPushButton>("Button26")->click();
    EXPECT_TRUE(fs::exists(survey + "/S1"));
    files->selectionModel()->select(s1, QItemSelectionModel::ClearAndSelect);
    dialogs.answer(DlgNo, std::nullopt, "真的要删除文件吗? 请谨慎操作，删除后无法恢复喔！\r\n" + survey + "/S1");
    W<QPushButton>("Button26")->click();
    EXPECT_TRUE(fs::exists(survey + "/S1"));
    dialogs.answer(DlgYes);
    W<QPushButton>("Button26")->click();
    EXPECT_FALSE(fs::exists(survey + "/S1"));
}

TEST_F(DataPagesTest, FolderCommands)
{
    Path().SelectFolder(prj);
    W<QLineEdit>("Edit6")->setText("NEW");
    W<QPushButton>("Button5")->click();
    EXPECT_TRUE(fs::is_directory(prj + "/NEW"));
    EXPECT_TRUE(W<QLineEdit>("Edit6")->text().isEmpty());
    for (const char* bad : {"../OUT", "a/b", ".."}) {
        W<QLineEdit>("Edit6")->setText(bad);
        dialogs.acknowledge("创建目录失败！");
        W<QPushButton>("Button5")->click();
    }
    EXPECT_FALSE(fs::exists(project.file("OUT")));
    EXPECT_FALSE(fs::exists(prj + "/a"));

    // Only an empty folder is removed, without a word otherwise.
    Path().SelectFolder(survey);
    W<QPushButton>("Button10")->click();
    EXPECT_TRUE(fs::exists(survey + "/S1"));
    Path().SelectFolder(prj + "/NEW");
    W<QPushButton>("Button10")->click();
    EXPECT_FALSE(fs::exists(prj + "/NEW"));
}

TEST_F(DataPagesTest, RestoreFromTheSelectedRunFolder)
{
    const std::string run = prj + "/SVYBAK/20240506/3_S1";
    fs::create_directories(run);
    fs::copy(DataDir + "/backup/3_S1", run);
    Path().SelectFolder(run);
    W<QPushButton>("Button12")->click();
    EXPECT_TRUE(fs::exists(survey + "/S1.1"));  // S1 is taken
    EXPECT_EQ(LoadStationResults(survey + "/S1.1"), LoadStationResults(survey + "/S1"));
}

// "备复" tells every outcome: the file written, the file it could not write (SURVEY is a
// plain file here), or a folder that holds no backup.
TEST_F(DataPagesTest, RestoreSaysWhatItWroteOrWhyNot)
{
    const std::string run = prj + "/SVYBAK/20240506/3_S1";
    fs::create_directories(run);
    fs::copy(DataDir + "/backup/3_S1", run);
    Path().SelectFolder(run);
    dialogs.acknowledge(std::string("已从备份恢复测站文件:\r\n") + survey + "/S1.1");
    W<QPushButton>("Button12")->click();
    EXPECT_TRUE(fs::exists(survey + "/S1.1"));

    const std::string other = project.file("Other");
    const std::string otherRun = other + "/SVYBAK/20240506/3_S1";
    fs::create_directories(otherRun);
    fs::copy(DataDir + "/backup/3_S1", otherRun);
    std::ofstream(other + "/SURVEY") << "not a folder";
    Path().SelectFolder(otherRun);
    dialogs.acknowledge(std::string("测站文件保存失败:\r\n") + other + "/SURVEY/S1");
    W<QPushButton>("Button12")->click();

    const std::string empty = prj + "/SVYBAK/20240506/4_S2";
    fs::create_directories(empty);
    Path().SelectFolder(empty);
    dialogs.acknowledge("该目录中没有可恢复的测站备份数据!");
    W<QPushButton>("Button12")->click();
    EXPECT_FALSE(fs::exists(survey + "/S2"));
}

TEST_F(DataPagesTest, ContinueAStoredStation)
{
    Path().SelectFolder(survey);
    form->State().SetRecords.resize(1);  // unsaved data of another station
    // Refused while a run exists.
    FakeRun();
    dialogs.acknowledge("测量进行中，不能续测!");
    W<QPushButton>("Button32")->click();
    form->State().Run.MeasWorker = nullptr;

    // No file selected: the open dialog asks; keeping the unsaved data stops it.
    dialogs.choosePath(survey + "/S1");
    dialogs.answer(DlgNo, std::nullopt, "当前测站的数据还没有存盘，续测将丢弃这些数据，继续吗?");
    W<QPushButton>("Button32")->click();
    EXPECT_EQ(form->State().SetRecords.size(), 1u);

    dialogs.choosePath(survey + "/S1");
    dialogs.answer(DlgYes);
    W<QPushButton>("Button32")->click();
    EXPECT_EQ(form->State().SetRecords.size(), 2u);
    EXPECT_EQ(form->State().StationPoints, (Names{"S1", "A", "B", "C"}));
    EXPECT_EQ(form->State().DataSaved, 1);
    EXPECT_EQ(form->State().StationName, "S1");
    EXPECT_EQ(form->State().ProjectDir, prj);
    EXPECT_EQ(TextOf(W<QComboBox>("cmb_stnname")), "S1");
    EXPECT_EQ(TextOf(W<QLineEdit>("Edit9")), "ZHANG SAN");
    EXPECT_EQ(TextOf(W<QLineEdit>("Edit10")), "LI SI");
    EXPECT_EQ(TextOf(W<QComboBox>("ComboBox8")), "晴");
    EXPECT_EQ(form->Instrument().CurrentDriver->Model, "TS 30");
    EXPECT_DOUBLE_EQ(form->Instrument().CurrentDriver->AtmosB, 2903.5);
    EXPECT_EQ(W<QTabWidget>("PageControl2")->currentWidget()->objectName(), "TabSheetStation");
    EXPECT_EQ(LabelText("Label11"), prj);
}

TEST_F(DataPagesTest, StationListCountsAndSetAside)
{
    fs::copy_file(survey + "/B", survey + "/B._");
    fs::copy_file(survey + "/B", survey + "/S1.~");
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    EXPECT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B", "S1"}));
    EXPECT_EQ(LabelText("Label4"), "测站数4/5");
    W<QCheckBox>("CheckBox15")->setChecked(true);
    W<QPushButton>("Button9")->click();
    EXPECT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B", "B._", "S1", "S1.~"}));
    EXPECT_EQ(LabelText("Label4"), "测站数4/7");
    W<QCheckBox>("CheckBox15")->setChecked(false);
    W<QPushButton>("Button9")->click();

    W<QCheckBox>("CheckBox9")->click();
    EXPECT_EQ(Data().CheckedNames().size(), 5u);
    EXPECT_EQ(LabelText("Label16"), "选择4/5");
    W<QCheckBox>("CheckBox9")->click();
    EXPECT_TRUE(Data().CheckedNames().empty());

    // A.1 goes aside; B keeps its name because B._ is taken.
    CheckItems({"A.1", "B"});
    EXPECT_EQ(LabelText("Label16"), "选择2/2");
    W<QPushButton>("Button33")->click();
    EXPECT_TRUE(fs::exists(survey + "/A.1_"));
    EXPECT_TRUE(fs::exists(survey + "/B"));
    // The list comes back ordered by time: S1 has sets, the others none and keep the
    // exchange sort's tie order.
    EXPECT_EQ(Data().ItemNames(), (Names{"S1", "AB", "B", "A"}));
}

// "备/用" on a station file that taking back its '_' would give a save temporary's form: a
// later save in SURVEY would delete it as a leftover, so it keeps its name and the user is
// told; the other checked file is set aside.
TEST_F(DataPagesTest, SetAsideRefusesTheTemporarysForm)
{
    const std::string odd = ".STN_A.save-0123456789abcdef.tmp_";
    fs::copy_file(survey + "/S1", survey + "/" + odd);
    form->SetProjectDir(prj);
    W<QCheckBox>("CheckBox15")->setChecked(true);
    W<QPushButton>("Button9")->click();
    CheckItems({odd, "A.1"});
    dialogs.acknowledge(SetAsideRefusedNotice({odd}));
    W<QPushButton>("Button33")->click();
    EXPECT_TRUE(fs::exists(survey + "/" + odd));
    EXPECT_FALSE(fs::exists(survey + "/.STN_A.save-0123456789abcdef.tmp"));
    EXPECT_TRUE(fs::exists(survey + "/A.1_"));
    const Names listed = Data().ItemNames();
    EXPECT_NE(std::find(listed.begin(), listed.end(), odd), listed.end());
}

TEST_F(DataPagesTest, PreviewAndZeroDirection)
{
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    auto* list = W<QListWidget>("chkboxstn");
    auto* tree = W<QTreeWidget>("tvStn");
    list->setCurrentRow(4);  // S1
    emit list->itemClicked(list->item(4));
    EXPECT_EQ(ToStdString(W<QCheckBox>("CheckBox18")->text()), "预览测站S1");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(ToStdString(tree->topLevelItem(1)->text(0)), "B:L  Z S");
    EXPECT_EQ(ToStdString(tree->topLevelItem(1)->child(0)->text(0)), "L:45.294061(2)");

    // A value node stands for its target.
    tree->setCurrentItem(tree->topLevelItem(1)->child(2));
    W<QPushButton>("Button8")->click();
    EXPECT_EQ(ToStdString(tree->topLevelItem(1)->child(0)->text(0)), "L:0.00000(2)");
    EXPECT_EQ(ToStdString(tree->topLevelItem(0)->child(0)->text(0)), "L:314.30194(4)");
    EXPECT_EQ(ToStdString(tree->topLevelItem(1)->child(2)->text(0)), "H:0.0000(2)");
    EXPECT_EQ(ToStdString(tree->topLevelItem(0)->child(2)->text(0)), "H:4.0270(2)");

    // Unchecked: the caption is reset and the tree kept.
    W<QCheckBox>("CheckBox18")->setChecked(false);
    list->setCurrentRow(0);
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(ToStdString(W<QCheckBox>("CheckBox18")->text()), "预览测站");
    EXPECT_EQ(tree->topLevelItemCount(), 3);
}

// A result value of letters would preview, and be zeroed against, as 0: the preview shows
// nothing and names the file and the line.
TEST_F(DataPagesTest, APreviewOfAResultThatIsNoNumberNamesItsLine)
{
    std::vector<std::string> lines = LoadListIfExists(survey + "/S1");
    ASSERT_EQ(lines[39], "B,45.294061,2,90.100050,2,149.9709,2,149.9703,-0.2348,2");
    lines[39] = "B,45.294061,2,90.100050,2,149.9709,2,149.9703,-0.2348a,2";
    ASSERT_TRUE(WriteLinesFile(survey + "/S1", lines));
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    auto* list = W<QListWidget>("chkboxstn");
    auto* tree = W<QTreeWidget>("tvStn");
    list->setCurrentRow(3);  // B: a preview to be replaced
    emit list->itemClicked(list->item(3));
    ASSERT_GT(tree->topLevelItemCount(), 0);
    const std::size_t before = dialogs.askedCount();
    list->setCurrentRow(4);
    emit list->itemClicked(list->item(4));
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    ASSERT_EQ(dialogs.askedCount(), before + 1);
    const std::string told = dialogs.asked().back().text;
    EXPECT_EQ(told.rfind(survey + "/S1, line 40: \"-0.2348a\"", 0), 0u) << told;
}

// A listed station file that has become a pipe since the list was filled (another program's
// doing): its preview shows nothing at once instead of waiting for a writer, and the list
// passes it over from then on.
TEST_F(DataPagesTest, AStationFileThatBecameAPipeIsPassedOver)
{
    form->SetProjectDir(prj);
    W<QCheckBox>("CheckBox18")->setChecked(true);
    W<QPushButton>("Button9")->click();
    auto* list = W<QListWidget>("chkboxstn");
    auto* tree = W<QTreeWidget>("tvStn");
    ASSERT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B", "S1"}));
    const std::string pipe = survey + "/S1";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        HangGuard guard("the preview of a pipe", std::chrono::seconds(5), [&] { return FreePipeReader(pipe); });
        list->setCurrentRow(4);
        emit list->itemClicked(list->item(4));
        EXPECT_FALSE(guard.Fired()) << "the preview waited for a writer";
    }
    EXPECT_EQ(ToStdString(W<QCheckBox>("CheckBox18")->text()), "预览测站S1");
    EXPECT_EQ(tree->topLevelItemCount(), 0);

    W<QCheckBox>("CheckBox23")->setChecked(true);
    W<QPushButton>("Button9")->click();
    EXPECT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B"}));
    EXPECT_EQ(LabelText("Label4"), "测站数3/4");
}

TEST_F(DataPagesTest, ThereAndBackGrid)
{
    form->SetProjectDir(prj);
    form->State().CurrentStationFile = survey + "/S1";
    form->State().DataSaved = 1;
    W<QRadioButton>("RadioButton6")->click();
    EXPECT_EQ(GridRows("sgrd_chk"), (std::vector<Names>{{"A", "99.9396", "99.9400", "0.4"},
                                                        {"", "", "99.9390", "-0.6"},
                                                        {"B", "149.9703", "149.9703", "0.0"}}));
    W<QRadioButton>("RadioButton7")->click();
    EXPECT_EQ(GridRows("sgrd_chk"), (std::vector<Names>{{"A", "3.7922", "3.7922", "0.0"},
                                                        {"", "", "3.7930", "0.8"},
                                                        {"B", "-0.2348", "-0.2350", "-0.2"}}));

    // Unsaved records: through a temporary file that is removed again.
    form->State().DataSaved = 0;
    form->State().CurrentStationFile.clear();
    LoadCurrentStation();
    W<QRadioButton>("RadioButton6")->click();
    EXPECT_EQ(GridRows("sgrd_chk").size(), 3u);
    for (const auto& e : fs::directory_iterator(survey))
        EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();

    // Nothing to check: the grid stays as it was.
    form->State().SetRecords.clear();
    W<QRadioButton>("RadioButton7")->click();
    EXPECT_EQ(GridRows("sgrd_chk").size(), 3u);
}

TEST_F(DataPagesTest, ClearingTheStationData)
{
    LoadCurrentStation();
    dialogs.answer(DlgCancel, std::nullopt, "清空当前测站记录的数据吗?\r\n清空后将丢失本站已记录的所有数据！");
    W<QPushButton>("Button19")->click();
    EXPECT_EQ(form->State().SetRecords.size(), 2u);

    FakeRun();
    dialogs.acknowledge("测量进行中，不能清空测站数据!");
    W<QPushButton>("Button19")->click();
    EXPECT_EQ(form->State().SetRecords.size(), 2u);
    form->State().Run.MeasWorker = nullptr;

    dialogs.answer(DlgYes);
    W<QPushButton>("Button19")->click();
    EXPECT_TRUE(form->State().SetRecords.empty());
    EXPECT_EQ(form->State().StationPoints.size(), 4u);
    EXPECT_TRUE(fs::exists(survey + "/S1"));
}

TEST_F(DataPagesTest, CheckOfTheCurrentStationTakesItsRemeasureSets)
{
    LoadCurrentStation();
    form->State().TaskList = {{"3,0,0"}, {"3,0,0"}};
    // A mark 3 left over from a run that has ended.
    W<QPushButton>("Button15")->setProperty("Tag", 3);
    std::size_t memoLines = 0;
    Commands().SetCheckRunner([&](Tmeaschk_frm& w) {
        memoLines = w.MemoLines().size();
        // The user asks for two re-measure sets and closes the window.
        w.Session().State().AddToCurrentSet = 1;
        w.Session().State().CheckTaskList = {{"1,1,0", "A,1,0,1"}, {"1,1,0", "B,1,0,1"}};
        w.close();
    });
    W<QPushButton>("Button15")->click();
    EXPECT_GT(memoLines, 30u);
    EXPECT_EQ(Commands().CheckMark(), 0);
    ASSERT_EQ(form->State().TaskList.size(), 4u);
    EXPECT_EQ(form->State().TaskList[2], (Names{"1,1,0", "A,1,0,1"}));
    EXPECT_EQ(LabelText("LblSetsSum"), "/4个测回");
    EXPECT_TRUE(Commands().CheckState().CheckTaskList.empty());
    EXPECT_EQ(form->State().SetRecords.size(), Commands().CheckState().CheckStationData.size());

    // Without the add-tasks switch nothing is taken.
    Commands().SetCheckRunner([](Tmeaschk_frm& w) {
        w.Session().State().AddToCurrentSet = 0;
        w.Session().State().CheckTaskList = {{"1,1,0", "C,1,0,1"}};
        w.close();
    });
    W<QPushButton>("Button15")->click();
    EXPECT_EQ(form->State().TaskList.size(), 4u);

    // Refused while a run exists.
    FakeRun();
    dialogs.acknowledge("测量进行中，不能检查当前测站!");
    W<QPushButton>("Button15")->click();
}

TEST_F(DataPagesTest, CheckOfAStoredStation)
{
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    W<QCheckBox>("CheckBox8")->setChecked(true);
    W<QListWidget>("chkboxstn")->setCurrentRow(4);
    std::string file;
    Commands().SetCheckRunner([&](Tmeaschk_frm& w) {
        file = w.Session().StationFile;
        w.Session().State().AddToCurrentSet = 1;
        w.Session().State().CheckTaskList = {{"1,1,0", "A,1,0,1"}};
        w.close();
    });
    // Allowed during a run: the current records are not touched.
    FakeRun();
    W<QPushButton>("Button15")->click();
    EXPECT_EQ(file, survey + "/S1");
    EXPECT_EQ(Commands().CheckMark(), 1);
    EXPECT_EQ(form->State().CheckedStationFile, survey + "/S1");
    EXPECT_TRUE(form->State().TaskList.empty());
    EXPECT_TRUE(form->State().SetRecords.empty());
}

// The check reads the limit page again: a box outside 0..255 is refused with its meaning
// and nothing is checked, while limits typed and not yet taken are the ones checked with.
TEST_F(DataPagesTest, TheCheckTakesTheLimitPageAndRefusesABoxOutsideItsRange)
{
    LoadCurrentStation();
    std::vector<int> checkedWith;  // the spread limit of each check made
    Commands().SetCheckRunner([&](Tmeaschk_frm& w) {
        checkedWith.push_back(w.Limits().distSpreadLimit);
        w.close();
    });
    SetText(W<QLineEdit>("Edit27"), "-1");
    dialogs.acknowledge("读数互差必须是0到255的整数!");
    W<QPushButton>("Button15")->click();
    EXPECT_TRUE(checkedWith.empty());
    EXPECT_EQ(form->State().MeasLimits.distSpreadLimit, 5);
    EXPECT_EQ(dialogs.remaining(), 0u);

    SetText(W<QLineEdit>("Edit27"), "7");
    W<QPushButton>("Button15")->click();
    EXPECT_EQ(checkedWith, std::vector<int>{7});
    EXPECT_EQ(form->State().MeasLimits.distSpreadLimit, 7);
}

TEST_F(DataPagesTest, ComparisonNeedsTwoCheckedFiles)
{
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    CheckItems({"S1"});
    W<QPushButton>("Button24")->click();
    EXPECT_EQ(Commands().CompairForm(), nullptr);

    // The first two checked items, whatever is current; a missing file opens nothing.
    CheckItems({"A", "B", "S1"});
    W<QListWidget>("chkboxstn")->setCurrentRow(4);
    fs::remove(survey + "/B");
    W<QPushButton>("Button24")->click();
    EXPECT_EQ(Commands().CompairForm(), nullptr);
    fs::copy_file(DataDir + "/project/B", survey + "/B");
    W<QPushButton>("Button24")->click();
    Tform_compair* window = Commands().CompairForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(TextOf(window->findChild<QComboBox*>("cmbthis")), "A");
    EXPECT_EQ(TextOf(window->findChild<QComboBox*>("cmbThat")), "B");
}

TEST_F(DataPagesTest, NetworkNeedsACheckedStation)
{
    form->SetProjectDir(prj);
    W<QPushButton>("Button9")->click();
    // A current item alone is no station of the network.
    W<QListWidget>("chkboxstn")->setCurrentRow(4);
    W<QPushButton>("Button16")->click();
    EXPECT_EQ(Commands().NetForm(), nullptr);
    CheckItems({"B", "S1"});
    W<QPushButton>("Button16")->click();
    Tnet_frm* window = Commands().NetForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ProjectDir(), prj);
    const Names text = window->Memo1Lines();
    EXPECT_NE(std::find(text.begin(), text.end(), "S1"), text.end());
    EXPECT_NE(std::find(text.begin(), text.end(), "B"), text.end());
    window->close();
}

TEST_F(DataPagesTest, ManualSaveRefillsTheList)
{
    form->SetProjectDir(prj);
    LoadCurrentStation();
    W<QPushButton>("Button23")->click();
    W<QPushButton>("Button23")->click();
    EXPECT_TRUE(fs::exists(survey + "/STN_A.M"));
    EXPECT_TRUE(fs::exists(survey + "/STN_A.M1"));
    const Names items = Data().ItemNames();
    EXPECT_NE(std::find(items.begin(), items.end(), "STN_A.M1"), items.end());
    EXPECT_EQ(form->State().CurrentStationFile, survey + "/STN_A.M");
}

// "手动存盘" on a full card: told, and the list shows no empty copy; a save's leftover
// temporary is not listed even with "全显".
TEST_F(DataPagesTest, AManualSaveThatFailsListsNoEmptyFile)
{
    form->SetProjectDir(prj);
    LoadCurrentStation();
    std::ofstream(survey + "/" + ReplacementTempName("S1")) << "*S1\r\nCONTROL";
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.ok());
        W<QPushButton>("Button23")->click();
    }
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, "保存测站数据失败！");
    EXPECT_FALSE(fs::exists(survey + "/STN_A.M"));
    EXPECT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B", "S1"}));
    W<QCheckBox>("CheckBox15")->setChecked(true);
    W<QPushButton>("Button9")->click();
    EXPECT_EQ(Data().ItemNames(), (Names{"A", "A.1", "AB", "B", "S1"}));
}
