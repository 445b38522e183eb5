#pragma once
// The plane network store: the network observation text parsed into point-indexed
// observation lists, with the lookups that its readers go through and the traverse
// closure.
//
// The text, as the parser reads it (every line trimmed and upper-cased, empty lines
// dropped, fields separated by ","):
//   - an optional header (line 0 when it holds a comma): direction standard error ("),
//     distance constant a (mm), distance part b (ppm); fields it lacks keep the defaults;
//   - after a header, optional known points up to the first station line:
//     name, x (north), y (east)[, height];
//   - station blocks: a line without a comma names the station, each following line is
//     target, kind, value[, standard error] with kind
//       L direction (d.mmss, default error DirSigma), S horizontal distance (m, default
//       DefaultDistanceSigma), H height difference station -> target (m, default 10),
//       A azimuth (d.mmss, default 0 = fixed), B side point (value is a point name).
// Point indices: the points without a known-point line sorted, then the known points
// sorted (byte order of the upper-cased names).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "network/net_adjust.h"
#include "network/net_records.h"
#include "network/traverse_closure.h"

class TplaneNetAdjust : public TNetAdjust {
public:
    TplaneNetAdjust();

    // ---- the text ---------------------------------------------------------------------
    double DirSigma = 1.8;     // default direction standard error, arcseconds
    double DistConstA = 2.0;   // millimetres
    double DistPpmB = 2.0;     // parts per million
    std::int32_t UnknownPointCount = 0;  // points without a known-point line (they come first)
    // Coordinates live in the engine's X (x of point i at row 2i, y at 2i + 1) and the known
    // heights in Heights (row i); points without known values hold 0.
    TdirectionDatas Directions;  // one set per station block that has directions
    TDistanceData Distances;     // S lines
    TDistanceData HeightDiffs;   // H lines, always merged
    TAzimuthData Azimuths;       // A lines
    TbesideDatas SidePoints;     // B lines
    std::uint8_t DistSigmaMode = 0;  // DistanceSigma mode: 0 root of the sum of squares
    bool MergePairs = true;      // S lines of the same two points share one row

    // ---- settings of the plane network adjustment ----------------------------------------
    double CoordTolerance = 2.0;          // millimetres
    double VarianceRatioTolerance = 0.1;  // percent
    double DistanceWeightFactor = 1.0;
    std::int32_t MaxCoordIterations = 40;
    std::int32_t MaxWeightPasses = 20;
    double UnitWeightSigma = 0.0;         // 0: DirSigma; -1: from the distance accuracy
    bool WeightMatching = false;

    // ---- operations on the text ----------------------------------------------------------
    // The text defaults and the adjustment settings; also the engine's Sigma0 1.8,
    // Tolerance 0.2, FullCovariance off, Prepared off and the unit label.
    void SetDefaults() override;
    // Index of the first line that is not empty after trimming and holds no comma; -1.
    std::int32_t FirstStationLine() const;
    // Cleans TextLines and builds NetPointNames, PointCount, KnownCount and
    // UnknownPointCount (the engine's UnknownCount becomes twice that). A text without
    // a station line has no points.
    void CollectPointNames() override;
    // Fills the known coordinates, the heights and the observation lists; collects the
    // point names first when there are none yet. A parse of a store whose X already has
    // two rows per point keeps the coordinates found so far (known points are read again).
    void ParseObservations() override;
    // sqrt(a^2 + (b D / 1000)^2) millimetres for D in metres (by DistSigmaMode).
    double DefaultDistanceSigma(double D) const;

    // The engine's input slots: the store reads TextLines.
    void ParseInput() override { ParseObservations(); }
    int HeaderLineCount() override;

    // ---- lookups -------------------------------------------------------------------------
    std::int32_t FindDistancePair(std::int32_t p1, std::int32_t p2, std::uint8_t mode) const;
    double Distance(std::int32_t p1, std::int32_t p2, std::uint8_t mode,
                    bool noValueIfMissing) const;
    double HeightDiff(std::int32_t p1, std::int32_t p2, std::uint8_t mode) const;
    std::int32_t DirectionSetOf(std::int32_t station) const;
    // Position of target in the station's first set; -1 when the station has no set, -2
    // when the set lacks the target.
    std::int32_t DirectionIndex(std::int32_t station, std::int32_t target) const;
    double TurnedAngle(std::int32_t station, std::int32_t from, std::int32_t to,
                       bool noValueIfMissing) const;

    // ---- traverse closure ----------------------------------------------------------------
    // The misclosures of the listed traverse (point indices in the order listed). No
    // closure for a list shorter than 3 or holding an index that is not a point of the
    // network. Legs are read from either end; a missing angle, distance or height
    // difference counts 0. A connecting traverse's height misclosure subtracts the known
    // height difference from its first listed point to its last.
    std::optional<TtraverseClosure> LoopClosure(const oneArrayInt& list) const;
    // Walks the list from start to end ({x, y, azimuth}); the same refusals.
    std::optional<TtraverseClosure> TraverseMisclosure(coor_3 start, coor_3 end,
                                                       double knownHeightDiff,
                                                       const oneArrayInt& list) const;

private:
    // The merged rows of one list that still hold one measurement, so that a merge finds
    // its row without rescanning the list.
    struct OpenRows;
    void MergeMeasurement(TDistanceData& data, OpenRows& open, bool heightDiff,
                          std::int32_t station, std::int32_t target, double value,
                          double sigma);
    bool ValidList(const oneArrayInt& list) const;
};
