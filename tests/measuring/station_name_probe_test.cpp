// Station names the project folder's file system cannot hold, found at "开始" by making and
// removing a file of the run's longest name where the run is going to write. A FAT card's
// refused characters cannot be had on the test folder's file system; a name longer than
// the folder takes, and a project folder so deep that the run's longest paths pass the
// system's path limit, are refused by it as the card refuses "?".

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "foundation/file_replace.h"
#include "measuring/station_name_probe.h"
#include "measuring/station_name_rule.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_child.h"

using namespace runtest;
using namespace rondavo;

namespace fs = std::filesystem;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

std::size_t Entries(const std::string& folder)
{
    std::error_code ec;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator()));
}

// A folder inside base whose path is `length` bytes long (or one byte shorter).
std::string FolderOfLength(const std::string& base, std::size_t length)
{
    std::string path = base;
    while (path.size() + 1 < length) path += "/" + std::string(std::min<std::size_t>(200, length - path.size() - 1), 'd');
    std::error_code ec;
    fs::create_directories(path, ec);
    return ec ? std::string() : path;
}

}  // namespace

TEST(StationNameProbe, WhatMakingAFileOfTheNameFinds)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(ProbeFileName(dir.path(), "STN_A.tk999999"), TNameProbe::Held);
    EXPECT_EQ(ProbeFileName(dir.path(), std::string(NAME_MAX + 1, 'A')), TNameProbe::NameRefused);
    EXPECT_EQ(ProbeFileName(dir.path(), ReplacementTempName("STN_A.B999999")), TNameProbe::Held);
    EXPECT_EQ(Entries(dir.path()), 0u);  // nothing left behind

    // A file of the name is there: the folder holds it, and it stays as it is.
    std::ofstream(dir.file("STN_A")) << "older";
    EXPECT_EQ(ProbeFileName(dir.path(), "STN_A"), TNameProbe::Held);
    std::ifstream in(dir.file("STN_A"));
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "older");

    EXPECT_EQ(ProbeFileName(dir.file("missing"), "STN_A"), TNameProbe::FolderRefused);
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

// A folder its user may not write into refuses every name alike: the name is not at fault.
TEST(StationNameProbe, AReadOnlyFolderIsNoFaultOfTheName)
{
    const int code = RunAsUnprivilegedUser([] {
        TempDir dir;
        if (!dir.ok() || ::chmod(dir.path().c_str(), 0500) != 0) return 1;
        int wrong = 0;
        if (ProbeFileName(dir.path(), "STN_A") != TNameProbe::FolderRefused) wrong |= 2;
        if (!StationNameFolderRefusal(dir.path(), "STN_A", RunDay).empty()) wrong |= 4;
        ::chmod(dir.path().c_str(), 0700);
        if (Entries(dir.path()) != 0) wrong |= 8;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

// Probed in SURVEY and the day's backup folder, or where the run would make them: the
// project folder is left as it was, whatever the outcome.
TEST(StationNameProbe, TheRunsFoldersAreProbedAndNoneIsMade)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string project = FolderOfLength(dir.path(), PATH_MAX - 100);
    ASSERT_FALSE(project.empty());
    // The longest paths of STN_A's run fit; the temporary of <name>.tk999999 does not.
    const std::string name(100, 'N');
    EXPECT_EQ(StationNameFolderRefusal(project, "STN_A", RunDay), "");
    EXPECT_EQ(StationNameFolderRefusal(project, name, RunDay), StationNameFolderRefuses);
    EXPECT_EQ(Entries(project), 0u);

    // The folders that are there are the ones probed.
    fs::create_directories(project + "/SURVEY");
    fs::create_directories(project + "/SVYBAK/20240305");
    EXPECT_EQ(StationNameFolderRefusal(project, name, RunDay), StationNameFolderRefuses);
    EXPECT_EQ(StationNameFolderRefusal(project, "STN_A", RunDay), "");
    EXPECT_EQ(Entries(project + "/SURVEY") + Entries(project + "/SVYBAK/20240305"), 0u);
    EXPECT_EQ(StationNameFolderRefusal("", name, RunDay), "");
}

// At "开始" the name the project folder cannot hold is refused with the notice before the
// instrument is asked anything and before any folder or file of the run is made; a name it
// can hold is measured and saved there.
TEST(StationNameProbe, TheStartRefusesANameTheProjectFolderCannotHold)
{
    TempDir deep;
    ASSERT_TRUE(deep.ok());
    const std::string project = FolderOfLength(deep.path(), PATH_MAX - 100);
    ASSERT_FALSE(project.empty());
    const std::string name(100, 'N');
    ASSERT_EQ(StationNameFileRefusal(name), "");
    {
        RunBench b;
        b.Automatic({Set111});
        b.Plan({Set111}, name);
        b.state.ProjectDir = project;
        b.dialogs.acknowledge(StationNameFolderRefuses);
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_TRUE(b.station->requests().empty());
        EXPECT_EQ(Entries(project), 0u);
        EXPECT_EQ(b.dialogs.askedCount(), 1u);
    }
    RunBench b;
    b.Automatic({Set111});
    b.Plan({Set111}, "STN_A");
    b.state.ProjectDir = project;
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.state.DataSaved, 1);
    EXPECT_TRUE(fs::exists(project + "/SURVEY/STN_A"));
    EXPECT_TRUE(fs::exists(project + "/SVYBAK/20240305/1_STN_A/STN_A.B1"));
}

// No project chosen: the run is going to write into the program's folder, so the name is
// probed there, and refused as in a project folder, with nothing made.
TEST(StationNameProbe, WithoutAProjectTheProgramFolderIsProbed)
{
    TempDir deep;
    ASSERT_TRUE(deep.ok());
    const std::string programDir = FolderOfLength(deep.path(), PATH_MAX - 100);
    ASSERT_FALSE(programDir.empty());
    const std::string name(100, 'N');
    RunBench b;
    b.Automatic({Set111});
    b.Plan({Set111}, name);
    b.state.ProjectDir = "";
    b.state.ProgramDir = programDir;
    b.dialogs.acknowledge(StationNameFolderRefuses);
    b.run->btnSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
    EXPECT_TRUE(b.station->requests().empty());
    EXPECT_EQ(Entries(programDir), 0u);
    EXPECT_EQ(b.dialogs.askedCount(), 1u);
    EXPECT_EQ(b.state.ProjectDir, "");
}
