/*
 * Provides 3x3 determinants, inverses, eigenvalues and eigenvectors, and builds the nearest
 * orthonormal matrix from them. Eigenvalues come from the characteristic polynomial, and each
 * eigenvector is a null vector of the matrix shifted by its eigenvalue. The inverse square roots
 * sort the values before asking for vectors, since repeated values are recognised by comparing
 * neighbours. Rank-2 matrices take a separate path that drops the zero eigenvalue and fills in the
 * missing direction afterwards.
 */
#include "math/mathcore/MMatrix3x3.h"

#include "math/mathcore/MPolynome.h"
#include "math/mathcore/TrevMathUtility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace
{

constexpr double kEps = DBL_EPSILON;
constexpr double kEps10 = 10.0 * DBL_EPSILON;
constexpr double kEps40 = 40.0 * DBL_EPSILON;

bool _AllBelow(MMPoint3d<double> const& v, double k)
{
    return std::fabs(v.x) < k && std::fabs(v.y) < k && std::fabs(v.z) < k;
}

// A vector perpendicular to r (not normalised), built on r's dominant component.
MMPoint3d<double> _Perpendicular(MMPoint3d<double> const& r)
{
    double const ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
    if (ax > ay && ax > az)
        return {-r.z / r.x, 0.0, 1.0};
    if (ay > az)
        return {1.0, -r.x / r.y, 0.0};
    return {0.0, 1.0, -r.y / r.z};
}

// Sum of lambda_k^(-1/2) v_k v_k^T over the given pairs.
void _SetSpectral(MMatrix3x3& a, MMPoint3d<double> const* v, double const* values, int count)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < count; ++k)
                s += v[k][i] * v[k][j] / std::sqrt(values[k]);
            a.m[i][j] = s;
        }
}

// Eigenvalues of a symmetric matrix by the trigonometric closed form, which stays real and accurate
// for (nearly) repeated eigenvalues where Cardano's formula amplifies rounding into spurious imaginary
// parts. Values closer than 1e-12 of the largest magnitude are made equal, so that the repeated-value
// rules of the eigenvector search apply to them.
void _SymmetricEigenValues(MMatrix3x3 const& a, double values[3])
{
    double const p1 = a.m[0][1] * a.m[0][1] + a.m[0][2] * a.m[0][2] + a.m[1][2] * a.m[1][2];
    double const q = (a.m[0][0] + a.m[1][1] + a.m[2][2]) / 3.0;
    double const d0 = a.m[0][0] - q, d1 = a.m[1][1] - q, d2 = a.m[2][2] - q;
    double const p2 = d0 * d0 + d1 * d1 + d2 * d2 + 2.0 * p1;
    // The matrix is a multiple of the identity; returning here avoids dividing by p = 0.
    if (p2 == 0.0)
    {
        values[0] = values[1] = values[2] = q;
        return;
    }
    double const p = std::sqrt(p2 / 6.0);
    MMatrix3x3 b = a;
    for (int i = 0; i < 3; ++i)
        b.m[i][i] -= q;
    for (auto& row : b.m)
        for (double& x : row)
            x /= p;
    // Rounding can carry r just outside [-1, 1], where acos returns NaN. For diag(1, 2, 3), q = 2
    // and r = 0, so phi is 30 degrees and the values are 3, 2 and 1.
    double const r = std::clamp(b.Determinant() / 2.0, -1.0, 1.0);
    double const phi = std::acos(r) / 3.0;
    values[0] = q + 2.0 * p * std::cos(phi);
    values[2] = q + 2.0 * p * std::cos(phi + 2.0943951023931957);
    // The three values sum to the trace, 3 q, so the middle one needs no further cosine.
    values[1] = 3.0 * q - values[0] - values[2];
    double const scale = std::max({std::fabs(values[0]), std::fabs(values[1]), std::fabs(values[2])});
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(values[i] - values[j]) <= 1e-12 * scale)
                values[i] = values[j] = 0.5 * (values[i] + values[j]);
}

// Three values in descending order.
void _SortDescending(double values[3])
{
    auto order = [&](int i, int j) {
        if (values[j] > values[i])
            std::swap(values[i], values[j]);
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);
}

// The largest element magnitude: the scale of the null-vector tolerance. The shifted matrices A - lambda I
// that the eigenvector search hands over often have no positive element at all (lambda the largest
// eigenvalue of a semi-definite A), and a scale of 0 there would refuse every rank-1 fallback.
double _MaxMagnitude(MMatrix3x3 const& a)
{
    double mx = 0.0;
    for (auto const& row : a.m)
        for (double v : row)
            mx = std::max(mx, std::fabs(v));
    return mx;
}

// Exact comparison is enough for the product M^T M formed in NearestOrthonormal, whose mirrored
// elements come from the same products added in the same order.
bool _IsSymmetric(MMatrix3x3 const& a)
{
    return a.m[0][1] == a.m[1][0] && a.m[0][2] == a.m[2][0] && a.m[1][2] == a.m[2][1];
}

} // namespace

double MMatrix3x3::Determinant() const
{
    return m[0][0] * _GetCofactor(0, 0) + m[0][1] * _GetCofactor(0, 1) + m[0][2] * _GetCofactor(0, 2);
}

// The largest signed element, unlike _MaxMagnitude: a matrix of negative elements gives a negative
// result.
double MMatrix3x3::MaxElement() const
{
    double mx = m[0][0];
    for (auto const& row : m)
        for (double v : row)
            if (v > mx)
                mx = v;
    return mx;
}

// The cyclic indices already carry the cofactor's sign: (0, 1) gives m[1][2] m[2][0] - m[1][0]
// m[2][2], so callers add no alternating sign.
double MMatrix3x3::_GetCofactor(std::uint16_t i, std::uint16_t j) const
{
    int const i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    return m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
}

MMatrix3x3 MMatrix3x3::_Shifted(double lambda) const
{
    MMatrix3x3 s(*this);
    for (int i = 0; i < 3; ++i)
        s.m[i][i] -= lambda;
    return s;
}

// Takes the roots of det(A - x I) = c0 + c1 x + c2 x^2 - x^3; diag(1, 2, 3) gives the coefficients
// 6, -11, 6, -1. The values come in no promised order. On a false return they hold the real parts
// of roots that are not all real.
bool MMatrix3x3::GetEigenValues(double values[3]) const
{
    double const c0 = Determinant();
    double const c1 = -(m[0][0] * m[1][1] + m[0][0] * m[2][2] + m[1][1] * m[2][2] - m[0][1] * m[1][0] -
                        m[0][2] * m[2][0] - m[1][2] * m[2][1]);
    double const c2 = m[0][0] + m[1][1] + m[2][2];
    std::vector<std::complex<double>> roots;
    MPolynome<double>({c0, c1, c2, -1.0}).GetRoots(roots);
    double const tol = kEps40 * MaxElement();
    bool ok = true;
    for (int k = 0; k < 3; ++k)
    {
        values[k] = roots[k].real();
        if (std::fabs(roots[k].imag()) > tol)
            ok = false;
    }
    if (!ok && _IsSymmetric(*this))
    {
        // A symmetric matrix has real eigenvalues: the imaginary parts are rounding of a (nearly)
        // repeated root.
        _SymmetricEigenValues(*this, values);
        return true;
    }
    return ok;
}

// Treats the determinant as 0, which divides one factor x out of the characteristic polynomial and
// leaves a quadratic. Callers must know that the matrix is singular. For diag(4, 9, 0) the
// quadratic -36 + 13 x - x^2 has the roots 4 and 9, and the third value is set to 0.
bool MMatrix3x3::_GetTwoEigenvalues(double values[3]) const
{
    double const c1 = -(m[0][0] * m[1][1] + m[0][0] * m[2][2] + m[1][1] * m[2][2] - m[0][1] * m[1][0] -
                        m[0][2] * m[2][0] - m[1][2] * m[2][1]);
    double const c2 = m[0][0] + m[1][1] + m[2][2];
    std::vector<std::complex<double>> roots;
    if (!MPolynome<double>({c1, c2, -1.0}).GetRoots(roots) || roots.size() != 2)
        return false;
    double const tol = kEps10 * MaxElement();
    for (int k = 0; k < 2; ++k)
    {
        if (std::fabs(roots[k].imag()) > tol)
            return false;
        values[k] = roots[k].real();
    }
    values[2] = 0.0;
    return true;
}

// Finds a unit vector that the matrix maps to zero. Such a vector is perpendicular to all rows, so
// it is sought as a cross product of two of them. v is set even when the final check of the rows
// fails and false is returned.
bool MMatrix3x3::GetRightSingular(MMPoint3d<double>& v) const
{
    double const k = kEps10 * _MaxMagnitude(*this);
    MMPoint3d<double> const r[3] = {Row(0), Row(1), Row(2)};
    MMPoint3d<double> const candidates[3] = {r[0].Cross(r[1]), r[1].Cross(r[2]), r[2].Cross(r[0])};
    int best = 0;
    // The longest cross product comes from the most independent pair of rows and suffers least
    // from rounding.
    for (int i = 1; i < 3; ++i)
        if (candidates[i].LengthPrecise() > candidates[best].LengthPrecise())
            best = i;
    v = candidates[best];
    if (std::fabs(v.x) < k && std::fabs(v.y) < k)
    {
        int longest = 0;
        if (r[1].LengthPrecise() > r[0].LengthPrecise())
            longest = 1;
        if (r[2].LengthPrecise() > r[longest].LengthPrecise())
            longest = 2;
        // All cross products are negligible, so the rows are parallel (rank 1). Any direction
        // perpendicular to the longest row then qualifies.
        if (std::fabs(v.z) < k)
            v = _Perpendicular(r[longest]);
    }
    if (_AllBelow(v, k))
        v = MMPoint3d<double>(1.0, 0.0, 0.0);
    v.Normalise();
    return std::fabs(r[0].Dot(v)) < k && std::fabs(r[1].Dot(v)) < k && std::fabs(r[2].Dot(v)) < k;
}

// The counterpart for columns: u is perpendicular to all three. There is no rank-1 fallback, so
// two independent columns are needed, and the check uses an absolute tolerance.
bool MMatrix3x3::GetLeftSingular(MMPoint3d<double>& u) const
{
    MMPoint3d<double> const c[3] = {Column(0), Column(1), Column(2)};
    MMPoint3d<double> const candidates[3] = {c[0].Cross(c[1]), c[1].Cross(c[2]), c[2].Cross(c[0])};
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (candidates[i].LengthPrecise() > candidates[best].LengthPrecise())
            best = i;
    u = candidates[best];
    u.Normalise();
    return std::fabs(u.Dot(c[0])) < kEps10 && std::fabs(u.Dot(c[1])) < kEps10 &&
           std::fabs(u.Dot(c[2])) < kEps10;
}

// Supplies another null vector, perpendicular to v1, when the matrix has rank 1 or less, as
// happens after shifting by a repeated eigenvalue. Crossing the longest row with v1 satisfies both
// conditions. v1 must itself be a null vector.
bool MMatrix3x3::_GetSecondRightSingular(MMPoint3d<double>& v2, MMPoint3d<double> const& v1) const
{
    MMPoint3d<double> const r[3] = {Row(0), Row(1), Row(2)};
    double const l0 = r[0].LengthPrecise(), l1 = r[1].LengthPrecise(), l2 = r[2].LengthPrecise();
    MMPoint3d<double> const& longest = (l2 > l0 && l2 > l1) ? r[2] : (l1 > l0 ? r[1] : r[0]);
    // With no significant row there is no constraint beyond being perpendicular to v1.
    if (_AllBelow(longest, kEps10))
    {
        v2 = _Perpendicular(v1);
        return true;
    }
    v2 = longest.Cross(v1);
    // The longest row is parallel to v1, so v1 was not a null vector and no direction can be
    // derived.
    if (_AllBelow(v2, kEps10))
        return false;
    v2.Normalise();
    return true;
}

// Ignores the residual check of GetRightSingular, so the return value is true even for a lambda
// that is only approximately an eigenvalue.
bool MMatrix3x3::_GetEigenVector(MMPoint3d<double>& v, double lambda) const
{
    _Shifted(lambda).GetRightSingular(v);
    return true;
}

bool MMatrix3x3::_GetSecondEigenvector(MMPoint3d<double>& v2, MMPoint3d<double> const& v1,
                                       double lambda) const
{
    return _Shifted(lambda)._GetSecondRightSingular(v2, v1);
}

// For a symmetric matrix the eigenvectors can be chosen mutually perpendicular, so the cross
// product of two gives the third.
bool MMatrix3x3::_GetThirdEigenvector(MMPoint3d<double>& v3, MMPoint3d<double> const& v1,
                                      MMPoint3d<double> const& v2) const
{
    v3 = v1.Cross(v2);
    return true;
}

bool MMatrix3x3::_GetTwoEigenVectors(MMPoint3d<double> vectors[2], double const values[2]) const
{
    _GetEigenVector(vectors[0], values[0]);
    if (std::fabs(values[1] - values[0]) > kEps10)
    {
        _GetEigenVector(vectors[1], values[1]);
        return true;
    }
    return _GetSecondEigenvector(vectors[1], vectors[0], values[0]);
}

// Expects a symmetric matrix and equal values next to each other, because only neighbours are
// compared. The unsorted values 5, 1, 5 would compute vectors 0 and 2 from the same shift and
// return the same vector twice.
bool MMatrix3x3::GetEigenVectors(MMPoint3d<double> vectors[3], double const values[3]) const
{
    // For a triple value in a symmetric matrix, any orthonormal basis will do.
    if (std::fabs(values[1] - values[0]) < kEps10 && std::fabs(values[2] - values[1]) < kEps10)
    {
        vectors[0] = {1, 0, 0};
        vectors[1] = {0, 1, 0};
        vectors[2] = {0, 0, 1};
        return true;
    }
    _GetEigenVector(vectors[0], values[0]);
    bool secondFromFirst = false;
    if (std::fabs(values[1] - values[0]) > kEps10)
    {
        _GetEigenVector(vectors[1], values[1]);
    }
    else
    {
        if (!_GetSecondEigenvector(vectors[1], vectors[0], values[0]))
            return false;
        secondFromFirst = true;
    }
    if (std::fabs(values[2] - values[1]) > kEps10)
        _GetEigenVector(vectors[2], values[2]);
    else if (secondFromFirst)
        _GetThirdEigenvector(vectors[2], vectors[1], vectors[0]);
    else if (!_GetSecondEigenvector(vectors[2], vectors[1], values[1]))
        return false;
    return true;
}

// Needs a symmetric matrix with eigenvalues of at least kEps10, and leaves the matrix unchanged on
// failure.
bool MMatrix3x3::SquareRootInverse()
{
    double values[3];
    if (!GetEigenValues(values))
        return false;
    _SortDescending(values);
    for (double v : values)
        if (v < kEps10)
            return false;
    MMPoint3d<double> vectors[3];
    if (!GetEigenVectors(vectors, values))
        return false;
    _SetSpectral(*this, vectors, values, 3);
    return true;
}

// The same for a symmetric matrix of rank 2: the zero eigenvalue is left out, as its inverse root
// would be infinite.
bool MMatrix3x3::SquareRootPseudoInverse()
{
    double values[3];
    if (!_GetTwoEigenvalues(values))
        return false;
    _SortDescending(values);
    double const a = values[0], b = values[1], c = values[2];
    // After sorting, c must be the zero value. A negative eigenvalue would sort below it and is
    // refused here, and so is rank 1, where b is 0.
    if (std::fabs(c) > kEps10 || b < kEps10)
        return false;
    MMPoint3d<double> v[2];
    _Shifted(a).GetRightSingular(v[0]);
    if (std::fabs(b - a) > kEps10)
        _Shifted(b).GetRightSingular(v[1]);
    else if (!_Shifted(a)._GetSecondRightSingular(v[1], v[0]))
        return false;
    _SetSpectral(*this, v, values, 2);
    return true;
}

MMatrix3x3 MMatrix3x3::operator*(MMatrix3x3 const& b) const
{
    MMatrix3x3 p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return p;
}

// Computes M (M^T M)^(-1/2), with out first holding M^T M, so out must not be this matrix. Rank 1
// or less fails.
bool MMatrix3x3::NearestOrthonormal(MMatrix3x3& out) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
    double const det = out.Determinant();
    double const mm = out.MaxElement();
    // The determinant of M^T M is the square of det M, so this separates full rank from rank 2.
    // The largest element of M^T M lies on its diagonal and cannot be negative.
    if (det * det > mm * mm * kEps)
    {
        if (!out.SquareRootInverse())
            return false;
        // The full-rank path keeps the sign of the determinant, so at this point a reflection is
        // still a reflection.
        out = *this * out;
    }
    else
    {
        if (!out.SquareRootPseudoInverse())
            return false;
        // q maps the plane M preserves without stretching and sends the lost direction v to zero.
        // Adding or subtracting u v^T sends v to plus or minus u, and the sign is chosen for a
        // positive determinant. For diag(2, 3, 0), q is diag(1, 1, 0), u and v are the z axis, and
        // the sum is the identity.
        MMatrix3x3 const q = *this * out;
        MMPoint3d<double> u, v;
        q.GetLeftSingular(u);
        q.GetRightSingular(v);
        MMatrix3x3 x = q;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                x.m[i][j] += u[i] * v[j];
        if (x.Determinant() > 0.0)
        {
            out = x;
        }
        else
        {
            out = q;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    out.m[i][j] -= u[i] * v[j];
        }
    }
    return TrevMathUtility::MakeOrthonormal(out);
}

// The transposed cofactors divided by the determinant, hence the swapped indices. The determinant
// is not checked, so callers must rule out zero first.
MMatrix3x3 MMatrix3x3::Inverse() const
{
    double const det = Determinant();
    MMatrix3x3 inv;
    for (std::uint16_t i = 0; i < 3; ++i)
        for (std::uint16_t j = 0; j < 3; ++j)
            inv.m[i][j] = _GetCofactor(j, i) / det;
    return inv;
}

// Forms M M^T, the dot products of the rows, without inverting anything. out must not be this
// matrix, whose elements are still being read.
void MMatrix3x3::InvTransposeSquare(MMatrix3x3& out) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
}

// Cramer's rule: unknown k is the determinant with column k replaced by b, divided by det. b
// receives the solution and stays unchanged if det is exactly 0.
bool MMatrix3x3::Solve(double b[3]) const
{
    double const det = Determinant();
    if (det == 0.0)
        return false;
    double x[3];
    for (int k = 0; k < 3; ++k)
    {
        MMatrix3x3 a(*this);
        for (int i = 0; i < 3; ++i)
            a.m[i][k] = b[i];
        x[k] = a.Determinant() / det;
    }
    // Copied back at the end, because each replaced column needs the original b.
    for (int k = 0; k < 3; ++k)
        b[k] = x[k];
    return true;
}
