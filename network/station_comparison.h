#pragma once
// The comparison of two stations: the points both stations observed are paired by name,
// station B's points are fitted onto station A's by the plane similarity transformation
// with the scale held at 1 (optionally with gross-error removal), and the differences
// that remain are listed in millimetres. No widgets here; the window "测站比较" shows it.
#include <string>
#include <vector>

#include "foundation/value_types.h"

struct TcompairPoint {
    std::string name;
    double xA = 0.0;  // in station A's system
    double yA = 0.0;
    double xB = 0.0;  // in station B's system
    double yB = 0.0;
    double dx = 0.0;  // transformed B minus A, metres
    double dy = 0.0;
};
using TcompairPoints = std::vector<TcompairPoint>;

// Memo notices of a comparison that cannot be fitted.
inline constexpr char CompareTooFewPointsText[] = "公共点少于2个,不能比较";
inline constexpr char CompareZeroSigmaText[] = "预计中误差为0,不能比较";
inline constexpr char CompareNoFitText[] = "公共点不能确定转换参数,不能比较";

// A point has plane coordinates when its code carries the plane mark (tens digit, as the
// station's 77 and a polar target's 70) or when it holds coordinates other than (0, 0).
// A target seen only in height (code 7) or without a distance (code 0) has none.
bool CarriesPlaneCoordinates(const TKorviPoint& point);

// For every point of a in order, the first point of b with exactly the same name (letter
// case counts), when both carry plane coordinates.
TcompairPoints PairCommonPoints(const TKorviPoints& a, const TKorviPoints& b);

// The estimator's input text: the header (sigma in metres, 3 decimals, then ",0,2,2" with
// removal or ",0,0,2" without) and one line per pair: name, xA, yA, xB, yB (4 decimals).
std::vector<std::string> CompareInputLines(const TcompairPoints& pairs, float sigma,
                                           bool removeGrossErrors);

// The expected standard deviation typed in millimetres, as metres in single precision.
float CompareSigmaFromText(const std::string& millimetres);

// The points of one stored station for the comparison: the station file's result section
// as network lines, turned into points with the station at (0, 0, 0) and the first target
// with direction and distance on the given azimuth (radians). False when the file does not
// exist (points emptied), and when a result line holds no number where a value stands
// (ReadStationResults): read as 0 it would be compared; refusal, when given, then names
// the file and the line.
bool LoadComparisonPoints(const std::string& stationFile, double azimuth, TKorviPoints& points,
                          std::string* refusal = nullptr);

class TStationComparison {
public:
    TKorviPoints PointsA;
    TKorviPoints PointsB;
    TcompairPoints Pairs;  // the common points of the last comparison

    // Pairs the points and fits; returns the lines to append to the memo: "中误差:" with
    // the m0 in millimetres, then "有粗差:" and the flagged observations when the removal
    // flagged any. Fewer than two common points, a sigma that the header writes as 0, or
    // points that fix no transformation give one notice line and leave Pairs empty.
    std::vector<std::string> CompareStations(float sigma, bool removeGrossErrors);

    // One row per pair: name, dx and dy in millimetres (1 decimal), and an empty "dh".
    std::vector<std::vector<std::string>> GridRows() const;
};
