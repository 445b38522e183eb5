#pragma once
// The least-squares adjustment of a plane control network of directions, horizontal
// distances and azimuths, on the plane network store: a datum check, approximate
// coordinates by repeated geometric constructions, the error and condition equations,
// the coordinate iterations and an optional balancing of the weights of directions
// against distances by variance components.
//
// Unknowns (DX after a solve), t = 2u + s: dx, dy in millimetres of the points without
// known coordinates (x at 2i, y at 2i + 1), then one orientation unknown in radians per
// direction set, in the order of Directions. The coordinates themselves stay in X (metres).
// Observation order: all directions (set by set), the weighted distances, the weighted
// azimuths. Direction and azimuth rows are in arcseconds, distance rows in millimetres.
#include <cstdint>

#include "foundation/value_types.h"
#include "network/plane_net_store.h"
#include "platform/dialogs.h"

class TplaneNetAdjustment : public TplaneNetAdjust {
public:
    TplaneNetAdjustment() = default;

    // Asks the questions of AdjustNetwork. Without one every question is answered No.
    IDialogs* Dialogs = nullptr;

    // ---- counts of CheckDatum (BuildEquations sets them to the rows it built) -----------
    std::int32_t DirectionSetCount = 0;
    std::int32_t DirectionCount = 0;
    std::int32_t WeightedDistanceCount = 0;  // standard error > 0: error equations
    std::int32_t FixedDistanceCount = 0;     // standard error <= 0: conditions
    std::int32_t WeightedAzimuthCount = 0;
    std::int32_t FixedAzimuthCount = 0;

    // Variance components of the last weight-balancing pass.
    double VarDirections = 0.0;
    double VarDistances = 0.0;

    // ---- the equation blocks, joined into A, L, Q, C and W ------------------------------
    // Design rows (t columns), reduced observations (two columns, the second stays 0),
    // variances (one column: the diagonal of the kind's block of Q).
    twoarray DirA, DirL, DirQ;
    twoarray DistA, DistL, DistQ;
    twoarray AziA, AziL, AziQ;
    // Conditions: coefficient rows and constants.
    twoarray FixedDistC, FixedDistW;
    twoarray FixedAziC, FixedAziW;

    // Collects the points, parses the text, checks the datum and computes approximate
    // coordinates; when every point has them, Status 0, the unit weight is chosen and the
    // equations are built with their variances (Prepared). Otherwise Status -3.
    void Prepare() override;

    // The counts and the datum conditions. With a single known point and weighted azimuths
    // only, the first azimuth becomes fixed. False (Status -3, a message) when the datum is
    // not enough.
    bool CheckDatum();

    // Approximate coordinates of the points without known ones; the number of points left
    // without coordinates (listed in Messages, Status -3).
    std::int32_t ComputeApproxCoords();

    // The equation and condition blocks from the current coordinates; with variances also
    // Q. False (Status -1) when two points of an observation coincide (are less than a
    // micrometre apart).
    bool BuildEquations(bool withVariances);

    // The iteration driver: coordinate iterations until no coordinate moves more than
    // CoordTolerance, then, with WeightMatching, weight-balancing passes.
    void AdjustNetwork();

private:
    bool Ask(const std::string& text);
    void ApplyDatumAzimuth();

    // The azimuth row that CheckDatum fixed (a re-parse undoes it); -1 when none.
    std::int32_t datumAzimuthRow_ = -1;
};
