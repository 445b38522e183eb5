#include "foundation/field_split.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "foundation/number_text.h"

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
