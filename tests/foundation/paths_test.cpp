/*
 * Checks the path helpers: joining a folder with names, splitting a path at its last forward slash
 * into name and folder, cutting a base name at the first point, turning any text into a usable
 * file name component, and matching names against masks with * and ?. Each check is a table of
 * cases, so a new edge case is one more row. A fixture builds a scratch folder of five files and
 * one subfolder, so listing is checked against real directory entries, both as a fresh list of
 * names and as full paths appended to an existing list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "foundation/paths.h"

namespace {

using Texts = std::vector<std::string>;

// A trailing slash on the folder or on the name is never doubled, so "/prj/" and "SURVEY" give
// "/prj/SURVEY". An empty last part adds nothing, and an empty folder still yields a leading
// slash.
TEST(Paths, JoinPath)
{
    struct Case {
        const char* dir;
        const char* name;
        const char* sub;
        const char* path;
    };
    const Case cases[] = {
        {"/prj", "SURVEY", "STN_A", "/prj/SURVEY/STN_A"},
        {"/prj/", "SURVEY", "STN_A", "/prj/SURVEY/STN_A"},
        {"/prj", "SVYPARAMS.TXT", "", "/prj/SVYPARAMS.TXT"},
        {"/prj", "SURVEY/", "X", "/prj/SURVEY/X"},
        {"", "SURVEY", "SVYPARAMS.TXT", "/SURVEY/SVYPARAMS.TXT"},  // literal: root
        {"/", "a", "", "/a"},
    };
    // Each case runs with and without the fourth argument set to true, and both forms must give
    // the same path for every row.
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.dir, c.name, c.sub), c.path);
        EXPECT_EQ(JoinPath(c.dir, c.name, c.sub, true), c.path);
    }
}

// The name is whatever follows the last forward slash and the folder is what precedes it. "a/b/"
// therefore has an empty name and folder "a/b". A bare name has an empty folder, and the root
// keeps "/" as its folder.
TEST(Paths, FileNameAndFolderOfAPath)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        {"/p/SURVEY/ST9.TXT", "ST9.TXT", "/p/SURVEY"},
        {"/ST9", "ST9", "/"},
        {"ST9", "ST9", ""},
        {"a/b/", "", "a/b"},
        {"/", "", "/"},
        {"", "", ""},
        {"rel/A.B.TXT", "A.B.TXT", "rel"},
        {"a\\b", "a\\b", ""},  // the backslash is no delimiter here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameWithoutFolder(c.path), c.name) << c.path;
        EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
    }
}

// Only the part after the last slash is cut, at its first point. "A.B.TXT" gives "A", a point in
// the folder as in "dir.d/name" is ignored, and a leading point as in ".hidden" leaves "".
TEST(Paths, FileBaseNameCutsAtTheFirstPoint)
{
    struct Case {
        const char* path;
        const char* base;
    };
    const Case cases[] = {
        {"A.B.TXT", "A"},          {"/prj/SURVEY/STN_A.1", "STN_A"},
        {"/prj/SURVEY/STN_A", "STN_A"}, {"/prj/SURVEY/", ""},
        {".hidden", ""},           {"dir.d/name", "name"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
}

// Each slash, backslash, colon and control character becomes one underscore, and other bytes are
// kept, so Chinese text passes unchanged. For example "t", tab, "ab", CR, LF and DEL give
// "t_ab___": one underscore each for the tab, CR, LF and DEL. A name of only "." or ".." becomes
// empty, while "..." and ".._etc" keep their points.
TEST(Paths, SafeFileNameComponent)
{
    struct Case {
        std::string name;
        std::string safe;
    };
    // The NUL case is built with an explicit length of 3, so the zero byte sits inside the string
    // instead of ending the literal.
    const Case cases[] = {
        {"STN_A", "STN_A"},
        {"测站1", "测站1"},
        {"../etc", ".._etc"},
        {"a/b\\c:d", "a_b_c_d"},
        {std::string("t\tab\r\n") + '\x7f', "t_ab___"},
        {std::string("n\0x", 3), "n_x"},
        {"...", "..."},
        {".", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileNameComponent(c.name), c.safe) << c.name;
}

// Letter case is ignored on both sides, and the mask must cover the whole name: "A.TXT1" fails
// "*.TXT". "*.*" and "STN_A.*" also accept names with no point at all, while "*.B*" needs a point
// followed by B. "?" takes exactly one character, and an empty mask accepts anything.
TEST(Paths, MaskMatching)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        {"STN_A", "*.*", true},     {"STN_A.1", "*.*", true},   {".hidden", "*.*", true},
        {"STN_A", "*", true},       {"STN_A.B1", "*.B*", true}, {"STN_A", "*.B*", false},
        {"stn_a.txt", "*.TXT", true}, {"STN_A.TXT", "*.txt", true}, {"A.TXT1", "*.TXT", false},
        {"STN_A", "STN_A.*", true}, {"STN_B", "STN_A.*", false}, {"A1", "A?", true},
        {"A12", "A?", false},       {"x", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// mkdtemp gives each run its own folder. The ASSERTs in SetUp stop the test before any listing if
// the folder or subfolder could not be made.
class ListFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/foundation_list_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Each temporary stream writes one byte and closes at the end of the statement, so the
        // file exists before the listing runs.
        for (const char* f : {"STN_A", "STN_A.1", "STN_A.B1", ".hidden", "notes.txt"})
            std::ofstream(dir_ + "/" + f) << "x";
        ASSERT_EQ(::mkdir((dir_ + "/SUB").c_str(), 0755), 0);
    }
    // Files are removed before the rmdir calls, because rmdir only deletes empty folders.
    void TearDown() override
    {
        for (const char* f : {"STN_A", "STN_A.1", "STN_A.B1", ".hidden", "notes.txt"})
            std::remove((dir_ + "/" + f).c_str());
        ::rmdir((dir_ + "/SUB").c_str());
        ::rmdir(dir_.c_str());
    }
    // Directory order is unspecified, so listings are sorted before they are compared. The copy is
    // taken by value and the caller's list is left alone.
    static Texts Sorted(Texts t)
    {
        std::sort(t.begin(), t.end());
        return t;
    }
    std::string dir_;
};

// Listings include the hidden file and the SUB folder but never "." or "..". "S*" picks SUB as
// well as the three STN_A files, and "*.TXT" finds "notes.txt" despite the letter case. With
// false, only bare names are returned.
TEST_F(ListFolderTest, MasksSelectFilesAndFolders)
{
    struct Case {
        const char* mask;
        Texts names;
    };
    const Case cases[] = {
        {"*.*", {".hidden", "STN_A", "STN_A.1", "STN_A.B1", "SUB", "notes.txt"}},
        {"*", {".hidden", "STN_A", "STN_A.1", "STN_A.B1", "SUB", "notes.txt"}},
        {"*.B*", {"STN_A.B1"}},
        {"*.TXT", {"notes.txt"}},
        {"S*", {"STN_A", "STN_A.1", "STN_A.B1", "SUB"}},
        {"*.Q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Sorted(ListFolderNew(dir_, c.mask, false)), c.names);
    }
}

// ListFolder appends and leaves "kept" in place. With true it prefixes each entry with the folder
// and a single slash even when the folder already ends in one. A missing folder, or a path that
// names a file, yields nothing.
TEST_F(ListFolderTest, PathPrefixAppendAndMissingFolder)
{
    Texts list{"kept"};
    ListFolder(dir_ + "/", list, "*.B*", true);
    EXPECT_EQ(list, (Texts{"kept", dir_ + "/STN_A.B1"}));
    ListFolder(dir_, list, "SUB", true);
    EXPECT_EQ(list.back(), dir_ + "/SUB");

    Texts none;
    ListFolder(dir_ + "/no_such_folder", none, "*.*", true);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(ListFolderNew(dir_ + "/STN_A", "*.*", false).empty());  // a file, not a folder
}

}  // namespace
