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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/field_split.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_child.h"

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

// Two program instances saving one file, both stopped by the same dying battery.
TEST(FileReplace, SaversKilledTogetherLeaveOneWholeText) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("STN_A");
    const std::vector<std::string> texts = {CrLfText(MarkedLines('a', 1500)), CrLfText(MarkedLines('b', 400)),
                                            CrLfText(MarkedLines('c', 900))};
    ASSERT_TRUE(ReplaceFileBytes(file, texts[0]));
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    for (int k = 0; k < 30; ++k) {
        pid_t pids[2] = {};
        for (int s = 0; s < 2; ++s) {
            pids[s] = ::fork();
            ASSERT_GE(pids[s], 0);
            if (pids[s] == 0) {
                for (;;) ReplaceFileBytes(file, texts[1 + s]);
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        for (const pid_t pid : pids) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids) ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
        const std::string now = BytesOf(file);
        ASSERT_NE(std::find(texts.begin(), texts.end(), now), texts.end()) << "kill " << k << " left " << now.size() << " bytes";
    }
    // Their temporaries are no one's now: the next save takes them away.
    ASSERT_TRUE(ReplaceFileBytes(file, texts[0]));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"STN_A"});
}

// A session started with sudo must not hand the user's files to root: the new file gets
// the old one's owner, group and mode. Where this user may not give them (another user's
// group-writable file, a group the user is not in), the file is written in place instead.
// Only root can set up those files, and save as root; a plain user's own file, and one in
// another of its groups where it has one, keep their group and mode whoever runs the tests.
TEST(FileReplace, ASaveKeepsTheOwnerGroupAndMode) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const uid_t user = PlainUserId();
    const gid_t group = PlainGroupId();
    struct Case {
        std::string name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        bool byRoot;     // else saved by the plain user
        bool needsRoot;  // to be set up
    };
    std::vector<Case> cases = {
        {"SVYPARAMS.TXT", user, group, 0640, true, true},
        {"instParam.txt", user, 0, 0604, true, true},
        {"INSTLIB.TXT", user, group, 04750, true, true},   // the set-id bit outlives the new owner
        {"COORDLIB.TXT", 65533, group, 0660, false, true},  // another user's, group-writable
        {"STN_A", user, 0, 0666, false, true},              // a group the user is not in
        {"STN_B", user, group, 0600, false, false},         // the user's own: replaced as usual
    };
    // Another of the plain user's groups (root's stand-in has no further groups).
    if (!RunningAsRoot()) {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != group) {
                cases.push_back({"STN_D", user, groups[i], 0660, false, false});
                break;
            }
    }
    std::erase_if(cases, [](const Case& c) { return c.needsRoot && !RunningAsRoot(); });
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteLinesFile(dir.file(c.name), {"old"}));
        ASSERT_EQ(::chown(dir.file(c.name).c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(dir.file(c.name).c_str(), c.mode), 0);
    }
    for (const Case& c : cases)
        if (c.byRoot) {
            EXPECT_TRUE(WriteLinesFile(dir.file(c.name), {"new", c.name})) << c.name;
        }
    const int code = RunAsUnprivilegedUser([&] {
        int wrong = 0;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (!cases[i].byRoot && !WriteLinesFile(dir.file(cases[i].name), {"new", cases[i].name})) wrong |= 1 << i;
        return wrong;
    });
    EXPECT_EQ(code, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(c.name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(BytesOf(dir.file(c.name)), "new\r\n" + c.name + "\r\n");
    }
    EXPECT_EQ(Entries(dir.path()).size(), cases.size());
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
    const auto isHex = [](const std::string& t) {
        return t.size() == 16 && t.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    const std::string targets[] = {"/p/SURVEY/STN_A", "/p/SVYBAK/20240506/1_STN_A/STN_A.B12", "/p/SURVEY/STN_A._",
                                   "/p/SURVEY/STN_A.~", "COORDLIB.TXT", "/prog/BAKHIST.TXT", "/p/SURVEY/.STN_A.tmp"};
    for (const std::string& target : targets) {
        const std::string name = target.substr(target.rfind('/') + 1);
        const std::string temp = ReplacementTempName(target);
        SCOPED_TRACE(temp);
        const std::string head = "." + name + ".save-";
        ASSERT_EQ(temp.compare(0, head.size(), head), 0);
        ASSERT_EQ(temp.size(), head.size() + 16 + 4);
        EXPECT_TRUE(isHex(temp.substr(head.size(), 16)));
        EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
        EXPECT_TRUE(IsReplacementTempName(temp));
        EXPECT_TRUE(IsReplacementTempName("/p/SURVEY/" + temp));
        // A name of its own for every save.
        EXPECT_NE(ReplacementTempName(target), temp);
    }
    // Only that form: a user's dot files, ".tmp" ones too, are data.
    for (const char* name : {"STN_A", "STN_A.tmp", ".tmp", ".STN_A", ".STN_A.tm", "STN_A.B1", "/p/.SURVEY/STN_A",
                             ".STN_A.tmp", ".STN_A.TMP", ".COORDLIB.TXT.tmp", ".STN_A.save-.tmp",
                             ".STN_A.save-0123456789abcdeg.tmp", ".STN_A.save-0123456789ABCDEF.tmp",
                             ".STN_A.save-0123456789abcde.tmp", ".STN_A.save-0123456789abcdef.TMP",
                             ".save-0123456789abcdef.tmp", "STN_A.save-0123456789abcdef.tmp"})
        EXPECT_FALSE(IsReplacementTempName(name)) << name;

    // A long name is cut to fit one file name, never inside a character.
    std::string longName;
    while (longName.size() < 260) longName += "测站";
    const std::string temp = ReplacementTempName("/p/SURVEY/" + longName);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_GT(temp.size(), 250u);
    EXPECT_TRUE(IsReplacementTempName(temp));
    const std::size_t kept = temp.size() - 1 - 6 - 16 - 4;
    EXPECT_EQ(longName.compare(0, kept, temp, 1, kept), 0);
    EXPECT_EQ(kept % 3, 0u);  // whole three-byte characters
}

// A station may be named ".STN_A.tmp", and other dot files may sit beside a file: a save
// removes none of them, only its own kind's leftovers that no live save holds.
TEST(FileReplace, ASaveRemovesNoFileButItsOwnUnheldLeftovers) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir.file("STN_A");
    const std::vector<std::string> userFiles = {".STN_A.tmp", ".STN_A.TMP", ".STN_A.save-.tmp", ".STN_A"};
    for (const std::string& name : userFiles) std::ofstream(dir.file(name)) << "*" << name << "\r\nCONTROL\r\n";
    const std::string left = dir.file(ReplacementTempName(file));
    std::ofstream(left) << "cut";
    const std::string held = dir.file(ReplacementTempName(file));
    std::ofstream(held) << "being written";
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);  // as a save running elsewhere holds it

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteLinesFile(file, MarkedLines('a', 10 + i)));
    EXPECT_EQ(BytesOf(file), CrLfText(MarkedLines('a', 12)));
    for (const std::string& name : userFiles) EXPECT_EQ(BytesOf(dir.file(name)), "*" + name + "\r\nCONTROL\r\n");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(BytesOf(held), "being written");

    ::close(holder);
    ASSERT_TRUE(WriteLinesFile(file, MarkedLines('b', 1)));
    EXPECT_FALSE(fs::exists(held));
    std::vector<std::string> expected = userFiles;
    expected.push_back("STN_A");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
}

// Two or three program instances on one folder: every save that says so has put its whole
// text in place, and whoever reads the file meanwhile gets one whole text. Small texts
// meet the most races between the savers' steps, large ones the longest writes.
TEST(FileReplace, SaversAtOnceLeaveAndShowOnlyWholeTexts) {
    const struct { int lines; int saves; } cases[] = {{100, 200}, {40000, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string file = dir.file("COORDLIB.TXT");
        const std::vector<std::string> texts = {CrLfText(MarkedLines('a', c.lines)),
                                                CrLfText(MarkedLines('b', c.lines * 3 / 4)),
                                                CrLfText(MarkedLines('c', c.lines * 5 / 4))};
        ASSERT_TRUE(ReplaceFileBytes(file, texts[0]));
        const auto whole = [&](const std::string& now) {
            return std::find(texts.begin(), texts.end(), now) != texts.end();
        };

        std::vector<pid_t> savers;
        for (const std::string& text : texts) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Each saver also reads right after its save, when a stolen temporary shows.
                int faults = 0;
                for (int i = 0; i < c.saves; ++i) {
                    if (!ReplaceFileBytes(file, text)) ++faults;
                    if (!whole(BytesOf(file))) ++faults;
                }
                ::_exit(std::min(faults, 99));
            }
            savers.push_back(pid);
        }
        int reads = 0;
        int cut = 0;
        std::vector<int> faults(savers.size(), -1);
        for (std::size_t running = savers.size(); running > 0;) {
            ++reads;
            if (!whole(BytesOf(file))) ++cut;
            for (std::size_t k = 0; k < savers.size(); ++k) {
                int status = 0;
                if (faults[k] >= 0 || ::waitpid(savers[k], &status, WNOHANG) != savers[k]) continue;
                faults[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
                --running;
            }
        }
        EXPECT_EQ(cut, 0) << "of " << reads << " reads";
        // Per saver: saves that failed and reads of a cut text.
        EXPECT_EQ(faults, std::vector<int>(savers.size(), 0));
        EXPECT_TRUE(whole(BytesOf(file)));
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"COORDLIB.TXT"});
    }
}

// A process looks for leftovers in a folder at its first save there and then wherever they
// may have come since: while a live save held one, or in a folder that is not the one it
// saved in. Whichever file's save was cut, its leftover goes; a held one stays until its
// save is gone. (A folder changed by others is the kill tests' case.)
TEST(FileReplace, ALeftoverOfAnyFileGoesOnceNoSaveHoldsIt) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string folder = dir.file("SURVEY");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string a = dir.file("SURVEY/STN_A");
    const std::string b = dir.file("SURVEY/STN_B");
    const auto leftover = [&](const std::string& in, const std::string& of) {
        const std::string path = (fs::path(in) / ReplacementTempName(of)).string();
        std::ofstream(path) << "cut";
        return path;
    };
    // Another station's save cut, and one that a save elsewhere still writes.
    const std::string cut = leftover(folder, b);
    const std::string held = leftover(folder, b);
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(WriteLinesFile(a, {"a0"}));
    EXPECT_FALSE(fs::exists(cut));
    ASSERT_TRUE(WriteLinesFile(b, {"b0"}));
    ASSERT_TRUE(WriteLinesFile(a, {"a1"}));
    EXPECT_EQ(BytesOf(held), "cut");
    EXPECT_EQ(Entries(folder).size(), 3u);
    // That save gone, with the folder as this process left it: the next save takes it.
    ::close(holder);
    ASSERT_TRUE(WriteLinesFile(a, {"a2"}));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"STN_A", "STN_B"}));

    // Another folder put in its place under the same name, a leftover in it.
    const std::string other = dir.file("SURVEY.NEW");
    ASSERT_TRUE(fs::create_directory(other));
    leftover(other, a);
    fs::remove_all(folder);
    fs::rename(other, folder);
    ASSERT_TRUE(WriteLinesFile(a, {"a3"}));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"STN_A"});
    EXPECT_EQ(BytesOf(a), "a3\r\n");
}
