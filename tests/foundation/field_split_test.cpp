#include "foundation/field_split.h"
#include "foundation/field_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/number_text.h"
#include "tests/support/hang_guard.h"
#include "tests/support/unprivileged_child.h"

using Items = std::vector<std::string>;

TEST(FieldSplit, DetectSeparatorTakesTheCandidateOrder) {
    const struct { const char* text; const char* candidates; char expected; } cases[] = {
        {"1.5, 2.5", "", ' '},   // space comes before comma among the candidates
        {"a,b c\nd", "", '\n'},
        {"a,b\tc;d", "", ','},
        {"a\tb;c", "", '\t'},
        {"A;B", "", ';'},
        {"AB", "", ' '},          // none found: the space
        {"", "", ' '},
        {"a;b,c", ";,", ';'},
        {"a;b,c", ",;", ','},
        {"abc", ",;", ' '},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectSeparator(c.text, c.candidates), c.expected) << '"' << c.text << "\" / \"" << c.candidates << '"';
    }
}

TEST(FieldSplit, SplitToList) {
    const struct { std::string text; std::string separator; int minCount; Items expected; } cases[] = {
        {"a,b,", ",", 0, {"a", "b", ""}},     // the empty tail is an item
        {"a,,b", ",", 0, {"a", "", "b"}},
        {"", ",", 0, {""}},
        {",", ",", 0, {"", ""}},
        {" a  b ", " ", 0, {"a", "b"}},        // blanks collapsed first
        {"   ", " ", 0, {""}},
        {"a\tb  c", " ", 0, {"a\tb", "c"}},    // tabs are not blanks here
        {" a b ", ",", 0, {" a b "}},          // no comma: the whole text, blanks kept
        {"1, 2", ",", 0, {"1", " 2"}},         // items are not trimmed
        {"a", ",", 3, {"a", "", ""}},
        {"a,b,c,d", ",", 2, {"a", "b", "c", "d"}},
        {"a,b", "", 5, {"a,b"}},               // empty separator: one item, no padding
        {"a::b::", "::", 0, {"a", "b", ""}},
        {"a,b\r", ",", 0, {"a", "b\r"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitToList(c.text, c.separator, c.minCount), c.expected)
            << '"' << c.text << "\" at \"" << c.separator << "\" min " << c.minCount;
    }
    EXPECT_EQ(SplitToList("x,y", ',', 0), (Items{"x", "y"}));
}

TEST(FieldSplit, SplitAuto) {
    const Items comma = SplitAuto("1.5, 2.5");
    ASSERT_EQ(comma, (Items{"1.5,", "2.5"}));
    EXPECT_EQ(StrToFloatSafe(comma[0]), 0.0);

    EXPECT_EQ(SplitAuto("l1\r\nl2\r\n"), (Items{"l1\r", "l2\r", ""}));
    EXPECT_EQ(SplitAuto("A;B"), (Items{"A", "B"}));
    EXPECT_EQ(SplitAuto("AB"), (Items{"AB"}));
    EXPECT_EQ(SplitAuto("AB", 3), (Items{"AB", "", ""}));
}

TEST(FieldSplit, CollapseSpaces) {
    EXPECT_EQ(CollapseSpaces("  a   b\t\tc  \r\n"), "a b\t\tc");
    EXPECT_EQ(CollapseSpaces(""), "");
    EXPECT_EQ(CollapseSpaces("\t\r\n"), "");
}

TEST(FieldSplit, TtxtElmorFields) {
    const TtxtElmor line("10,20.5,x", ",");
    EXPECT_EQ(line.Count(), 3);
    EXPECT_EQ(line.Item(0), "10");
    EXPECT_EQ(line.ItemFloat(1), 20.5);
    EXPECT_EQ(line.ItemFloat(2), 0.0);
    // Past the end: empty text and 0, never a crash.
    EXPECT_EQ(line.Item(3), "");
    EXPECT_EQ(line.Item(-1), "");
    EXPECT_EQ(line.ItemFloat(3), 0.0);
    EXPECT_EQ(line.ItemFloat(-1), 0.0);

    const TtxtElmor detected("P1  100.5 200.25");
    ASSERT_EQ(detected.Count(), 3);
    EXPECT_EQ(detected.Item(0), "P1");
    EXPECT_EQ(detected.ItemFloat(2), 200.25);

    const TtxtElmor empty("", "");
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Item(0), "");

    EXPECT_EQ(TtxtElmor("a;b", ';').Count(), 2);
}

TEST(FieldSplit, SplitLines) {
    const struct { std::string text; Items expected; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},          // a final line end makes no empty line
        {"a\rb\r", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"\xEF\xBB\xBFx,1\r\n", {"\xEF\xBB\xBFx,1"}},  // bytes kept, a BOM too
        {"点名,1\n", {"点名,1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.expected) << '"' << c.text << '"';
}

class LineFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "foundation_lines_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    std::filesystem::path dir_;
};

TEST_F(LineFileTest, LoadListIfExistsAndReadFileLine) {
    const std::string file = Write("lines.txt", "x,1\r\ny\rz\n");
    EXPECT_EQ(LoadListIfExists(file), (Items{"x,1", "y", "z"}));
    EXPECT_EQ(ReadFileLine(file, 0), "x,1");
    EXPECT_EQ(ReadFileLine(file, 2), "z");
    EXPECT_EQ(ReadFileLine(file, 3), "");
    EXPECT_EQ(ReadFileLine(file, -1), "");

    const std::string missing = (dir_ / "none.txt").string();
    EXPECT_TRUE(LoadListIfExists(missing).empty());
    EXPECT_EQ(ReadFileLine(missing, 0), "");

    EXPECT_TRUE(LoadListIfExists(Write("empty.txt", "")).empty());
    EXPECT_TRUE(LoadListIfExists(dir_.string()).empty());  // a folder is no file
}

// A file written back must never be built from one that was there but not read: the
// reader tells the two apart, also when the open works and a read fails.
TEST_F(LineFileTest, ReadLinesFileTellsAMissingFileFromAnUnreadableOne) {
    const std::string plain = Write("plain.txt", "x,1\r\ny\n");
    std::filesystem::create_directory(dir_ / "folder");
    std::filesystem::create_symlink(dir_ / "gone.txt", dir_ / "dangling");
    const struct { std::string path; TFileRead state; Items lines; } cases[] = {
        {plain, TFileRead::Read, {"x,1", "y"}},
        {Write("empty.txt", ""), TFileRead::Read, {}},
        {(dir_ / "none.txt").string(), TFileRead::Missing, {}},
        {(dir_ / "no" / "folder.txt").string(), TFileRead::Missing, {}},
        {plain + "/x", TFileRead::Missing, {}},  // a file where a folder should be
        {(dir_ / "dangling").string(), TFileRead::Missing, {}},
        {"", TFileRead::Missing, {}},
        {(dir_ / "folder").string(), TFileRead::Unreadable, {}},
        // Opens, then every read fails with EIO (nothing is mapped at address 0), as a
        // failing card's reads do.
        {"/proc/self/mem", TFileRead::Unreadable, {}},
    };
    for (const auto& c : cases) {
        const TFileLines read = ReadLinesFile(c.path);
        EXPECT_EQ(read.state, c.state) << c.path;
        EXPECT_EQ(read.lines, c.lines) << c.path;
        EXPECT_EQ(LoadListIfExists(c.path), c.lines) << c.path;
    }
}

// A file that cannot be read at once is passed over as unreadable, never waited for: a pipe
// with no writer (an ordinary open waits for one), a link to it, a device. Nothing is read
// from any of them.
TEST_F(LineFileTest, AFileThatCannotBeReadAtOnceIsPassedOver) {
    const std::string pipe = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, dir_ / "to-pipe");
    for (const std::string& path : {pipe, (dir_ / "to-pipe").string(), std::string("/dev/null")}) {
        TFileLines read;
        {
            HangGuard guard(path + " read", std::chrono::seconds(5), [&] { return FreePipeReader(pipe); });
            read = ReadLinesFile(path);
            EXPECT_FALSE(guard.Fired()) << path << ": the read waited for a writer";
        }
        EXPECT_EQ(read.state, TFileRead::Unreadable) << path;
        EXPECT_TRUE(read.lines.empty()) << path;
    }
}

// A pseudo file that looks regular and whose read waits for data: /proc/kmsg waits for the
// next kernel message. As root it opens, as a plain user it is refused (and the test has
// nothing to show). Messages already waiting would be taken from the system's log: then the
// test does not run either.
TEST(LineFileWait, APseudoFileWhoseReadWouldWaitIsPassedOver) {
    const char* const kmsg = "/proc/kmsg";
    const int fd = ::open(kmsg, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << kmsg << " cannot be opened by this user";
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, 0);
    ::close(fd);
    if (ready != 0) GTEST_SKIP() << kmsg << " has messages waiting";

    // A read that waits cannot be stopped: it is left to its thread, which ends with the program.
    auto state = std::make_shared<std::promise<TFileRead>>();
    std::future<TFileRead> done = state->get_future();
    std::thread([state, kmsg] { state->set_value(ReadLinesFile(kmsg).state); }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read waited for a message";
    EXPECT_EQ(done.get(), TFileRead::Unreadable);
}

// A Windows editor's byte-order mark in front of a file is nothing; one anywhere else is
// text. Every reader of the program's files goes through this one loader.
TEST_F(LineFileTest, ALeadingByteOrderMarkIsNothing) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct { std::string bytes; Items lines; } cases[] = {
        {bom + "*STN_A\r\nCONTROL\r\n", {"*STN_A", "CONTROL"}},
        {bom, {}},
        {bom + "\r\n", {""}},
        {"a\r\n" + bom + "b\r\n", {"a", bom + "b"}},
        {bom + bom + "a", {bom + "a"}},  // only the one mark is taken
        {"\xEF\xBB" "a", {"\xEF\xBB" "a"}},
    };
    for (const auto& c : cases) {
        const std::string file = Write("bom.txt", c.bytes);
        EXPECT_EQ(ReadLinesFile(file).lines, c.lines);
        EXPECT_EQ(LoadListIfExists(file), c.lines);
        EXPECT_EQ(ReadFileLine(file, 0), c.lines.empty() ? "" : c.lines[0]);
    }
    // Written back without it.
    const std::string file = Write("bom.txt", bom + "a\r\n");
    ASSERT_TRUE(WriteLinesFile(file, LoadListIfExists(file)));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "a\r\n");
}

// Permission is the other way a file is there but unreadable; root reads everything, so
// the reader runs as a plain user.
TEST_F(LineFileTest, AFileThatMayNotBeReadIsUnreadable) {
    const std::string file = Write("COORDLIB.TXT", "a\r\n");
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chown(file.c_str(), PlainUserId(), PlainGroupId()), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    const int code = RunAsUnprivilegedUser([&] {
        const TFileLines read = ReadLinesFile(file);
        return (read.state == TFileRead::Unreadable ? 0 : 1) | (read.lines.empty() ? 0 : 2) |
               (ReadLinesFile(file + ".none").state == TFileRead::Missing ? 0 : 4);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LineFileTest, WriteLinesFileEndsEveryLineWithCrLf) {
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string file = Write("out.txt", "old\nlines\nmore\n");
    ASSERT_TRUE(WriteLinesFile(file, {"x,1", "", "点名"}));
    EXPECT_EQ(bytesOf(file), "x,1\r\n\r\n点名\r\n");  // the old content is replaced, not kept
    EXPECT_EQ(LoadListIfExists(file), (Items{"x,1", "", "点名"}));

    ASSERT_TRUE(WriteLinesFile(file, {}));
    EXPECT_EQ(bytesOf(file), "");

    EXPECT_FALSE(WriteLinesFile((dir_ / "no" / "such" / "folder.txt").string(), {"x"}));
    EXPECT_FALSE(WriteLinesFile(dir_.string(), {"x"}));  // a folder is no file
}

namespace {
// The splitter as it was before it handed out views: collapse, then cut.
std::vector<std::string> SplitByCopies(std::string_view text, std::string_view separator, int minCount) {
    if (separator.empty()) return {std::string(text)};
    std::string collapsed;
    if (separator == " ") {
        collapsed = CollapseSpaces(text);
        text = collapsed;
    }
    std::vector<std::string> items;
    for (;;) {
        const std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            items.emplace_back(text);
            break;
        }
        items.emplace_back(text.substr(0, p));
        text.remove_prefix(p + separator.size());
    }
    if (minCount > 0 && items.size() < static_cast<std::size_t>(minCount)) items.resize(static_cast<std::size_t>(minCount));
    return items;
}
}  // namespace

TEST(SplitToViews, SameItemsAsSplittingCopies) {
    std::mt19937 rng(5);
    const char alphabet[] = {'a', 'b', ' ', ' ', ',', '\t', ';', '\n', '\r', ':'};
    std::vector<std::string_view> views;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int len = static_cast<int>(rng() % 12);
        for (int k = 0; k < len; ++k) text.push_back(alphabet[rng() % sizeof alphabet]);
        for (std::string_view sep : {" ", ",", "\t", ":", "", ", "}) {
            const int minCount = static_cast<int>(rng() % 5);
            SplitToViews(text, sep, minCount, views);
            const std::vector<std::string> expected = SplitByCopies(text, sep, minCount);
            ASSERT_EQ(std::vector<std::string>(views.begin(), views.end()), expected)
                << "text \"" << text << "\" separator \"" << sep << "\"";
            ASSERT_EQ(SplitToList(text, sep, minCount), expected);
        }
    }
}

// A repaired field or name reads back as one field of its comma line (and a name as one
// item of its "id:name" list); nothing else of the text changes.
TEST(FieldText, RepairedTextsKeepTheirFields) {
    const struct {
        const char* text;
        const char* field;
        const char* name;
        bool changed;
    } cases[] = {
        {"甲,乙", "甲_乙", "甲_乙", true},     {"1,6", "1_6", "1_6", true},
        {"x\r\ny", "x__y", "x__y", true},   {"P1:a", "P1:a", "P1_a", true},
        {"P 1.5", "P 1.5", "P 1.5", false}, {"", "", "", false},
        {"甲，乙", "甲，乙", "甲，乙", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool changed = false;
        EXPECT_EQ(RepairFieldText(c.text), c.field);
        EXPECT_EQ(RepairNameText(c.text, &changed), c.name);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(SplitToList(std::string("a,") + RepairNameText(c.text) + ",b", ',').size(), 3u);
    }
}
