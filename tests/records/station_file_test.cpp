/*
 * Tests that station records survive being written to text lines and files and read back, and that
 * broken text is refused with a message naming the file and line. Most tests write a station with
 * StationToLines, read it back with LinesToStation or ReadStationFile, and compare records, bytes
 * or result lines. HandLines gives the hand station's text, TempDir gives each test its own
 * folder, and ExpectSameRecords compares records field by field. FullPrecisionStation builds a
 * larger station with more decimals than the file keeps. Caller holds sentinel values that every
 * failed read must leave as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "tests/records/hand_station.h"
#include "tests/records/line_compare.h"

namespace {

using Lines = std::vector<std::string>;

// Each call loads a fresh copy, so a test that edits one line never changes the text seen by
// another case.
Lines HandLines() { return LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/records/hand_station.txt"); }

// The hand station with its line (1 on) replaced by text.
Lines HandLinesWith(std::size_t line, const std::string& text) {
    // Lines are counted from 1, as in the reader's messages, so HandLinesWith(7, ...) replaces
    // l[6]. The cases below pair it with an expected error on that same line.
    Lines l = HandLines();
    l[line - 1] = text;
    return l;
}

// Each test gets a folder under the system temporary directory. The folder is named after the
// run's random seed and the test's name, so two tests never share files.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("records_station_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first means a folder left by an aborted run with the same seed and name starts
        // out empty.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // The folder and everything in it go away when the test ends, whether it passed or failed.
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string Bytes(const std::string& file) {
    // Binary mode keeps "\r\n" as written, so byte comparisons see the exact line endings the
    // writer produced.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares every field the file stores. Floats are compared exactly, so any value the writer
// rounds must come back as the same float.
void ExpectSameRecords(const TstnSurveydata& expected, const TstnSurveydata& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        // Names the set, and below the record, in any failure message.
        SCOPED_TRACE("set " + std::to_string(s));
        const Tgeneral1Set& e = expected[s];
        const Tgeneral1Set& a = actual[s];
        EXPECT_EQ(e.status, a.status);
        EXPECT_EQ(e.instHeight, a.instHeight);
        EXPECT_EQ(e.temperature, a.temperature);
        EXPECT_EQ(e.pressure, a.pressure);
        EXPECT_EQ(e.atmosA, a.atmosA);
        EXPECT_EQ(e.atmosB, a.atmosB);
        EXPECT_EQ(e.prismConstant, a.prismConstant);
        EXPECT_EQ(e.ppm, a.ppm);
        EXPECT_EQ(MillisecondsBetween(e.startTime, a.startTime), 0.0);
        // The end is kept as the time of day only.
        EXPECT_EQ(DateOf(a.endTime), 0.0);
        // TimeOf drops the date from the expected end, so only the time of day is compared.
        EXPECT_EQ(MillisecondsBetween(TimeOf(e.endTime), a.endTime), 0.0);
        ASSERT_EQ(e.targets.size(), a.targets.size());
        for (std::size_t r = 0; r < e.targets.size(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            const TgeneralSurvey& x = e.targets[r];
            const TgeneralSurvey& y = a.targets[r];
            EXPECT_EQ(x.id, y.id);
            EXPECT_EQ(x.statusH, y.statusH);
            EXPECT_EQ(x.statusV, y.statusV);
            EXPECT_EQ(x.statusS, y.statusS);
            EXPECT_EQ(x.nH, y.nH);
            EXPECT_EQ(x.nV, y.nV);
            EXPECT_EQ(x.nS, y.nS);
            // The whole readings vector is compared, including the zero slots of readings that
            // were not taken.
            EXPECT_EQ(x.readings, y.readings);
            EXPECT_EQ(x.temperature, y.temperature);
            EXPECT_EQ(x.pressure, y.pressure);
            EXPECT_EQ(x.prismLabel.str(), y.prismLabel.str());
            EXPECT_EQ(x.prismCorrection.x, y.prismCorrection.x);
            EXPECT_EQ(x.prismCorrection.y, y.prismCorrection.y);
            EXPECT_EQ(x.prismCorrection.z, y.prismCorrection.z);
        }
    }
}

// A station as the run leaves it: readings with every decimal the instrument
// gives, two directions per face on some targets, statuses of every kind.
HandStationData FullPrecisionStation(int sets, int targets) {
    HandStationData h;
    h.points.push_back("STN 7");
    for (int t = 1; t <= targets; ++t) h.points.push_back("P" + std::to_string(t));
    // Fills header fields 0 to 10. Fields 11 and 12 stay empty, and the writer takes the station
    // name from points[0].
    const char* fields[] = {"CONTROL", "MAKER", "TS 30", "1234", "281.8", "2903.5", "1.50", "2.25", "OBS", "REC", "阴"};
    for (std::size_t i = 0; i < 11; ++i) h.header[i] = fields[i];
    // A fixed-seed linear congruential generator makes the station the same on every run. (seed >>
    // 8) keeps the top 24 of the 32 bits, and dividing by 2^24 gives a value in [0, 1).
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    // Status values are picked with different strides per kind ((t+s), (t+2s), (t+3s) mod 5), so
    // across sets and targets every kind gets each value.
    const std::uint8_t statuses[] = {0, 10, 210, 254, 255};
    for (int s = 0; s < sets; ++s) {
        Tgeneral1Set set;
        set.instHeight = 1.4567f + 0.001f * s;
        set.temperature = 18.3f;
        set.pressure = 1002.7f;
        set.atmosA = 281.8f;
        set.atmosB = 2903.5f;
        set.prismConstant = 1.5f;
        set.ppm = 2.25f;
        // Dates count in days, so each set starts one hour after the previous one and ends 0.01
        // day (14.4 minutes) after its start.
        set.startTime = EncodeDateTime(2024, 6, 1, 8, 0, 0) + s / 24.0;
        set.endTime = set.startTime + 0.01;
        set.status = s == 1 ? 210 : 0;
        for (int t = 1; t <= targets; ++t) {
            // Every third target has two directions per face. For distances, t divisible by 4
            // gives none, other odd t two, and other even t one: t=3 gives nH 2, nS 2; t=4 gives
            // nH 1, nS 0; t=6 gives nH 2, nS 1.
            const std::uint8_t nH = t % 3 == 0 ? 2 : 1;
            const std::uint8_t nS = t % 4 == 0 ? 0 : (t % 2 ? 2 : 1);
            // The target height carries noise below 1e-5, finer than the file keeps, so the round
            // trip must rest on the written value.
            TgeneralSurvey r = NewTargetRecord(t, nH, 1, nS, 1.2 + 0.01 * t + next() * 1e-5);
            // Face-left readings fill indexes 0 to n-1 and face-right readings the same places
            // from n. With one zenith per face, directions come first, the zenith sits at nH and
            // distances follow it.
            const int n = ReadingsPerFace(r);
            const double dir = RadToDms(0.3 * t + 0.1 * s + next() * 1e-4);
            for (int j = 0; j < nH; ++j) {
                // A second direction on the same face differs by 1e-7, so the writer keeping only
                // the first of each face can be seen afterwards.
                r.readings[static_cast<std::size_t>(j)] = dir + j * 1e-7;
                r.readings[static_cast<std::size_t>(n + j)] = RadToDms(DmsToRad(dir) + Pi + next() * 1e-5);
            }
            const double z = RadToDms(Pi / 2 - 0.01 * t + next() * 1e-5);
            r.readings[nH] = z;
            // The face-right zenith is 2π minus the face-left one plus noise, so each zenith pair
            // sums to about 360 degrees.
            r.readings[static_cast<std::size_t>(n + nH)] = RadToDms(TwoPi - DmsToRad(z) + next() * 1e-5);
            for (int j = 0; j < nS; ++j) {
                r.readings[static_cast<std::size_t>(nH + 1 + j)] = 100.0 + 10 * t + next() * 1e-3;
                // A face-right distance is 0 when (t+j) is a multiple of 5, for example t=5, j=0.
                // This stands for a reading that was not taken.
                r.readings[static_cast<std::size_t>(n + nH + 1 + j)] = (t + j) % 5 == 0 ? 0.0 : 100.0 + 10 * t + next() * 1e-3;
            }
            r.statusH = statuses[(t + s) % 5];
            r.statusV = statuses[(t + 2 * s) % 5];
            // Only targets with distances get a distance status and weather; the others keep
            // zeros.
            r.statusS = nS ? statuses[(t + 3 * s) % 5] : 0;
            r.temperature = nS ? 17.25f : 0.0f;
            r.pressure = nS ? 1001.5f : 0.0f;
            r.prismLabel = std::to_string(t % 4);
            // Only some targets get a prism offset: t%4==1 gives the -30 longitudinal value,
            // t%7==0 the 12.5 transverse one, and t%5==0 the 3.0 vertical one.
            r.prismCorrection = coor_3{t % 4 == 1 ? -30.0 : 0.0, t % 7 == 0 ? 12.5 : 0.0, t % 5 == 0 ? 3.0 : 0.0};
            set.targets.push_back(r);
        }
        // The closing record re-observes the first target. Its face-left direction is moved by
        // 1e-5 so it differs from the opening.
        TgeneralSurvey c = NewClosingRecord(set);
        c.readings[0] = set.targets[0].readings[0] + 0.00001;
        // Putting the face-right direction at index 1 assumes the closing record holds one reading
        // per face. It takes the first target's face-right direction, found at index
        // ReadingsPerFace of that record.
        c.readings[1] = set.targets[0].readings[static_cast<std::size_t>(ReadingsPerFace(set.targets[0]))];
        set.targets.push_back(c);
        h.data.push_back(set);
    }
    return h;
}

// Sentinel records a failed read must leave alone.
struct Caller {
    // Sentinel points, one set with status StatusRemeasureWanted, and header fields 1 and 12 set.
    // If a failed read had written anything partly, ExpectUnchanged would see it.
    Lines points{"OLD", "X"};
    TstnSurveydata data;
    TstnHeader header;
    Caller() {
        Tgeneral1Set s;
        s.status = StatusRemeasureWanted;
        s.targets.push_back(NewTargetRecord(1, 1, 0, 0, 1.0));
        data.push_back(s);
        header[1] = "KEEP";
        header[12] = "OLD";
    }
    // Checks the values the constructor set, so a failed read must not replace, clear or append to
    // any of them.
    void ExpectUnchanged() const {
        EXPECT_EQ(points, (Lines{"OLD", "X"}));
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].status, StatusRemeasureWanted);
        ASSERT_EQ(data[0].targets.size(), 1u);
        EXPECT_EQ(header[1], "KEEP");
        EXPECT_EQ(header[12], "OLD");
    }
};

}  // namespace

TEST(StationFile, RoundTripGivesTheSameRecordsAndBytes) {
    const HandStationData h = HandStation();
    // Writes the hand station once. Everything below reads this text back and writes it again.
    const Lines first = StationToLines(h.points, h.header, h.data);

    Lines points;
    TstnSurveydata data;
    // "S1" is passed as the file name. A successful read leaves the message empty.
    const TstationReadResult r = LinesToStation(first, points, data, false, "S1");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(points, h.points);
    ExpectSameRecords(h.data, data);

    TstnHeader header;
    ReadStationHeader(header, first);
    // Field 11 is left out because the header reader leaves it alone
    // (HeaderLinesAreSplitAtTheComma shows it untouched). Field 12 is the name from the "*"
    // station line.
    for (std::size_t i = 0; i <= 10; ++i) EXPECT_EQ(header[i].str(), h.header[i].str()) << "field " << i;
    EXPECT_EQ(header[12], "S1");

    TempDir dir;
    // Saving the original lines and a rewrite of what was read must give identical files. This
    // checks line endings as well as the text.
    ASSERT_TRUE(SaveStationLines(dir.File("a"), first));
    ASSERT_TRUE(SaveStationLines(dir.File("b"), StationToLines(points, header, data)));
    EXPECT_EQ(Bytes(dir.File("a")), Bytes(dir.File("b")));
}

TEST(StationFile, FullPrecisionStationWritesTheSameBytesAfterReadingBack) {
    // Readings with more decimals than the file keeps: the station values must
    // rest on what the file holds, or the second write would differ.
    const HandStationData h = FullPrecisionStation(4, 12);
    const Lines first = StationToLines(h.points, h.header, h.data);
    Lines points;
    TstnSurveydata data;
    // No file name is passed here. Only success matters.
    ASSERT_TRUE(LinesToStation(first, points, data, false).ok);
    TstnHeader header;
    ReadStationHeader(header, first);
    const Lines second = StationToLines(points, header, data);
    // If any value had been rounded differently on the second write, this comparison would find
    // the changed line.
    EXPECT_TRUE(SameLines(first, second));

    // Only the first reading of each face is kept for directions and zeniths.
    const TgeneralSurvey& twoDirections = data[0].targets[2];
    // data[0].targets[2] is t=3, which FullPrecisionStation gives two directions per face.
    ASSERT_EQ(twoDirections.nH, 2);
    const int n = ReadingsPerFace(twoDirections);
    EXPECT_NE(twoDirections.readings[0], 0.0);
    // Indexes 1 and n+1 are the second direction of each face. They read back as 0 because the
    // file holds only the first.
    EXPECT_EQ(twoDirections.readings[1], 0.0);
    EXPECT_EQ(twoDirections.readings[static_cast<std::size_t>(n + 1)], 0.0);
}

TEST(StationFile, SavedLinesEndWithCrLf) {
    TempDir dir;
    const Lines lines = HandLines();
    ASSERT_TRUE(SaveStationLines(dir.File("S1"), lines));
    std::string expected;
    // Every line, the last one included, is followed by "\r\n".
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(Bytes(dir.File("S1")), expected);
    // Reading the file back strips the endings and gives the same lines.
    EXPECT_EQ(LoadListIfExists(dir.File("S1")), lines);
    // Saving fails rather than creating missing folders.
    EXPECT_FALSE(SaveStationLines(dir.File("no/such/folder/S1"), lines));
}

TEST(StationFile, PointListLinesHoldFiveItems) {
    // Point names are joined with ",\t", five to a line, each prefixed with its number from 1.
    // With no targets one empty line is still written, so the list always takes at least one line.
    const struct { int targets; Lines expected; } cases[] = {
        {0, {""}},
        {2, {"1:T1,\t2:T2"}},
        {10, {"1:T1,\t2:T2,\t3:T3,\t4:T4,\t5:T5", "6:T6,\t7:T7,\t8:T8,\t9:T9,\t10:T10"}},
        {11, {"1:T1,\t2:T2,\t3:T3,\t4:T4,\t5:T5", "6:T6,\t7:T7,\t8:T8,\t9:T9,\t10:T10", "11:T11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targets);
        Lines points{"ST"};
        for (int i = 1; i <= c.targets; ++i) points.push_back("T" + std::to_string(i));
        const Lines lines = StationToLines(points, TstnHeader{}, TstnSurveydata{});
        // station line, three header lines, the point list, the result mark, one line per target
        ASSERT_EQ(lines.size(), 4 + c.expected.size() + 1 + static_cast<std::size_t>(c.targets));
        EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + static_cast<std::ptrdiff_t>(c.expected.size())),
                  c.expected);
        // The result section starts right after the point list, marked "@" plus the station name.
        EXPECT_EQ(lines[4 + c.expected.size()], "@ST");

        Lines read;
        TstnSurveydata data;
        ASSERT_TRUE(LinesToStation(lines, read, data, false).ok);
        EXPECT_EQ(read, points);
        // A station without sets reads back with its point list and no sets.
        EXPECT_TRUE(data.empty());
    }
}

TEST(StationFile, StationWithoutTargetsKeepsItsSets) {
    TstnSurveydata sets(2);
    sets[1].status = StatusDiscarded;
    sets[1].instHeight = 1.25f;
    const Lines lines = StationToLines({"EMPTY"}, TstnHeader{}, sets);
    // The empty header still writes its three lines with their commas: eight fields, then two,
    // then the weather. An empty point list line follows. A zero time is written as the date
    // 1899-12-30 at midnight.
    const Lines expected{"*EMPTY", ",,,,,,,", ",", "", "",
                         "=1", "0,0.0000,0.00,0.00,1899-12-30 00:00:00,00:00:00",
                         "=2", "255,1.2500,0.00,0.00,1899-12-30 00:00:00,00:00:00", "@EMPTY"};
    EXPECT_TRUE(SameLines(expected, lines));
    Lines points;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(lines, points, data, false).ok);
    EXPECT_EQ(points, Lines{"EMPTY"});
    ASSERT_EQ(data.size(), 2u);
    // The set status (255 for StatusDiscarded here) and instrument height survive even though the
    // set has no targets.
    EXPECT_EQ(data[1].status, StatusDiscarded);
    EXPECT_EQ(data[1].instHeight, 1.25f);
}

TEST(StationFile, ReadingLinesOfOneTarget) {
    const struct { const char* what; std::uint8_t nH, nV, nS; std::vector<double> readings; Lines lines; } cases[] = {
        {"zero reading written, left out of range and mean", 0, 0, 2,
         {12.3456, 12.3458, 12.3452, 0.0, 1.6},
         {"+1,0,0,2,1.6000,,0.00,0.00,0.00,0.00,0.00", "0,12.3456,12.3458,12.3452,0.0000,0.6,12.3455"}},
        {"all distances zero", 0, 0, 1, {0.0, 0.0, 0.0},
         {"+1,0,0,1,0.0000,,0.00,0.00,0.00,0.00,0.00", "0,0.0000,0.0000,0.0,0.0000"}},
        {"two directions per face: only the first of each face", 2, 0, 0, {10.0, 10.00001, 190.0002, 190.0003, 0.0},
         {"+1,2,0,0,0.0000,,0.00,0.00,0.00,0.00,0.00", "0,10.00000,190.00020,-2.00,10.000100"}},
        {"direction across 0 degrees", 1, 1, 0, {359.5958, 88.0000, 180.0000, 272.0010, 0.0},
         {"+1,1,1,0,0.0000,,0.00,0.00,0.00,0.00,0.00", "0,359.59580,180.00000,-2.00,359.595900",
          "0,88.00000,272.00100,5.00,87.595500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tgeneral1Set set;
        TgeneralSurvey r = NewTargetRecord(1, c.nH, c.nV, c.nS, 0.0);
        r.readings = c.readings;
        set.targets.push_back(r);
        // RoundToLines writes set 0 as "=1" and its set line, then the target lines compared from
        // index 2.
        const Lines lines = RoundToLines(set, 0);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "=1");
        EXPECT_TRUE(SameLines(c.lines, Lines(lines.begin() + 2, lines.end())));
    }
}

TEST(StationFile, ResultLinesKeepTheirFieldPlaces) {
    // O: directions only; P: direction and zenith; Q: a record with nothing to
    // observe; R: never observed; id 9 lies outside the point list.
    Tgeneral1Set set;
    // O is first in the list, so its mean direction of 0°00'10" becomes the zero that the other
    // directions are reduced to.
    TgeneralSurvey o = NewTargetRecord(1, 1, 0, 0, 0.0);
    o.readings = {0.0010, 180.0010, 0.0};
    TgeneralSurvey p = NewTargetRecord(2, 1, 1, 0, 1.5);
    p.readings = {30.0000, 88.0000, 210.0000, 272.0010, 1.5};
    TgeneralSurvey q = NewTargetRecord(3, 0, 0, 0, 0.0);
    TgeneralSurvey outside = NewTargetRecord(9, 1, 0, 0, 0.0);
    outside.readings = {60.0000, 240.0000, 0.0};
    set.targets = {o, p, q, outside};
    const Lines lines = StationToLines({"S", "O", "P", "Q", "R"}, TstnHeader{}, {set});
    const Lines results = ResultSectionLines(lines);
    // P's mean of 30° minus O's 0°00'10" gives 29°59'50", written 29.595000. Each count follows
    // its value. Q and R keep all their empty fields, so field places never shift.
    const Lines expected{"@S", "O,0.000000,1,,,,", "P,29.595000,1,87.595500,1,,", "Q,,,,,,", "R,,,,,,"};
    EXPECT_TRUE(SameLines(expected, results));

    Lines points;
    TstnSurveydata data;
    // The record with id 9 is written to the set but has no result line, since only list points
    // get one. It still reads back with its id.
    ASSERT_TRUE(LinesToStation(lines, points, data, false).ok);
    ASSERT_EQ(data[0].targets.size(), 4u);
    EXPECT_EQ(data[0].targets[3].id, 9);
}

TEST(StationFile, WriterNeverBreaksItsLineFormat) {
    HandStationData h = HandStation();
    // Each name and text holds a character the line format uses: a line break, a comma, a colon or
    // a tab.
    h.points = {"S1\r\nX", "A,1", "B:2", "C\tD"};
    h.header[1] = "MA,KER";
    h.header[8] = "OB,S";
    h.header[10] = "晴\r\n";
    h.data[0].targets[1].prismLabel = "P,2\n";
    const Lines lines = StationToLines(h.points, h.header, h.data);
    const Lines reference = StationToLines(HandStation().points, HandStation().header, HandStation().data);
    ASSERT_EQ(lines.size(), reference.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // No line may hold a line break, and each must split into as many comma fields as the
        // unaltered hand station's line.
        EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos) << lines[i];
        EXPECT_EQ(SplitToList(lines[i], ',').size(), SplitToList(reference[i], ',').size()) << lines[i];
    }
    EXPECT_EQ(lines[0], "*S1  X");

    Lines points;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(lines, points, data, false).ok);
    // Line breaks and tabs become spaces, while commas and colons become underscores. This keeps
    // the point list "n:name" items and their ",\t" separators readable.
    EXPECT_EQ(points, (Lines{"S1  X", "A_1", "B_2", "C D"}));
    EXPECT_EQ(data[0].targets[1].prismLabel, "P_2 ");
    TstnHeader header;
    ReadLeadingStationHeader(header, lines);
    EXPECT_EQ(header[1], "MA_KER");
    EXPECT_EQ(header[8], "OB_S");
    EXPECT_EQ(header[9], "LI SI");
    // The reader splits the weather "晴  " at the space, so only the first field comes back.
    EXPECT_EQ(header[10], "晴");  // first field of "晴  "
}

TEST(StationFile, HeaderLinesAreSplitAtTheComma) {
    const Lines lines{"*ST A", "CONTROL,THE MAKER,TS 30,SN 1,281.8,2903.5,1.50,-2.00", "ZHANG SAN,LI SI", "多 云",
                      "1:A"};
    TstnHeader header;
    header[11] = "untouched";
    // The station line need not come first. Header line fields fill 0 to 7, the observer line
    // fills 8 and 9, the weather fills 10, and the station name fills 12.
    ReadStationHeader(header, lines);
    const char* expected[] = {"CONTROL", "THE MAKER", "TS 30", "SN 1", "281.8", "2903.5", "1.50", "-2.00",
                              "ZHANG SAN", "LI SI", "多 云", "untouched", "ST A"};
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(header[i].str(), expected[i]) << "field " << i;

    // The leading reader takes the first field of the weather line.
    TstnHeader leading;
    // The leading reader fills the same fields, except that it keeps only the weather up to its
    // first space.
    ReadLeadingStationHeader(leading, lines);
    EXPECT_EQ(leading[2], "TS 30");
    EXPECT_EQ(leading[8], "ZHANG SAN");
    EXPECT_EQ(leading[10], "多");
    EXPECT_EQ(leading[12], "ST A");

    // The instrument constants of the header line reach every set.
    Lines text = lines;
    // A set with no instrument constants of its own takes atmospheric coefficients A and B, the
    // prism constant and the ppm from header fields 4 to 7.
    text.insert(text.end(), {"=1", "0,1.5,20,1013,2024-05-06 09:00:00,09:10:00"});
    Lines points;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(text, points, data, false).ok);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].atmosA, 281.8f);
    EXPECT_EQ(data[0].atmosB, 2903.5f);
    EXPECT_EQ(data[0].prismConstant, 1.5f);
    EXPECT_EQ(data[0].ppm, -2.0f);

    // Too few lines after the station line: only the name; no station line: nothing.
    TstnHeader shortText;
    shortText[1] = "KEEP";
    // With fewer header lines than needed after "*ONLY", only the name is taken and field 1 keeps
    // "KEEP".
    ReadStationHeader(shortText, {"", "*ONLY", "CONTROL,M"});
    EXPECT_EQ(shortText[12], "ONLY");
    EXPECT_EQ(shortText[1], "KEEP");
    // Neither text changes the header: the first has no station line, and in the second the
    // leading reader leaves the name "ONLY".
    ReadStationHeader(shortText, {"no station", "here"});
    ReadLeadingStationHeader(shortText, {"*A", "B", "C"});
    EXPECT_EQ(shortText[12], "ONLY");
}

// A header saved without an instrument has no constants: they read 0. A prism label
// is text and may be missing.
TEST(StationFile, HeaderWithoutConstantsAndTargetWithoutLabel) {
    // The target line lacks its trailing fields until fill appends them, with either an empty
    // label or the label "1".
    const Lines lines{"*S", "CONTROL", "", "", "1:A", "=1", "0,1.5,20.00,1013.25,2024-05-06 09:00:00,09:10",
                      "+1,1,0,2,1.5000", "0,100.5,100.0", "0,100.5,100.6,100.4,100.5,2.0,100.5"};
    const auto fill = [&lines](const std::string& tail) {
        Lines l = lines;
        l[7] += tail;
        return l;
    };
    for (const Lines& text : {fill(",,20.00,1013.25,0.00,0.00,0.00"), fill(",1,20.00,1013.25,0.00,0.00,0.00")}) {
        Lines points;
        TstnSurveydata data;
        const TstationReadResult r = LinesToStation(text, points, data, false);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(data.size(), 1u);
        ASSERT_EQ(data[0].targets.size(), 1u);
        // With nH 1, nV 0 and nS 2 the face holds three readings: direction 100.5 and distances
        // 100.5 and 100.6, then face right 100.0, 100.4 and 100.5, then the target height 1.5.
        EXPECT_EQ(data[0].targets[0].readings, (std::vector<double>{100.5, 100.5, 100.6, 100.0, 100.4, 100.5, 1.5}));
        EXPECT_EQ(data[0].atmosA, 0.0f);
        EXPECT_EQ(data[0].atmosB, 0.0f);
        EXPECT_EQ(data[0].prismConstant, 0.0f);
        EXPECT_EQ(data[0].ppm, 0.0f);
        // An end time without seconds, "09:10", reads as 9:10.
        EXPECT_EQ(MillisecondsBetween(EncodeTime(9, 10), data[0].endTime), 0.0);
    }
    // Confirms the first fill gives the complete target line with an empty prism label field.
    EXPECT_EQ(fill(",,20.00,1013.25,0.00,0.00,0.00")[7], "+1,1,0,2,1.5000,,20.00,1013.25,0.00,0.00,0.00");
}

// A number field holding text that is no number, nothing, or no field at all stops the
// reading as a broken integer does: read as 0 it would re-reduce the station silently.
TEST(StationFile, NumberFieldThatHoldsNoNumberStopsTheReading) {
    // The cases reuse the hand station with one line replaced.
    const auto with = HandLinesWith;
    const std::string set1 = ",2024-05-06 09:00:00,09:20:00";
    const struct { const char* what; Lines text; int line; const char* message; } cases[] = {
        {"header constant", with(2, "CONTROL,MAKER,TS 30,362880,281.8,29O3.5,0.00,0.00"), 2,
         "\"29O3.5\" is not a valid number for the atmospheric coefficient B"},
        {"header ppm", with(2, "CONTROL,MAKER,TS 30,362880,281.8,2903.5,0.00,Nan"), 2, "for the instrument ppm"},
        {"instrument height", with(7, "0,1.5a,20.00,1013.25" + set1), 7,
         "\"1.5a\" is not a valid number for the instrument height"},
        {"blank instrument height", with(7, "0,,20.00,1013.25" + set1), 7,
         "\"\" is not a valid number for the instrument height"},
        {"instrument height Nan", with(7, "0,Nan,20.00,1013.25" + set1), 7, "for the instrument height"},
        {"set temperature", with(7, "0,1.5000,abc,1013.25" + set1), 7,
         "\"abc\" is not a valid number for the set temperature"},
        {"blank set temperature", with(7, "0,1.5000, ,1013.25" + set1), 7, "for the set temperature"},
        {"set pressure", with(7, "0,1.5000,20.00,1013.25hPa" + set1), 7,
         "\"1013.25hPa\" is not a valid number for the set pressure"},
        {"target height", with(8, "+1,1,1,1,1.2OOO,1,20.00,1013.25,0.00,10.00,0.00"), 8, "for the target height"},
        {"target temperature", with(8, "+1,1,1,1,1.2000,1,abc,1013.25,0.00,10.00,0.00"), 8,
         "\"abc\" is not a valid number for the target temperature"},
        {"blank target pressure", with(8, "+1,1,1,1,1.2000,1,20.00,,0.00,10.00,0.00"), 8, "for the target pressure"},
        {"prism constant", with(12, "+2,1,1,1,1.3000,2,20.00,1013.25,-30mm,0.00,0.00"), 12, "for the prism constant"},
        {"prism offset missing", with(8, "+1,1,1,1,1.2000,1,20.00,1013.25,0.00,10.00"), 8,
         "for the vertical prism offset"},
        {"direction", with(9, "0,0.00100,180.0O200,-10.00,0.001500"), 9, "for the face-right direction"},
        {"direction Inf", with(9, "0,+Inf,180.00200,-10.00,0.001500"), 9, "for the face-left direction"},
        {"zenith", with(10, "0,88°00'00\",272.00100,5.00,87.595500"), 10, "for the face-left zenith angle"},
        {"distance", with(11, "0,100.0000,,1.0,100.0005"), 11, "\"\" is not a valid number for the face-right distance"},
        {"second distance", with(35, "0,200.0006,200.0008,200.0010,nan,0.6,200.0009"), 35,
         "\"nan\" is not a valid number for the face-right distance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Caller caller;
        // With corrections on (true), every bad field must still stop the read before any value is
        // used.
        const TstationReadResult r = LinesToStation(c.text, caller.points, caller.data, true, "S1.TXT");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        // rfind(prefix, 0) == 0 checks that the message starts with the file name and line.
        EXPECT_EQ(r.message.rfind("S1.TXT, line " + std::to_string(c.line) + ": ", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        caller.ExpectUnchanged();
    }
}

// Weather fields may hold the writer's texts of values no decimal text holds: "Nan" is
// no weather, like a weather no air has; "+Inf" is the text of a typed value past single
// precision. Height fields may hold "+Inf" the same way. Each reads back as it was
// written, and the station writes the same bytes again.
TEST(StationFile, TheWritersNonNumberTextsReadBackAsWritten) {
    const auto with = HandLinesWith;
    const std::string set1 = ",2024-05-06 09:00:00,09:20:00";
    for (const Lines& text : {with(7, "0,1.5000,Nan,Nan" + set1), with(7, "0,+Inf,-Inf,+Inf" + set1),
                              with(8, "+1,1,1,1,1.2000,1,Nan,Nan,0.00,10.00,0.00"),
                              with(8, "+1,1,1,1,1.2000,1,-Inf,+Inf,0.00,10.00,0.00")}) {
        Lines points;
        TstnSurveydata data;
        const TstationReadResult r = LinesToStation(text, points, data, false);
        ASSERT_TRUE(r.ok) << r.message;
        TstnHeader header;
        ReadLeadingStationHeader(header, text);
        const Lines again = StationToLines(points, header, data);
        // The hand station has 41 lines, and its last four are the result section. The first 37
        // hold everything the run stored, so they must come back byte for byte.
        EXPECT_EQ(Lines(again.begin(), again.begin() + 37), Lines(text.begin(), text.begin() + 37));
    }
    Lines points;
    TstnSurveydata data;
    // Reading accepts "nan" in any case and with surrounding spaces, and gives NaN.
    ASSERT_TRUE(LinesToStation(with(7, "0,1.5000, nan ,NAN" + set1), points, data, false).ok);
    EXPECT_TRUE(std::isnan(data[0].temperature));
    EXPECT_TRUE(std::isnan(data[0].pressure));
}

TEST(StationFile, BrokenTextStopsTheReadingAndLeavesTheCallerAlone) {
    const Lines hand = HandLines();
    // The cases' line numbers depend on the hand station keeping exactly 41 lines.
    ASSERT_EQ(hand.size(), 41u);
    const auto with = [&hand](std::size_t line, const std::string& text) {
        Lines l = hand;
        l[line - 1] = text;
        return l;
    };
    const auto firstLines = [&hand](std::size_t count) { return Lines(hand.begin(), hand.begin() + static_cast<std::ptrdiff_t>(count)); };
    const auto without = [&hand](std::size_t line) {
        Lines l = hand;
        // Erasing a line shifts every later line up by one, so the error may be reported on a
        // later line than the one removed.
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(line - 1));
        return l;
    };
    const struct { const char* what; Lines text; int line; const char* message; } cases[] = {
        {"set status not a number", with(7, "x,1.5000,20.00,1013.25,2024-05-06 09:00:00,09:20:00"), 7,
         "\"x\" is not a valid integer for the set status"},
        {"status above 255", with(9, "256,0.00100,180.00200,-10.00,0.001500"), 9,
         "\"256\" is out of range for the direction status (0 to 255)"},
        {"count above 255", with(12, "+2,1,1,300,1.3000,2,20.00,1013.25,-30.00,0.00,0.00"), 12,
         "\"300\" is out of range for the distance count"},
        {"negative status", with(14, "-1,90.10000,269.50000,0.00,90.100000"), 14, "\"-1\" is out of range"},
        {"id not a number", with(16, "+C,1,1,2,1.4000,3,20.00,1013.25,0.00,0.00,0.00"), 16,
         "\"C\" is not a valid integer for the target id"},
        {"start date", with(23, "0,1.5000,20.00,1013.25,2024-13-40 09:30:00,09:50:00"), 23,
         "\"2024-13-40 09:30:00\" is not a valid date and time"},
        {"end time", with(23, "0,1.5000,20.00,1013.25,2024-05-06 09:30:00,9h50"), 23, "\"9h50\" is not a valid time"},
        {"cut inside a target block", firstLines(16), 16, "the text ends inside this target block"},
        {"cut after a set mark", firstLines(22), 22, "the set line after the set mark \"=2\" is missing"},
        {"a kind line missing", without(17), 19, "the distance line of the target in line 16 is missing"},
        {"an empty kind line", with(10, ""), 10, "the zenith line of the target in line 8 is missing"},
        {"a set mark without its set line", without(7), 6, "the set line after the set mark \"=1\" is missing"},
        {"empty text", Lines{}, 0, "the text is empty"},
        {"blank lines only", Lines{"", "  ", "\t"}, 0, "the text is empty"},
        {"not a station file", Lines{"hello", "world", "=1", "0,1,2,3,2024-01-01 00:00:00,00:00:00"}, 0,
         "not a station data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Caller caller;
        const TstationReadResult r = LinesToStation(c.text, caller.points, caller.data, false, "S1.TXT");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        const std::string where = c.line > 0 ? "S1.TXT, line " + std::to_string(c.line) + ": " : "S1.TXT: ";
        EXPECT_EQ(r.message.rfind(where, 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        caller.ExpectUnchanged();
    }
}

TEST(StationFile, ReadStationFileNamesTheFileAndKeepsTheCallersStation) {
    TempDir dir;
    Lines broken = HandLines();
    broken[8] = "A,0.00100,180.00200,-10.00,0.001500";
    ASSERT_TRUE(SaveStationLines(dir.File("BROKEN"), broken));
    ASSERT_TRUE(SaveStationLines(dir.File("GOOD"), HandLines()));

    Caller caller;
    // The message starts with the full path given, not just a file name.
    TstationReadResult r = ReadStationFile(dir.File("BROKEN"), caller.points, caller.header, caller.data, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 9);
    EXPECT_EQ(r.message.rfind(dir.File("BROKEN") + ", line 9: ", 0), 0u) << r.message;
    caller.ExpectUnchanged();

    // A file that does not exist fails, names the path, and leaves the caller's station alone.
    r = ReadStationFile(dir.File("MISSING"), caller.points, caller.header, caller.data, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(dir.File("MISSING")), std::string::npos);
    caller.ExpectUnchanged();

    // A good file fills points, header and sets together. Header field 12 is the station name.
    r = ReadStationFile(dir.File("GOOD"), caller.points, caller.header, caller.data, false);
    ASSERT_TRUE(r.ok) << r.message;
    const HandStationData h = HandStation();
    EXPECT_EQ(caller.points, h.points);
    EXPECT_EQ(caller.header[2], "TS 30");
    EXPECT_EQ(caller.header[12], "S1");
    ExpectSameRecords(h.data, caller.data);
}

TEST(StationFile, ResultSection) {
    const Lines hand = HandLines();
    // The section runs from the "@S1" line to the last line of the text, four lines here.
    const Lines section = ResultSectionLines(hand);
    ASSERT_EQ(section.size(), 4u);
    EXPECT_EQ(section[0], "@S1");
    EXPECT_EQ(section[3], hand.back());
    EXPECT_TRUE(ResultSectionLines({"@S", "A,1"}).empty());  // line 0 is not examined
    EXPECT_TRUE(ResultSectionLines({"*S", "A"}).empty());

    TempDir dir;
    ASSERT_TRUE(SaveStationLines(dir.File("S1"), hand));
    EXPECT_EQ(LoadStationResults(dir.File("S1")), section);
    // A missing file gives an empty section.
    EXPECT_TRUE(LoadStationResults(dir.File("NONE")).empty());
}

// Every result line the writer writes passes; a value that is no number, a count that is
// no whole number, a direction's count without it and a horizontal distance without its
// height difference do not.
TEST(StationFile, ResultLinesAsTheWriterWritesThem) {
    // Every line here must be accepted. Empty value and count pairs are allowed, and "Nan" and
    // "+Inf" count as numbers, as the writer writes them.
    for (const char* line : {"A,0.000000,4,87.595700,2,100.0006,2,99.9396,3.7922,2", "B,45.294061,2,90.100050,2,,",
                             "C,,,,,,", "D,10.000000,1", "E,,,90.000000,1,55.0000,1,54.9990,-0.0000,1",
                             "F,Nan,1,+Inf,1,-Inf,1,1.0,Nan,1", "G H, 1.5 ,2,,,,", "B 2,1,1", "H,0.000000,,,,,",
                             "N,250.00000000,2,90.000000,2,,,,1.2000,2", "C,135.000000,2,90.000000,2,,0"}) {
        EXPECT_EQ(ResultLineFault(line), "") << line;
    }
    const struct { const char* line; const char* fault; } broken[] = {
        {"A,0.0OOOOO,4,87.595700,2,,", "\"0.0OOOOO\" is not a valid number for the station direction"},
        {"A,,4,87.595700,2,,", "\"\" is not a valid number for the station direction"},
        {"A,0.000000,2.5,,,,", "\"2.5\" is not a valid count for the station direction"},
        {"A,0.000000,-1,,,,", "\"-1\" is not a valid count"},
        {"A,,,abc,2,,", "\"abc\" is not a valid number for the station zenith angle"},
        {"A,,,,,100,2m", "\"2m\" is not a valid count for the station slope distance"},
        {"A,,,,,,,99.9396,,2", "\"\" is not a valid number for the height difference"},
        {"A,,,,,,,99.9396,3.79,2.0", "\"2.0\" is not a valid count for the horizontal distance"},
        {"A,,,,,,,99.9396,3.79O,2", "\"3.79O\" is not a valid number for the height difference"},
    };
    for (const auto& c : broken) {
        // Each fault message quotes the field and names the value it stands for.
        EXPECT_NE(ResultLineFault(c.line).find(c.fault), std::string::npos) << c.line << ": " << ResultLineFault(c.line);
    }

    TempDir dir;
    Lines hand = HandLines();
    Lines section;
    ASSERT_TRUE(SaveStationLines(dir.File("S1"), hand));
    TstationReadResult r = ReadStationResults(dir.File("S1"), section);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(section, ResultSectionLines(hand));
    hand[39] = "B,45.294061,2,90.100050,2,149.97O9,2,149.9703,-0.2348,2";
    ASSERT_TRUE(SaveStationLines(dir.File("S1"), hand));
    r = ReadStationResults(dir.File("S1"), section);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 40);
    EXPECT_EQ(r.message, dir.File("S1") + ", line 40: \"149.97O9\" is not a valid number for the station slope distance");
    // On failure the section comes back empty rather than partly filled.
    EXPECT_TRUE(section.empty());
    r = ReadStationResults(dir.File("NONE"), section);
    // Unlike ReadStationFile, a missing file is not an error here: it gives success with an empty
    // section.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(section.empty());
}

TEST(StationFile, ReadingWithCorrections) {
    // Set weather 20 C / 1013.25 hPa, target weather 10 C / 1000 hPa, instrument
    // prism constant 2 mm and 3 ppm, prism -30 mm longitudinal and 10 mm
    // transverse; one face-left reading of 0; the set closed on the target.
    const Lines lines{"*S", "CONTROL,M,T,1,281.8,2903.5,2.00,3.00", "O,R", "晴", "1:A,\t2:B", "=1",
                      "0,1.5000,20.00,1013.25,2024-05-06 09:00:00,09:10:00",
                      "+1,1,1,2,1.5000,1,10.00,1000.00,-30.00,10.00,0.00",
                      "0,10.00000,190.00000,0.00,10.000000",
                      "0,88.00000,272.00000,0.00,88.000000",
                      "0,100.0000,0.0000,100.0020,100.0040,4.0,100.0020",
                      "+2,1,0,0,0.0000,,0.00,0.00,0.00,0.00,0.00",
                      "0,50.00000,230.00000,0.00,50.000000",
                      "+1,1,0,0,0.0000,,0.00,0.00,0.00,0.00,0.00",
                      "0,10.00010,190.00010,0.00,10.000100"};
    Lines points;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(lines, points, data, true).ok);
    ASSERT_EQ(data[0].targets.size(), 3u);
    const TgeneralSurvey& a = data[0].targets[0];

    // The atmospheric factor in ppm comes from coefficient B 2903.5, the set weather (20 °C,
    // 1013.25 hPa) and the target weather (10 °C, 1000 hPa). It is applied first. Then the prism
    // -30 mm and instrument +2 mm are added, and the instrument's 3 ppm is applied to the result.
    const auto corrected = [](double D) {
        const double factor = (2903.5 / 10000) * (760 / 1013.25) *
                              (1013.25 / (1 + 20.0 / 273.16) - 1000.0 / (1 + 10.0 / 273.16));
        const double t = D + D * 1e-6 * factor;
        return t - 30.0 / 1000 + 2.0 / 1000 + t * 3.0 / 1e6;
    };
    EXPECT_NEAR(a.readings[2], corrected(100.0000), 1e-9);
    // A zero face-left distance is a reading not taken, so it gets no correction and stays 0.
    EXPECT_EQ(a.readings[3], 0.0);  // not taken: stays 0
    EXPECT_NEAR(a.readings[6], corrected(100.0020), 1e-9);
    EXPECT_NEAR(a.readings[7], corrected(100.0040), 1e-9);

    // The eccentric distance rests on the three readings that were taken.
    const double D = (corrected(100.0000) + corrected(100.0020) + corrected(100.0040)) / 3;
    // A 10 mm transverse offset at D ≈ 100 m and zenith 88° turns the direction by 0.010 / (100 ×
    // sin 88°) ≈ 1.0006e-4 rad. Multiplied by Rho, this matches the 20.6 checked below.
    const double turn = 0.010 / (D * std::sin(DmsToRad(88.0000)));
    EXPECT_NEAR((DmsToRad(a.readings[0]) - DmsToRad(10.0)) * Rho, turn * Rho, 1e-4);
    EXPECT_NEAR((DmsToRad(a.readings[4]) - DmsToRad(190.0)) * Rho, turn * Rho, 1e-4);
    EXPECT_NEAR(turn * Rho, 20.6, 0.1);
    // The closing record is turned like its opening; B has no prism offset.
    const TgeneralSurvey& closing = data[0].targets[2];
    // The closing record has no prism fields of its own, yet it gets the same turn as target 1.
    EXPECT_NEAR((DmsToRad(closing.readings[0]) - DmsToRad(10.0001)) * Rho, turn * Rho, 1e-4);
    EXPECT_NEAR((DmsToRad(closing.readings[1]) - DmsToRad(190.0001)) * Rho, turn * Rho, 1e-4);
    EXPECT_EQ(data[0].targets[1].readings[0], 50.0);

    // Without corrections the readings are the file's.
    ASSERT_TRUE(LinesToStation(lines, points, data, false).ok);
    EXPECT_EQ(data[0].targets[0].readings[2], 100.0);
    EXPECT_EQ(data[0].targets[0].readings[0], 10.0);
}

// Typed readings: the sets carry no weather of the instrument (0 °C, 0 hPa) while the
// header carries the offline driver's coefficient B. Read back (the check window, 续测),
// the station gives the results the run wrote, not distances re-reduced from 0 hPa.
TEST(StationFile, TypedStationReadBackGivesTheResultsItWasWrittenWith) {
    // The file has placeholders for the run's times, replaced below before reading.
    Lines lines = LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/measuring/run/typed_station.txt");
    ASSERT_GT(lines.size(), 30u);
    // The run's times, as the run fixture writes them.
    for (std::string& l : lines) {
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{datetime}", "2024-03-05 12:00:00"},
                                         {"{time}", "12:10:00"}}) {
            const std::size_t at = l.find(mark);
            if (at != std::string::npos) l.replace(at, mark.size(), text);
        }
    }
    Lines points;
    TstnSurveydata data;
    ASSERT_TRUE(LinesToStation(lines, points, data, false).ok);
    ASSERT_EQ(data.size(), 2u);
    // The set weather is 0 hPa while the header holds B 3876. Re-reducing with these values would
    // change the distances, so matching result sections show they were not.
    EXPECT_EQ(data[0].pressure, 0.0f);
    EXPECT_EQ(data[0].atmosB, 3876.0f);
    TstnHeader header;
    ReadLeadingStationHeader(header, lines);
    // Writing what was read must give the same result lines the run wrote.
    EXPECT_EQ(ResultSectionLines(StationToLines(points, header, data)), ResultSectionLines(lines));
}

TEST(StationFile, BrokenFieldIsQuotedShortInTheMessage) {
    const Lines hand = HandLines();
    // A one-mebibyte field of NUL bytes between "9" and "x" checks that the message stays short
    // and printable.
    const std::string junk = "9" + std::string(1 << 20, '\0') + "x";
    const struct { std::size_t line; std::string text; const char* after; } cases[] = {
        {7, junk + ",1.5000,20.00,1013.25,2024-05-06 09:00:00,09:20:00", " is not a valid integer for the set status"},
        {7, "0,1.5000,20.00,1013.25," + junk + ",09:20:00", " is not a valid date and time"},
        {9, junk + ",0.00100,180.00200,-10.00,0.001500", " is not a valid integer for the direction status"},
    };
    // The message shows the field's start with each NUL as "\x00", then "..." before the closing
    // quote.
    const std::string quoted = "\"9\\x00\\x00\\x00";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Lines l = hand;
        l[c.line - 1] = c.text;
        std::vector<std::string> points;
        TstnSurveydata data;
        const TstationReadResult r = LinesToStation(l, points, data, false, "S1.TXT");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, static_cast<int>(c.line));
        EXPECT_EQ(r.message.rfind("S1.TXT, line " + std::to_string(c.line) + ": " + quoted, 0), 0u) << r.message;
        EXPECT_NE(r.message.find("...\"" + std::string(c.after)), std::string::npos) << r.message;
        // Under 250 characters with no raw NUL, however long the field is.
        EXPECT_LT(r.message.size(), 250u);
        EXPECT_EQ(r.message.find('\0'), std::string::npos);
    }
    // The set mark line of a set without its set line is quoted the same way.
    Lines cut(hand.begin(), hand.begin() + 21);
    cut.push_back("=" + junk);
    std::vector<std::string> points;
    TstnSurveydata data;
    const TstationReadResult r = LinesToStation(cut, points, data, false, "S1.TXT");
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.message.size(), 250u);
    EXPECT_NE(r.message.find("the set mark \"=9\\x00"), std::string::npos) << r.message;
}
