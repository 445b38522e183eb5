/*
 * Builds report text for observation descriptors, looks up chi-square quantiles, and implements
 * the TadjustCal engine. Adjust repeats a fixed cycle: Prepare (the subclass builds A, L, Q, C and
 * W from X), then P from Q, then Solve, then CheckIteration. Solve eliminates the constraints
 * through a bordered normal matrix, fills DX, Qxx, V and M0, and moves X. CheckIteration tests the
 * corrections and, when robust, raises the variances in Q's diagonal. The correlations kept at the
 * start rebuild Q's off-diagonal cells after each such change. All the engine's state lives in its
 * public fields.
 */
#include "network/adjust_cal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "foundation/matrix.h"
#include "foundation/number_text.h"

namespace {

// The published chi-square table, 2.5 % and 97.5 % points, r = 1..45, three decimals.
constexpr std::array<double, 45> kChiLower = {
    0.001,  0.051,  0.216,  0.484,  0.831,  1.237,  1.69,   2.18,   2.7,    3.247,
    3.816,  4.404,  5.009,  5.629,  6.262,  6.908,  7.564,  8.231,  8.907,  9.591,
    10.283, 10.982, 11.689, 12.401, 13.12,  13.844, 14.573, 15.308, 16.047, 16.791,
    17.539, 18.291, 19.047, 19.806, 20.569, 21.336, 22.106, 22.878, 23.654, 24.433,
    25.215, 25.999, 26.785, 27.575, 28.366};
// Both tables are indexed by r - 1.
constexpr std::array<double, 45> kChiUpper = {
    5.024,  7.378,  9.348,  11.143, 12.833, 14.449, 16.013, 17.535, 19.023, 20.483,
    21.92,  23.337, 24.736, 26.119, 27.488, 28.845, 30.191, 31.526, 32.852, 34.17,
    35.479, 36.781, 38.076, 39.364, 40.646, 41.923, 43.195, 44.461, 45.722, 46.979,
    48.232, 49.48,  50.725, 51.966, 53.203, 54.437, 55.668, 56.896, 58.12,  59.342,
    60.561, 61.777, 62.99,  64.201, 65.41};

// The column count is taken from the first row only; an empty matrix has 0 columns.
std::size_t Cols(const twoarray& m) { return m.empty() ? 0 : m[0].size(); }

// The row count must match exactly, but a row only needs at least cols entries, so wider rows
// pass.
bool IsShape(const twoarray& m, std::size_t rows, std::size_t cols) {
    if (m.size() != rows) return false;
    for (const auto& row : m)
        if (row.size() < cols) return false;
    return true;
}

bool AllFinite(const twoarray& m) {
    for (const auto& row : m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// Nothing but zeros off the diagonal, and every cell finite.
bool IsFiniteDiagonal(const twoarray& m) {
    // Rows need not be n long; every cell present is checked.
    for (std::size_t i = 0; i < m.size(); ++i) {
        const onearray& row = m[i];
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (!std::isfinite(row[j])) return false;
            if (j != i && row[j] != 0.0) return false;
        }
    }
    return true;
}

// Mᵀ·D for a finite M and a finite diagonal D (n rows each), cell for cell what the full
// product gives: there every sum is +0 plus the one term m·d and terms 0·finite, which
// leave it as it is; +0 + m·d also turns a -0 product into +0.
twoarray TransposeTimesDiagonal(const twoarray& M, const twoarray& D) {
    const std::size_t n = M.size();
    const std::size_t c = Cols(M);
    twoarray R(c, onearray(n, 0.0));
    for (std::size_t k = 0; k < n; ++k) {
        const double d = D[k][k];
        // Only the diagonal of D is read. For example, M[k][i] = 2 and d = 0.5 give R[i][k] = 1.
        for (std::size_t i = 0; i < c; ++i) R[i][k] = 0.0 + M[k][i] * d;
    }
    return R;
}

// A linear search, used to check Downweighted for an observation index.
bool Contains(const oneArrayInt& list, std::int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Kinds 5 and 10 return the same name.
std::string InputKindName(std::uint8_t kind) {
    switch (kind) {
        case 1: return "方向值";
        case 2: return "平距";
        case 3: return "高差";
        case 4: return "斜距";
        case 5: return "天顶距";
        case 6: return "高程";
        case 7: return "X坐标";
        case 8: return "Y坐标";
        case 9: return "Z坐标";
        case 10: return "天顶距";
        case 11: return "角度";
        default: return "未知数据";
    }
}

void SetInputData(TinputData& descriptor, std::uint8_t kind, double value, const std::string& name,
                  double& target) {
    descriptor.kind = kind;
    descriptor.value = value;
    descriptor.name = name;
    target = value;
}

// A negative index also returns empty.
std::string InputDataText(int index, bool withValues, const TinputDatas& descriptors) {
    if (index < 0 || index >= static_cast<int>(descriptors.size())) return {};
    const TinputData& d = descriptors[static_cast<std::size_t>(index)];
    const std::string kindName = InputKindName(d.kind);
    switch (d.kind) {
        // Angles carry d.mmss, lengths metres (the zenith angle of kind 5 is an angle and
        // the height difference of kind 3 a length).
        case 1: case 5: case 10: case 11: {
            std::string text = kindName + "(" + d.name + ")";
            if (withValues) text += FloatToStrFmt(d.value, 12, 6) + "(dms)";
            return text;
        }
        case 2: case 3: case 4: {
            std::string text = kindName + "(" + d.name + ")";
            if (withValues) text += FloatToStrFmt(d.value, 12, 4) + "m";
            return text;
        }
        // Coordinates and heights put the point name first, joined by "的".
        case 6: case 7: case 8: case 9: {
            std::string text = d.name + "的" + kindName;
            if (withValues) text += FloatToStrFmt(d.value, 12, 4) + "m";
            return text;
        }
        default:
            return "未知类型数据";
    }
}

// An out-of-range index yields an empty line rather than being skipped, so lines stay aligned with
// indices.
std::vector<std::string> InputDataLines(bool withValues, const TinputDatas& descriptors,
                                        const oneArrayInt& indices) {
    std::vector<std::string> lines;
    lines.reserve(indices.size());
    for (std::int32_t i : indices) lines.push_back(InputDataText(i, withValues, descriptors));
    return lines;
}

// Beyond the table, r = 50 gives (√99 − 1.96)²/2 = 7.990²/2 ≈ 31.92.
double ChiSquareLower(int r) {
    if (r < 1) return 0.0;
    if (r <= 45) return kChiLower[static_cast<std::size_t>(r - 1)];
    const double s = std::sqrt(2.0 * r - 1.0) - 1.96;
    return s * s / 2.0;
}

double ChiSquareUpper(int r) {
    if (r < 1) return 0.0;
    if (r <= 45) return kChiUpper[static_cast<std::size_t>(r - 1)];
    // For r = 50: (9.950 + 1.96)²/2 ≈ 70.92.
    const double s = std::sqrt(2.0 * r - 1.0) + 1.96;
    return s * s / 2.0;
}

TadjustCal::TadjustCal() = default;

// A must already be built. For example, n = 10, t = 4 and c = 1 give a redundancy of 7.
void TadjustCal::CountDimensions() {
    UnknownCount = static_cast<std::int32_t>(Cols(A));
    ConditionCount = static_cast<std::int32_t>(C.size());
    ObsCount = static_cast<std::int32_t>(L.size());
    Redundancy = ConditionCount + (ObsCount - UnknownCount);
}

void TadjustCal::Prepare() {
    CountDimensions();
    // Mode 2 with a diagonal Q sets each P[i][i] to Sigma0²/Q[i][i]; for example, Sigma0 = 2 and
    // Q[i][i] = 0.5 give 8. Other modes leave P as it is.
    if (WeightMode == 1) {
        P = MatFilledSquare(static_cast<std::int32_t>(A.size()), 1.0, 0.0);
    } else if (WeightMode == 2) {
        const double s2 = Sigma0 * Sigma0;
        if (!FullCovariance) {
            const std::size_t n = Q.size();
            P = MatFilledSquare(static_cast<std::int32_t>(n), 0.0, 0.0);
            for (std::size_t i = 0; i < n; ++i) P[i][i] = s2 / Q[i][i];
        } else {
            P = MatScale(s2, MatInverse(Q));
        }
    }
}

void TadjustCal::Solve(bool updateUnknowns) {
    const auto started = std::chrono::steady_clock::now();
    Status = 0;
    CountDimensions();

    const std::size_t n = static_cast<std::size_t>(ObsCount);
    const std::size_t t = static_cast<std::size_t>(UnknownCount);
    const std::size_t c = static_cast<std::size_t>(ConditionCount);

    // With c = 0, C and W must both be empty; IsShape(W, 0, 1) passes then.
    bool ok = n > 0 && t > 0 && IsShape(A, n, t) && IsShape(L, n, 1) && IsShape(P, n, n) &&
              IsShape(C, c, t) && IsShape(W, c, 1);
    twoarray inverse;
    // Weights are mostly a diagonal: the n x n products are then read off it directly.
    const bool diagonalP = ok && IsFiniteDiagonal(P);
    if (ok) {
        // The shortcut is taken only when A is finite too. In the full product an infinite or NaN
        // cell times a zero weight yields NaN, which the shortcut would skip.
        const twoarray atp = diagonalP && AllFinite(A) ? TransposeTimesDiagonal(A, P)
                                                       : MatMul(MatTranspose(A), P);
        const twoarray normal = MatMul(atp, A);
        // The right side has t + c rows: AᵀPL for the unknowns and W for the constraints, matching
        // the rows of the bordered matrix.
        const twoarray rhs = ConcatMatrix(1, MatMul(atp, L), W);

        // N with C below it and C^T to its right, zeros in the corner.
        twoarray bordered = MatFilledSquare(static_cast<std::int32_t>(t + c), 0.0, 0.0);
        PasteMatrix(0, 0, bordered, normal);
        if (c > 0) {
            PasteMatrix(static_cast<std::int32_t>(t), 0, bordered, C);
            PasteMatrix(0, static_cast<std::int32_t>(t), bordered, MatTranspose(C));
        }
        // ok is passed in and read again afterwards; only an ok inversion is used.
        inverse = InverseGJ(ok, bordered);
        if (ok) {
            const twoarray solution = MatMul(inverse, rhs);
            // The first t rows of the solution are the corrections; the c rows below belong to the
            // constraints and are not kept.
            DX = SubMatrix(0, static_cast<std::int32_t>(t), 0, 1, solution);
            Qxx = SubMatrix(0, static_cast<std::int32_t>(t), 0, static_cast<std::int32_t>(t),
                            inverse);
            ok = AllFinite(DX);
        }
    }
    if (ok) {
        // Residuals V = A·DX − L.
        V = MatAddSub(false, MatMul(A, DX), L);
        if (Redundancy > 0) {
            const twoarray vtp = diagonalP && AllFinite(V) ? TransposeTimesDiagonal(V, P)
                                                           : MatMul(MatTranspose(V), P);
            const twoarray vpv = MatMul(vtp, V);
            // VᵀPV = 28 with r = 7 gives M0 = 2.
            M0 = std::sqrt(vpv[0][0] / Redundancy);
        } else {
            // With no redundancy there is no estimate, so the a-priori value stands in.
            M0 = Sigma0;
        }
        Status = 1;
    } else {
        // No correction survives a failed solve, so nothing can add it to the unknowns.
        Status = -1;
        DX.clear();
    }

    // The interval depends only on Redundancy and Sigma0, so it is set even after a failed solve.
    ChiSquareInterval();
    if (updateUnknowns && Status == 1) {
        // X may be shorter than t; only the rows present are moved.
        const std::size_t count = std::min(t, X.size());
        for (std::size_t i = 0; i < count; ++i) X[i][0] = X[i][0] + DX[i][0] / CorrectionScale;
    }
    // Clearing Prepared makes Adjust call Prepare before the next solve, so L and W are taken from
    // the moved X.
    Prepared = false;
    SolveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// For u = 2: function 1 gives 0.25, function 3 gives 0.5, and the default gives e⁻³ ≈ 0.050.
// Function 4 gives 1e-6 from u = 3 on. In functions 1 and 3, u = 0 gives an infinite factor.
double TadjustCal::RobustWeight(std::uint8_t function, double u) {
    switch (function) {
        case 1: return 1.0 / (u * u);
        case 3: return 1.0 / u;
        case 4: return u < 3.0 ? 1.0 / u : 1e-6;
        default: return u == 0.0 ? 1e-6 : std::exp(1.0 - u * u);
    }
}

bool TadjustCal::CheckIteration() {
    // Adjust increments Iteration before calling this check, so with a maximum of 100 the check
    // after the 101st solve fails.
    if (Iteration > MaxIterations) {
        Status = -1;
        return false;
    }
    NotConverged = false;
    // An empty DX counts as converged.
    for (const auto& row : DX) {
        if (std::fabs(row[0]) >= Tolerance) {
            NotConverged = true;
            break;
        }
    }
    Iterating = NotConverged;
    Relinearize = NotConverged;
    if (NotConverged) return true;
    // Without robust weighting, convergence ends the loop.
    if (!Robust) return false;

    // One re-weighting pass: re-weight the known gross errors, add at most the worst new one.
    Relinearize = false;
    WeightsChanged = false;
    const twoarray qvv = ResidualCofactors();
    const std::size_t n = std::min({qvv.size(), V.size(), Q.size()});
    double s = M0;
    // The scale is floored at Sigma0/2: for Sigma0 = 1 and M0 = 0.3, s becomes 0.5, so a very
    // small M0 does not inflate every u.
    if (s < Sigma0 / 2.0) s = Sigma0 / 2.0;
    // This also stops on a NaN scale.
    if (!(s > 0.0)) return false;

    // Dividing a variance by w multiplies the weight by w. A factor that underflowed is
    // taken as the "removed" factor; an infinite one (a zero residual) changes nothing.
    auto reweight = [this](std::size_t i, double u) {
        double w = RobustWeight(RobustFunction, u);
        if (std::isinf(w) || std::isnan(w)) return;
        if (!(w > 0.0)) w = 1e-6;
        // A variance of 0.01 with w = 0.25 becomes 0.04, so the weight falls from 100 to 25.
        Q[i][i] = Q[i][i] / w;
        WeightsChanged = true;
    };

    std::int32_t candidate = -1;
    double candidateU = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double q = qvv[i][i];
        if (!(q > 0.0)) continue;  // no redundancy in this observation: it cannot be tested
        // For v = 0.06, qvv = 0.0004 (√ = 0.02) and s = 1, u = 3.
        const double u = std::fabs(V[i][0]) / (std::sqrt(q) * s);
        // A NaN u also fails this test and is skipped.
        if (!(u >= CriticalValue)) continue;
        // Observations already flagged are re-weighted in every pass where they still exceed the
        // limit. New ones compete, and on a tie the strict > keeps the lower index.
        if (Contains(Downweighted, static_cast<std::int32_t>(i))) {
            reweight(i, u);
        } else if (u > candidateU) {
            candidate = static_cast<std::int32_t>(i);
            candidateU = u;
        }
    }
    if (candidate >= 0 && candidateU >= CriticalValue) {
        Downweighted.push_back(candidate);
        reweight(static_cast<std::size_t>(candidate), candidateU);
    }
    // True asks Adjust for another solve with the new weights.
    return WeightsChanged;
}

void TadjustCal::Adjust() {
    if (!Prepared) {
        Prepare();
        if (Status < 0) return;
    }
    CountDimensions();

    if (Robust) {
        // The loop rebuilds P from Q, so in mode 2 Q is first made consistent with the P that
        // Prepare built.
        if (WeightMode == 2) Q = MatInverse(P);
        InitialVariances.assign(Q.size(), {0.0});
        for (std::size_t i = 0; i < Q.size(); ++i) InitialVariances[i][0] = Q[i][i];
        correlations_.clear();
        if (FullCovariance) {
            // Off-diagonal cells become correlations q_ij/√(q_ii·q_jj); for example,
            // 0.002/√(0.01·0.04) = 0.1.
            correlations_ = Q;
            for (std::size_t i = 0; i < Q.size(); ++i)
                for (std::size_t j = 0; j < Q.size(); ++j)
                    if (i != j)
                        correlations_[i][j] =
                            Q[i][j] != 0.0 ? Q[i][j] / std::sqrt(Q[i][i] * Q[j][j]) : 0.0;
        }
    }

    bool again = false;
    do {
        if (!Prepared) {
            Prepare();
            if (Status < 0) break;
        }
        // P is rebuilt from Q every pass, after Prepare, so variance changes made by
        // CheckIteration take effect in the next solve. (Q/Sigma0²)⁻¹ equals Sigma0²·Q⁻¹.
        if (Sigma0 == 1.0) {
            P = MatInverse(Q);
        } else {
            twoarray scaled = Q;
            const double s2 = Sigma0 * Sigma0;
            for (auto& row : scaled)
                for (double& v : row) v = v / s2;
            P = MatInverse(scaled);
        }
        Solve(true);
        // Iteration counts every solve, including a failed one.
        Iteration = Iteration + 1;
        // A failed solve ends the adjustment: repeating it cannot succeed.
        if (Status < 0) break;
        again = CheckIteration();
        // The kept correlations are rescaled by the new variances: a correlation of 0.1 with both
        // variances now 0.04 gives 0.004.
        if (Robust && WeightsChanged && FullCovariance && correlations_.size() == Q.size()) {
            for (std::size_t i = 0; i < Q.size(); ++i)
                for (std::size_t j = 0; j < Q.size(); ++j)
                    if (i != j) Q[i][j] = std::sqrt(Q[i][i] * Q[j][j]) * correlations_[i][j];
        }
    } while (again);
}

std::vector<std::string> TadjustCal::FlaggedReport(bool withValues) const {
    return InputDataLines(withValues, InputData, Downweighted);
}

// This is Qvv = P⁻¹ − A·Qxx·Aᵀ. It is empty when no solve succeeded or P could not be inverted.
twoarray TadjustCal::ResidualCofactors() const {
    if (Status <= 0) return {};
    const twoarray pInv = MatInverse(P);
    if (pInv.empty()) return {};
    return MatAddSub(false, pInv, AdjustedObservationCofactors());
}

twoarray TadjustCal::AdjustedObservationCofactors() const {
    if (Status <= 0) return {};
    return MatMul(MatMul(A, Qxx), MatTranspose(A));
}

twoarray TadjustCal::UnknownCofactors() const {
    if (Status <= 0) return {};
    return Qxx;
}

void TadjustCal::ChiSquareInterval() {
    const int r = Redundancy;
    if (r <= 0) {
        M0Lower = 0.0;
        M0Upper = 0.0;
        return;
    }
    // The upper bound uses the lower quantile. For r = 10 and Sigma0 = 1: √(10/3.247) ≈ 1.755 and
    // √(10/20.483) ≈ 0.699.
    M0Upper = Sigma0 * std::sqrt(r / ChiSquareLower(r));
    M0Lower = Sigma0 * std::sqrt(r / ChiSquareUpper(r));
}
