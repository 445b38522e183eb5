// SVYPARAMS.TXT and the limit page's record: reading, writing back line for line, the
// designed defaults, the class presets and broken fields.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "measuring/meas_settings.h"
#include "tests/measuring/limit_box_table.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;

namespace {

TMeasLimits DesignedLimits()
{
    const auto r = LimitsFromEdits(TLimitEdits{});
    EXPECT_TRUE(r.limits.has_value()) << r.error;
    return r.limits.value_or(TMeasLimits{});
}

}  // namespace

TEST(MeasSettings, DesignedEditsGiveTheClassTwoRecord)
{
    const TMeasLimits l = DesignedLimits();
    EXPECT_EQ(l.dirSetCount, 1);
    EXPECT_EQ(l.twoCInSetOn, 0);
    EXPECT_EQ(l.twoCInSetLimit, 13);
    EXPECT_EQ(l.twoCBetweenSetsLimit, 13);
    EXPECT_EQ(l.closureLimit, 8);
    EXPECT_EQ(l.dirBetweenSetsLimit, 9);
    EXPECT_EQ(l.zenSetCount, 2);
    EXPECT_EQ(l.indexErrorLimit, 7);
    EXPECT_EQ(l.zenBetweenSetsLimit, 7);
    EXPECT_EQ(l.distSetCount, 1);
    EXPECT_EQ(l.distReadingCount, 1);
    EXPECT_EQ(l.distSpreadLimit, 5);
    EXPECT_EQ(l.distBetweenSetsLimit, 3);
    EXPECT_EQ(l.closureThreshold, 3);
    EXPECT_EQ(l.closureOn, 1);
    EXPECT_EQ(l.instrumentClass, 2);
    EXPECT_EQ(LimitsToEdits(l), TLimitEdits{});
}

TEST(MeasSettings, WriteThenReadGivesTheSameRecordAndControls)
{
    TStationControls c;
    c.cmb_stnname = "STN_B";
    c.Edit9 = "Zhang San";  // a blank in a typed field must not split the line
    c.Edit10 = "Li Si";
    c.ComboBox8 = 2;
    c.Edit2 = "1.62";
    c.CheckBox17 = false;
    c.CheckBox8 = true;
    c.CheckBox6 = false;
    c.RadioButton1 = false;
    c.CheckBox4 = false;
    c.Edit7 = "3";
    c.Edit22 = "1.75";
    c.cmbPrismName = "B 2";
    TMeasLimits l = DesignedLimits();
    l.twoCInSetOn = 1;
    l.instrumentClass = 1;

    const std::vector<std::string> lines = WriteSettings(l, c, "/nowhere");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "0,1");
    EXPECT_EQ(lines[1], "1,1,13,13,8,9,1,3");
    EXPECT_EQ(lines[2], "2,7,7");
    EXPECT_EQ(lines[3], "1,1,5,3");
    EXPECT_EQ(lines[4], "STN_B,Zhang San,Li Si,2,12.0,1013.0,1.62,2,0");
    EXPECT_EQ(lines[5], "/nowhere");
    EXPECT_EQ(lines[6], "1,0,0");
    EXPECT_EQ(lines[7], "1,0,0,3,1.75,B 2");

    const TParsedSettings p = ParseSettings(lines, TMeasLimits{}, TStationControls{});
    EXPECT_EQ(p.limits, l);
    EXPECT_EQ(p.controls, c);
    EXPECT_EQ(p.edits, LimitsToEdits(l));
    EXPECT_FALSE(p.projectDir.has_value());  // the folder does not exist
    EXPECT_EQ(WriteSettings(p.limits, p.controls, "/nowhere"), lines);
}

TEST(MeasSettings, ReadLineByLine)
{
    TempDir dir;

    // Line 2 of 1,1,9,9,6,6,1,3: 2C 9 and 9, closure 6, directions 6, closure above 3, 2C on.
    TParsedSettings p = ParseSettings({"0,2", "1,1,9,9,6,6,1,3"}, DesignedLimits(), TStationControls{});
    EXPECT_EQ(p.limits.instrumentClass, 2);
    EXPECT_EQ(p.limits.twoCInSetOn, 1);
    EXPECT_EQ(p.limits.twoCInSetLimit, 9);
    EXPECT_EQ(p.limits.twoCBetweenSetsLimit, 9);
    EXPECT_EQ(p.limits.closureLimit, 6);
    EXPECT_EQ(p.limits.dirBetweenSetsLimit, 6);
    EXPECT_EQ(p.limits.closureOn, 1);
    EXPECT_EQ(p.limits.closureThreshold, 3);
    // The class item of the file keeps the limits of the file in the edits.
    EXPECT_EQ(p.edits.Edit16, "9");
    EXPECT_EQ(p.edits.Edit20, "6");
    EXPECT_EQ(p.edits.RadioGroup1, 2);
    // Absent lines keep what the controls held.
    EXPECT_EQ(p.controls, TStationControls{});

    // A blank field (one its line lacks) reads 0; a byte's whole range is read. Fields that
    // hold no such number: MeasSettings.ANumberFieldOfNoNumberRefusesTheFile.
    p = ParseSettings({"0,", "1,0,255,,8"}, DesignedLimits(), TStationControls{});
    EXPECT_EQ(p.refusal, "");
    EXPECT_EQ(p.limits.instrumentClass, 0);
    EXPECT_EQ(p.limits.twoCInSetLimit, 255);
    EXPECT_EQ(p.limits.twoCBetweenSetsLimit, 0);
    EXPECT_EQ(p.limits.closureOn, 0);
    EXPECT_EQ(p.edits.Edit17, "0");

    // Line 6 is the project folder only when it exists and is a folder.
    std::ofstream(dir.file("file.txt")) << "x";
    const std::vector<std::string> base = WriteSettings(DesignedLimits(), TStationControls{}, "");
    for (const auto& [line6, used] : std::vector<std::pair<std::string, bool>>{
             {dir.path(), true}, {dir.file("missing"), false}, {dir.file("file.txt"), false}, {"", false}}) {
        std::vector<std::string> lines = base;
        lines[5] = line6;
        const TParsedSettings q = ParseSettings(lines, TMeasLimits{}, TStationControls{});
        EXPECT_EQ(q.projectDir.has_value(), used) << line6;
        if (used) {
            EXPECT_EQ(*q.projectDir, line6);
        }
    }

    // A line without commas keeps the automatic separator (semicolons, blanks).
    p = ParseSettings({"0;1", "1 0 13 13 8 9 1 3"}, TMeasLimits{}, TStationControls{});
    EXPECT_EQ(p.limits.instrumentClass, 1);
    EXPECT_EQ(p.limits.twoCInSetLimit, 13);
}

TEST(MeasSettings, ObserverWithABlankKeepsTheStationName)
{
    const TParsedSettings p =
        ParseSettings({"0,2", "1,0,13,13,8,9,1,3", "2,7,7", "1,1,5,3", "STN_A,Zhang San,Li,0,12.0,1013.0,0,2,1"},
                      TMeasLimits{}, TStationControls{});
    EXPECT_EQ(p.controls.cmb_stnname, "STN_A");
    EXPECT_EQ(p.controls.Edit9, "Zhang San");
    EXPECT_EQ(p.controls.Edit10, "Li");
    EXPECT_EQ(p.controls.Edit3, "12.0");
    EXPECT_TRUE(p.controls.CheckBox17);
}

TEST(MeasSettings, LimitEditThatIsNotAWholeNumber)
{
    for (const char* bad : {"1.5", "", "x", "12a", "99999999999"}) {
        TLimitEdits e;
        e.Edit19 = bad;
        const auto r = LimitsFromEdits(e);
        EXPECT_FALSE(r.limits.has_value()) << bad;
        EXPECT_EQ(r.error, std::string("\"") + bad + "\" is not a valid integer value");
    }
}

// A whole number the byte cannot hold is refused with the box's meaning instead of wrapping
// ("-1" was a limit of 255 that nothing broke); 0 and 255 are taken as they stand.
TEST(MeasSettings, EveryBoxRefusesAValueItsByteCannotHold)
{
    ASSERT_EQ(LimitBoxes().size(), 13u);
    for (const TLimitBox& box : limit_box_table::PinnedLimitBoxes) {
        SCOPED_TRACE(box.meaning);
        for (const char* bad : {"-1", "-9", "256", " 300", "-2147483648"}) {
            TLimitEdits e;
            e.*box.edit = bad;
            const auto r = LimitsFromEdits(e);
            EXPECT_FALSE(r.limits.has_value()) << bad;
            EXPECT_EQ(r.error, std::string(box.meaning) + "必须是0到255的整数!") << bad;
        }
        for (const auto& [text, value] : {std::pair{"0", 0}, std::pair{"255", 255}}) {
            TLimitEdits e;
            e.*box.edit = text;
            const auto r = LimitsFromEdits(e);
            ASSERT_TRUE(r.limits.has_value()) << r.error;
            EXPECT_EQ((*r.limits).*box.byte, value);
        }
    }
    // The first box that cannot be taken is told; letters keep the reader's own message.
    TLimitEdits e;
    e.Edit16 = "-1";
    e.Edit27 = "x";
    EXPECT_EQ(LimitsFromEdits(e).error, "同测回2C互差必须是0到255的整数!");
    e.Edit16 = "x";
    e.Edit27 = "-1";
    EXPECT_EQ(LimitsFromEdits(e).error, "\"x\" is not a valid integer value");
}

TEST(MeasSettings, ClassPresets)
{
    const struct {
        int item;
        std::vector<std::string> six;
    } cases[] = {
        {0, {"8", "8", "4", "4", "5", "5"}},
        {1, {"9", "9", "6", "6", "5", "5"}},
        {2, {"13", "13", "8", "9", "7", "7"}},
    };
    for (const auto& c : cases) {
        TLimitEdits e;
        e.Edit16 = e.Edit17 = e.Edit20 = e.Edit19 = e.Edit24 = e.Edit23 = "1";
        ApplyClassPreset(e, c.item);
        EXPECT_EQ((std::vector<std::string>{e.Edit16, e.Edit17, e.Edit20, e.Edit19, e.Edit24, e.Edit23}), c.six);
        EXPECT_EQ(e.Edit27, "5");  // the other limits stay
    }
    TLimitEdits e;
    ApplyClassPreset(e, 5);
    EXPECT_EQ(e, TLimitEdits{});
}

TEST(MeasSettings, SettingsLookupNeverUsesAnEmptyProjectFolder)
{
    TempDir program;
    TempDir project;
    EXPECT_EQ(FindSettingsFile("", program.path()), "");
    std::ofstream(program.file("SVYPARAMS.TXT")) << "0,2\n";
    EXPECT_EQ(FindSettingsFile("", program.path()), program.file("SVYPARAMS.TXT"));
    EXPECT_EQ(FindSettingsFile(project.path(), program.path()), program.file("SVYPARAMS.TXT"));
    std::filesystem::create_directory(project.file("SURVEY"));
    std::ofstream(project.file("SURVEY/SVYPARAMS.TXT")) << "0,1\n";
    EXPECT_EQ(FindSettingsFile(project.path(), program.path()), project.file("SURVEY/SVYPARAMS.TXT"));
    EXPECT_EQ(SettingsFileInProgramFolder(program.path()), program.file("SVYPARAMS.TXT"));
    EXPECT_EQ(SettingsFileInProgramFolder(""), "");
}

// Two observers in one box ("甲,乙"), a height typed with a decimal comma ("1,6"), a line
// break pasted into a box: each typed box reads back as it was written, with ',' and line
// breaks as '_', and no other box moves.
TEST(MeasSettings, EveryTypedBoxReadsBackAsWritten)
{
    TStationControls c;
    c.Edit9 = "甲,乙";
    c.Edit2 = "1.5";
    const std::vector<std::string> lines = WriteSettings(DesignedLimits(), c, "");
    EXPECT_EQ(lines[4], "STN_A,甲_乙,,0,12.0,1013.0,1.5,2,1");
    const TParsedSettings p = ParseSettings(lines, TMeasLimits{}, TStationControls{});
    EXPECT_EQ(p.refusal, "");
    EXPECT_EQ(p.controls.Edit9, "甲_乙");
    EXPECT_EQ(p.controls.Edit10, "");
    EXPECT_EQ(p.controls.Edit3, "12.0");
    EXPECT_EQ(p.controls.Edit8, "1013.0");
    EXPECT_EQ(p.controls.Edit2, "1.5");
    EXPECT_EQ(p.controls.Edit13, "2");

    std::string TStationControls::*const boxes[] = {
        &TStationControls::cmb_stnname, &TStationControls::Edit9,  &TStationControls::Edit10,
        &TStationControls::Edit3,       &TStationControls::Edit8,  &TStationControls::Edit2,
        &TStationControls::Edit13,      &TStationControls::Edit7,  &TStationControls::Edit22,
        &TStationControls::cmbPrismName};
    const struct {
        const char* typed;
        const char* read;
    } texts[] = {{"A,B", "A_B"}, {"1,6", "1_6"}, {",", "_"}, {"x\r\ny", "x__y"}, {"a\rb\nc", "a_b_c"}};
    for (std::string TStationControls::*box : boxes) {
        for (const auto& t : texts) {
            TStationControls typed;
            typed.Edit9 = "Zhang San";
            typed.*box = t.typed;
            TStationControls expected = typed;
            expected.*box = t.read;
            const std::vector<std::string> written = WriteSettings(DesignedLimits(), typed, "");
            ASSERT_EQ(written.size(), 8u);
            const TParsedSettings q = ParseSettings(written, TMeasLimits{}, TStationControls{});
            SCOPED_TRACE(t.typed);
            EXPECT_EQ(q.refusal, "");
            EXPECT_EQ(q.controls, expected);
            EXPECT_EQ(q.limits, DesignedLimits());
            // Read back and written again: the same bytes.
            EXPECT_EQ(WriteSettings(q.limits, q.controls, ""), written);
        }
    }

    // A folder whose name breaks the line is not kept in line 6; lines 7 and 8 stay theirs.
    TStationControls switches;
    switches.CheckBox8 = true;
    switches.CheckBox3 = false;
    for (const char* folder : {"/tmp/a\nb", "/tmp/a\rb"}) {
        const std::vector<std::string> written = WriteSettings(DesignedLimits(), switches, folder);
        ASSERT_EQ(written.size(), 8u);
        EXPECT_EQ(written[5], "");
        EXPECT_EQ(SplitLines(JoinList(written, "\r\n")).size(), 8u);
        EXPECT_EQ(ParseSettings(written, TMeasLimits{}, TStationControls{}).controls, switches);
    }
    EXPECT_EQ(WriteSettings(DesignedLimits(), switches, "/tmp/a,b")[5], "/tmp/a,b");
}

// A number field of letters once read 0: a line 2 of "a,..." switched the closure check off
// and set limits nobody chose. It now refuses the file, naming the line and the field; a
// blank field still reads 0, and the files the program writes read as they always did.
TEST(MeasSettings, ANumberFieldOfNoNumberRefusesTheFile)
{
    const std::vector<std::string> good = WriteSettings(DesignedLimits(), TStationControls{}, "");
    const struct {
        std::size_t line;
        std::size_t field;
        const char* text;
        const char* refusal;  // empty: read
    } cases[] = {
        {0, 1, "x", "第1行第2项必须是0到255的整数!"},
        {0, 0, "x", ""},  // the flag field is not read
        {1, 0, "a", "第2行第1项必须是0到255的整数!"},
        {1, 5, "7x", "第2行第6项必须是0到255的整数!"},
        {1, 4, "-1", "第2行第5项必须是0到255的整数!"},
        {1, 3, "256", "第2行第4项必须是0到255的整数!"},
        {1, 6, "1.0", "第2行第7项必须是0到255的整数!"},
        {1, 7, " 3 ", ""},
        {1, 2, "", ""},
        {2, 2, "abc", "第3行第3项必须是0到255的整数!"},
        {3, 1, "1e2", "第4行第2项必须是0到255的整数!"},
        {4, 3, "阴", "第5行第4项必须是整数!"},
        {4, 3, "-1", ""},  // the box without a choice, as the program writes it
        {4, 4, "abc", ""},  // a typed box: the run refuses it when it reads it
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = good;
        std::vector<std::string> fields = SplitToList(lines[c.line], ',');
        fields[c.field] = c.text;
        lines[c.line] = JoinList(fields, ",");
        SCOPED_TRACE(lines[c.line]);
        const TParsedSettings p = ParseSettings(lines, TMeasLimits{}, TStationControls{});
        EXPECT_EQ(p.refusal, c.refusal);
    }
    // The first refused field is named.
    EXPECT_EQ(ParseSettings({"0,2", "1,0,x,y"}, TMeasLimits{}, TStationControls{}).refusal,
              "第2行第3项必须是0到255的整数!");
    EXPECT_EQ(SettingsRefusalNotice("第2行第3项必须是0到255的整数!", "/p/SVYPARAMS.TXT"),
              "设置文件第2行第3项必须是0到255的整数!\r/p/SVYPARAMS.TXT");
}

// The thirteen boxes against the table written out in limit_box_table.h: each box is the
// edit of its name, fills its own byte of the record and is named by its own meaning, so two
// boxes' meanings or bytes swapped in the program's table are caught.
TEST(MeasSettings, EachLimitBoxIsItsEditFillsItsByteAndIsNamedByItsMeaning)
{
    const auto boxes = LimitBoxes();
    ASSERT_EQ(boxes.size(), std::size(limit_box_table::PinnedLimitBoxes));
    std::set<std::string> names;
    for (const TLimitBox& pinned : limit_box_table::PinnedLimitBoxes) {
        SCOPED_TRACE(pinned.name);
        names.insert(pinned.name);
        const auto it = std::find_if(boxes.begin(), boxes.end(),
                                     [&](const TLimitBox& b) { return std::string(b.name) == pinned.name; });
        ASSERT_NE(it, boxes.end());
        EXPECT_TRUE(it->edit == pinned.edit);
        EXPECT_TRUE(it->byte == pinned.byte);
        EXPECT_EQ(std::string(it->meaning), pinned.meaning);
    }
    EXPECT_EQ(names.size(), std::size(limit_box_table::PinnedLimitBoxes));

    // Every box a value of its own: each lands in its own byte, and shows again in its box.
    TLimitEdits e;
    int value = 20;
    for (const TLimitBox& pinned : limit_box_table::PinnedLimitBoxes) e.*pinned.edit = IntText(value++);
    const TLimitsFromEditsResult r = LimitsFromEdits(e);
    ASSERT_TRUE(r.limits.has_value()) << r.error;
    value = 20;
    for (const TLimitBox& pinned : limit_box_table::PinnedLimitBoxes) EXPECT_EQ((*r.limits).*pinned.byte, value++) << pinned.name;
    EXPECT_EQ(LimitsToEdits(*r.limits), e);
}

