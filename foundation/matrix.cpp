#include "foundation/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

std::size_t Cols(const twoarray& A) { return A.empty() ? 0 : A[0].size(); }

twoarray Zeros(std::size_t rows, std::size_t cols) { return twoarray(rows, onearray(cols, 0.0)); }

// row[j] = row[j] - f * pivot[j] (or pivot[j] * f) for j in [from, to), two cells at a
// time: each lane does the plain loop's multiplication and subtraction (no contraction,
// no reordering), so every bit is that of the plain loop.
template <bool factorFirst>
void SubtractScaled(double* row, const double* pivot, double f, std::size_t from, std::size_t to)
{
    typedef double Pair __attribute__((vector_size(16), aligned(8)));
    std::size_t j = from;
    const Pair ff = {f, f};
    for (; j + 2 <= to; j += 2) {
        Pair r, p;
        std::memcpy(&r, row + j, sizeof r);
        std::memcpy(&p, pivot + j, sizeof p);
        r = factorFirst ? r - ff * p : r - p * ff;
        std::memcpy(row + j, &r, sizeof r);
    }
    for (; j < to; ++j)
        row[j] = factorFirst ? row[j] - f * pivot[j] : row[j] - pivot[j] * f;
}

// sum[j] = sum[j] + a * row[j] for j in [0, count), two cells at a time, each lane the
// plain loop's operations.
void AddScaled(double* sum, const double* row, double a, std::size_t count)
{
    typedef double Pair __attribute__((vector_size(16), aligned(8)));
    std::size_t j = 0;
    const Pair aa = {a, a};
    for (; j + 2 <= count; j += 2) {
        Pair s, r;
        std::memcpy(&s, sum + j, sizeof s);
        std::memcpy(&r, row + j, sizeof r);
        s = s + aa * r;
        std::memcpy(sum + j, &s, sizeof s);
    }
    for (; j < count; ++j)
        sum[j] = sum[j] + a * row[j];
}

// The first cols cells of every row are finite (the cells a product reads).
bool AllFinite(const twoarray& A, std::size_t cols)
{
    for (const onearray& row : A)
        for (std::size_t j = 0; j < cols && j < row.size(); ++j)
            if (!std::isfinite(row[j]))
                return false;
    return true;
}

}  // namespace

twoarray MatTranspose(const twoarray& A)
{
    if (A.empty())
        return A;
    const std::size_t r = A.size();
    const std::size_t c = Cols(A);
    twoarray R = Zeros(c, r);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j)
            R[j][i] = A[i][j];
    return R;
}

twoarray MatScale(double k, const twoarray& A)
{
    twoarray R = A;
    for (onearray& row : R)
        for (double& v : row)
            v = v * k;
    return R;
}

twoarray MatMul(const twoarray& A, const twoarray& B)
{
    if (A.empty())
        return twoarray();
    const std::size_t r = A.size();
    const std::size_t m = Cols(A);
    const std::size_t c = Cols(B);
    twoarray R = Zeros(r, c);
    // Row-wise accumulation: each R[i][j] still sums k = 0, 1, ... in order from 0,
    // so the bits are those of the plain triple loop, but B is read along its rows.
    // A sum that starts at +0 never becomes -0 by adding 0 * finite (+0 + -0 is +0), so
    // a term whose left factor is 0 changes nothing and is skipped; 0 * inf or 0 * NaN is
    // NaN, so with any non-finite input every term is added.
    const bool skipZeros = AllFinite(A, m) && AllFinite(B, c);
    for (std::size_t i = 0; i < r; ++i) {
        double* Ri = R[i].data();
        for (std::size_t k = 0; k < m; ++k) {
            const double a = A[i][k];
            if (skipZeros && a == 0.0)
                continue;
            AddScaled(Ri, B[k].data(), a, c);
        }
    }
    return R;
}

twoarray InverseGJ(bool& ok, const twoarray& A)
{
    ok = false;
    const std::size_t n = A.size();
    const std::size_t w = 2 * n;
    twoarray W = Zeros(n, w);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n && j < A[i].size(); ++j)
            W[i][j] = A[i][j];
        W[i][n + i] = 1.0;
    }

    // Before column i is eliminated, the right half of every row r below it is +0 past
    // column n + i but for its own 1 at n + r, and the pivot row is +0 there (divided by a
    // pivot that is no NaN: ±0). Subtracting f * ±0 from these cells changes no bit, so
    // the elimination stops at column n + i. A repaired pivot (which adds a later row) or
    // a factor or pivot that is not finite ends this, and every cell is updated again.
    bool triangular = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (W[i][i] == 0.0) {
            std::size_t k = i + 1;
            while (k < n && W[k][i] == 0.0)
                ++k;
            if (k == n)
                return twoarray();
            for (std::size_t j = i; j < w; ++j) {
                W[i][j] = W[i][j] + W[k][j];
                W[k][j] = W[i][j] - W[k][j];
                W[k][j] = W[i][j] - W[k][j];
            }
            triangular = false;
        }
        const double p = W[i][i];
        if (p != 1.0)
            for (std::size_t j = i; j < w; ++j)
                W[i][j] = W[i][j] / p;
        if (std::isnan(p))
            triangular = false;
        const double* Wi = W[i].data();
        for (std::size_t r = i + 1; r < n; ++r) {
            double* Wr = W[r].data();
            const double f = Wr[i];
            if (f != 0.0) {
                if (!std::isfinite(f))
                    triangular = false;
                SubtractScaled<true>(Wr, Wi, f, i, triangular ? n + i + 1 : w);
            }
        }
    }

    // The left half is read only at the column being eliminated, which no later step of
    // this pass writes, and the result is the right half: the left half is left as it is.
    for (std::size_t c = n; c-- > 1;) {
        const double* Wc = W[c].data();
        for (std::size_t r = 0; r < c; ++r) {
            double* Wr = W[r].data();
            const double f = Wr[c];
            if (f != 0.0)
                SubtractScaled<false>(Wr, Wc, f, n, w);
        }
    }

    twoarray R = Zeros(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            R[i][j] = W[i][n + j];
    ok = true;
    return R;
}

twoarray MatInverse(const twoarray& A)
{
    bool ok = false;
    return InverseGJ(ok, A);
}

twoarray MatAddSub(bool add, const twoarray& A, const twoarray& B)
{
    const std::size_t r = std::min(A.size(), B.size());
    const std::size_t c = std::min(Cols(A), Cols(B));
    if (r == 0 || c == 0)
        return twoarray();
    const double s = add ? 1.0 : -1.0;
    twoarray R = Zeros(r, c);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j)
            R[i][j] = A[i][j] + B[i][j] * s;
    return R;
}

double MatTrace(const twoarray& A)
{
    double s = 0.0;
    for (std::size_t i = 0; i < A.size() && i < A[i].size(); ++i)
        s = s + A[i][i];
    return s;
}

twoarray MatFilledSquare(std::int32_t n, double diag, double off)
{
    if (n <= 0)
        return twoarray();
    const std::size_t m = static_cast<std::size_t>(n);
    twoarray R(m, onearray(m, off));
    for (std::size_t i = 0; i < m; ++i)
        R[i][i] = diag;
    return R;
}

twoarray SubMatrix(std::int32_t row0, std::int32_t nRows, std::int32_t col0, std::int32_t nCols,
                   const twoarray& A)
{
    if (nRows <= 0 || nCols <= 0)
        return twoarray();
    twoarray R = Zeros(static_cast<std::size_t>(nRows), static_cast<std::size_t>(nCols));
    for (std::int32_t i = 0; i < nRows; ++i) {
        const std::int64_t si = std::int64_t{row0} + i;
        if (si < 0 || si >= static_cast<std::int64_t>(A.size()))
            continue;
        const onearray& row = A[static_cast<std::size_t>(si)];
        for (std::int32_t j = 0; j < nCols; ++j) {
            const std::int64_t sj = std::int64_t{col0} + j;
            if (sj >= 0 && sj < static_cast<std::int64_t>(row.size()))
                R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                    row[static_cast<std::size_t>(sj)];
        }
    }
    return R;
}

twoarray& PasteMatrix(std::int32_t row0, std::int32_t col0, twoarray& target,
                      const twoarray& source)
{
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::int64_t ti = std::int64_t{row0} + static_cast<std::int64_t>(i);
        if (ti < 0)
            continue;
        if (ti >= static_cast<std::int64_t>(target.size()))
            break;
        onearray& row = target[static_cast<std::size_t>(ti)];
        for (std::size_t j = 0; j < source[i].size(); ++j) {
            const std::int64_t tj = std::int64_t{col0} + static_cast<std::int64_t>(j);
            if (tj < 0)
                continue;
            if (tj >= static_cast<std::int64_t>(row.size()))
                break;
            row[static_cast<std::size_t>(tj)] = source[i][j];
        }
    }
    return target;
}

twoarray ConcatMatrix(std::uint8_t mode, const twoarray& A, const twoarray& B)
{
    if (A.empty())
        return B;
    if (B.empty())
        return A;
    const std::size_t ra = A.size(), ca = Cols(A), rb = B.size(), cb = Cols(B);
    twoarray R;
    std::int32_t br = 0, bc = 0;
    switch (mode) {
    case 1:
        R = Zeros(ra + rb, std::max(ca, cb));
        br = static_cast<std::int32_t>(ra);
        break;
    case 2:
        R = Zeros(std::max(ra, rb), ca + cb);
        bc = static_cast<std::int32_t>(ca);
        break;
    case 3:
        R = Zeros(ra + rb, ca + cb);
        br = static_cast<std::int32_t>(ra);
        bc = static_cast<std::int32_t>(ca);
        break;
    default:
        return twoarray();
    }
    PasteMatrix(0, 0, R, A);
    PasteMatrix(br, bc, R, B);
    return R;
}
