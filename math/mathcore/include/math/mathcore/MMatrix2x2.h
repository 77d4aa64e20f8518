#pragma once

#include "math/mathcore/MMPoint2d.h"

// 2 x 2 matrix of doubles, row by row, with closed-form eigen-analysis meant for symmetric matrices.
// Small-value tests use 10 * DBL_EPSILON (scaled by the largest element value where stated).
class MMatrix2x2
{
public:
    // The zero matrix.
    MMatrix2x2() = default;
    MMatrix2x2(double a00, double a01, double a10, double a11) : m{{a00, a01}, {a10, a11}} {}

    double& operator()(int i, int j) { return m[i][j]; }
    double operator()(int i, int j) const { return m[i][j]; }

    // Replaces the matrix by its inverse; false, unchanged, when |det| < 100 * DBL_EPSILON.
    bool Invert();
    // Solves A x = b by Cramer's rule; false when the determinant is exactly 0.
    bool SolveSquareSet(double* x, double const* b) const;
    bool SolveSquareSet(MMPoint2d<double>& x, MMPoint2d<double> const& b) const;
    // Both eigenvalues, the larger first; (trace, 0) for a singular matrix; false (values untouched)
    // for a complex pair.
    bool GetEigenValues(double values[2]) const;
    // Unit eigenvector of lambda (positive on the axis it is built from); false when lambda is not an
    // eigenvalue by the one-sided determinant test, or in the diagonal case when no axis fits.
    bool GetEigenVector(double v[2], double lambda) const;
    // The diagonal case of GetEigenVector alone.
    bool _GetEigenVectorAsDiagonal(double v[2], double lambda) const;
    // Replace the matrix by A^(1/2) or A^(-1/2) of its eigen-decomposition; false, unchanged, for a
    // complex pair, an eigenvalue below 10 * DBL_EPSILON (so for every singular matrix) or a failed
    // eigenvector. The result is symmetric.
    bool SquareRoot();
    bool SquareRootInverse();
    // out = A (A^T A)^(-1/2), the orthonormal factor of the polar decomposition; false on any failure
    // (out then holds A^T A or a partial result).
    bool NearestOrthonormal(MMatrix2x2& out) const;

    double m[2][2] = {{0, 0}, {0, 0}};

private:
    bool _ApplyEigenFunction(bool inverse);
};
