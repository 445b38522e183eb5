// Station names the files of a run cannot carry: the form of a save's temporary, names that
// are no file name, and names too long for one of the run's files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "foundation/file_replace.h"
#include "measuring/station_name_rule.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;

namespace {

std::string RepeatedText(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(StationNameRule, NamesTheFilesCannotCarry)
{
    // The run's longest name is <name>.tk999999: 9 bytes more than the name.
    const std::string tooLong = StationNameTooLongNotice(246);
    const struct {
        std::string name;
        std::string refusal;
    } cases[] = {
        {"STN_A", ""},
        {"测站1", ""},
        {"a/b", ""},  // becomes the file name a_b
        {".STN_A.tmp", ""},  // a dot file of the user's own, not a temporary
        {".STN_A.save-0123456789abcdef.tmp", StationNameLikeSaveTemp},
        {".测站.save-fedcba9876543210.tmp", StationNameLikeSaveTemp},
        // "备/用" would take the '_' off the station file's extension.
        {".STN_A.save-0123456789abcdef.tmp_", StationNameLikeSaveTemp},
        {".测站.save-fedcba9876543210.tmp_", StationNameLikeSaveTemp},
        {".STN_A.save-0123456789abcdef.tmp__", ""},
        {"STN_A.save-0123456789abcdef.tmp_", ""},
        {".", StationNameNoFileName},
        {"..", StationNameNoFileName},
        {std::string(246, 'A'), ""},
        {std::string(247, 'A'), tooLong},
        {RepeatedText("测", 82), ""},       // 246 bytes
        {RepeatedText("测", 82) + "A", tooLong},
        {RepeatedText("测", 83), tooLong},  // 249 bytes
        {RepeatedText("测", 85), tooLong},  // 255: the station file itself still fits
        {RepeatedText("测", 86), tooLong},  // 258
    };
    for (const auto& c : cases) EXPECT_EQ(StationNameFileRefusal(c.name), c.refusal) << c.name;
    EXPECT_EQ(tooLong, "测站名太长，不能作为文件名：最多246字节（一个汉字占3字节），请改短测站名!");
}

// On the card's file systems (255 bytes a name): every file of the longest name admitted
// is written, by the saver with its temporary, at the largest number; one byte more and
// one of them cannot be.
TEST(StationNameRule, TheLongestNameAdmittedIsWrittenAndOneByteMoreIsNot)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    if (::pathconf(dir.path().c_str(), _PC_NAME_MAX) != static_cast<long>(FileNameMaxBytes))
        GTEST_SKIP() << "the test folder's file system has another limit";

    const std::string longest = RepeatedText("测", 82);  // 246 bytes
    ASSERT_EQ(StationNameFileRefusal(longest), "");
    for (const std::string& name : RunFileNames(longest))
        EXPECT_TRUE(ReplaceFileBytes(dir.file(name), "x")) << name.size();

    const std::string more = longest + "A";
    ASSERT_NE(StationNameFileRefusal(more), "");
    bool refused = false;
    for (const std::string& name : RunFileNames(more)) refused = refused || !ReplaceFileBytes(dir.file(name), "x");
    EXPECT_TRUE(refused);
}

// At "开始": the station file "备/用" would rename into a save temporary's form is refused
// before the instrument is asked anything and before any folder or file is made.
TEST(StationNameRule, TheStartRefusesANameSettingAsideTurnsIntoATemporary)
{
    const std::string name = ".STN_A.save-0123456789abcdef.tmp_";
    const TarrList sets = {{"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"}};
    runtest::RunBench b;
    b.Automatic(sets);
    b.Plan(sets, name);
    b.dialogs.acknowledge(StationNameLikeSaveTemp);
    b.run->btnSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_TRUE(b.station->requests().empty());
    EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
    EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY")));
    EXPECT_EQ(b.dialogs.askedCount(), 1u);
}
