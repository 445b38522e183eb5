// Saving the current station: free numbered names in SURVEY, the program folder as the
// project when none is chosen, and station names that cannot be a file name.

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "measuring/station_save.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;

namespace {

// Gives the state one set with a single target, so a save has data to write; ProjectDir is left
// unset so each test decides whether the program folder has to stand in for it.
void StationWithOneSet(TRondavoState& s, const std::string& programDir)
{
    s.ProgramDir = programDir;
    s.StationName = "STN_A";
    s.StationPoints = {"STN_A", "P1"};
    Tgeneral1Set set;
    set.targets.push_back(NewTargetRecord(1, 1, 0, 0, 1.5));
    s.SetRecords.push_back(set);
}

}  // namespace

TEST(StationSave, NumberedNamesAndTheProgramFolderAsProject)
{
    TempDir program;
    TRondavoState s;
    StationWithOneSet(s, program.path());
    const TstnHeader header = BuildStationHeader(nullptr, TStationPageTexts{"obs", "rec", "晴", "STN_A"});
    const double now = EncodeDateTime(2024, 3, 5, 9, 7);

    bool changed = false;
    // On the first save ProjectDir is empty, so it is filled from the program folder and changed
    // comes back true; on the second it is already set and changed is false.
    ASSERT_TRUE(SaveStationData(s, header, "STN_A", now, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.ProjectDir, program.path());
    EXPECT_EQ(s.CurrentStationFile, program.file("SURVEY/STN_A"));
    EXPECT_EQ(s.DataSaved, 1);
    // SURVEY/STN_A now exists, so the next free name is STN_A.1, and that file still starts with
    // the station line "*STN_A".
    ASSERT_TRUE(SaveStationData(s, header, "STN_A", now, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.CurrentStationFile, program.file("SURVEY/STN_A.1"));
    EXPECT_EQ(LoadListIfExists(s.CurrentStationFile).front(), "*STN_A");

    // A name with an extension numbers after it.
    s.StationName = "B.X";
    EXPECT_EQ(StationFilePath(s, 0, "", "", now), program.file("SURVEY/B.X"));
    ASSERT_TRUE(SaveStationData(s, header, "", now));
    // Once B.X exists the number is joined straight onto it with no dot (B.X1), unlike STN_A,
    // which took ".1".
    EXPECT_EQ(StationFilePath(s, 0, "", "", now), program.file("SURVEY/B.X1"));
}

TEST(StationSave, NameFallbacksAndUnsafeNames)
{
    TempDir program;
    TRondavoState s;
    StationWithOneSet(s, program.path());
    s.ProjectDir = program.path();
    const double now = EncodeDateTime(2024, 3, 5, 9, 7);
    const std::string survey = program.file("SURVEY");
    const struct {
        std::string station;
        std::string edit;
        std::string file;
    } cases[] = {
        {"", " EDIT ", "EDIT"},
        {"", "", "20240305"},
        {"../../etc", "", ".._.._etc"},
        {"..", "", "20240305"},
        {"a\\b", "", "a_b"},
    };
    // An edit text is trimmed before use; with neither a station name nor an edit text, or with
    // "..", the date 20240305 names the file; '/' and '\' become '_'.
    for (const auto& c : cases) {
        s.StationName = c.station;
        const std::string path = StationFilePath(s, 0, "", c.edit, now);
        EXPECT_EQ(path, survey + "/" + c.file) << c.station;
        // However the name was formed, the file sits directly in SURVEY.
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), survey);
    }
    s.StationName = "S";
    // A nonzero second argument becomes the extension, here ".~".
    EXPECT_EQ(StationFilePath(s, '~', "", "", now), survey + "/S.~");
}

TEST(StationSave, FailedWriteLeavesDataUnsaved)
{
    TRondavoState s;
    StationWithOneSet(s, "");
    s.DataSaved = 1;
    s.CurrentStationFile = "/earlier";
    // With an empty program folder and no project folder the save fails; DataSaved drops to 0
    // while the earlier file name is kept.
    EXPECT_FALSE(SaveStationData(s, TstnHeader{}, "", 45000.0));
    EXPECT_EQ(s.DataSaved, 0);
    EXPECT_EQ(s.CurrentStationFile, "/earlier");
    EXPECT_TRUE(s.ProjectDir.empty());
}
