// The check page's there-and-back rows when a station file's result line was edited into
// letters: read as 0 it gave a difference of the whole distance. The file gives no row,
// and it is named with its line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "measuring/there_and_back.h"
#include "records/station_file_reader.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
namespace fs = std::filesystem;

namespace there_and_back_test {

const std::string DataDir = RONDAVO_TEST_DATA "/measuring";

struct Survey {
    Survey()
    {
        survey = dir.file("SURVEY");
        fs::create_directories(survey);
        for (const char* name : {"S1", "A", "A.1", "B"}) fs::copy_file(DataDir + "/project/" + name, survey + "/" + name);
    }
    // Replaces the line beginning with start in the file.
    void Edit(const std::string& file, const std::string& start, const std::string& line) const
    {
        std::vector<std::string> lines = LoadListIfExists(survey + "/" + file);
        for (std::string& l : lines)
            if (l.rfind(start, 0) == 0) l = line;
        ASSERT_TRUE(WriteLinesFile(survey + "/" + file, lines));
    }
    TempDir dir;
    std::string survey;
};

}  // namespace there_and_back_test

using namespace there_and_back_test;

TEST(ThereAndBackReadBack, AStoredFileWithALetterGivesNoRowAndIsNamed)
{
    Survey s;
    s.Edit("A", "S1,", "S1,0.000000,2,92.000000,2,100.0000,2,99.94OO,-3.7922,2");
    const std::vector<std::string> results = LoadStationResults(s.survey + "/S1");
    std::string refused;
    const TThereAndBackRows rows = ThereAndBackRows(results, "S1", s.survey, true, &refused);
    EXPECT_EQ(refused, s.survey + "/A, line 3: \"99.94OO\" is not a valid number for the horizontal distance");
    // A.1 and B still give theirs.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].target, "A");
    EXPECT_EQ(rows[0].other, "99.9390");
    EXPECT_EQ(rows[1].target, "B");

    s.Edit("A", "S1,", "S1,0.000000,2,92.000000,2,100.0000,2,99.9400,-3.7922,2");
    EXPECT_EQ(ThereAndBackRows(results, "S1", s.survey, true, &refused).size(), 3u);
    EXPECT_EQ(refused, "");
}

TEST(ThereAndBackReadBack, TheSavedStationWithALetterGivesNothingAndIsNamed)
{
    Survey s;
    s.Edit("S1", "B,", "B,45.294061,2,90.100050,2,149.9709,2,149.9703,-0.2348,two");
    TRondavoState state;
    state.ProjectDir = s.dir.path();
    state.DataSaved = 1;
    state.CurrentStationFile = s.survey + "/S1";
    std::vector<std::string> results{"old"};
    std::string refused;
    EXPECT_FALSE(CurrentStationResults(state, TstnHeader{}, "S1", 45418.5, results, nullptr, &refused));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(refused, s.survey + "/S1, line 40: \"two\" is not a valid count for the horizontal distance");
}
