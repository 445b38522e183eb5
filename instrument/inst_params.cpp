/*
 * Builds and parses the comma-separated lines of the instrument settings file and the instrument
 * library, checks their number fields, and reads both files from the program folder. A settings
 * file holds a version line, a caption, a port line, an instrument line, and then one line per
 * prism at index 4 on. A library line is an instrument line and a port line joined by one
 * separator, giving 14 fields. Typed fields are written through JoinTyped and read back through
 * SplitParamLine. The refusal functions return the first notice found, or an empty string when the
 * fields may be used.
 */
#include "instrument/inst_params.h"

#include "foundation/array_helpers.h"
#include "foundation/field_split.h"
#include "foundation/field_text.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"

#include <cstdint>
#include <utility>

namespace {

std::string LibraryPath(const std::string& programDir)
{
    // The library file sits in the program folder; ListLibrarySerials and LoadFromLibrary both
    // read it through this path.
    return JoinPath(programDir, InstLibFileName, "");
}

// Typed texts (a port name, a serial number, a prism id, a constant as typed) join the line
// with ',' and line breaks as '_': one comma would shift every field after it.
std::string JoinTyped(const std::vector<std::string>& fields)
{
    std::vector<std::string> repaired;
    repaired.reserve(fields.size());
    for (const std::string& f : fields) repaired.push_back(RepairFieldText(f));
    // Uses the same separator as BuildLibraryLine, so an instrument line joined to a port line
    // splits back into 8 plus 6 fields.
    return JoinList(repaired, std::string(1, DataFieldSeparator));
}

// Blank (a field its line lacks) reads 0, as these files always read; else a whole number
// from lo to hi.
bool IsParamWholeNumber(const std::string& field, long long lo, long long hi)
{
    // Blanks around the digits are dropped first, so " 2 " passes as 2. A parity of "3" against a
    // top of 2 fails and gets a notice.
    const std::string_view text = TrimBlanks(field);
    long long v = 0;
    return text.empty() || ParseStrictInt(text, lo, hi, v) == StrictIntStatus::Ok;
}

}  // namespace

std::vector<std::string> SplitParamLine(const std::string& line, int minCount)
{
    // SplitParamLine pads to minCount fields, so each parser below may index f[0] to f[minCount-1]
    // even on a short or empty line.
    return SplitCommaLine(line, minCount);
}

std::string BuildPortLine(const TPortLine& p)
{
    return JoinTyped({p.port, p.baud, p.byteSize, p.parity, p.stopBits, p.replyTimeout});
}

std::string BuildInstrumentLine(const TInstrumentLine& i)
{
    return JoinTyped({i.brand, i.model, i.serialNumber, i.measureMode, i.prismConstant, i.ppm, i.distanceWait,
                      i.fullTurnTime});
}

std::string BuildPrismLine(const TPrismLine& p)
{
    return JoinTyped({p.id, p.longitudinal, p.transverse, p.vertical});
}

TPortLine ParsePortLine(const std::string& line)
{
    const auto f = SplitParamLine(line, 6);
    return TPortLine{f[0], f[1], f[2], f[3], f[4], f[5]};
}

TInstrumentLine ParseInstrumentLine(const std::string& line)
{
    const auto f = SplitParamLine(line, 8);
    return TInstrumentLine{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

TPrismLine ParsePrismLine(const std::string& line)
{
    const auto f = SplitParamLine(line, 4);
    return TPrismLine{f[0], f[1], f[2], f[3]};
}

TInstrumentSettings InstrumentSettingsFromLine(const TInstrumentLine& i)
{
    TInstrumentSettings s;
    s.brand = i.brand;
    s.model = i.model;
    s.serialNumber = i.serialNumber;
    // Only the leading digits count. A field such as "2" gives mode 2. The cast narrows to one
    // byte, so a mode must be checked with IsMeasureModeField before it gets here.
    s.measureMode = static_cast<std::uint8_t>(LeadingInt(Trim(i.measureMode)));
    s.prismConstantMm = StrToFloatSafe(i.prismConstant);
    s.ppm = StrToFloatSafe(i.ppm);
    return s;
}

std::string ParamNumberNotice(const std::string& fileName, int lineNumber, const std::string& meaning,
                              const std::string& wanted)
{
    return fileName + "第" + IntText(lineNumber) + "行" + meaning + "必须是" + wanted + "!";
}

std::string PortLineNumbersRefusal(const TPortLine& p, const std::string& fileName, int lineNumber)
{
    if (!IsParamWholeNumber(p.parity, 0, ParityItemCount - 1))
        return ParamNumberNotice(fileName, lineNumber, "校验", "0到2的整数");
    return {};
}

bool IsMeasureModeField(const std::string& field)
{
    return IsParamWholeNumber(field, 0, MeasureModeCount - 1);
}

std::string InstrumentLineNumbersRefusal(const TInstrumentLine& i, const std::string& fileName, int lineNumber)
{
    // Fields are checked in order: mode, then distance wait, then full turn time. Only the first
    // bad one is named.
    if (!IsMeasureModeField(i.measureMode))
        return ParamNumberNotice(fileName, lineNumber, "测量模式", "0到2的整数");
    // A wait field takes any value that fits a 32-bit int. A value outside that range is refused
    // here rather than cut down later.
    if (!IsParamWholeNumber(i.distanceWait, INT32_MIN, INT32_MAX))
        return ParamNumberNotice(fileName, lineNumber, "测距等待时间", "整数");
    if (!IsParamWholeNumber(i.fullTurnTime, INT32_MIN, INT32_MAX))
        return ParamNumberNotice(fileName, lineNumber, "旋转一周时间", "整数");
    return {};
}

std::string DistanceConstantsRefusal(const std::string& prismConstant, const std::string& ppm)
{
    // The prism constant is checked before the ppm, so when both are bad only the constant is
    // named.
    if (!IsBlankOrNumberText(prismConstant)) return PrismConstantNotNumber;
    if (!IsBlankOrNumberText(ppm)) return PpmNotNumber;
    return {};
}

std::vector<std::string> DefaultInstParamLines()
{
    return {InstParamVersion,
            InstParamCaption,
            "COM2,115200,8,0,1,5",
            "Leica,TCA2003,24450,2,0,0,3000,1000",
            "1,,,",
            "=,,,"};
}

std::vector<std::string> BuildInstParamLines(const TPortLine& port, const TInstrumentLine& instrument,
                                             const std::vector<TPrismLine>& prisms)
{
    // The first four entries always sit at indices 0 to 3. LoadPrismList and PrismLinesRefusal
    // rely on this when they start reading prisms at index 4.
    std::vector<std::string> lines{InstParamVersion, InstParamCaption, BuildPortLine(port),
                                   BuildInstrumentLine(instrument)};
    for (const auto& p : prisms)
        lines.push_back(BuildPrismLine(p));
    return lines;
}

std::vector<std::string> ReadInstParamLines(const std::string& programDir, bool* fromFile, bool* unreadable)
{
    TFileLines read = ReadLinesFile(JoinPath(programDir, InstParamFileName, ""));
    if (fromFile)
        *fromFile = read.state == TFileRead::Read;
    if (unreadable)
        *unreadable = read.state == TFileRead::Unreadable;
    if (read.state != TFileRead::Read)
        return DefaultInstParamLines();
    return std::move(read.lines);
}

void LoadPrismList(const std::vector<std::string>& paramLines, std::vector<std::string>& names,
                   coor_3s& corrections)
{
    names.clear();
    corrections.clear();
    // Index 4 is the first prism line. A file of four lines or fewer leaves both lists empty.
    for (std::size_t i = 4; i < paramLines.size(); ++i) {
        const TPrismLine p = ParsePrismLine(paramLines[i]);
        names.push_back(p.id);
        corrections.push_back(coor_3{StrToFloatSafe(p.longitudinal), StrToFloatSafe(p.transverse),
                                     StrToFloatSafe(p.vertical)});
    }
}

coor_3 PrismCorrection(const std::vector<std::string>& names, const coor_3s& corrections,
                       const std::string& name)
{
    const int i = IndexOfText(names, name, false);
    // Both lists are checked, so names and corrections of different lengths give {0, 0, 0} rather
    // than an index past the end.
    if (i < 0 || static_cast<std::size_t>(i) >= corrections.size())
        return coor_3{};
    return corrections[static_cast<std::size_t>(i)];
}

std::string BuildLibraryLine(const std::string& instrumentLine, const std::string& portLine)
{
    // Neither part is repaired again here. Each part is expected to come already built by
    // BuildInstrumentLine and BuildPortLine.
    return instrumentLine + DataFieldSeparator + portLine;
}

TLibraryEntry ParseLibraryLine(const std::string& line)
{
    // Fields 0 to 7 form the instrument and fields 8 to 13 form the port. A line with fewer fields
    // leaves the rest empty.
    const auto f = SplitParamLine(line, 14);
    TLibraryEntry e;
    e.instrument = TInstrumentLine{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    e.port = TPortLine{f[8], f[9], f[10], f[11], f[12], f[13]};
    return e;
}

int FindInLibrary(const std::vector<std::string>& lines, const std::string& brand,
                  const std::string& model, const std::string& serialNumber)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankText(lines[i]))
            continue;
        const auto f = SplitParamLine(lines[i], 3);
        // Only the first three fields are compared, with exact letter case. The first matching
        // line wins.
        if (f[0] == brand && f[1] == model && f[2] == serialNumber)
            return static_cast<int>(i);
    }
    return -1;
}

TarrString ListLibrarySerials(const std::string& programDir, const std::string& brand,
                              const std::string& model)
{
    TarrString serials;
    for (const auto& line : LoadListIfExists(LibraryPath(programDir))) {
        if (IsBlankText(line))
            continue;
        const auto f = SplitParamLine(line, 3);
        if (f[0] == brand && f[1] == model)
            serials.push_back(f[2]);
    }
    return serials;
}

std::optional<TLibraryEntry> LoadFromLibrary(const std::string& programDir, const std::string& brand,
                                             const std::string& model, const std::string& serialNumber,
                                             std::string* refusal)
{
    if (refusal)
        refusal->clear();
    const auto lines = LoadListIfExists(LibraryPath(programDir));
    const int found = FindInLibrary(lines, brand, model, serialNumber);
    if (found < 0)
        return std::nullopt;
    TLibraryEntry e = ParseLibraryLine(lines[static_cast<std::size_t>(found)]);
    // found is an index from 0, so found + 1 gives the line number counted from 1 for the notice.
    // The port line is checked only when the instrument line passes.
    std::string refused = InstrumentLineNumbersRefusal(e.instrument, InstLibFileName, found + 1);
    if (refused.empty())
        refused = PortLineNumbersRefusal(e.port, InstLibFileName, found + 1);
    if (!refused.empty()) {
        if (refusal)
            *refusal = refused;
        return std::nullopt;
    }
    return e;
}
