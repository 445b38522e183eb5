/*
 * Compares two stations by fitting station B's points onto station A's and listing how far apart
 * they remain. PairCommonPoints keeps the points that match by name and carry plane coordinates.
 * CompareInputLines writes them as the estimator's text. CompareStations runs T2DCnvtParam on that
 * text with the scale held at 1, maps each B point through the converter built from the fit, and
 * stores the B-minus-A differences in Pairs, which GridRows then formats. LoadComparisonPoints
 * reads a stored station file into the points that either side starts from.
 */
#include "network/station_comparison.h"

#include <filesystem>
#include <string_view>

#include "foundation/number_text.h"
#include "network/similarity_transform.h"
#include "records/station_blocks.h"
#include "records/station_file_reader.h"
#include "records/station_results.h"

// A code kind of 2 or 3 is enough. Otherwise any nonzero X or Y counts, so a point with another
// code lying exactly at (0, 0) is left out.
bool CarriesPlaneCoordinates(const TKorviPoint& point) {
    const int kind = CodeDigitsKind(point.code);
    return kind == 2 || kind == 3 || point.X != 0.0 || point.Y != 0.0;
}

// A nested search with one name comparison for each pair of points. The pairs keep a's order, and
// a name repeated in b only ever matches its first occurrence.
TcompairPoints PairCommonPoints(const TKorviPoints& a, const TKorviPoints& b) {
    TcompairPoints pairs;
    for (const TKorviPoint& pa : a) {
        const TKorviPoint* match = nullptr;
        for (const TKorviPoint& pb : b)
            if (pb.name.str() == pa.name.str()) {
                match = &pb;
                break;
            }
        // A point without plane coordinates would be taken as lying at the origin.
        if (!match || !CarriesPlaneCoordinates(pa) || !CarriesPlaneCoordinates(*match)) continue;
        TcompairPoint pair;
        pair.name = pa.name.str();
        pair.xA = pa.X;
        pair.yA = pa.Y;
        pair.xB = match->X;
        pair.yB = match->Y;
        pairs.push_back(pair);
    }
    return pairs;
}

std::vector<std::string> CompareInputLines(const TcompairPoints& pairs, float sigma,
                                           bool removeGrossErrors) {
    std::vector<std::string> lines;
    // In the estimator's header the 0 holds the scale at 1 and the last 2 is the critical value.
    // The third field sets robust function 2 when removal is asked for, or 0 (off) when it is not.
    lines.push_back(FloatToStrFmt(static_cast<double>(sigma), 12, 3) +
                    (removeGrossErrors ? ",0,2,2" : ",0,0,2"));
    const std::string sep(1, DataFieldSeparator);
    for (const TcompairPoint& p : pairs)
        lines.push_back(p.name + sep + FloatToStrFmt(p.xA, 12, 4) + sep + FloatToStrFmt(p.yA, 12, 4) +
                        sep + FloatToStrFmt(p.xB, 12, 4) + sep + FloatToStrFmt(p.yB, 12, 4));
    return lines;
}

float CompareSigmaFromText(const std::string& millimetres) {
    return static_cast<float>(StrToFloatSafe(millimetres) / 1000.0);
}

bool LoadComparisonPoints(const std::string& stationFile, double azimuth, TKorviPoints& points,
                          std::string* refusal) {
    points.clear();
    if (refusal) refusal->clear();
    std::error_code ec;
    // The error_code form keeps the filesystem check from throwing. A missing file returns false
    // and leaves the refusal empty.
    if (!std::filesystem::is_regular_file(stationFile, ec)) return false;
    std::vector<std::string> section;
    const TstationReadResult read = ReadStationResults(stationFile, section);
    if (!read.ok) {
        if (refusal) *refusal = read.message;
        return false;
    }
    const std::vector<std::string> lines = ResultsToNetworkLines(section);
    // The station stands at the origin, and the azimuth turns its observed directions.
    points = ParseNetworkObservations(lines, coor_3{0.0, 0.0, 0.0}, azimuth);
    return true;
}

std::vector<std::string> TStationComparison::CompareStations(float sigma, bool removeGrossErrors) {
    Pairs = PairCommonPoints(PointsA, PointsB);
    const std::vector<std::string> input = CompareInputLines(Pairs, sigma, removeGrossErrors);

    // The estimator weighs by sigma0 as the header writes it; 0.000 leaves no weights.
    if (Pairs.size() < 2) {
        Pairs.clear();
        return {CompareTooFewPointsText};
    }
    // The sigma is formatted exactly as the header writes it and read back. For example, 0.0004 m
    // (0.4 mm) becomes 0.000 and is refused here, before the estimator would see a zero sigma0.
    if (!(StrToFloatSafe(FloatToStrFmt(static_cast<double>(sigma), 12, 3)) > 0.0)) {
        Pairs.clear();
        return {CompareZeroSigmaText};
    }

    T2DCnvtParam fit;
    fit.Lines = input;
    fit.Adjust();
    // Fewer than four unknowns in X is treated as no fit, even when Status is not negative.
    if (fit.Status < 0 || fit.X.size() < 4) {
        Pairs.clear();
        return {CompareNoFitText};
    }
    const std::unique_ptr<T2DRCdCnvtor> converter = fit.CreateConverter();
    for (TcompairPoint& p : Pairs) {
        // Each B point is mapped into A's system. For example, a mapped x of 100.0031 against an A
        // x of 100.0000 gives dx 0.0031 m.
        const coor_2 mapped = converter->Transform(p.xB, p.yB);
        p.dx = mapped.x - p.xA;
        p.dy = mapped.y - p.yA;
    }

    std::vector<std::string> memo;
    // ResultM0 is in metres; for example, 0.0012 m is written as 1.20mm.
    memo.push_back("中误差:" + FloatToStrFmt(fit.ResultM0 * 1000.0, 12, 2) + "mm");
    const std::vector<std::string> flagged = fit.FlaggedReport(false);
    if (!flagged.empty()) {
        memo.push_back("有粗差:");
        memo.insert(memo.end(), flagged.begin(), flagged.end());
    }
    return memo;
}

std::vector<std::vector<std::string>> TStationComparison::GridRows() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(Pairs.size());
    for (const TcompairPoint& p : Pairs)
        rows.push_back({p.name, FloatToStrFmt(p.dx * 1000.0, 12, 1),
                        FloatToStrFmt(p.dy * 1000.0, 12, 1), std::string()});
    return rows;
}
