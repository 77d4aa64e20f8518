/*
 * Solves, inverts and decomposes 2x2 matrices in closed form. The eigenvalue and eigenvector steps
 * supply the matrix square root and its inverse, and the latter yields the nearest orthonormal
 * matrix. Failures are reported through the return value, and the routines that change the matrix
 * in place write to it after their last check.
 */
#include "math/mathcore/MMatrix2x2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double kEps10 = 10.0 * DBL_EPSILON;
constexpr double kEps100 = 100.0 * DBL_EPSILON;
} // namespace

bool MMatrix2x2::Invert()
{
    double const det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // The limit is absolute, not relative to the elements: diag(1e-8, 1e-8) has the determinant
    // 1e-16 and is refused.
    if (std::fabs(det) < kEps100)
        return false;
    double const a = m[0][0];
    m[0][0] = m[1][1] / det;
    m[1][1] = a / det;
    m[0][1] = -m[0][1] / det;
    m[1][0] = -m[1][0] / det;
    return true;
}

// Cramer's rule, refusing only an exactly zero determinant. x must not overlap b, because b[0] is
// read again after x[0] is written. For rows (2, 1), (1, 3) and b = (3, 5), det = 5 gives x =
// (0.8, 1.4).
bool MMatrix2x2::SolveSquareSet(double* x, double const* b) const
{
    double const det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    if (det == 0.0)
        return false;
    x[0] = (b[0] * m[1][1] - m[0][1] * b[1]) / det;
    x[1] = (m[0][0] * b[1] - b[0] * m[1][0]) / det;
    return true;
}

bool MMatrix2x2::SolveSquareSet(MMPoint2d<double>& x, MMPoint2d<double> const& b) const
{
    return SolveSquareSet(x.Data(), b.Data());
}

bool MMatrix2x2::GetEigenValues(double values[2]) const
{
    double const tr = m[0][0] + m[1][1];
    double const det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // With a zero determinant one eigenvalue is 0 and the other the trace. The trace comes first
    // even when negative, so the order is not always descending.
    if (std::fabs(det) < kEps10)
    {
        values[0] = tr;
        values[1] = 0.0;
        return true;
    }
    // The discriminant, trace^2 - 4 det. Tiny values count as a double root, so that rounding does
    // not turn it into a complex pair. Rows (2, 1), (1, 2) give d = 4 and the values 3 and 1.
    double d = 4.0 * m[0][1] * m[1][0] + (m[0][0] - m[1][1]) * (m[0][0] - m[1][1]);
    if (std::fabs(d) < kEps10)
        d = 0.0;
    if (d < 0.0)
        return false;
    double const s = std::sqrt(d);
    values[0] = (tr + s) / 2.0;
    values[1] = (tr - s) / 2.0;
    return true;
}

bool MMatrix2x2::_GetEigenVectorAsDiagonal(double v[2], double lambda) const
{
    if (std::fabs(m[0][0] - lambda) < kEps10)
    {
        v[0] = 1.0;
        v[1] = 0.0;
        return true;
    }
    if (std::fabs(m[1][1] - lambda) < kEps10)
    {
        v[0] = 0.0;
        v[1] = 1.0;
        return true;
    }
    return false;
}

bool MMatrix2x2::GetEigenVector(double v[2], double lambda) const
{
    double const mx = std::max({m[0][0], m[0][1], m[1][0], m[1][1]});
    if ((m[0][0] - lambda) * (m[1][1] - lambda) - m[0][1] * m[1][0] > kEps10 * mx * mx)
        return false;
    // Uses the row with the larger off-diagonal element as divisor. If both are negligible the
    // matrix is diagonal and the eigenvector is an axis.
    if (std::fabs(m[0][1]) >= std::fabs(m[1][0]))
    {
        if (std::fabs(m[0][1]) >= kEps10)
        {
            double const t = (lambda - m[0][0]) / m[0][1];
            double const n = std::sqrt(1.0 + t * t);
            v[0] = 1.0 / n;
            v[1] = t / n;
            return true;
        }
    }
    else if (std::fabs(m[1][0]) >= kEps10)
    {
        double const t = (lambda - m[1][1]) / m[1][0];
        double const n = std::sqrt(1.0 + t * t);
        v[0] = t / n;
        v[1] = 1.0 / n;
        return true;
    }
    return _GetEigenVectorAsDiagonal(v, lambda);
}

// Rebuilds the matrix as f1 v1 v1^T + f2 v2 v2^T, which is valid for a symmetric matrix with both
// eigenvalues positive. Rows (2, 1), (1, 2) have the square root (1.366, 0.366), (0.366, 1.366).
bool MMatrix2x2::_ApplyEigenFunction(bool inverse)
{
    double values[2];
    if (!GetEigenValues(values))
        return false;
    if (values[0] < kEps10 || values[1] < kEps10)
        return false;
    double v1[2], v2[2];
    if (!GetEigenVector(v1, values[0]))
        return false;
    if (std::fabs(values[0] - values[1]) < kEps10)
    {
        // A double eigenvalue: any vector orthogonal to the first is the second eigenvector.
        v2[0] = -v1[1];
        v2[1] = v1[0];
    }
    else if (!GetEigenVector(v2, values[1]))
    {
        return false;
    }
    double const f1 = inverse ? 1.0 / std::sqrt(values[0]) : std::sqrt(values[0]);
    double const f2 = inverse ? 1.0 / std::sqrt(values[1]) : std::sqrt(values[1]);
    m[0][0] = f1 * v1[0] * v1[0] + f2 * v2[0] * v2[0];
    m[0][1] = f1 * v1[0] * v1[1] + f2 * v2[0] * v2[1];
    m[1][0] = m[0][1];
    m[1][1] = f1 * v1[1] * v1[1] + f2 * v2[1] * v2[1];
    return true;
}

bool MMatrix2x2::SquareRoot()
{
    return _ApplyEigenFunction(false);
}

bool MMatrix2x2::SquareRootInverse()
{
    return _ApplyEigenFunction(true);
}

// Computes M (M^T M)^(-1/2), using out as workspace, so out must not be this matrix. A singular
// matrix fails, and a reflection stays one: diag(2, -3) becomes diag(1, -1).
bool MMatrix2x2::NearestOrthonormal(MMatrix2x2& out) const
{
    out.m[0][0] = m[0][0] * m[0][0] + m[1][0] * m[1][0];
    out.m[0][1] = out.m[1][0] = m[0][0] * m[0][1] + m[1][0] * m[1][1];
    out.m[1][1] = m[0][1] * m[0][1] + m[1][1] * m[1][1];
    if (!out.SquareRootInverse())
        return false;
    MMatrix2x2 const s = out;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            out.m[i][j] = m[i][0] * s.m[0][j] + m[i][1] * s.m[1][j];
    return true;
}
