#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "records/backup_restore.h"
#include "records/observation_records.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "tests/records/line_compare.h"
#include "tests/records/scratch_folder.h"

namespace {

using Lines = std::vector<std::string>;

TstnHeader Header() {
    TstnHeader h;
    const char* fields[] = {"CONTROL", "Leica", "TS30", "123456", "281.8", "2903.5", "2.00", "1.00", "OBS", "REC", "晴"};
    for (std::size_t i = 0; i < 11; ++i) h[i] = fields[i];
    return h;
}

// A target with an eccentric prism and target weather unlike the set's: read
// with corrections, its distances and directions would change.
TgeneralSurvey Target(std::int32_t id, double L, double S) {
    TgeneralSurvey r = NewTargetRecord(id, 1, 1, 1, 1.6);
    r.readings[0] = L;
    r.readings[3] = L + 180.0;
    r.readings[1] = 90.0010;
    r.readings[4] = 269.5950;
    r.readings[2] = S;
    r.readings[5] = S + 0.0020;
    r.prismLabel = "P1";
    r.prismCorrection = coor_3{-30.0, 10.0, 0.0};
    r.temperature = 25.0f;
    r.pressure = 1000.0f;
    return r;
}

Tgeneral1Set Set(float instHeight, int ids) {
    Tgeneral1Set s;
    s.instHeight = instHeight;
    s.temperature = 20.0f;
    s.pressure = 1013.0f;
    // The instrument constants of the header, as a reader of the file sees them.
    s.atmosA = 281.8f;
    s.atmosB = 2903.5f;
    s.prismConstant = 2.0f;
    s.ppm = 1.0f;
    s.startTime = EncodeDateTime(2024, 3, 5, 9, 0, 0);
    s.endTime = EncodeDateTime(2024, 3, 5, 9, 20, 30);
    for (int id = 1; id <= ids; ++id) s.targets.push_back(Target(id, 10.0 * id + 0.0012, 100.0 * id + 0.1234));
    return s;
}

// A set backup: station name, point-list lines, the set block.
Lines Backup(const Lines& points, const Tgeneral1Set& set, int k) {
    const Lines file = StationToLines(points, Header(), {});
    Lines out{points[0], file[4]};  // the point list of up to five targets is line 4
    for (const std::string& l : RoundToLines(set, k)) out.push_back(l);
    return out;
}

TEST(BackupRestore, RebuildsTheStationFromItsSetBackupsWithoutCorrectingTwice) {
    ScratchFolder run("SVYBAK/20240305/1_Stn_A");  // the path's letter case is kept
    const Lines older = {"Stn_A", "A", "B"};
    const Lines points = {"Stn_A", "A", "B", "C"};
    const Tgeneral1Set s1 = Set(1.5f, 2), s2 = Set(1.6f, 2), s3 = Set(1.7f, 3);
    run.Write(BackupStationFileName, StationHeaderToLines(Header()));
    run.Write("Stn_A.B2", Backup(older, s2, 1));
    run.Write("Stn_A.B3", Backup(points, s3, 2));
    run.Write("Stn_A.B1", Backup(older, s1, 0));
    // Not set backups: the task file, a lower-case b, a bare B, a folder.
    run.Write("Stn_A.tsk", {"Stn_A", "1"});
    run.Write("Stn_A.b4", Backup(points, Set(9.0f, 1), 3));
    run.Write("Stn_A.B", Backup(points, Set(9.0f, 1), 3));
    run.MakeFolder("OLD.B9");

    TstationReadResult read;
    const Lines restored = RestoreStationFromBackup(run.Path(), &read);
    EXPECT_TRUE(read.ok) << read.message;
    // The readings come back as the instrument gave them; the station values of
    // the result section are computed once, from them.
    EXPECT_TRUE(SameLines(StationToLines(points, Header(), {s1, s2, s3}), restored));
}

TEST(BackupRestore, SetsFollowTheirNumbersReadFromAtMostTwoDigits) {
    ScratchFolder run;
    run.Write(BackupStationFileName, StationHeaderToLines(Header()));
    run.Write("S.B13", Backup({"S", "A", "B"}, Set(13.0f, 2), 0));
    run.Write("S.B3", Backup({"S", "A"}, Set(3.0f, 1), 0));
    run.Write("S.B123", Backup({"S", "A"}, Set(12.0f, 1), 0));  // taken as 12
    run.Write("S.Bx", Backup({"S", "A"}, Set(0.5f, 1), 0));     // number 0: first

    const Lines restored = RestoreStationFromBackup(run.Path());
    Lines pts;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(restored, pts, data, false).ok);
    EXPECT_EQ((Lines{"S", "A", "B"}), pts);  // from the highest number, 13
    ASSERT_EQ(4u, data.size());
    EXPECT_FLOAT_EQ(0.5f, data[0].instHeight);
    EXPECT_FLOAT_EQ(3.0f, data[1].instHeight);
    EXPECT_FLOAT_EQ(12.0f, data[2].instHeight);
    EXPECT_FLOAT_EQ(13.0f, data[3].instHeight);
    TstnHeader h;
    ReadStationHeader(h, restored);
    EXPECT_EQ("S", h[12]);
    EXPECT_EQ("TS30", h[2]);
    EXPECT_EQ("晴", h[10]);
}

TEST(BackupRestore, NothingToRestore) {
    {
        ScratchFolder run;  // set backups but no BAKINST.TXT
        run.Write("S.B1", Backup({"S", "A"}, Set(1.5f, 1), 0));
        EXPECT_TRUE(RestoreStationFromBackup(run.Path()).empty());
    }
    {
        ScratchFolder run;  // BAKINST.TXT but no set backup
        run.Write(BackupStationFileName, StationHeaderToLines(Header()));
        run.Write("S.tsk", {"S"});
        TstationReadResult read;
        EXPECT_TRUE(RestoreStationFromBackup(run.Path(), &read).empty());
        EXPECT_TRUE(read.ok);
    }
    EXPECT_TRUE(RestoreStationFromBackup("/nonexistent/run/folder").empty());
    EXPECT_TRUE(RestoreStationFromBackup("").empty());
}

// A backup there but not readable (a failing card's EIO; here a link to a file whose every
// read fails) would drop its set from the rebuilt station without a word: nothing is
// rebuilt, and the file is named. A byte-order mark an editor put in front is nothing.
TEST(BackupRestore, ABackupThatCannotBeReadRestoresNothingAndIsNamed) {
    for (const std::string failing : {"S.B2", BackupStationFileName}) {
        SCOPED_TRACE(failing);
        ScratchFolder run;
        run.Write(BackupStationFileName, StationHeaderToLines(Header()));
        for (int k = 0; k < 3; ++k) run.Write("S.B" + std::to_string(k + 1), Backup({"S", "A"}, Set(1.5f + k, 1), k));
        Lines marked = Backup({"S", "A"}, Set(1.5f, 1), 0);
        marked[0] = "\xEF\xBB\xBF" + marked[0];
        run.Write("S.B1", marked);
        TstationReadResult read;
        std::string unreadable = "old";
        Lines points;
        TstnSurveydata data;
        ASSERT_TRUE(LinesToStation(RestoreStationFromBackup(run.Path(), &read, &unreadable), points, data, false).ok);
        EXPECT_EQ(points, (Lines{"S", "A"}));
        EXPECT_EQ(data.size(), 3u);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(unreadable, "");

        std::filesystem::remove(run.File(failing));
        std::filesystem::create_symlink("/proc/self/mem", run.File(failing));
        EXPECT_TRUE(RestoreStationFromBackup(run.Path(), &read, &unreadable).empty());
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.message, run.File(failing) + ": the file cannot be read");
        EXPECT_EQ(unreadable, run.File(failing));
    }
}

TEST(BackupRestore, ABrokenBackupRestoresNothingAndSaysWhy) {
    ScratchFolder run;
    run.Write(BackupStationFileName, StationHeaderToLines(Header()));
    Lines broken = Backup({"S", "A"}, Set(1.5f, 1), 0);
    broken[3] = "x" + broken[3].substr(1);  // the set status is not a number
    run.Write("S.B1", broken);
    TstationReadResult read;
    EXPECT_TRUE(RestoreStationFromBackup(run.Path(), &read).empty());
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.message.empty());
}

}  // namespace
