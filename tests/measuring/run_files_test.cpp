// The run's files on their own: backup folders of a day and BAKHIST.TXT, set backups,
// the automatic station name, the station name as one path component, a station file that
// cannot be written, and the manual copy.

#include <algorithm>

#include <gtest/gtest.h>

#include "measuring/meas_worker.h"
#include "measuring/run_files.h"
#include "measuring/station_save.h"
#include "records/backup_restore.h"
#include "records/station_file_reader.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/unprivileged_child.h"

using namespace rondavo;
using namespace runtest;

namespace fs = std::filesystem;

namespace {

std::string Day(const RunBench& b) { return b.Path(std::string("SVYBAK/") + DayFolder); }

Tgeneral1Set OneSet()
{
    Tgeneral1Set set;
    set.startTime = RunDay;
    set.endTime = RunDay + 0.01;
    set.targets.push_back(NewTargetRecord(1, 1, 0, 0, 1.5));
    set.targets[0].readings[0] = 10.2030;
    set.targets[0].readings[1] = 190.2030;
    return set;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RunFiles, RunFoldersOfADayAndTheirHistory)
{
    RunBench b;
    b.state.StationName = "STN_A";
    CreateBackup(*b.run);
    EXPECT_EQ(b.state.TaskDir, b.RunFolder("1_STN_A"));
    EXPECT_TRUE(fs::is_directory(b.state.TaskDir));
    b.manual.advanceMs(65000);
    CreateBackup(*b.run);
    EXPECT_EQ(b.state.TaskDir, b.RunFolder("2_STN_A"));
    EXPECT_EQ(FileLines(Day(b) + "/BAKHIST.TXT"), (std::vector<std::string>{"1_STN_A,12:00:00", "2_STN_A,12:01:05"}));
    EXPECT_TRUE(EndsLinesWithCrLf(Day(b) + "/BAKHIST.TXT"));

    // Without the history the folders still there are skipped.
    fs::remove(Day(b) + "/BAKHIST.TXT");
    CreateBackup(*b.run);
    EXPECT_EQ(b.state.TaskDir, b.RunFolder("3_STN_A"));
    EXPECT_EQ(FileLines(Day(b) + "/BAKHIST.TXT"), (std::vector<std::string>{"3_STN_A,12:01:05"}));

    BackupInstrumentInfo(*b.run);
    EXPECT_EQ(FileLines(b.state.TaskDir + "/BAKINST.TXT"), (std::vector<std::string>{"CONTROL,,,,,,,", ",", "晴"}));
}

// A day's history its user may write but not read (root reads everything, so the run is
// the plain user's): written from nothing it would lose the day's earlier runs. It is kept
// and told; the run's folder is made all the same.
TEST(RunFiles, AHistoryThatCannotBeReadIsToldAndKept)
{
    const int code = RunAsUnprivilegedUser([] {
        RunBench b;
        b.state.StationName = "STN_A";
        CreateBackup(*b.run);
        CreateBackup(*b.run);
        const std::string history = Day(b) + "/BAKHIST.TXT";
        const std::vector<std::string> before = FileLines(history);
        if (before.size() != 2 || ::chmod(history.c_str(), 0200) != 0) return 1;
        b.dialogs.acknowledge("读取备份记录失败！\r" + history);
        CreateBackup(*b.run);
        int wrong = 0;
        if (b.dialogs.remaining() != 0 || b.dialogs.askedCount() != 1) wrong |= 2;
        if (b.state.TaskDir != b.RunFolder("3_STN_A") || !fs::is_directory(b.state.TaskDir)) wrong |= 4;
        if (::chmod(history.c_str(), 0600) != 0 || FileLines(history) != before) wrong |= 8;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

TEST(RunFiles, ARunFolderThatCannotBeMade)
{
    RunBench b;
    b.state.StationName = "STN_A";
    std::ofstream(b.Path("SVYBAK")) << "a file where the folder belongs";
    b.dialogs.acknowledge("创建备份文件失败！");
    CreateBackup(*b.run);
    // TaskDir still names it; the later backups fail quietly.
    EXPECT_EQ(b.state.TaskDir, b.RunFolder("1_STN_A"));
    b.state.SetRecords = {OneSet()};
    BackupSet(*b.run);
    BackupInstrumentInfo(*b.run);
}

TEST(RunFiles, SetBackupsTakeTheNextNumber)
{
    RunBench b;
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "A", "B", "C", "D", "E", "F", "G"};
    CreateBackup(*b.run);
    b.state.SetRecords = {OneSet()};
    for (int set : {0, 1, 1}) {
        b.state.Run.CurrentSetIndex = set;
        BackupSet(*b.run);
    }
    const std::string dir = b.state.TaskDir;
    ASSERT_TRUE(fs::exists(dir + "/STN_A.B3"));
    const std::vector<std::string> lines = FileLines(dir + "/STN_A.B3");
    // Station name, two point-list lines (five items, then two), the set numbered as in the run.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "STN_A");
    EXPECT_EQ(lines[1], "1:A,\t2:B,\t3:C,\t4:D,\t5:E");
    EXPECT_EQ(lines[2], "6:F,\t7:G");
    EXPECT_EQ(lines[3], "=2");
    EXPECT_EQ(lines[5], "+1,1,0,0,1.5000,,0.00,0.00,0.00,0.00,0.00");
    EXPECT_EQ(lines[6], "0,10.20300,190.20300,0.00,10.203000");
    EXPECT_EQ(FileLines(dir + "/STN_A.B1")[3], "=1");
}

// The set status of each backup of the run follows its record, both ways (the check
// window may take a discard back); nothing else of a backup changes, and a backup of an
// earlier run is left alone.
TEST(RunFiles, SetBackupStatusesFollowTheirRecords)
{
    RunBench b;
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    CreateBackup(*b.run);
    const std::string dir = b.state.TaskDir;
    for (int set : {0, 1}) {
        b.state.SetRecords.push_back(OneSet());
        b.state.Run.CurrentSetIndex = set;
        BackupSet(*b.run);
    }
    const std::string b1 = Bytes(dir + "/STN_A.B1"), b2 = Bytes(dir + "/STN_A.B2");
    ASSERT_EQ(SetStatusesOfText(FileLines(dir + "/STN_A.B2")), (std::vector<std::string>{"0"}));

    b.state.SetRecords[1].status = StatusDiscarded;
    UpdateSetBackupStatuses(b.state);
    EXPECT_EQ(Bytes(dir + "/STN_A.B1"), b1);
    EXPECT_EQ(FileLines(dir + "/STN_A.B2"), SetBackupLines(b.state.StationPoints, b.state.SetRecords[1], 1));
    EXPECT_EQ(SetStatusesOfText(FileLines(dir + "/STN_A.B2")), (std::vector<std::string>{"255"}));
    EXPECT_TRUE(EndsLinesWithCrLf(dir + "/STN_A.B2"));

    b.state.SetRecords[1].status = StatusNormal;
    UpdateSetBackupStatuses(b.state);
    EXPECT_EQ(Bytes(dir + "/STN_A.B2"), b2);

    // A new run's backups are its own.
    CreateBackup(*b.run);
    b.state.SetRecords[0].status = StatusDiscarded;
    UpdateSetBackupStatuses(b.state);
    EXPECT_EQ(Bytes(dir + "/STN_A.B1"), b1);

    Tgeneral1Set discarded;
    discarded.status = StatusDiscarded;
    std::vector<std::string> noSet = {"STN_A", "1:P1"};
    EXPECT_FALSE(TakeRecordStatuses(noSet, discarded));
    EXPECT_EQ(noSet, (std::vector<std::string>{"STN_A", "1:P1"}));
    // The station line is no set mark, whatever the name.
    std::vector<std::string> named = {"=1", "1:P1", "=1", "0,0.0000,,,,", "+1,1,0,0"};
    EXPECT_TRUE(TakeRecordStatuses(named, discarded));
    EXPECT_EQ(named, (std::vector<std::string>{"=1", "1:P1", "=1", "255,0.0000,,,,", "+1,1,0,0"}));
}

// The limit check flags a reading after its set's backup: the backup's line of that reading
// takes the flag, and a line whose readings are not the record's keeps its own status.
TEST(RunFiles, ABackupTakesItsRecordsReadingStatuses)
{
    const std::vector<std::string> points = {"STN_A", "P1", "P2"};
    Tgeneral1Set set;
    for (int id = 1; id <= 2; ++id) {
        TgeneralSurvey t = NewTargetRecord(id, 1, 1, 1, 1.5);
        t.readings = {10.2030 + id, 89.3015, 120.4387 + id, 190.2030 + id, 270.2945, 120.4389 + id, 1.5};
        set.targets.push_back(t);
    }
    const std::vector<std::string> backedUp = SetBackupLines(points, set, 1);
    set.targets[1].statusH = StatusOverLimit;
    set.targets[0].statusS = StatusOverLimitAccepted;
    std::vector<std::string> lines = backedUp;
    ASSERT_TRUE(TakeRecordStatuses(lines, set));
    EXPECT_EQ(lines, SetBackupLines(points, set, 1));
    EXPECT_EQ(lines[0], backedUp[0]);
    EXPECT_EQ(lines[2], "=2");

    // A backup whose reading is not the record's keeps that line as it is.
    std::vector<std::string> other = backedUp;
    const auto p2 = std::find(other.begin(), other.end(), backedUp[backedUp.size() - 4]);
    ASSERT_NE(p2, other.end());
    const std::string p2Direction = *(p2 + 1);
    *(p2 + 1) = "0,10.20300,190.20300,0.00,10.203000";
    ASSERT_TRUE(TakeRecordStatuses(other, set));
    EXPECT_EQ(*(p2 + 1), "0,10.20300,190.20300,0.00,10.203000");
    EXPECT_NE(p2Direction, *(p2 + 1));
}

// A set is backed up before the wait and the checks after it. "测回取消" or "测回重测" in a
// pause there discards it after its backup: the backup says so too, and the station
// rebuilt from the run folder ("备复") counts the sets the station file counts.
TEST(RunFiles, ASetDiscardedAfterItsBackupIsDiscardedInItToo)
{
    const rondavo::TTaskSet set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};
    const struct {
        const char* what;
        void (rondavo::TMeasRun::*press)();
        std::vector<std::string> statuses;
        const char* counts;  // of P3's direction, zenith angle and distance
    } cases[] = {
        {"测回取消", &rondavo::TMeasRun::BtnSetCancelClick, {"255", "0"}, "1,1,1,1"},
        {"测回重测", &rondavo::TMeasRun::btnSetAgainClick, {"255", "0", "0"}, "2,2,2,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({set111, set111});
        b.PauseWhen([&] { return fs::exists(b.RunFolder() + "/STN_A.B1"); });
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        if (c.press == &rondavo::TMeasRun::BtnSetCancelClick) b.dialogs.acknowledge(FinishedSetCancelledNotice(1));
        b.dialogs.acknowledge("完成任务!");
        (b.run.get()->*c.press)();
        ASSERT_TRUE(b.Finished());

        const std::vector<std::string> station = FileLines(b.Path("SURVEY/STN_A"));
        ASSERT_EQ(SetStatusesOfText(station), c.statuses);
        std::vector<std::string> backedUp;
        for (std::size_t i = 1; i <= c.statuses.size(); ++i)
            backedUp.push_back(SetStatusesOfText(FileLines(b.RunFolder() + "/STN_A.B" + IntText(static_cast<long long>(i))))[0]);
        EXPECT_EQ(backedUp, c.statuses);
        // Only the status tells the discarded backup from the set as measured.
        EXPECT_EQ(FileLines(b.RunFolder() + "/STN_A.B1"), SetBackupLines(b.state.StationPoints, b.state.SetRecords[0], 0));

        const std::vector<std::string> restored = RestoreStationFromBackup(b.RunFolder());
        EXPECT_EQ(SetStatusesOfText(restored), c.statuses);
        EXPECT_EQ(ResultSectionLines(restored), ResultSectionLines(station));
        const std::vector<std::string> p3 = SplitToList(ResultSectionLines(restored).back(), ',');
        ASSERT_EQ(p3.size(), 10u);
        EXPECT_EQ(p3[2] + "," + p3[4] + "," + p3[6] + "," + p3[9], c.counts);
    }
}

TEST(RunFiles, AutomaticStationName)
{
    struct Case {
        std::string name, box;
        std::vector<std::string> points;
        std::string expected;
    } cases[] = {
        {"A", "X", {"Y"}, "A"},
        {"", "  B ", {"Y"}, "B"},
        {"", "", {"C"}, "C"},
        {"", "", {}, "STN_1200"},
        {"", "", {"  "}, "STN_1200"},
        {"", "N,1", {}, "N_1"},  // a comma would split the file's lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RunBench b;
        b.state.StationName = c.name;
        b.ui.texts["cmb_stnname"] = c.box;
        b.state.StationPoints = c.points;
        AutoStationName(*b.run);
        EXPECT_EQ(b.state.StationName, c.expected);
        EXPECT_EQ(b.ui.texts["cmb_stnname"], c.expected);
    }
}

// The station is named before the run's folder, history line and task file are made: a
// name typed in the box that the station page has not taken yet reaches all of them, so
// there is no folder "1_" and no task file ".tsk".
TEST(RunFiles, TheRunNamesTheStationFirst)
{
    RunBench b;
    b.Offline();
    b.Plan({{"0,0,0", "P1,100,1.5,1"}}, "");
    b.state.StationPoints.clear();
    b.ui.texts["cmb_stnname"] = " ST9 ";
    const sim::Target p1 = ThreeTargets(sim::Family::Tps1000, "TCA2003").targets[0];
    for (bool left : {true, false}) {
        b.dialogs.acknowledge(std::string(left ? "正镜" : "倒镜") + " 测量 方向值  \r照准 P1 点后按 OK !");
        b.dialogs.input(Dms(left ? p1.hz : p1.hz + Pi, 4));
        b.dialogs.input(Dms(left ? p1.v : TwoPi - p1.v, 4));
    }
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.state.StationName, "ST9");
    EXPECT_TRUE(fs::exists(b.RunFolder("1_ST9") + "/ST9.tsk"));
    EXPECT_TRUE(fs::exists(b.RunFolder("1_ST9") + "/ST9.B1"));
    EXPECT_EQ(FileLines(Day(b) + "/BAKHIST.TXT")[0].substr(0, 6), "1_ST9,");
    EXPECT_EQ(FileLines(b.Path("SURVEY/ST9"))[0], "*ST9");
}

// A station name reaches the folders only as one file-name component.
TEST(RunFiles, TheStationNameIsOneComponentOfEveryPath)
{
    RunBench b;
    b.state.StationName = "../../EVIL";
    b.state.StationPoints = {"../../EVIL", "P1"};
    CreateBackup(*b.run);
    EXPECT_EQ(b.state.TaskDir, b.RunFolder("1_.._.._EVIL"));
    b.state.SetRecords = {OneSet()};
    BackupSet(*b.run);
    EXPECT_TRUE(fs::exists(b.state.TaskDir + "/.._.._EVIL.B1"));
    EXPECT_TRUE(b.run->SaveStationData());
    EXPECT_EQ(b.state.CurrentStationFile, b.Path("SURVEY/.._.._EVIL"));
    // Nothing beside the project folder.
    EXPECT_FALSE(fs::exists(fs::path(b.project.path()).parent_path() / "EVIL"));
    // The name inside the files stays as typed.
    EXPECT_EQ(FileLines(b.state.TaskDir + "/.._.._EVIL.B1")[0], "../../EVIL");
}

TEST(RunFiles, SavingNeverOverwritesAStationFile)
{
    RunBench b;
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    b.state.SetRecords = {OneSet()};
    EXPECT_TRUE(b.run->SaveStationData());
    EXPECT_TRUE(b.run->SaveStationData());
    EXPECT_TRUE(fs::exists(b.Path("SURVEY/STN_A")));
    EXPECT_EQ(b.state.CurrentStationFile, b.Path("SURVEY/STN_A.1"));
    EXPECT_EQ(b.state.DataSaved, 1);
}

// A station file that cannot be written is reported with its name, and DataSaved stays 0
// through the end of the run so that closing the window tries again.
TEST(RunFiles, AFailedSaveIsReportedAndLeftUnsaved)
{
    RunBench b;
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    b.state.SetRecords = {OneSet()};
    b.state.CurrentStationFile = "earlier";
    std::ofstream(b.Path("SURVEY")) << "a file where the folder belongs";
    b.dialogs.acknowledge("保存测站数据失败！\r" + b.Path("SURVEY/STN_A"));
    EXPECT_FALSE(b.run->SaveStationData());
    EXPECT_EQ(b.state.DataSaved, 0);
    EXPECT_EQ(b.state.CurrentStationFile, "earlier");
    b.dialogs.acknowledge("完成任务!");
    FinishRun(*b.run);
    EXPECT_EQ(b.state.DataSaved, 0);
}

TEST(RunFiles, TheProgramFolderBecomesTheProjectWhenNoneIsChosen)
{
    RunBench b;
    b.state.ProjectDir.clear();
    b.state.StationName = "STN_A";
    CreateBackup(*b.run);
    EXPECT_EQ(b.state.ProjectDir, b.program.path());
    EXPECT_EQ(b.ui.projectShown, b.program.path());
    EXPECT_TRUE(fs::is_directory(b.program.path() + "/SVYBAK/" + DayFolder + "/1_STN_A"));
}

TEST(RunFiles, ManualCopies)
{
    RunBench b;
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    b.state.SetRecords = {OneSet()};
    const TstnHeader header{};
    ASSERT_TRUE(SaveManualCopy(b.state, header));
    EXPECT_EQ(b.state.CurrentStationFile, b.Path("SURVEY/STN_A.M"));
    std::ofstream(b.Path("SURVEY/STN_A.M"), std::ios::app) << "older\r\n";
    ASSERT_TRUE(SaveManualCopy(b.state, header));
    EXPECT_EQ(FileLines(b.Path("SURVEY/STN_A.M1")).back(), "older");  // moved out of the way
    EXPECT_NE(FileLines(b.Path("SURVEY/STN_A.M")).back(), "older");

    // From the station file last checked; an extension holding "M" is cut first.
    b.state.CheckedStationFile = b.Path("SURVEY/STN_A.M");
    ASSERT_TRUE(SaveManualCopy(b.state, header));
    EXPECT_TRUE(fs::exists(b.Path("SURVEY/STN_A.M2")));
    std::ofstream(b.Path("SURVEY/OTHER.2")) << "x\r\n";
    b.state.CheckedStationFile = b.Path("SURVEY/OTHER.2");
    ASSERT_TRUE(SaveManualCopy(b.state, header));
    EXPECT_EQ(b.state.CurrentStationFile, b.Path("SURVEY/OTHER.2.M"));
}

TEST(RunFiles, StationHeaderBackIntoTheDriver)
{
    TTheodoliteServer d("", false, 3, TDriverServices{});
    TstnHeader h{};
    const std::vector<std::string> fields = {"CONTROL", "Leica", "TS30", "365021", "282.0", "3891.0", "-17.50",
                                             "3.20",    "Wang",  "Li",   "阴"};
    for (std::size_t i = 0; i < fields.size(); ++i) h[i] = fields[i];
    const TStationPageTexts page = ApplyStationHeader(&d, h);
    EXPECT_EQ(d.Brand, "Leica");
    EXPECT_EQ(d.Model, "TS30");
    EXPECT_EQ(d.SerialNumber, "365021");
    EXPECT_EQ(d.AtmosA, 282.0);
    EXPECT_EQ(d.AtmosB, 3891.0);
    EXPECT_EQ(d.PrismConstantMm, -17.5);
    EXPECT_EQ(d.Ppm, 3.2);
    EXPECT_EQ(page.observer, "Wang");
    EXPECT_EQ(page.recorder, "Li");
    EXPECT_EQ(page.weather, "阴");
    TStationPageTexts page2;
    page2.observer = "Wang";
    page2.recorder = "Li";
    page2.weather = "阴";
    EXPECT_EQ(BuildStationHeader(&d, page2), h);
}
