#pragma once
// Dense matrices as twoarray (A[i][j]: row i, column j). Every operation returns a new
// matrix and leaves its inputs as they are; an empty matrix (no rows) is what failed or
// degenerate operations give. Shapes are the caller's business, except where noted.

#include <cstdint>

#include "foundation/value_types.h"

twoarray MatTranspose(const twoarray& A);
twoarray MatScale(double k, const twoarray& A);
// Inner size from A's columns; B needs at least that many rows.
twoarray MatMul(const twoarray& A, const twoarray& B);
// Gauss-Jordan without partial pivoting: only an exact zero pivot is repaired, by adding
// the first row below with a non-zero entry in that column. ok false and an empty matrix
// when there is none (singular).
twoarray InverseGJ(bool& ok, const twoarray& A);
twoarray MatInverse(const twoarray& A);
// A + B or A - B over the common rows and columns.
twoarray MatAddSub(bool add, const twoarray& A, const twoarray& B);
double MatTrace(const twoarray& A);
twoarray MatFilledSquare(std::int32_t n, double diag, double off);
// The nRows x nCols block at (row0, col0); cells outside A read as 0.
twoarray SubMatrix(std::int32_t row0, std::int32_t nRows, std::int32_t col0, std::int32_t nCols,
                   const twoarray& A);
// Copies source into target at (row0, col0) and returns target; what would fall outside
// target (a negative offset included) is dropped.
twoarray& PasteMatrix(std::int32_t row0, std::int32_t col0, twoarray& target,
                      const twoarray& source);
// 1: A above B; 2: A left of B; 3: block diagonal. Other modes give an empty matrix.
twoarray ConcatMatrix(std::uint8_t mode, const twoarray& A, const twoarray& B);
