#include "measuring/coord_lib.h"

#include <cmath>
#include <filesystem>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "measuring/run_paths.h"
#include "network/similarity_transform.h"
#include "records/library_lines.h"
#include "records/line_text.h"
#include "records/station_blocks.h"
#include "records/station_file_reader.h"
#include "records/station_results.h"

namespace rondavo {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text)
{
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom) text.remove_prefix(Utf8Bom.size());
    return text;
}

// The code field: a whole number that fits a byte.
std::optional<std::uint8_t> CodeOfField(const std::string& text)
{
    const std::optional<int> v = StrictInt(Trim(text));
    if (!v || *v < 0 || *v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

// A point line as the library's writer writes it: X, Y and Z numbers, the code a whole
// number of a byte. The fault, or empty.
std::string PointLineFault(const std::vector<std::string>& f)
{
    const char* names[] = {"X", "Y", "Z"};
    for (std::size_t i = 1; i <= 3; ++i)
        if (!WrittenNumber(f[i])) return QuoteForMessage(TrimBlanks(f[i])) + " is not a valid number for " + names[i - 1];
    if (!CodeOfField(f[4])) return QuoteForMessage(TrimBlanks(f[4])) + " is not a valid point code (0 to 255)";
    return {};
}

// The remark is the rest of the line: a comma typed in it stays in it.
std::string RemarkOf(const std::vector<std::string>& f)
{
    std::string remark = f[5];
    for (std::size_t i = 6; i < f.size(); ++i) remark += "," + f[i];
    return remark;
}

bool HoldsText(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!Trim(i == 0 ? WithoutBom(lines[i]) : std::string_view(lines[i])).empty()) return true;
    return false;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
}

}  // namespace

std::string CoordLibHeaderLine()
{
    return std::string(CoordLibHeader) + "," + CoordLibVersion;
}

bool IsCoordLibHeader(const std::string& line)
{
    const std::string_view text = WithoutBom(line);
    return text.substr(0, text.find(',')) == CoordLibHeader;
}

TSubNetCoords CoordLibFromLines(const std::vector<std::string>& lines, std::string* fault)
{
    if (fault) fault->clear();
    TSubNetCoords groups;
    if (lines.empty() || !IsCoordLibHeader(lines[0])) return groups;
    groups.emplace_back();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Trim(line).empty()) continue;
        const std::vector<std::string> f = SplitToList(line, ',', 6);
        if (f[0].empty()) continue;
        if (line.find(',') == std::string::npos) {
            groups.push_back(TSubNetCoord{UpperAscii(Trim(line)), {}});
            continue;
        }
        TKorviPoint p;
        p.name = UpperAscii(f[0]);
        const std::string broken = PointLineFault(f);
        if (broken.empty()) {
            p.X = *WrittenNumber(f[1]);
            p.Y = *WrittenNumber(f[2]);
            p.Z = *WrittenNumber(f[3]);
            p.code = *CodeOfField(f[4]);
        } else if (fault && fault->empty()) {
            // Known nowhere: never fitted, never learned (code 0).
            *fault = "line " + IntText(static_cast<long long>(i) + 1) + ": " + broken;
        }
        p.remark = RemarkOf(f);
        groups.back().points.push_back(p);
    }
    return groups;
}

TSubNetCoords ReadCoordLib(const std::string& fileName, std::string* fault)
{
    if (fault) fault->clear();
    if (!IsExistingFile(fileName)) return {};
    TSubNetCoords groups = CoordLibFromLines(LoadListIfExists(fileName), fault);
    if (fault && !fault->empty()) *fault = fileName + ", " + *fault;
    return groups;
}

TKorviPoints StationGroupFromResults(const std::vector<std::string>& resultSection)
{
    const std::vector<std::string> lines = ResultsToNetworkLines(resultSection);
    if (lines.empty() || Trim(lines[0]).empty()) return {};
    return ParseNetworkObservations(lines, coor_3{0.0, 0.0, 0.0}, 0.0);
}

std::vector<std::string> CoordLibLines(const TSubNetCoords& old, const std::string& stationName,
                                       const TKorviPoints& stationGroup)
{
    std::vector<std::string> lines{CoordLibHeaderLine()};
    if (!old.empty()) Append(lines, PointsToLibraryLines(old[0].name, old[0].points));
    if (!stationGroup.empty()) Append(lines, PointsToLibraryLines(stationName, stationGroup));
    for (std::size_t g = 1; g < old.size(); ++g) Append(lines, PointsToLibraryLines(old[g].name, old[g].points));
    return lines;
}

TCoordLibUpdate UpdateCoordinateLibrary(const std::string& projectDir, const std::string& stationFile,
                                        const std::string& stationName)
{
    TCoordLibUpdate outcome;
    const std::string libPath = InFolder(projectDir, CoordLibFileName);
    if (libPath.empty() || !IsExistingFile(stationFile)) return outcome;
    std::vector<std::string> results;
    const TstationReadResult read = ReadStationResults(stationFile, results);
    if (!read.ok) {
        // Points from a value read as 0 would go into the library for good.
        outcome.unwritten = read.message;
        return outcome;
    }
    const TKorviPoints group = StationGroupFromResults(results);
    if (group.empty()) return outcome;
    // The group line holds the name alone: with a comma it would read as a point line.
    const std::string name = StationLineName(Trim(stationName).empty() ? group[0].name.str() : Trim(stationName));

    const TFileLines libRead = ReadLinesFile(libPath);
    if (libRead.state == TFileRead::Unreadable) {
        // Written from what could be read, the library would lose every group it holds.
        outcome.unreadable = libPath;
        return outcome;
    }
    const std::vector<std::string>& present = libRead.lines;
    std::string broken;
    const TSubNetCoords old = CoordLibFromLines(present, &broken);
    if (!broken.empty()) {
        // Written back, the line would hold 0 for what it held: the library stays as it is.
        outcome.unreadable = libPath + ", " + broken;
        return outcome;
    }
    if (old.empty() && HoldsText(present)) {
        // Not a library of this program (or one an editor broke): kept, never written over.
        const std::string aside = FreeStationFilePath(projectDir, CoordLibFileName);
        std::error_code ec;
        std::filesystem::rename(libPath, aside, ec);
        if (ec) {
            outcome.unwritten = libPath;
            return outcome;
        }
        outcome.movedAside = aside;
    }
    outcome.written = WriteLinesFile(libPath, CoordLibLines(old, name, group));
    if (!outcome.written) outcome.unwritten = libPath;
    return outcome;
}

TKorviPoints TransformGroupToStation(int& count, const TKorviPoints& local, const TKorviPoints& group)
{
    count = 0;
    TKorviPoints result = group;
    for (TKorviPoint& p : result) p.code = 0;

    std::vector<std::string> lines;
    double sumDz = 0.0;
    for (std::size_t i = 0; i < local.size(); ++i) {
        const TKorviPoint& p = local[i];
        const int j = FindKorviPoint(group, p.name.str());
        if (j < 0 || KorviPointCodeKind(p) != 3 || KorviPointCodeKind(group[j]) != 3) continue;
        const TKorviPoint& q = group[j];
        lines.push_back(IntText(static_cast<long long>(i)) + "," + FloatToStrFmt(p.X, 12, 4) + "," +
                        FloatToStrFmt(p.Y, 12, 4) + "," + FloatToStrFmt(q.X, 12, 4) + "," + FloatToStrFmt(q.Y, 12, 4));
        sumDz += p.Z - q.Z;
    }
    const std::size_t n = lines.size();
    if (n < 2) return result;

    // sigma0 20, the scale free only from four points on, robust weighting 2 with limit 2.
    lines.insert(lines.begin(), std::string("20,") + (n < 4 ? "0" : "1") + ",2,2");
    const double dz = sumDz / static_cast<double>(n);

    T2DCnvtParam engine;
    engine.Lines = lines;
    try {
        engine.Adjust();
    } catch (...) {
        return result;
    }
    // A refused or failed fit leaves parameters that describe no transformation at all.
    if (engine.Status <= 0 || engine.X.size() < 4) return result;
    const std::unique_ptr<T2DRCdCnvtor> converter = engine.CreateConverter();
    if (!converter || !std::isfinite(converter->a) || !std::isfinite(converter->b) ||
        !std::isfinite(converter->Dx) || !std::isfinite(converter->Dy) || !std::isfinite(dz))
        return result;

    for (std::size_t k = 0; k < group.size(); ++k) {
        if (KorviPointCodeKind(group[k]) != 3) continue;
        const coor_2 xy = converter->Transform(group[k].X, group[k].Y);
        if (!std::isfinite(xy.x) || !std::isfinite(xy.y)) continue;
        result[k].X = xy.x;
        result[k].Y = xy.y;
        result[k].Z = group[k].Z + dz;
        result[k].code = CodeFromStation;
        ++count;
    }
    return result;
}

}  // namespace rondavo
