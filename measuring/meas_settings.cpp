/*
 * Converts the measuring limits and station page controls between the settings window's edit
 * texts, the in-memory TMeasLimits and the eight lines of the settings file, and finds which
 * settings file to read. LimitBoxes is the single table tying each limit byte to its edit box and
 * its meaning, so LimitsFromEdits and LimitsToEdits walk the same thirteen entries in the same
 * order. WriteSettings and ParseSettings share a fixed line and field layout. Parsing starts from
 * the current values and records the first bad number field as refusal text instead of stopping.
 */
#include "measuring/meas_settings.h"

#include <cstdint>

#include "foundation/field_split.h"
#include "foundation/field_text.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"

namespace rondavo {

namespace {

// Reduces any value into 0..255 modulo 256, wrapping negatives upward: -1 gives 255 and 300 gives
// 44. The second add-and-modulo keeps the negative remainder of C++ % out of the cast.
std::uint8_t WrapByte(long long v)
{
    return static_cast<std::uint8_t>(((v % 256) + 256) % 256);
}

// A number field of a line: blank (a field the line lacks) reads 0, as the settings always
// read; otherwise only a whole number the field can hold. Letters, "7x", "-1" or 300 would
// read as a limit nobody set (a closure limit of 0, the closure check off), so the first such
// field stops the reading and is told.
class TNumberFields {
public:
    // Keeps a reference to the caller's refusal text, where the first failing field is written, so
    // that string must outlive this reader.
    explicit TNumberFields(std::string& refusal) : refusal_(refusal) {}

    std::uint8_t Byte(const std::vector<std::string>& fields, std::size_t i, int lineNumber)
    {
        // The 0..255 range check makes the cast exact, and a refused field still yields a byte of
        // 0.
        return static_cast<std::uint8_t>(Read(fields, i, lineNumber, 0, 255, "0到255的整数"));
    }

    // An item index: the box shows no item for one it does not have.
    int Index(const std::vector<std::string>& fields, std::size_t i, int lineNumber)
    {
        // Accepts any 32-bit value, so only text that is not a whole number at all is refused
        // here.
        return Read(fields, i, lineNumber, INT32_MIN, INT32_MAX, "整数");
    }

private:
    int Read(const std::vector<std::string>& fields, std::size_t i, int lineNumber, long long lo, long long hi,
             const char* wanted)
    {
        const std::string_view text = TrimBlanks(fields[i]);
        if (text.empty()) return 0;
        long long v = 0;
        if (ParseStrictInt(text, lo, hi, v) == StrictIntStatus::Ok) return static_cast<int>(v);
        // Only the first failure is kept, so the notice names the earliest bad field, counted from
        // 1 (index 3 is reported as field 4). Later fields are still read, and each bad one falls
        // back to 0.
        if (refusal_.empty()) refusal_ = SettingsNumberRefusal(lineNumber, static_cast<int>(i) + 1, wanted);
        return 0;
    }

    std::string& refusal_;
};

bool FieldSwitch(const std::string& field)
{
    // A switch is on only when its field trims to exactly "1"; "0", blank, "2" or "yes" all read
    // as off.
    return Trim(field) == "1";
}

std::string SwitchText(bool on)
{
    return on ? "1" : "0";
}

std::string ByteText(std::uint8_t b)
{
    return IntText(b);
}

}  // namespace

std::string SettingsNumberRefusal(int lineNumber, int fieldNumber, const std::string& wanted)
{
    // Builds the field notice from 1-based line and field numbers; SettingsRefusalNotice later
    // prefixes it and puts the file path after a carriage return.
    return "第" + IntText(lineNumber) + "行第" + IntText(fieldNumber) + "项必须是" + wanted + "!";
}

std::string SettingsRefusalNotice(const std::string& refusal, const std::string& path)
{
    return "设置文件" + refusal + "\r" + path;
}

std::string LimitOutOfRangeNotice(const std::string& meaning)
{
    return meaning + "必须是0到255的整数!";
}

std::span<const TLimitBox> LimitBoxes()
{
    // Order matters: LimitsFromEdits checks the boxes in this order and reports only the first
    // failure. Each row pairs a member pointer into the edit texts with one into the limits, so a
    // new limit needs only a new row here.
    static constexpr TLimitBox boxes[] = {
        {"Edit15", &TLimitEdits::Edit15, &TMeasLimits::dirSetCount, "方向测回数"},
        {"Edit16", &TLimitEdits::Edit16, &TMeasLimits::twoCInSetLimit, "同测回2C互差"},
        {"Edit17", &TLimitEdits::Edit17, &TMeasLimits::twoCBetweenSetsLimit, "各测回2C互差"},
        {"Edit20", &TLimitEdits::Edit20, &TMeasLimits::closureLimit, "半测回归零差"},
        {"Edit19", &TLimitEdits::Edit19, &TMeasLimits::dirBetweenSetsLimit, "各测回方向值互差"},
        {"Edit21", &TLimitEdits::Edit21, &TMeasLimits::zenSetCount, "竖角测回数"},
        {"Edit24", &TLimitEdits::Edit24, &TMeasLimits::indexErrorLimit, "同测回指标差互差"},
        {"Edit23", &TLimitEdits::Edit23, &TMeasLimits::zenBetweenSetsLimit, "各测回竖角互差"},
        {"Edit25", &TLimitEdits::Edit25, &TMeasLimits::distSetCount, "距离测回数"},
        {"Edit26", &TLimitEdits::Edit26, &TMeasLimits::distReadingCount, "读数次数"},
        {"Edit27", &TLimitEdits::Edit27, &TMeasLimits::distSpreadLimit, "读数互差"},
        {"Edit28", &TLimitEdits::Edit28, &TMeasLimits::distBetweenSetsLimit, "各测回距离互差"},
        {"Edit5", &TLimitEdits::Edit5, &TMeasLimits::closureThreshold, "归零方向数"},
    };
    return boxes;
}

TLimitsFromEditsResult LimitsFromEdits(const TLimitEdits& e)
{
    TLimitsFromEditsResult result;
    TMeasLimits l{};
    for (const TLimitBox& box : LimitBoxes()) {
        const std::string& text = e.*box.edit;
        const std::optional<int> v = StrictInt(text);
        // Text that is no whole number is reported with the conversion notice, and the function
        // returns before result.limits is set, dropping the limits read so far.
        if (!v) {
            result.error = ConversionErrorText(text);
            return result;
        }
        // A wrapped byte would turn "-1" into a limit of 255: nothing would fail.
        if (*v < 0 || *v > 255) {
            result.error = LimitOutOfRangeNotice(box.meaning);
            return result;
        }
        l.*box.byte = static_cast<std::uint8_t>(*v);
    }
    // Each check box is stored as exactly 1 or 0, the values LimitsToEdits reads back as ticked or
    // unticked. The radio item is wrapped into a byte without a range check.
    l.twoCInSetOn = e.CheckBox2 ? 1 : 0;
    l.closureOn = e.CheckBox5 ? 1 : 0;
    l.instrumentClass = WrapByte(e.RadioGroup1);
    result.limits = l;
    return result;
}

TLimitEdits LimitsToEdits(const TMeasLimits& l)
{
    TLimitEdits e;
    // Every limit byte is shown as decimal text, and a flag holding any value other than 1 shows
    // as unticked.
    for (const TLimitBox& box : LimitBoxes()) e.*box.edit = ByteText(l.*box.byte);
    e.CheckBox2 = l.twoCInSetOn == 1;
    e.CheckBox5 = l.closureOn == 1;
    e.RadioGroup1 = l.instrumentClass;
    return e;
}

std::optional<TClassPreset> ClassPreset(int item)
{
    switch (item) {
    case 0: return TClassPreset{8, 8, 4, 4, 5, 5};
    case 1: return TClassPreset{9, 9, 6, 6, 5, 5};
    case 2: return TClassPreset{13, 13, 8, 9, 7, 7};
    // An unknown item gives no preset, so ApplyClassPreset returns without touching the boxes.
    default: return std::nullopt;
    }
}

void ApplyClassPreset(TLimitEdits& e, int item)
{
    const std::optional<TClassPreset> p = ClassPreset(item);
    if (!p) return;
    // Only these six limit boxes are filled; the set counts, the reading count and the other
    // distance boxes keep what the user typed.
    e.Edit16 = IntText(p->edit16);
    e.Edit17 = IntText(p->edit17);
    e.Edit20 = IntText(p->edit20);
    e.Edit19 = IntText(p->edit19);
    e.Edit24 = IntText(p->edit24);
    e.Edit23 = IntText(p->edit23);
}

std::vector<std::string> WriteSettings(const TMeasLimits& l, const TStationControls& c,
                                       const std::string& projectDir)
{
    auto join = [](const std::vector<std::string>& fields) { return JoinList(fields, ","); };
    // Typed texts: a comma ("甲,乙" for two observers) would shift every field after it.
    auto typed = [](const std::string& text) { return RepairFieldText(text); };
    std::vector<std::string> lines;
    // This layout must match ParseSettings line for line. The first line holds a leading 0 and the
    // instrument class, the next three hold the direction, zenith and distance limits, and the
    // fifth holds the station controls. The sixth holds the project folder alone, and the last two
    // hold further switches and texts.
    lines.push_back(join({"0", ByteText(l.instrumentClass)}));
    lines.push_back(join({ByteText(l.dirSetCount), ByteText(l.twoCInSetOn), ByteText(l.twoCInSetLimit),
                          ByteText(l.twoCBetweenSetsLimit), ByteText(l.closureLimit),
                          ByteText(l.dirBetweenSetsLimit), ByteText(l.closureOn),
                          ByteText(l.closureThreshold)}));
    lines.push_back(join({ByteText(l.zenSetCount), ByteText(l.indexErrorLimit), ByteText(l.zenBetweenSetsLimit)}));
    lines.push_back(join({ByteText(l.distSetCount), ByteText(l.distReadingCount), ByteText(l.distSpreadLimit),
                          ByteText(l.distBetweenSetsLimit)}));
    lines.push_back(join({typed(c.cmb_stnname), typed(c.Edit9), typed(c.Edit10), IntText(c.ComboBox8),
                          typed(c.Edit3), typed(c.Edit8), typed(c.Edit2), typed(c.Edit13),
                          SwitchText(c.CheckBox17)}));
    // A folder whose name breaks the line cannot be kept in it: it is not remembered, rather
    // than shift the two lines after it.
    lines.push_back(projectDir.find_first_of("\r\n") == std::string::npos ? projectDir : std::string());
    lines.push_back(join({SwitchText(c.CheckBox8), SwitchText(c.CheckBox6), SwitchText(c.RadioButton1)}));
    lines.push_back(join({SwitchText(c.CheckBox3), SwitchText(c.CheckBox4), SwitchText(c.CheckBox4), typed(c.Edit7),
                          typed(c.Edit22), typed(c.cmbPrismName)}));
    return lines;
}

TParsedSettings ParseSettings(const std::vector<std::string>& lines, const TMeasLimits& limits,
                              const TStationControls& controls)
{
    TParsedSettings p;
    // Starting from the current limits and controls means a file with fewer lines changes only the
    // lines it has. A present but short line reads its missing numbers as 0 and its missing
    // switches as off.
    p.limits = limits;
    p.controls = controls;
    TMeasLimits& l = p.limits;
    TStationControls& c = p.controls;
    TNumberFields number(p.refusal);
    const std::size_t n = lines.size();

    if (n > 0) {
        const auto f = SplitCommaLine(lines[0], 2);
        // The last argument is the 1-based file line number used in a refusal. Field 0 of this
        // line is not read.
        l.instrumentClass = number.Byte(f, 1, 1);
    }
    if (n > 1) {
        const auto f = SplitCommaLine(lines[1], 8);
        l.dirSetCount = number.Byte(f, 0, 2);
        l.twoCInSetOn = number.Byte(f, 1, 2);
        l.twoCInSetLimit = number.Byte(f, 2, 2);
        l.twoCBetweenSetsLimit = number.Byte(f, 3, 2);
        l.closureLimit = number.Byte(f, 4, 2);
        l.dirBetweenSetsLimit = number.Byte(f, 5, 2);
        l.closureOn = number.Byte(f, 6, 2);
        l.closureThreshold = number.Byte(f, 7, 2);
    }
    if (n > 2) {
        const auto f = SplitCommaLine(lines[2], 3);
        l.zenSetCount = number.Byte(f, 0, 3);
        l.indexErrorLimit = number.Byte(f, 1, 3);
        l.zenBetweenSetsLimit = number.Byte(f, 2, 3);
    }
    if (n > 3) {
        const auto f = SplitCommaLine(lines[3], 4);
        l.distSetCount = number.Byte(f, 0, 4);
        l.distReadingCount = number.Byte(f, 1, 4);
        l.distSpreadLimit = number.Byte(f, 2, 4);
        l.distBetweenSetsLimit = number.Byte(f, 3, 4);
    }
    if (n > 4) {
        const auto f = SplitCommaLine(lines[4], 9);
        // Text fields are taken as written, untrimmed, and are never refused.
        c.cmb_stnname = f[0];
        c.Edit9 = f[1];
        c.Edit10 = f[2];
        c.ComboBox8 = number.Index(f, 3, 5);
        c.Edit3 = f[4];
        c.Edit8 = f[5];
        c.Edit2 = f[6];
        c.Edit13 = f[7];
        c.CheckBox17 = FieldSwitch(f[8]);
    }
    if (n > 5) {
        // A remembered folder that no longer exists is not taken, and p.projectDir stays as
        // TParsedSettings initialises it.
        if (IsExistingFolder(lines[5])) p.projectDir = lines[5];
    }
    if (n > 6) {
        const auto f = SplitCommaLine(lines[6], 3);
        c.CheckBox8 = FieldSwitch(f[0]);
        c.CheckBox6 = FieldSwitch(f[1]);
        c.RadioButton1 = FieldSwitch(f[2]);
    }
    if (n > 7) {
        const auto f = SplitCommaLine(lines[7], 6);
        c.CheckBox3 = FieldSwitch(f[0]);
        c.CheckBox4 = FieldSwitch(f[1]);
        c.Edit7 = f[3];
        c.Edit22 = f[4];
        c.cmbPrismName = f[5];
    }
    // The edit texts are rebuilt from the parsed limits even when a refusal was recorded, so the
    // caller decides what to show.
    p.edits = LimitsToEdits(l);
    return p;
}

std::string FindSettingsFile(const std::string& projectDir, const std::string& programDir)
{
    if (!projectDir.empty()) {
        // A copy in the project's survey folder wins over the one beside the program. An empty
        // result means neither file exists.
        const std::string projectCopy = JoinPath(projectDir, SurveyDirName, SettingsFileName);
        if (IsExistingFile(projectCopy)) return projectCopy;
    }
    const std::string programCopy = SettingsFileInProgramFolder(programDir);
    if (IsExistingFile(programCopy)) return programCopy;
    return {};
}

std::string SettingsFileInProgramFolder(const std::string& programDir)
{
    return InFolder(programDir, SettingsFileName);
}

}  // namespace rondavo
