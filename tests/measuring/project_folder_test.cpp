// The project folder that a path gives, the path page's folder rules and commands on a
// temporary folder, restoring a station from a run's backups, and continuing a stored
// station.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "measuring/continue_station.h"
#include "measuring/project_folder.h"
#include "records/station_file_reader.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace {

const std::string DataDir = std::string(RONDAVO_TEST_DATA) + "/measuring";

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

TEST(ProjectFolderOf, TakesThePartsBeforeTheFirstSpecialFolder)
{
    const struct {
        const char* path;
        const char* project;
    } cases[] = {
        {"/PRJ/SURVEY/OLD", "/PRJ"},
        {"/home/field/Prj1/SURVEY", "/home/field/Prj1"},
        {"/home/field/Prj1/survey/", "/home/field/Prj1"},    // letter case, trailing separator
        {"/home/field/Prj1/SVYBAK/20240506/3_S1", "/home/field/Prj1"},
        {"/home/field/Prj1/TRAVNET/net.txt", "/home/field/Prj1"},
        {"/a/SURVEY/b/SVYBAK", "/a"},                          // the first special part counts
        {"\\PRJ\\SURVEY\\OLD", "\\PRJ"},
        {"C:\\DATA\\PRJ\\SvyBak\\20240506", "C:\\DATA\\PRJ"},
        {"C:\\DATA/PRJ\\SURVEY", "C:\\DATA/PRJ"},             // '\' is the separator when present
        {"/SURVEY", "/SURVEY"},                                // special part at index 1
        {"\\SURVEY\\OLD", "\\SURVEY\\OLD"},
        {"SURVEY/OLD", "SURVEY/OLD"},                          // special part at index 0
        {"PRJ/SURVEY", "PRJ/SURVEY"},                          // at index 1
        {"/home/PRJ/SURVEY2/OLD", "/home/PRJ/SURVEY2/OLD"},    // only starts like one
        {"/home/PRJ/SURVEYS", "/home/PRJ/SURVEYS"},
        {"/home/PRJ", "/home/PRJ"},                            // none
        {"PRJ", "PRJ"},                                        // no separator
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectFolderOf(c.path), c.project) << c.path;
}

TEST(PathPageRules, SurveyAndRunBackupFolders)
{
    EXPECT_TRUE(IsSurveyFolderPath("/p/PRJ/SURVEY"));
    EXPECT_TRUE(IsSurveyFolderPath("/p/PRJ/survey/"));
    EXPECT_FALSE(IsSurveyFolderPath("/p/PRJ/SURVEY/OLD"));
    EXPECT_FALSE(IsSurveyFolderPath("/p/PRJ/SURVEYS"));
    EXPECT_TRUE(IsRunBackupFolderPath("/p/PRJ/SVYBAK/20240506/3_S1"));
    EXPECT_TRUE(IsRunBackupFolderPath("C:\\PRJ\\svybak\\20240506\\3_S1\\"));
    EXPECT_FALSE(IsRunBackupFolderPath("/p/PRJ/SVYBAK/20240506"));
    EXPECT_FALSE(IsRunBackupFolderPath("/p/PRJ/SVYBAK"));
    EXPECT_FALSE(IsRunBackupFolderPath("SVYBAK/3_S1"));

    EXPECT_TRUE(ContinueOffered(true, 1));
    EXPECT_FALSE(ContinueOffered(true, 2));
    EXPECT_FALSE(ContinueOffered(true, 0));
    EXPECT_FALSE(ContinueOffered(false, 1));

    EXPECT_EQ(StationOfRunFolder("/p/PRJ/SVYBAK/20240506/3_STN_A"), "STN_A");
    EXPECT_EQ(StationOfRunFolder("/p/PRJ/SVYBAK/20240506/3_STN_A/"), "STN_A");
    EXPECT_EQ(StationOfRunFolder("/p/PRJ/SVYBAK/20240506/3"), "");
}

TEST(PathPageRules, NewFolderTakesOnePlainName)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(NewFolderPath(dir.path(), " PRJ1 "), dir.file("PRJ1"));
    for (const char* bad : {"", "  ", ".", "..", "../OUT", "a/b", "a\\b", "/tmp", "x\ty"})
        EXPECT_EQ(NewFolderPath(dir.path(), bad), "") << bad;
    EXPECT_EQ(NewFolderPath("", "PRJ1"), "");

    EXPECT_TRUE(CreateNamedFolder(dir.path(), "PRJ1"));
    EXPECT_TRUE(fs::is_directory(dir.file("PRJ1")));
    EXPECT_FALSE(CreateNamedFolder(dir.path(), "PRJ1"));  // exists already
    EXPECT_FALSE(CreateNamedFolder(dir.path(), "../OUT"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "OUT"));
    EXPECT_FALSE(CreateNamedFolder(dir.file("MISSING"), "X"));
}

TEST(PathPageRules, RemovingAndDeletingTouchOnlyTheEntry)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.file("FULL/SUB"));
    WriteFile(dir.file("FULL/SUB/S1"), "*S1\r\n");
    fs::create_directory(dir.file("EMPTY"));
    WriteFile(dir.file("S1"), "*S1\r\n");

    EXPECT_FALSE(RemoveEmptyFolder(dir.file("FULL")));  // never recursive
    EXPECT_TRUE(fs::exists(dir.file("FULL/SUB/S1")));
    EXPECT_FALSE(RemoveEmptyFolder(dir.file("S1")));    // not a folder
    EXPECT_TRUE(RemoveEmptyFolder(dir.file("EMPTY")));
    EXPECT_FALSE(fs::exists(dir.file("EMPTY")));

    EXPECT_FALSE(DeleteRegularFile(dir.file("FULL")));
    EXPECT_TRUE(fs::exists(dir.file("FULL")));
    EXPECT_TRUE(DeleteRegularFile(dir.file("S1")));
    EXPECT_FALSE(fs::exists(dir.file("S1")));
    EXPECT_FALSE(DeleteRegularFile(dir.file("S1")));

    EXPECT_EQ(DeleteFileQuestion("/p/SURVEY/S1"), "真的要删除文件吗? 请谨慎操作，删除后无法恢复喔！\r\n/p/SURVEY/S1");
}

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        state.ProjectDir = dir.file("Prj");
        runFolder = dir.file("Prj/SVYBAK/20240506/3_S1");
        fs::create_directories(runFolder);
        fs::create_directories(dir.file("Prj/SURVEY"));
    }

    TempDir dir;
    TRondavoState state;
    std::string runFolder;
};

TEST_F(RestoreTest, RebuildsTheStationUnderTheRunFoldersName)
{
    fs::copy(DataDir + "/backup/3_S1", runFolder);
    const std::string first = RestoreStationFile(state, runFolder, "OTHER", 45418.5);
    EXPECT_EQ(first, dir.file("Prj/SURVEY/S1"));
    // The rebuilt station reads back with both sets and the header of BAKINST.TXT.
    std::vector<std::string> points;
    TstnHeader header{};
    TstnSurveydata data;
    ASSERT_TRUE(ReadStationFile(first, points, header, data, false).ok);
    EXPECT_EQ(points, (std::vector<std::string>{"S1", "A", "B", "C"}));
    EXPECT_EQ(data.size(), 2u);
    EXPECT_EQ(header[8].str(), "ZHANG SAN");
    // A taken name is never overwritten.
    EXPECT_EQ(RestoreStationFile(state, runFolder, "", 45418.5), dir.file("Prj/SURVEY/S1.1"));
}

TEST_F(RestoreTest, AnEmptyRestoreWritesNothing)
{
    EXPECT_EQ(RestoreStationFile(state, runFolder, "S1", 45418.5), "");
    // Set backups without BAKINST.TXT rebuild nothing either.
    fs::copy_file(DataDir + "/backup/3_S1/S1.B1", runFolder + "/S1.B1");
    EXPECT_EQ(RestoreStationFile(state, runFolder, "S1", 45418.5), "");
    EXPECT_TRUE(fs::is_empty(dir.file("Prj/SURVEY")));
}

// A set backup that is there but cannot be read (every read fails, as on a failing card):
// no station without that set is written, and the backup is named for the notice.
TEST_F(RestoreTest, ABackupThatCannotBeReadWritesNothingAndIsNamed)
{
    fs::copy(DataDir + "/backup/3_S1", runFolder);
    fs::remove(runFolder + "/S1.B2");
    fs::create_symlink("/proc/self/mem", runFolder + "/S1.B2");
    std::string unwritten = "old";
    std::string unreadable;
    EXPECT_EQ(RestoreStationFile(state, runFolder, "S1", 45418.5, &unwritten, &unreadable), "");
    EXPECT_EQ(unwritten, "");
    EXPECT_EQ(unreadable, runFolder + "/S1.B2");
    EXPECT_TRUE(fs::is_empty(dir.file("Prj/SURVEY")));
}

// A set backup whose temperature is no number (a hand edit): read as 0 it would re-reduce
// the set's distances. Nothing is written, and the notice names the backup and its line
// rather than telling of nothing to restore.
TEST_F(RestoreTest, ABackupWithANumberFieldOfLettersWritesNothingAndIsNamedWithItsLine)
{
    fs::copy(DataDir + "/backup/3_S1", runFolder);
    std::vector<std::string> lines = LoadListIfExists(runFolder + "/S1.B2");
    ASSERT_EQ(lines.at(3), "0,1.5000,20.00,1013.25,2024-05-06 09:30:00,09:50:00");
    lines[3] = "0,1.5000,2O.00,1013.25,2024-05-06 09:30:00,09:50:00";
    ASSERT_TRUE(WriteLinesFile(runFolder + "/S1.B2", lines));
    std::string unwritten = "old";
    std::string unreadable;
    EXPECT_EQ(RestoreStationFile(state, runFolder, "S1", 45418.5, &unwritten, &unreadable), "");
    EXPECT_EQ(unwritten, "");
    EXPECT_EQ(unreadable, runFolder + "/S1.B2, line 4: \"2O.00\" is not a valid number for the set temperature");
    EXPECT_TRUE(fs::is_empty(dir.file("Prj/SURVEY")));
}

// The run folder of a station named like a save temporary (an older build took such a
// name): the restored file would be taken for a leftover by the next save in SURVEY and
// deleted, so nothing is written and the station is named for the notice.
TEST_F(RestoreTest, AStationNamedLikeASaveTemporaryIsNotRestoredUnderThatName)
{
    const std::string station = ".S1.save-0123456789abcdef.tmp";
    const std::string odd = dir.file("Prj/SVYBAK/20240506/4_" + station);
    fs::create_directories(odd);
    fs::copy(DataDir + "/backup/3_S1", odd);
    std::string unwritten;
    EXPECT_EQ(RestoreStationFile(state, odd, "", 45418.5, &unwritten), "");
    EXPECT_EQ(unwritten, station);
    EXPECT_TRUE(fs::is_empty(dir.file("Prj/SURVEY")));
}

class ContinueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
    TRondavoState state;
};

TEST_F(ContinueTest, AStationInsideSurveyGivesItsProject)
{
    fs::create_directories(dir.file("Prj/SURVEY"));
    fs::copy_file(DataDir + "/project/S1", dir.file("Prj/SURVEY/S1"));
    state.ProjectDir = "/elsewhere";
    // No driver: the header still reaches the station page.
    const TContinueOutcome out = ContinueStation(state, nullptr, dir.file("Prj/SURVEY/S1"));
    ASSERT_TRUE(out.loaded);
    EXPECT_EQ(state.ProjectDir, dir.file("Prj"));
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"S1", "A", "B", "C"}));
    EXPECT_EQ(state.SetRecords.size(), 2u);
    EXPECT_EQ(out.header[12].str(), "S1");
    EXPECT_EQ(out.page.observer, "ZHANG SAN");
    EXPECT_EQ(out.page.recorder, "LI SI");
    EXPECT_EQ(out.page.weather, "晴");
}

TEST_F(ContinueTest, AStationOutsideSurveyMakesItsFolderTheProject)
{
    fs::create_directories(dir.file("Loose"));
    fs::copy_file(DataDir + "/project/S1", dir.file("Loose/S1"));
    ASSERT_TRUE(ContinueStation(state, nullptr, dir.file("Loose/S1")).loaded);
    // The folder, never the file itself: later saves go to Loose/SURVEY.
    EXPECT_EQ(state.ProjectDir, dir.file("Loose"));
}

// Saved again by a Windows editor, the station file starts with a byte-order mark: 续测
// takes it as the same station.
TEST_F(ContinueTest, AStationFileWithAByteOrderMarkIsTaken)
{
    fs::create_directories(dir.file("Prj/SURVEY"));
    std::ifstream in(DataDir + "/project/S1", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteFile(dir.file("Prj/SURVEY/S1"), "\xEF\xBB\xBF" + text);
    const TContinueOutcome out = ContinueStation(state, nullptr, dir.file("Prj/SURVEY/S1"));
    ASSERT_TRUE(out.loaded) << out.message;
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"S1", "A", "B", "C"}));
    EXPECT_EQ(state.SetRecords.size(), 2u);
    EXPECT_EQ(state.SetRecordsStation, "S1");
    EXPECT_EQ(out.header[12].str(), "S1");
    EXPECT_EQ(out.page.observer, "ZHANG SAN");
}

TEST_F(ContinueTest, AMissingOrBrokenFileChangesNothing)
{
    state.ProjectDir = "/kept";
    state.StationPoints = {"KEEP"};
    state.SetRecords.resize(1);
    EXPECT_FALSE(ContinueStation(state, nullptr, dir.file("none")).loaded);
    WriteFile(dir.file("broken"), "*S1\r\nCONTROL\r\n\r\n\r\n1:A\r\n=1\r\nx,1.5,20,1013,bad,bad\r\n");
    const TContinueOutcome out = ContinueStation(state, nullptr, dir.file("broken"));
    EXPECT_FALSE(out.loaded);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(state.ProjectDir, "/kept");
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"KEEP"}));
    EXPECT_EQ(state.SetRecords.size(), 1u);

    // A prism height of letters, read as 0, would have gone into the sets the run adds.
    std::ifstream in(DataDir + "/project/S1", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string height = "+1,1,1,1,1.2000,";
    ASSERT_NE(text.find(height), std::string::npos);
    text.replace(text.find(height), height.size(), "+1,1,1,1,1.2m,");
    WriteFile(dir.file("letters"), text);
    const TContinueOutcome letters = ContinueStation(state, nullptr, dir.file("letters"));
    EXPECT_FALSE(letters.loaded);
    EXPECT_EQ(letters.message, dir.file("letters") + ", line 8: \"1.2m\" is not a valid number for the target height");
    EXPECT_EQ(state.ProjectDir, "/kept");
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"KEEP"}));
    EXPECT_EQ(state.SetRecords.size(), 1u);
}

TEST(ContinueDiscards, OnlyUnsavedRecords)
{
    TRondavoState state;
    EXPECT_FALSE(ContinueDiscardsData(state));
    state.SetRecords.resize(1);
    EXPECT_TRUE(ContinueDiscardsData(state));
    state.DataSaved = 1;
    EXPECT_FALSE(ContinueDiscardsData(state));
}
