/*
 * Solves a constrained least-squares adjustment: the normal matrix AᵀPA is bordered by the
 * constraint rows C and their transpose, the whole bordered matrix is inverted by Gauss-Jordan,
 * and the inverse is multiplied into a right side joined from AᵀPL and W. MatMul and InverseGJ
 * feed Solve, which fills a Solved with the corrections DX, the cofactor block Qxx, the residuals
 * V and the unit-weight error M0. Any early return leaves ok false.
 */
#pragma once
// The least-squares solve's arithmetic as it was, with the full products and the plain
// Gauss-Jordan loops: the reference that the faster solve is held against bit for bit.
#include <cmath>
#include <cstdint>

#include "foundation/matrix.h"
#include "foundation/value_types.h"

namespace frozen {

inline twoarray MatMul(const twoarray& A, const twoarray& B) {
    if (A.empty()) return twoarray();
    const std::size_t r = A.size(), m = A[0].size(), c = B.empty() ? 0 : B[0].size();
    twoarray R(r, onearray(c, 0.0));
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t k = 0; k < m; ++k) {
            const double a = A[i][k];
            // Each R[i][j] gathers its products in increasing k, so the rounding of every sum is
            // fixed by this loop order.
            for (std::size_t j = 0; j < c; ++j) R[i][j] = R[i][j] + a * B[k][j];
        }
    return R;
}

// ok stays false until the end. If a column has no nonzero pivot at or below the diagonal, the
// function returns an empty matrix and ok is still false.
inline twoarray InverseGJ(bool& ok, const twoarray& A) {
    ok = false;
    const std::size_t n = A.size();
    const std::size_t w = 2 * n;
    twoarray W(n, onearray(w, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n && j < A[i].size(); ++j) W[i][j] = A[i][j];
        W[i][n + i] = 1.0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (W[i][i] == 0.0) {
            std::size_t k = i + 1;
            while (k < n && W[k][i] == 0.0) ++k;
            if (k == n) return twoarray();
            // Exchanges rows i and k from column i onward by a sum and two differences. Columns
            // left of i are already zero in both rows.
            for (std::size_t j = i; j < w; ++j) {
                W[i][j] = W[i][j] + W[k][j];
                W[k][j] = W[i][j] - W[k][j];
                W[k][j] = W[i][j] - W[k][j];
            }
        }
        const double p = W[i][i];
        if (p != 1.0)
            for (std::size_t j = i; j < w; ++j) W[i][j] = W[i][j] / p;
        for (std::size_t r = i + 1; r < n; ++r) {
            const double f = W[r][i];
            if (f != 0.0)
                for (std::size_t j = i; j < w; ++j) W[r][j] = W[r][j] - f * W[i][j];
        }
    }
    // Back substitution runs c from n−1 down to 1 and clears column c in every row above it. When
    // n is 0 or 1 the loop does not run.
    for (std::size_t c = n; c-- > 1;)
        for (std::size_t r = 0; r < c; ++r) {
            const double f = W[r][c];
            if (f != 0.0)
                for (std::size_t j = c; j < w; ++j) W[r][j] = W[r][j] - W[c][j] * f;
        }
    twoarray R(n, onearray(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) R[i][j] = W[i][n + j];
    ok = true;
    return R;
}

struct Solved {
    bool ok = false;
    twoarray DX, Qxx, V;
    double M0 = 0.0;
};

// The solve's arithmetic with the full products.
inline Solved Solve(const twoarray& A, const twoarray& L, const twoarray& P, const twoarray& C,
                    const twoarray& W, double sigma0) {
    Solved s;
    // The redundancy r is observations plus constraints minus unknowns, kept signed. For example,
    // 6 rows of A, 1 constraint and 3 unknowns give r = 4.
    const std::size_t t = A[0].size(), c = C.size();
    const std::int32_t r = static_cast<std::int32_t>(c + A.size()) - static_cast<std::int32_t>(t);
    const twoarray atp = MatMul(MatTranspose(A), P);
    const twoarray normal = MatMul(atp, A);
    const twoarray rhs = ConcatMatrix(1, MatMul(atp, L), W);
    twoarray bordered = MatFilledSquare(static_cast<std::int32_t>(t + c), 0.0, 0.0);
    PasteMatrix(0, 0, bordered, normal);
    if (c > 0) {
        PasteMatrix(static_cast<std::int32_t>(t), 0, bordered, C);
        PasteMatrix(0, static_cast<std::int32_t>(t), bordered, MatTranspose(C));
    }
    bool ok = false;
    const twoarray inverse = InverseGJ(ok, bordered);
    if (!ok) return s;
    const twoarray solution = MatMul(inverse, rhs);
    s.DX = SubMatrix(0, static_cast<std::int32_t>(t), 0, 1, solution);
    s.Qxx = SubMatrix(0, static_cast<std::int32_t>(t), 0, static_cast<std::int32_t>(t), inverse);
    for (const onearray& row : s.DX)
        if (!std::isfinite(row[0])) return s;
    s.V = MatAddSub(false, MatMul(A, s.DX), L);
    // With VᵀPV = 8 and r = 2, M0 = sqrt(4) = 2. A redundancy of 0 or less takes sigma0 instead.
    s.M0 = r > 0 ? std::sqrt(MatMul(MatMul(MatTranspose(s.V), P), s.V)[0][0] / r) : sigma0;
    s.ok = true;
    return s;
}

}  // namespace frozen
