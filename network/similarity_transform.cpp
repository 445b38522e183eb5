/*
 * Estimates and applies a plane similarity (Helmert) transformation x' = dx + b x - a y, y' = dy +
 * a x + b y. T2DCnvtParam reads a header and common points from Lines, solves start values exactly
 * from two distinct points and builds design rows, weights and reduced observations for the base
 * adjustment. Without FreeScale it adds the condition a² + b² = 1. After Adjust it turns a and b
 * into a scale in ppm and a rotation, which CreateConverter hands to T2DRCdCnvtor for transforming
 * points.
 */
#include "network/similarity_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/matrix.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"

namespace {

// A whole field that is an integer (blanks around it allowed), as the robust function
// must be; false for anything else.
bool ReadWholeInteger(const std::string& text, int& value) {
    // The bounds keep v inside the int range, so the cast below keeps its value.
    long long v = 0;
    if (ParseStrictInt(TrimBlanks(text), std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max(), v) != StrictIntStatus::Ok)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool SamePoint(coor_2 p, coor_2 q) { return p.x == q.x && p.y == q.y; }

}  // namespace

coor_2 HelmertPoint(double dx, double dy, double a, double b, coor_2 point) {
    return coor_2{dx + b * point.x - a * point.y, dy + a * point.x + b * point.y};
}

T2DRCdCnvtor::T2DRCdCnvtor(double dx, double dy, double p1, double p2, std::uint8_t mode)
    : Dx(dx), Dy(dy) {
    // Mode 0 takes rotation (d.mmss) and scale (ppm); ppm 10 gives k = 1.00001. Mode 1 takes a and
    // b and derives both back.
    if (mode == 0) {
        Rotation = p1;
        ScalePpm = p2;
        const double k = 1.0 + ScalePpm / 1e6;
        const double theta = DmsToRad(Rotation);
        a = k * std::sin(theta);
        b = k * std::cos(theta);
    } else if (mode == 1) {
        a = p1;
        b = p2;
        // Read as polar form, x is the length k = sqrt(a² + b²) and y the angle; b = 1.000002 with
        // a = 0 gives 2 ppm.
        const coor_2 polar = DistAzimuth(b, a);
        ScalePpm = (polar.x - 1.0) * 1e6;
        Rotation = RadToDms(polar.y);
    }
}

coor_2 T2DRCdCnvtor::Transform(double x, double y) const {
    return HelmertPoint(Dx, Dy, a, b, coor_2{x, y});
}

void T2DCnvtParam::ParseInput() {
    // With two lines or fewer, the header and points read before stay as they are.
    if (Lines.size() <= 2) return;

    const std::vector<std::string> header = SplitAuto(Lines[0], 4);
    Sigma0 = StrToFloatSafe(header[0]);
    FreeScale = header[1] == "1";
    int function = 0;
    headerValid_ = ReadWholeInteger(header[2], function);
    // An unreadable function number leaves headerValid_ false, which Prepare refuses on the first
    // iteration; a number outside 1..4 only turns robust weighting off.
    if (!headerValid_) function = 0;
    Robust = function >= 1 && function <= 4;
    RobustFunction = Robust ? static_cast<std::uint8_t>(function) : 0;
    CriticalValue = StrToFloatSafe(header[3]);

    const std::size_t first = static_cast<std::size_t>(HeaderLineCount());
    const std::size_t capacity = Lines.size() - first;
    // The arrays are sized for every line and shrunk below to the j point lines actually read.
    FromPoints.assign(capacity, coor_2{});
    ToPoints.assign(capacity, coor_2{});
    InputData.assign(2 * capacity, TinputData{});

    std::size_t j = 0;
    for (std::size_t line = first; line < Lines.size(); ++line) {
        // A point named with a blank ("P 1") must not lose its line.
        const std::vector<std::string> f = SplitCommaLine(Lines[line], 0);
        // A point line needs name, target x, target y, source x and source y; shorter lines are
        // skipped.
        if (f.size() < 5) continue;
        ToPoints[j] = coor_2{StrToFloatSafe(f[1]), StrToFloatSafe(f[2])};
        FromPoints[j] = coor_2{StrToFloatSafe(f[3]), StrToFloatSafe(f[4])};
        InputData[2 * j] = TinputData{7, FromPoints[j].x, f[0]};
        InputData[2 * j + 1] = TinputData{8, FromPoints[j].y, f[0]};
        ++j;
    }
    FromPoints.resize(j);
    ToPoints.resize(j);
    InputData.resize(2 * j);
}

void T2DCnvtParam::Prepare() {
    // Clearing X also makes Adjust report all results as 0.
    const auto refuse = [this](std::int32_t status) {
        Status = status;
        X.clear();
        Prepared = false;
    };

    // Only the first iteration sets up start values, A and Q; later passes refresh C, W and L.
    if (Iteration == 0) {
        if (!headerValid_) return refuse(StatusBadHeader);
        if (!(Sigma0 > 0.0)) return refuse(StatusBadSigma);

        const std::size_t n = std::min(FromPoints.size(), ToPoints.size());
        CommonPointCount = static_cast<std::int32_t>(n);

        // Start values solved exactly from the first two points that differ in both
        // systems; two coinciding points give no rotation and a singular start.
        std::size_t p = n;
        std::size_t q = n;
        // The outer loop stops once a pair is found; if points 0 and 1 coincide but 0 and 2
        // differ, p = 0 and q = 2.
        for (std::size_t i = 0; i + 1 < n && p == n; ++i)
            for (std::size_t k = i + 1; k < n; ++k)
                if (!SamePoint(FromPoints[i], FromPoints[k]) &&
                    !SamePoint(ToPoints[i], ToPoints[k])) {
                    p = i;
                    q = k;
                    break;
                }
        if (p == n) return refuse(StatusNoStartPoints);

        const coor_2 f1 = FromPoints[p], f2 = FromPoints[q];
        // These are the design rows of the two points, so four equations fix dx, dy, a and b
        // exactly.
        const twoarray start = {{1.0, 0.0, -f1.y, f1.x},
                                {0.0, 1.0, f1.x, f1.y},
                                {1.0, 0.0, -f2.y, f2.x},
                                {0.0, 1.0, f2.x, f2.y}};
        const twoarray targets = {{ToPoints[p].x}, {ToPoints[p].y}, {ToPoints[q].x}, {ToPoints[q].y}};
        bool ok = false;
        const twoarray startInverse = InverseGJ(ok, start);
        if (!ok) return refuse(StatusNoStartPoints);
        X = MatMul(startInverse, targets);

        A.assign(2 * n, onearray(4, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            const coor_2 f = FromPoints[i];
            A[2 * i] = {1.0, 0.0, -f.y, f.x};
            A[2 * i + 1] = {0.0, 1.0, f.x, f.y};
        }
        // The condition row is a placeholder here; it is filled from the start values below.
        if (!FreeScale) {
            C = {onearray(4, 0.0)};
            W = {{0.0}};
        } else {
            C.clear();
            W.clear();
        }
        const std::size_t m = 2 * n;
        // Given 2n by 2n covariances of both systems, Q combines their leading blocks; otherwise
        // each row gets Sigma0²/2 per system.
        if (Covariance1.size() >= m && Covariance2.size() >= m) {
            const auto size = static_cast<std::int32_t>(m);
            Q = MatAddSub(true, SubMatrix(0, size, 0, size, Covariance1),
                          SubMatrix(0, size, 0, size, Covariance2));
        } else {
            Q = MatFilledSquare(static_cast<std::int32_t>(m), Sigma0 * Sigma0 / 2.0, 0.0);
        }
        L.assign(m, onearray(1, 0.0));
    }

    const double dx = X[0][0], dy = X[1][0], a = X[2][0], b = X[3][0];
    // The constraint and the reduced observations follow the current unknowns on every
    // pass: after a pass that only changed weights the unknowns have moved as well.
    if (!FreeScale) {
        // The linearized a² + b² = 1: with a = 0.01 and b = 0.9999, W = 1 - 0.0001 - 0.99980001 =
        // 0.00009999.
        C = {{0.0, 0.0, 2.0 * a, 2.0 * b}};
        W = {{1.0 - a * a - b * b}};
    }
    const std::size_t n = static_cast<std::size_t>(CommonPointCount);
    L.resize(2 * n, onearray(1, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        const coor_2 mapped = HelmertPoint(dx, dy, a, b, FromPoints[i]);
        // Each row holds the observed target coordinate minus the mapped source coordinate.
        L[2 * i][0] = ToPoints[i].x - mapped.x;
        L[2 * i + 1][0] = ToPoints[i].y - mapped.y;
    }
    Prepared = true;
}

void T2DCnvtParam::Adjust() {
    if (Lines.size() > 2) ParseInput();
    TadjustCal::Adjust();

    // Fewer than four unknowns means Prepare refused, so every result is reset to 0.
    if (X.size() >= 4) {
        Dx = X[0][0];
        Dy = X[1][0];
        const coor_2 polar = DistAzimuth(X[3][0], X[2][0]);
        ScalePpm = (polar.x - 1.0) * 1e6;
        Rotation = RadToDms(polar.y);
        ResultM0 = M0;
    } else {
        Dx = Dy = ScalePpm = Rotation = ResultM0 = 0.0;
    }
}

std::unique_ptr<T2DRCdCnvtor> T2DCnvtParam::CreateConverter() const {
    // Mode 0 rebuilds a and b from the rotation and ppm stored by Adjust.
    return std::make_unique<T2DRCdCnvtor>(Dx, Dy, Rotation, ScalePpm, 0);
}
