#pragma once
// The measuring settings: the record TMeasLimits, the limit page's edits and their class
// presets, and SVYPARAMS.TXT (eight comma lines). The window copies its controls into the
// plain records below and back, so every conversion here runs without a screen.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/meas_limits.h"
#include "records/observation_records.h"

namespace rondavo {

// The limit page: each edit's text and the two switches and the class group. The edits'
// bytes and meanings: LimitBoxes().
struct TLimitEdits {
    std::string Edit15 = "1";
    std::string Edit16 = "13";
    std::string Edit17 = "13";
    std::string Edit20 = "8";
    std::string Edit19 = "9";
    std::string Edit21 = "2";
    std::string Edit24 = "7";
    std::string Edit23 = "7";
    std::string Edit25 = "1";
    std::string Edit26 = "1";
    std::string Edit27 = "5";
    std::string Edit28 = "3";
    std::string Edit5 = "3";
    bool CheckBox2 = false;     // byte 1  同测回2C互差
    bool CheckBox5 = true;      // byte 14 半测回归零差
    int RadioGroup1 = 2;        // byte 15 仪器等级

    friend bool operator==(const TLimitEdits&, const TLimitEdits&) = default;
};

// One tolerance or count box of the limit page: the window's edit of that name, the byte of
// the record it fills, and its meaning, which a refusal names.
struct TLimitBox {
    const char* name;
    std::string TLimitEdits::*edit;
    std::uint8_t TMeasLimits::*byte;
    const char* meaning;
};
// The thirteen boxes, in the order they are read.
std::span<const TLimitBox> LimitBoxes();

// The record from the edits. An edit that is not a whole number gives no record and the
// platform's conversion message in error; a whole number outside 0..255 gives no record and
// LimitOutOfRangeNotice of the box's meaning.
struct TLimitsFromEditsResult {
    std::optional<TMeasLimits> limits;
    std::string error;
};
TLimitsFromEditsResult LimitsFromEdits(const TLimitEdits& edits);
// "读数互差必须是0到255的整数!"
std::string LimitOutOfRangeNotice(const std::string& meaning);

// The edits showing a record.
TLimitEdits LimitsToEdits(const TMeasLimits& limits);

// The six limits that choosing an instrument class puts into the edits.
struct TClassPreset {
    int edit16, edit17, edit20, edit19, edit24, edit23;
};
std::optional<TClassPreset> ClassPreset(int item);
void ApplyClassPreset(TLimitEdits& edits, int item);

// The other controls kept in SVYPARAMS.TXT (lines 5, 7 and 8), with the designed defaults.
struct TStationControls {
    std::string cmb_stnname = "STN_A";
    std::string Edit9;              // observer
    std::string Edit10;             // recorder
    int ComboBox8 = 0;              // weather: 0 晴, 1 阴, 2 雨
    std::string Edit3 = "12.0";     // temperature
    std::string Edit8 = "1013.0";   // pressure
    std::string Edit2 = "0";        // instrument height
    std::string Edit13 = "2";       // prism spacing
    bool CheckBox17 = true;         // 自动学习
    bool CheckBox8 = false;         // 其它测站
    bool CheckBox6 = true;          // 不取标记数据
    bool RadioButton1 = true;       // 自动 (RadioButton2 人工 is its opposite)
    bool CheckBox3 = true;          // 方向值
    bool CheckBox4 = true;          // 天顶距，斜距读
    std::string Edit7 = "1";        // distance readings
    std::string Edit22 = "1.5";     // prism height
    std::string cmbPrismName = "1"; // prism number

    friend bool operator==(const TStationControls&, const TStationControls&) = default;
};

// The eight lines of SVYPARAMS.TXT; lines 2 to 4 from the record, the rest from the controls.
// A typed text is written with ',' and line breaks as '_' (RepairFieldText), so every box
// reads back as written; a project folder whose name holds a line break is not kept (line 6
// is then empty).
std::vector<std::string> WriteSettings(const TMeasLimits& limits, const TStationControls& controls,
                                       const std::string& projectDir);

// What reading a settings file changed.
struct TParsedSettings {
    TMeasLimits limits{};
    TStationControls controls;
    TLimitEdits edits;
    std::optional<std::string> projectDir;  // set when line 6 names an existing folder
    // Not empty when a number field holds text that is no whole number its field can hold
    // (SettingsNumberRefusal of the first); nothing read is then to be used.
    std::string refusal;
};

// Applies the lines present, in order, onto the given starting values; absent lines keep
// them. A number field left blank (or missing from its line) reads 0; one of letters, "7x",
// "-1" or a value its byte cannot hold is refused (refusal). The edits end up showing the
// record.
TParsedSettings ParseSettings(const std::vector<std::string>& lines, const TMeasLimits& limits,
                              const TStationControls& controls);

// "第2行第3项必须是0到255的整数!": the line and field (1 on) and what the field must hold.
std::string SettingsNumberRefusal(int lineNumber, int fieldNumber, const std::string& wanted);
// The notice of a refused settings file: "设置文件" + refusal, then the file's path.
std::string SettingsRefusalNotice(const std::string& refusal, const std::string& path);

// The settings file to read: the project's SURVEY copy, then the program folder's. The
// project candidate is skipped while no project folder is set. Empty when neither exists.
std::string FindSettingsFile(const std::string& projectDir, const std::string& programDir);

// The settings file that closing writes: always in the program folder.
std::string SettingsFileInProgramFolder(const std::string& programDir);

}  // namespace rondavo
