// Whole-file saves: a save that stops anywhere (a full card, a killed process) leaves the old
// text or the new one, never an empty or cut file; a new file that could not be written
// leaves nothing; permission bits and symbolic links stay.

#include "foundation/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/field_split.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace file_replace_test {

std::string BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// count lines of a station-file-like width, each naming its mark and number.
std::vector<std::string> MarkedLines(char mark, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::string(1, mark) + std::to_string(i) + ",123.45670,1.50000,20.0,1013.2,0.0000");
    return lines;
}

std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace file_replace_test

using namespace file_replace_test;

TEST(FileReplace, ASaveThatStopsAnywhereKeepsTheOldFileByteForByte) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("STN_A");
    const std::vector<std::string> oldLines = MarkedLines('o', 40);
    ASSERT_TRUE(WriteLinesFile(file, oldLines));
    const std::string oldText = BytesOf(file);
    const std::vector<std::string> newLines = MarkedLines('n', 300);
    const rlim_t size = CrLfText(newLines).size();

    // Cut before the first byte, after one, in the middle, one byte short.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, size / 2, size - 1}) {
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(WriteLinesFile(file, newLines)) << "limit " << limit;
            EXPECT_FALSE(WriteLinesFile(dir.file("NEW.B1"), newLines)) << "limit " << limit;
        }
        EXPECT_EQ(BytesOf(file), oldText) << "limit " << limit;
        // No temporary, and no new file cut or empty.
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"STN_A"}) << "limit " << limit;
    }
    {
        FileSizeLimit exact(size);
        ASSERT_TRUE(exact.ok());
        EXPECT_TRUE(WriteLinesFile(file, newLines));
    }
    EXPECT_EQ(BytesOf(file), CrLfText(newLines));

    // A folder in the target's place: refused, nothing left beside it.
    fs::create_directory(dir.file("DIR"));
    EXPECT_FALSE(WriteLinesFile(dir.file("DIR"), newLines));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"DIR", "STN_A"}));
}

// Saves repeated in a child killed at random moments, as a dying battery would stop them.
TEST(FileReplace, AKilledSaveLeavesTheOldOrTheNewTextWhole) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("STN_A");
    const std::vector<std::string> a = MarkedLines('a', 1500);
    const std::vector<std::string> b = MarkedLines('b', 400);
    const std::string textA = CrLfText(a);
    const std::string textB = CrLfText(b);
    ASSERT_TRUE(WriteLinesFile(file, a));

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    for (int k = 0; k < 40; ++k) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i) WriteLinesFile(file, i % 2 == 0 ? b : a);
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string now = BytesOf(file);
        ASSERT_TRUE(now == textA || now == textB) << "kill " << k << " left " << now.size() << " bytes";
    }

    // A temporary the last kill may have left goes with the next save.
    std::ofstream(dir.file(ReplacementTempName(file))) << "a";
    ASSERT_TRUE(WriteLinesFile(file, b));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"STN_A"});
    EXPECT_EQ(BytesOf(file), textB);
}

TEST(FileReplace, PermissionBitsAndSymbolicLinksStay) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("INSTLIB.TXT");
    ASSERT_TRUE(WriteLinesFile(file, {"old"}));
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    ASSERT_TRUE(WriteLinesFile(file, {"new"}));
    EXPECT_EQ(ModeOf(file), 0604u);
    EXPECT_EQ(BytesOf(file), "new\r\n");

    // A relative link into another folder: the file it points at is replaced there.
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/COORDLIB.TXT");
    ASSERT_TRUE(WriteLinesFile(real, {"old"}));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink("real/COORDLIB.TXT", dir.file("LINK"));
    ASSERT_TRUE(WriteLinesFile(dir.file("LINK"), {"through", "the link"}));
    EXPECT_TRUE(fs::is_symlink(dir.file("LINK")));
    EXPECT_EQ(fs::read_symlink(dir.file("LINK")), "real/COORDLIB.TXT");
    EXPECT_EQ(BytesOf(real), "through\r\nthe link\r\n");
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(Entries(dir.file("real")), std::vector<std::string>{"COORDLIB.TXT"});

    // A link to a missing file makes that file, as writing through it always did.
    fs::create_symlink(dir.file("real/NEW.TXT"), dir.file("DANGLING"));
    ASSERT_TRUE(WriteLinesFile(dir.file("DANGLING"), {"made"}));
    EXPECT_TRUE(fs::is_symlink(dir.file("DANGLING")));
    EXPECT_EQ(BytesOf(dir.file("real/NEW.TXT")), "made\r\n");

    // A loop of links leads nowhere.
    fs::create_symlink("L2", dir.file("L1"));
    fs::create_symlink("L1", dir.file("L2"));
    EXPECT_FALSE(WriteLinesFile(dir.file("L1"), {"x"}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"DANGLING", "INSTLIB.TXT", "L1", "L2", "LINK", "real"}));
}

// What a plain user meets (root passes every permission): a read-only file stays unwritten
// as before, and a folder that takes no new file still has its writable files saved in place.
TEST(FileReplace, ReadOnlyFilesAndClosedFoldersAsBefore) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir.file("closed"));
    fs::create_directory(dir.file("open"));
    ASSERT_TRUE(WriteLinesFile(dir.file("closed/SVYPARAMS.TXT"), {"old"}));
    ASSERT_TRUE(WriteLinesFile(dir.file("open/RO.TXT"), {"old"}));
    ASSERT_EQ(::chmod(dir.file("closed/SVYPARAMS.TXT").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.file("open/RO.TXT").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.file("open").c_str(), 0777), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
        int wrong = 0;
        if (!WriteLinesFile(dir.file("closed/SVYPARAMS.TXT"), {"new"})) wrong |= 2;
        if (WriteLinesFile(dir.file("closed/NEW.TXT"), {"new"})) wrong |= 4;
        if (WriteLinesFile(dir.file("open/RO.TXT"), {"new"})) wrong |= 8;
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(dir.file("closed").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(BytesOf(dir.file("closed/SVYPARAMS.TXT")), "new\r\n");
    EXPECT_EQ(Entries(dir.file("closed")), std::vector<std::string>{"SVYPARAMS.TXT"});
    EXPECT_EQ(BytesOf(dir.file("open/RO.TXT")), "old\r\n");
    EXPECT_EQ(Entries(dir.file("open")), std::vector<std::string>{"RO.TXT"});
}

TEST(FileReplace, TheTemporaryNameIsNoDataName) {
    struct Case {
        std::string target;
        std::string temp;
    };
    const Case cases[] = {
        {"/p/SURVEY/STN_A", ".STN_A.tmp"},
        {"/p/SVYBAK/20240506/1_STN_A/STN_A.B12", ".STN_A.B12.tmp"},
        {"/p/SURVEY/STN_A._", ".STN_A._.tmp"},
        {"/p/SURVEY/STN_A.~", ".STN_A.~.tmp"},
        {"COORDLIB.TXT", ".COORDLIB.TXT.tmp"},
        {"/prog/BAKHIST.TXT", ".BAKHIST.TXT.tmp"},
    };
    for (const Case& c : cases) {
        const std::string temp = ReplacementTempName(c.target);
        EXPECT_EQ(temp, c.temp);
        EXPECT_TRUE(IsReplacementTempName(temp)) << temp;
        EXPECT_TRUE(IsReplacementTempName("/p/SURVEY/" + temp)) << temp;
    }
    for (const char* name : {"STN_A", "STN_A.tmp", ".tmp", ".STN_A", ".STN_A.tm", "STN_A.B1", "/p/.SURVEY/STN_A"})
        EXPECT_FALSE(IsReplacementTempName(name)) << name;
    EXPECT_TRUE(IsReplacementTempName(".STN_A.TMP"));

    // A long name is cut to fit one file name, never inside a character.
    std::string longName;
    while (longName.size() < 260) longName += "测站";
    const std::string temp = ReplacementTempName("/p/SURVEY/" + longName);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(IsReplacementTempName(temp));
    EXPECT_EQ(longName.compare(0, temp.size() - 5, temp, 1, temp.size() - 5), 0);
    EXPECT_EQ((temp.size() - 5) % 3, 0u);  // whole three-byte characters
}
