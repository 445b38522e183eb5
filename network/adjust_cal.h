#pragma once
// The generic iterative least-squares engine: adjustment by indirect observations with
// linear constraints between the unknowns, solved through the bordered normal equations,
// with the a-posteriori standard deviation of unit weight, its chi-square interval and an
// optional robust re-weighting that finds gross errors one observation at a time.
//
// The engine knows nothing of geometry. A subclass reads its own input text (ParseInput),
// builds A, L, Q and the constraints C, W in Prepare from the current unknowns X, and the
// base class iterates (Adjust). Prepare runs before every solve; it must take the reduced
// observations and the constraint constants from the current X every time, because each
// solve moves X (a pass that only changed weights included).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"

// One observation as reports name it.
struct TinputData {
    std::uint8_t kind = 0;  // 1 direction ... 11 angle, see InputKindName
    double value = 0.0;
    std::string name;       // point name
};
using TinputDatas = std::vector<TinputData>;

// "方向值", "平距", ... for kinds 1 to 11; "未知数据" for any other kind.
std::string InputKindName(std::uint8_t kind);

// Fills the descriptor and stores the value into target as well.
void SetInputData(TinputData& descriptor, std::uint8_t kind, double value, const std::string& name,
                  double& target);

// The text naming descriptor `index`, e.g. "P7的X坐标" (with withValues the value
// follows); empty when index is not below the number of descriptors.
std::string InputDataText(int index, bool withValues, const TinputDatas& descriptors);
// One InputDataText line per index.
std::vector<std::string> InputDataLines(bool withValues, const TinputDatas& descriptors,
                                        const oneArrayInt& indices);

// The 2.5 % and 97.5 % points of the chi-square distribution with r degrees of freedom:
// the three-decimal table for r 1..45, the normal approximation from 46 on, 0 for r < 1.
double ChiSquareLower(int r);
double ChiSquareUpper(int r);

class TadjustCal {
public:
    TadjustCal();
    virtual ~TadjustCal() = default;

    TadjustCal(const TadjustCal&) = delete;
    TadjustCal& operator=(const TadjustCal&) = delete;

    // ---- fields, in the engine's own order ----------------------------------------
    Twoarray1 InitialVariances;     // diagonal of Q when a robust adjustment started
    bool NotConverged = false;      // the last check found a correction >= Tolerance
    oneArrayInt Downweighted;       // observations re-weighted as gross errors, in order found
    double SolveSeconds = 0.0;      // wall-clock time of the last solve
    std::int32_t NetIndex1 = 0;     // for the network classes only
    std::int32_t NetIndex2 = 0;     // for the network classes only
    std::int32_t Iteration = 0;     // solves done
    bool WeightsChanged = false;    // the last robust check changed a weight
    twoarray A;                     // n x t design matrix
    twoarray L;                     // n x 1 reduced observations (observed - computed)
    twoarray P;                     // n x n weights
    bool Robust = false;
    std::uint8_t RobustFunction = 0;  // weight function 1..4, see RobustWeight
    double CriticalValue = 2.0;     // limit of the standardised residual
    twoarray C;                     // c x t constraints (c = 0: none)
    twoarray W;                     // c x 1 constraint constants
    double Tolerance = 0.001;       // convergence limit of every correction
    std::int32_t MaxIterations = 100;
    bool FullCovariance = false;    // Q has correlations (else only its diagonal counts)
    std::uint8_t WeightMode = 0;    // Prepare: 1 unit weights, 2 from Q and Sigma0, else as set
    double CorrectionScale = 1.0;   // corrections are divided by it before they are added
    twoarray X;                     // t x 1 unknowns
    twoarray Heights;               // for the network classes only
    TinputDatas InputData;          // one descriptor per observation
    std::vector<std::string> Lines; // the input text
    twoarray Q;                     // n x n cofactors of the observations
    twoarray Qxx;                   // t x t cofactors of the unknowns, last solve
    twoarray V;                     // n x 1 residuals, last solve
    twoarray DX;                    // t x 1 corrections, last solve
    std::int32_t ObsCount = 0;
    std::int32_t UnknownCount = 0;
    std::int32_t ConditionCount = 0;
    std::int32_t Redundancy = 0;    // n - t + c
    bool Iterating = true;
    bool Relinearize = true;        // false after a pass that only changed weights
    std::int32_t Status = 0;        // 0 before a solve, 1 solved, negative: failed or refused
    double Sigma0 = 1.0;            // a-priori standard deviation of unit weight
    double M0 = 0.0;                // a-posteriori standard deviation of unit weight
    double M0Lower = 0.0;           // 95 % interval of M0 under the a-priori model
    double M0Upper = 0.0;
    bool NetFlag = false;                 // for the network classes only
    std::vector<std::string> Messages;    // for the network classes only
    std::string Sigma0Unit;               // for the network classes only
    bool Prepared = false;          // Prepare has run since the last solve

    // ---- virtual operations --------------------------------------------------------
    // Counts the dimensions, then makes P by WeightMode.
    virtual void Prepare();
    // Convergence test and robust re-weighting; true means solve again.
    virtual bool CheckIteration();
    // Reads Lines into the subclass's data.
    virtual void ParseInput() = 0;
    // Header lines before the data lines of Lines.
    virtual int HeaderLineCount() = 0;
    // The iteration driver: Prepare, weights from Q, Solve, CheckIteration, until done.
    // Stops at the first failed solve, leaving X as it was before that solve.
    virtual void Adjust();

    // ---- operations ----------------------------------------------------------------
    // One least-squares step. On failure (singular bordered matrix, shapes that do not
    // fit) Status is -1 and X is left unchanged.
    void Solve(bool updateUnknowns);
    // One InputDataText line per index of Downweighted, in that order.
    std::vector<std::string> FlaggedReport(bool withValues) const;
    void CountDimensions();
    // Qvv = P^-1 - A Qxx A^T; A Qxx A^T; Qxx. Empty unless Status > 0.
    twoarray ResidualCofactors() const;
    twoarray AdjustedObservationCofactors() const;
    twoarray UnknownCofactors() const;
    // M0Lower and M0Upper from Redundancy and Sigma0; both 0 for r <= 0.
    void ChiSquareInterval();

    // The weight factor w(u) of a standardised residual u for weight function `function`
    // (1: 1/u^2, 2: e^(1-u^2), 3: 1/u, 4: 1/u below 3 and 1e-6 from 3 on; others as 2).
    static double RobustWeight(std::uint8_t function, double u);

private:
    twoarray correlations_;  // R of a full Q, kept while robust re-weighting changes variances
};
