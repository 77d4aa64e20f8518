#pragma once

#include "math/smal_clapack/SmalMatrix.h"

#include <vector>

namespace trev::rtk::smal
{

// Both solvers load LAPACKE on their first call and throw std::runtime_error when it cannot be loaded.

/// Least-squares solve of A * X = B for an m x nc matrix A (m >= nc, full column rank) and an m x k
/// right-hand side B. On success returns true and rows 0 ... nc - 1 of B hold the solution X; the rows
/// below are unspecified, and so are A's contents afterwards. Returns false when the dimensions do not fit
/// (B has not m rows, m < nc, an empty system), when an element is not finite, or when A is rank-deficient
/// (numerical rank below nc at the relative threshold m * DBL_EPSILON); B is then unspecified.
bool LSD(DenseMatrix& A, DenseMatrix& B);

/// Solves the square system A * x = b by LU factorisation with partial pivoting. A is left unchanged
/// (the factorisation works on a copy), so a caller may retry with a modified A. On success returns
/// true, b holds x and pivots holds LAPACK's 1-based row interchanges (one per row). Returns false with
/// b unchanged when A is not square, b does not match, A is empty, or an exact zero pivot shows that A
/// is singular.
bool LULinearSolve(DenseMatrix& A, DenseVector& b, std::vector<long>& pivots);

} // namespace trev::rtk::smal
