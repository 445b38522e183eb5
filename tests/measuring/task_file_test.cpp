// Task files: writing and reading back, the first free name of the run's file, the blocks
// of a hand-edited file, and what opening one does to the station's point list.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "measuring/task_file.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;

namespace {

TarrList TwoSetsOfThree()
{
    return {{"3,3,3", "P1,111,1.5,1", "P2,111,1.5,1", "P3,111,1.5,2"},
            {"3,0,0", "P1,100,1.5,1", "P2,100,1.5,1", "P3,100,1.5,="}};
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(TaskFile, RoundTripOfTwoSets)
{
    TempDir dir;
    TRondavoState state;
    state.StationName = "STN_A";
    state.TaskList = TwoSetsOfThree();
    ScriptedDialogs dialogs;
    const std::string path = dir.file("plan.tsk");
    EXPECT_EQ(WriteTaskFile(state, dialogs, path), path);

    const std::vector<std::string> lines = LoadListIfExists(path);
    EXPECT_EQ(lines.size(), 11u);  // 1 + 2 x (1 + 1 + 3)
    EXPECT_EQ(lines[0], "STN_A");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[6], "2");

    TRondavoState loaded;
    ASSERT_TRUE(LoadTaskFile(loaded, path));
    EXPECT_EQ(loaded.TaskList, TwoSetsOfThree());
    EXPECT_EQ(loaded.StationName, "STN_A");
    EXPECT_EQ(loaded.StationPoints, (std::vector<std::string>{"STN_A"}));
}

TEST(TaskFile, AutomaticNameTakesTheFirstFreeNumber)
{
    TempDir dir;
    EXPECT_EQ(FreeTaskFilePath(dir.path(), "STN_A"), dir.file("STN_A.tsk"));
    WriteFile(dir.file("STN_A.tsk"), "x");
    WriteFile(dir.file("STN_A.tk1"), "x");
    EXPECT_EQ(FreeTaskFilePath(dir.path(), "STN_A"), dir.file("STN_A.tk2"));

    TRondavoState state;
    state.StationName = "STN_A";
    state.TaskDir = dir.path();
    state.TaskList = TwoSetsOfThree();
    ScriptedDialogs dialogs;
    EXPECT_EQ(SaveTaskFile(state, dialogs), dir.file("STN_A.tk2"));
    EXPECT_EQ(LoadListIfExists(dir.file("STN_A.tk2")).size(), 11u);
}

TEST(TaskFile, StationNameEntersThePathAsOneComponent)
{
    TempDir dir;
    EXPECT_EQ(FreeTaskFilePath(dir.path(), "../up"), dir.file(".._up.tsk"));
    EXPECT_EQ(FreeTaskFilePath(dir.path(), "a/b\\c"), dir.file("a_b_c.tsk"));
    EXPECT_EQ(FreeTaskFilePath(dir.path(), ".."), "");
    EXPECT_EQ(FreeTaskFilePath("", "STN_A"), "");
}

TEST(TaskFile, BlocksOfAHandEditedFile)
{
    const struct {
        std::vector<std::string> lines;
        TarrList sets;
    } cases[] = {
        // An empty line between two target lines splits the set there; the second set's
        // first target line stands in the header's place.
        {{"S", "1", "2,0,0", "A,100,1.5,1", "", "B,100,1.5,1", "C,100,1.5,1"},
         {{"2,0,0", "A,100,1.5,1"}, {"B,100,1.5,1", "C,100,1.5,1"}}},
        // A header without targets is dropped.
        {{"S", "1", "0,0,0", "2", "0,0,0", "A,100,1.5,1"}, {{"0,0,0", "A,100,1.5,1"}}},
        // Only a station name: no sets.
        {{"S"}, {}},
        // The last block needs no closing line.
        {{"S", "1", "0,0,0", "A"}, {}},
    };
    for (const auto& c : cases) {
        const auto content = ParseTaskFileLines(c.lines);
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->stationName, "S");
        EXPECT_EQ(content->sets, c.sets);
    }
    EXPECT_FALSE(ParseTaskFileLines({}).has_value());
}

TEST(TaskFile, OpeningKeepsRecordedNamesAndChangesNothingWhenEmpty)
{
    TempDir dir;
    WriteFile(dir.file("t.tsk"), "STN_B\r\n1\r\n2,0,0\r\nQ1,100,1.5,1\r\nQ2,100,1.5,1\r\n");
    WriteFile(dir.file("empty.tsk"), "");

    TRondavoState state;
    state.StationName = "STN_A";
    state.StationPoints = {"STN_A", "P1", "P2"};
    state.TaskList = TwoSetsOfThree();
    state.SetRecords.resize(1);  // recorded ids point at P1 and P2

    EXPECT_FALSE(LoadTaskFile(state, dir.file("empty.tsk")));
    EXPECT_FALSE(LoadTaskFile(state, dir.file("missing.tsk")));
    EXPECT_EQ(state.TaskList, TwoSetsOfThree());
    EXPECT_EQ(state.StationName, "STN_A");

    ASSERT_TRUE(LoadTaskFile(state, dir.file("t.tsk")));
    EXPECT_EQ(state.StationName, "STN_B");
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"STN_B", "P1", "P2"}));
    EXPECT_EQ(state.TaskList.size(), 1u);

    state.SetRecords.clear();
    ASSERT_TRUE(LoadTaskFile(state, dir.file("t.tsk")));
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"STN_B"}));
}

// An editor's byte-order mark is no part of the station name; a file that is there but
// cannot be read (every read fails, as on a failing card) changes nothing and says so.
TEST(TaskFile, AByteOrderMarkIsNothingAndAnUnreadableFileIsTold)
{
    TempDir dir;
    WriteFile(dir.file("t.tsk"), "\xEF\xBB\xBFSTN_B\r\n1\r\n2,0,0\r\nQ1,100,1.5,1\r\n");
    std::filesystem::create_symlink("/proc/self/mem", dir.file("bad.tsk"));
    TRondavoState state;
    state.StationName = "STN_A";
    state.TaskList = TwoSetsOfThree();
    std::string notice = "old";
    EXPECT_FALSE(LoadTaskFile(state, dir.file("bad.tsk"), &notice));
    EXPECT_EQ(notice, "读取任务文件失败！\r" + dir.file("bad.tsk"));
    EXPECT_EQ(state.TaskList, TwoSetsOfThree());
    EXPECT_EQ(state.StationName, "STN_A");

    ASSERT_TRUE(LoadTaskFile(state, dir.file("t.tsk"), &notice));
    EXPECT_EQ(notice, "");
    EXPECT_EQ(state.StationName, "STN_B");
    EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"STN_B"}));
}

TEST(TaskFile, StationNameFromAFileIsRepairedWithANotice)
{
    TempDir dir;
    WriteFile(dir.file("t.tsk"), "STN:A,1\n1\n2,0,0\nQ1,100,1.5,1\n");
    TRondavoState state;
    std::string notice;
    ASSERT_TRUE(LoadTaskFile(state, dir.file("t.tsk"), &notice));
    EXPECT_EQ(state.StationName, "STN_A_1");
    EXPECT_EQ(notice, "测站名含有逗号、冒号或换行，自动改为\rSTN_A_1");
}

TEST(TaskFile, SavingAsksForANameWhenThereIsNone)
{
    TempDir dir;
    TRondavoState state;
    state.StationName = "S";
    state.TaskList = TwoSetsOfThree();
    ScriptedDialogs dialogs;
    dialogs.cancelPath();
    EXPECT_EQ(WriteTaskFile(state, dialogs, ""), "");
    dialogs.choosePath(dir.file("chosen.tsk"));
    EXPECT_EQ(WriteTaskFile(state, dialogs, dir.file("no-such-folder/x.tsk")), dir.file("chosen.tsk"));
    EXPECT_EQ(LoadListIfExists(dir.file("chosen.tsk")).size(), 11u);
    EXPECT_EQ(dialogs.askedCount(), 2u);

    std::string failed;
    dialogs.choosePath(dir.file("no-such-folder/y.tsk"));
    EXPECT_EQ(WriteTaskFile(state, dialogs, "", &failed), "");
    EXPECT_EQ(failed, dir.file("no-such-folder/y.tsk"));
}

// What the task page refuses when typed is refused when a file is opened: the prism height
// "1.5a" of STN_A / 1 / 0,1,1 / P1,111,1.5a,1 once went into the list and a typed run stored
// P1's height difference 1.5 m too high. The file is refused with the set and the row named;
// the list, the station name, the point list and the file stay as they were.
TEST(TaskFile, APrismHeightThatIsNoNumberRefusesTheFile)
{
    const struct {
        const char* bytes;
        const char* refusal;  // empty: opened
    } cases[] = {
        {"STN_A\r\n1\r\n0,1,1\r\nP1,111,1.5a,1\r\n", "第1测回1行棱镜高必须是数字!"},
        {"STN_A\r\n1\r\n0,1,1\r\nP1,111,1.5,1\r\n2\r\n0,1,1\r\nP1,111,1.5,1\r\nP2,111,x,1\r\n",
         "第2测回2行棱镜高必须是数字!"},
        {"STN_A\r\n1\r\n0,1,1\r\nP1,111,1.5,1\r\nP2,111,,1\r\n", ""},
        {"STN_A\r\n1\r\n0,1,1\r\nP1,111,1.5\r\n", ""},  // a short line: no height, read as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TempDir dir;
        const std::string path = dir.file("t.tsk");
        WriteFile(path, c.bytes);
        TRondavoState state;
        state.StationName = "STN_B";
        state.StationPoints = {"STN_B", "Q1"};
        state.TaskList = TwoSetsOfThree();
        std::string notice = "old";
        const bool opened = LoadTaskFile(state, path, &notice);
        EXPECT_EQ(opened, std::string(c.refusal).empty());
        if (opened) {
            EXPECT_EQ(notice, "");
            EXPECT_EQ(state.StationName, "STN_A");
            continue;
        }
        EXPECT_EQ(notice, std::string("任务文件") + c.refusal + "\r" + path);
        EXPECT_EQ(state.TaskList, TwoSetsOfThree());
        EXPECT_EQ(state.StationName, "STN_B");
        EXPECT_EQ(state.StationPoints, (std::vector<std::string>{"STN_B", "Q1"}));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
}
