// The data page's logic on a temporary project: the station file list with its filter,
// counts and time order, "备/用" renames, the preview tree with "方向置零", and the
// there-and-back rows.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/file_replace.h"
#include "measuring/run_files.h"
#include "measuring/set_aside_rename.h"
#include "measuring/station_list.h"
#include "measuring/station_preview.h"
#include "measuring/there_and_back.h"
#include "measuring/station_save.h"
#include "records/station_file_reader.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace station_list_test {

const std::string DataDir = std::string(RONDAVO_TEST_DATA) + "/measuring";

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A station file with one set per (start, end) pair (at most nine).
std::string StationWithSets(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sets)
{
    std::string text = "*" + name + "\r\nCONTROL\r\n,\r\n\r\n1:T\r\n";
    for (std::size_t i = 0; i < sets.size(); ++i)
        text += "=" + std::string(1, static_cast<char>('1' + i)) + "\r\n0,1.5,20,1013," + sets[i].first + "," + sets[i].second + "\r\n";
    return text;
}

using Names = std::vector<std::string>;

class StationListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        survey = dir.file("SURVEY");
        fs::create_directories(survey + "/OLD");  // a folder is no station file
        WriteFile(survey + "/S1", StationWithSets("S1", {{"2024-05-06 09:00:00", "09:20:00"}}));
        // Two sets: the last one's time counts.
        WriteFile(survey + "/S1.1", StationWithSets("S1", {{"2024-05-06 22:00:00", "22:40:00"},
                                                           {"2024-05-06 23:00:00", "23:30:00"}}));
        WriteFile(survey + "/S2", StationWithSets("S2", {{"2024-05-01 10:00:00", "10:30:00"}}));
        WriteFile(survey + "/S2._", StationWithSets("S2", {{"2024-06-01 10:00:00", "10:30:00"}}));
        WriteFile(survey + "/S1.~", StationWithSets("S1", {{"2024-06-02 10:00:00", "10:30:00"}}));
        // The project's copy of the settings (no sets) and a station with an unreadable time
        // take the zero date and never stop the list.
        WriteFile(survey + "/SVYPARAMS.TXT", "1,2,3\r\n");
        WriteFile(survey + "/BROKEN", StationWithSets("BROKEN", {{"2024-05-06 yesterday", "noon"}}));
    }

    TempDir dir;
    std::string survey;
};

}  // namespace station_list_test
using namespace station_list_test;

TEST_F(StationListTest, FilterCountsAndShowAll)
{
    const Names shown = StationFileList(survey, false, false);
    EXPECT_EQ(shown, (Names{"BROKEN", "S1", "S1.1", "S2", "SVYPARAMS.TXT"}));
    EXPECT_EQ(CountLabelText("测站数", shown), "测站数4/5");

    const Names all = StationFileList(survey, true, false);
    EXPECT_EQ(all, (Names{"BROKEN", "S1", "S1.1", "S1.~", "S2", "S2._", "SVYPARAMS.TXT"}));
    EXPECT_EQ(CountLabelText("测站数", all), "测站数4/7");
    EXPECT_EQ(CountLabelText("选择", {"S1", "s1.1", "S2"}), "选择2/3");
    EXPECT_EQ(CountLabelText("选择", {}), "选择0/0");

    EXPECT_TRUE(StationFileList(dir.file("missing"), true, true).empty());
    EXPECT_TRUE(StationFileList("", true, false).empty());
}

TEST_F(StationListTest, TimeOrderLatestFirstUnreadableLast)
{
    EXPECT_EQ(StationFileList(survey, false, true), (Names{"S1.1", "S1", "S2", "BROKEN", "SVYPARAMS.TXT"}));
    EXPECT_EQ(StationFileList(survey, true, true),
              (Names{"S1.~", "S2._", "S1.1", "S1", "S2", "BROKEN", "SVYPARAMS.TXT"}));
    EXPECT_EQ(LastSetTime(survey + "/BROKEN"), 0.0);
    EXPECT_EQ(LastSetTime(survey + "/SVYPARAMS.TXT"), 0.0);
    EXPECT_EQ(LastSetTime(survey + "/none"), 0.0);
    EXPECT_GT(LastSetTime(survey + "/S1.1"), LastSetTime(survey + "/S1"));
}

// A save cut off by a crash leaves its temporary beside the file: never a station, in
// no order and with or without "全显", and gone with the next save of that file.
TEST_F(StationListTest, ASaveTemporaryIsNoStationAndGoesWithTheNextSave)
{
    const std::string leftover = survey + "/" + ReplacementTempName("S1");
    WriteFile(leftover, StationWithSets("S1", {{"2024-07-01 10:00:00", "10:30:00"}}).substr(0, 40));
    EXPECT_EQ(StationFileList(survey, false, false), (Names{"BROKEN", "S1", "S1.1", "S2", "SVYPARAMS.TXT"}));
    EXPECT_EQ(StationFileList(survey, true, false),
              (Names{"BROKEN", "S1", "S1.1", "S1.~", "S2", "S2._", "SVYPARAMS.TXT"}));
    EXPECT_EQ(StationFileList(survey, true, true),
              (Names{"S1.~", "S2._", "S1.1", "S1", "S2", "BROKEN", "SVYPARAMS.TXT"}));

    const std::string before = ReadFile(survey + "/S1");
    ASSERT_TRUE(WriteLinesFile(survey + "/S1", LoadListIfExists(survey + "/S1")));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(ReadFile(survey + "/S1"), before);
}

// Station names may start with a dot: ".S1.tmp" is a station like any other, listed, and
// saves of S1 beside it never touch it.
TEST_F(StationListTest, AStationNamedLikeATemporaryIsListedAndSurvivesSavesBesideIt)
{
    const std::string own = survey + "/.S1.tmp";
    const std::string text = StationWithSets(".S1.tmp", {{"2024-05-07 08:00:00", "08:30:00"}});
    WriteFile(own, text);
    EXPECT_EQ(StationFileList(survey, false, false), (Names{".S1.tmp", "BROKEN", "S1", "S1.1", "S2", "SVYPARAMS.TXT"}));
    EXPECT_EQ(StationFileList(survey, false, true), (Names{".S1.tmp", "S1.1", "S1", "S2", "BROKEN", "SVYPARAMS.TXT"}));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteLinesFile(survey + "/S1", LoadListIfExists(survey + "/S1")));
    EXPECT_EQ(ReadFile(own), text);
    EXPECT_EQ(StationFileList(survey, false, false).front(), ".S1.tmp");
}

// As on a full card: station saves and set backups that cannot be written whole leave no
// empty or cut file to be listed as a station or restored as a set, and use up no number.
TEST_F(StationListTest, AFailedSaveLeavesNoFileBehind)
{
    TRondavoState s;
    s.ProjectDir = dir.path();
    s.StationName = "STN_A";
    s.StationPoints = {"STN_A", "P1"};
    Tgeneral1Set set;
    set.targets.push_back(NewTargetRecord(1, 1, 0, 0, 1.5));
    s.SetRecords.push_back(set);
    const TstnHeader header = BuildStationHeader(nullptr, TStationPageTexts{"obs", "rec", "晴", "STN_A"});
    const double now = EncodeDateTime(2024, 5, 6, 9, 7);
    const std::string runFolder = dir.file("SVYBAK/20240506/1_STN_A");
    fs::create_directories(runFolder);

    const Names all = StationFileList(survey, true, false);
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.ok());
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(SaveStationData(s, header, "STN_A", now));
            EXPECT_FALSE(WriteLinesFile(FreeSetBackupPath(runFolder, "STN_A"), SetBackupLines(s.StationPoints, set, i)));
        }
    }
    EXPECT_EQ(s.DataSaved, 0);
    EXPECT_EQ(StationFileList(survey, true, false), all);
    EXPECT_TRUE(fs::is_empty(runFolder));

    ASSERT_TRUE(SaveStationData(s, header, "STN_A", now));
    EXPECT_EQ(s.CurrentStationFile, survey + "/STN_A");
    EXPECT_EQ(FreeSetBackupPath(runFolder, "STN_A"), runFolder + "/STN_A.B1");
}

TEST(StationListOrder, TiesFollowTheExchangeSort)
{
    // The exchange sort moves ties as it swaps; a stable sort would keep A before B.
    EXPECT_EQ(OrderByTime({"A", "B", "C"}, {0.0, 0.0, 5.0}), (Names{"C", "B", "A"}));
    EXPECT_EQ(OrderByTime({"A", "B", "C", "D"}, {1.0, 3.0, 1.0, 2.0}), (Names{"B", "D", "C", "A"}));
    EXPECT_TRUE(OrderByTime({}, {}).empty());
}

TEST(SetAside, NewNames)
{
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"STN_A", "STN_A._"}, {"STN_A._", "STN_A."}, {"STN_A.", "STN_A._"},
        {"STN_A.1", "STN_A.1_"}, {"STN_A.1_", "STN_A.1"}, {"STN_A.M", "STN_A.M_"},
    };
    for (const auto& c : cases) EXPECT_EQ(SetAsideName(c.from), c.to) << c.from;
    EXPECT_TRUE(IsHiddenStationFile("STN_A._"));
    EXPECT_TRUE(IsHiddenStationFile("STN_A.1~"));
    EXPECT_FALSE(IsHiddenStationFile("STN_"));  // no extension
    EXPECT_FALSE(IsHiddenStationFile("STN_A.1"));
}

TEST_F(StationListTest, SetAsideRenamesBothWaysAndNeverReplaces)
{
    WriteFile(survey + "/STN_A", "plain");
    const std::string olderS2 = ReadFile(survey + "/S2._");
    // S2 would become S2._, which holds an older set-aside copy: neither is touched.
    EXPECT_EQ(ToggleSetAside(survey, {"STN_A", "S1.1", "S2"}), 2);
    EXPECT_TRUE(fs::exists(survey + "/STN_A._"));
    EXPECT_TRUE(fs::exists(survey + "/S1.1_"));
    EXPECT_TRUE(fs::exists(survey + "/S2"));
    EXPECT_EQ(ReadFile(survey + "/S2._"), olderS2);
    EXPECT_EQ(StationFileList(survey, false, false), (Names{"BROKEN", "S1", "S2", "SVYPARAMS.TXT"}));

    EXPECT_EQ(ToggleSetAside(survey, {"STN_A._", "S1.1_"}), 2);
    EXPECT_EQ(ReadFile(survey + "/STN_A."), "plain");
    EXPECT_TRUE(fs::exists(survey + "/S1.1"));
    // Names that are not one plain file name are not followed.
    EXPECT_EQ(ToggleSetAside(survey, {"../SURVEY/S1", "missing", ""}), 0);
    EXPECT_FALSE(RenameNoReplace(survey + "/OLD", survey + "/OLD_"));
}

// A file whose new name would have a save temporary's form is left as it is (a later save
// would delete it as a leftover) and named back to the caller; the others are renamed.
TEST_F(StationListTest, SetAsideNeverGivesATemporarysForm)
{
    const std::string odd = ".STN_A.save-0123456789abcdef.tmp_";
    WriteFile(survey + "/" + odd, "older station");
    std::vector<std::string> refused;
    EXPECT_EQ(ToggleSetAside(survey, {odd, "S1.1"}, &refused), 1);
    EXPECT_EQ(refused, (Names{odd}));
    EXPECT_EQ(ReadFile(survey + "/" + odd), "older station");
    EXPECT_FALSE(fs::exists(survey + "/.STN_A.save-0123456789abcdef.tmp"));
    EXPECT_TRUE(fs::exists(survey + "/S1.1_"));
    EXPECT_EQ(ToggleSetAside(survey, {odd}), 0);
    EXPECT_EQ(SetAsideRefusedNotice({odd, "B.tmp_"}),
              "改名后会与保存文件时用的临时文件同形，被当作残留文件删除，以下文件没有改名：\r" + odd + "\rB.tmp_");
}

TEST(StationPreview, NodesOfAResultSection)
{
    const std::vector<std::string> section = SplitLines(
        "@S1\n"
        "A,0.000000,4,87.595700,2,100.0006,2,99.9396,3.7922,2\n"
        "\n"
        "B,45.294061,2,,,,,\n"
        "C,,,91.000100,2,200.0011,2\n");
    const TPreviewTree tree = BuildStationPreview(section);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].text, "A:L  Z S");
    EXPECT_EQ(tree[0].children, (Names{"L:0.000000(4)", "D:99.9396(2)", "H:3.7922(2)", "Z:87.595700(2)", "S:100.0006(2)"}));
    EXPECT_EQ(tree[1].text, "B:L ");
    EXPECT_EQ(tree[1].children, (Names{"L:45.294061(2)"}));
    EXPECT_EQ(tree[2].text, "C:Z S");
    EXPECT_EQ(tree[2].children, (Names{"Z:91.000100(2)", "S:200.0011(2)"}));
    EXPECT_TRUE(BuildStationPreview({}).empty());
}

TEST(StationPreview, DirectionsAndHeightsReducedToOneTarget)
{
    TPreviewTree tree = BuildStationPreview(SplitLines(
        "@S1\n"
        "T1,45.300000,2,90.0,2,10.0,2,10.0000,1.0000,2\n"
        "T2,90.000000,3,90.0,2,20.0,2,20.0000,2.5000,2\n"
        "T3,30.000000,1,,,,,\n"));
    ZeroDirections(tree, 0);
    EXPECT_EQ(tree[0].children[0], "L:0.00000(2)");
    EXPECT_EQ(tree[1].children[0], "L:44.30000(3)");
    EXPECT_EQ(tree[2].children[0], "L:344.30000(1)");
    EXPECT_EQ(tree[0].children[2], "H:0.0000(2)");
    EXPECT_EQ(tree[1].children[2], "H:1.5000(2)");
    EXPECT_EQ(tree[1].children[1], "D:20.0000(2)");  // distances stay
    // A target without a direction or height moves nothing; no target, nothing either.
    const TPreviewTree before = tree;
    TPreviewTree noDirection = BuildStationPreview(SplitLines("@S\nZ1,,,90.0,2,,,,,\n"));
    ZeroDirections(noDirection, 0);
    ZeroDirections(tree, -1);
    ZeroDirections(tree, 7);
    EXPECT_EQ(tree[1].children, before[1].children);
    EXPECT_EQ(PreviewNodeValue("L:123.45678(12)"), 123.45678);
}

namespace station_list_test {

class ThereAndBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        survey = dir.file("SURVEY");
        fs::create_directories(survey);
        // S1 observes A and B (and C, which has no station file); A is kept in two files,
        // AB only starts like A and must be ignored.
        for (const char* name : {"S1", "A", "A.1", "AB", "B"})
            fs::copy_file(DataDir + "/project/" + name, survey + "/" + name);
    }

    TempDir dir;
    std::string survey;
};

std::vector<Names> Cells(const TThereAndBackRows& rows)
{
    std::vector<Names> cells;
    for (const TThereAndBackRow& r : rows) cells.push_back({r.target, r.own, r.other, r.diffMm});
    return cells;
}

}  // namespace station_list_test

TEST_F(ThereAndBackTest, DistancesAndHeightDifferences)
{
    const std::vector<std::string> results = LoadStationResults(survey + "/S1");
    EXPECT_EQ(ResultSectionStation(results, "X"), "S1");
    EXPECT_EQ(Cells(ThereAndBackRows(results, "S1", survey, true)),
              (std::vector<Names>{{"A", "99.9396", "99.9400", "0.4"},
                                  {"", "", "99.9390", "-0.6"},
                                  {"B", "149.9703", "149.9703", "0.0"}}));
    EXPECT_EQ(Cells(ThereAndBackRows(results, "S1", survey, false)),
              (std::vector<Names>{{"A", "3.7922", "3.7922", "0.0"},
                                  {"", "", "3.7930", "0.8"},
                                  {"B", "-0.2348", "-0.2350", "-0.2"}}));
    EXPECT_EQ(BackObservations(survey, "a", "s1").size(), 2u);  // letter case ignored
    EXPECT_TRUE(ThereAndBackRows(results, "S1", dir.file("none"), true).empty());
}

TEST_F(ThereAndBackTest, UnsavedRecordsGoThroughATemporaryFile)
{
    TRondavoState state;
    state.ProjectDir = dir.path();
    std::vector<std::string> results;
    // Nothing saved and nothing observed: nothing to compare.
    EXPECT_FALSE(CurrentStationResults(state, TstnHeader{}, "S1", 45418.5, results));

    TstnHeader header{};
    ASSERT_TRUE(ReadStationFile(survey + "/S1", state.StationPoints, header, state.SetRecords, false).ok);
    ASSERT_TRUE(CurrentStationResults(state, header, "S1", 45418.5, results));
    EXPECT_EQ(Cells(ThereAndBackRows(results, ResultSectionStation(results, ""), survey, true)),
              (std::vector<Names>{{"A", "99.9396", "99.9400", "0.4"},
                                  {"", "", "99.9390", "-0.6"},
                                  {"B", "149.9703", "149.9703", "0.0"}}));
    // The temporary file is gone again; the saved state is untouched.
    EXPECT_EQ(StationFileList(survey, true, false), (Names{"A", "A.1", "AB", "B", "S1"}));
    EXPECT_EQ(state.DataSaved, 0);
    EXPECT_TRUE(state.CurrentStationFile.empty());

    // Saved data are read from the file last written.
    state.CurrentStationFile = survey + "/B";
    state.DataSaved = 1;
    ASSERT_TRUE(CurrentStationResults(state, header, "S1", 45418.5, results));
    EXPECT_EQ(ResultSectionStation(results, ""), "B");
}
