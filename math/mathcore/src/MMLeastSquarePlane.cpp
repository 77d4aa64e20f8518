/*
 * Fits a plane to points that are kept only as running sums, so storage does not grow with their
 * number. AddPoint marks the result stale, and GetPlane runs Calculate only when no fit is
 * current; after CalculateThroughOrigin it returns that fit instead. Calculate centres the sums on
 * the mean and takes as normal the eigenvector of the smallest eigenvalue, the direction in which
 * the points spread least.
 */
#include "math/mathcore/MMLeastSquarePlane.h"

#include "math/mathcore/MMatrix3x3.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kLineThreshold = 1.4901161193847656e-8; // 2^-26
constexpr double kDetThreshold = 0.0003452669770922512;

// Index of the eigenvalue of smallest magnitude; ties go to the lower index.
int _SmallestIndex(double const values[3])
{
    int k = 0;
    if (std::fabs(values[1]) < std::fabs(values[0]))
        k = 1;
    if (std::fabs(values[2]) < std::fabs(values[k]))
        k = 2;
    return k;
}

} // namespace

void MMLeastSquarePlane::Init()
{
    _calculated = false;
    _deviationsComputed = false;
    _isLine = true;
    _count = 0;
    _sx = _sy = _sz = _sxx = _syy = _szz = _sxy = _sxz = _syz = 0;
}

void MMLeastSquarePlane::_ResetDeviations()
{
    _standardDeviation = 0;
    _maxDeviation = 0;
    _deviationsComputed = true;
}

void MMLeastSquarePlane::AddPoint(double x, double y, double z)
{
    _sx += x;
    _sy += y;
    _sz += z;
    _sxx += x * x;
    _syy += y * y;
    _szz += z * z;
    _sxy += x * y;
    _sxz += x * z;
    _syz += y * z;
    ++_count;
    _calculated = false;
    _deviationsComputed = false;
}

void MMLeastSquarePlane::Calculate()
{
    _calculated = true;
    _deviationsComputed = false;
    if (_count <= 2)
    {
        // Two points cannot fix a plane; _plane keeps whatever it held before.
        _isLine = true;
        return;
    }
    double const n = static_cast<double>(_count);
    // Centres the sums on the mean without a second pass over the points: for x = 1, 2, 3, _sxx is
    // 14 and 14 - 6 * 6 / 3 = 2.
    double const cxy = _sxy - _sx * _sy / n;
    double const cxz = _sxz - _sx * _sz / n;
    double const cyz = _syz - _sy * _sz / n;
    MMatrix3x3 const c(_sxx - _sx * _sx / n, cxy, cxz, cxy, _syy - _sy * _sy / n, cyz, cxz, cyz,
                       _szz - _sz * _sz / n);
    double values[3];
    c.GetEigenValues(values);
    MMPoint3d<double> vectors[3];
    c.GetEigenVectors(vectors, values);
    // Sorted as a copy, because values has to stay in step with vectors for the index lookup
    // below.
    double magnitudes[3] = {std::fabs(values[0]), std::fabs(values[1]), std::fabs(values[2])};
    std::sort(magnitudes, magnitudes + 3);
    // Two vanishing eigenvalues mean the points spread along one direction at most, so no single
    // plane fits best.
    if (magnitudes[0] < kLineThreshold && magnitudes[1] < kLineThreshold)
    {
        _isLine = true;
        return;
    }
    _isLine = false;
    MMPoint3d<double> normal = vectors[_SmallestIndex(values)];
    normal.Normalise();
    _plane.A() = normal.x;
    _plane.B() = normal.y;
    _plane.C() = normal.z;
    // Puts the plane through the average point.
    _plane.D() = -(normal.x * _sx + normal.y * _sy + normal.z * _sz) / n;
}

void MMLeastSquarePlane::CalculateThroughOrigin()
{
    _calculated = true;
    _deviationsComputed = false;
    if (_count <= 2)
    {
        _isLine = true;
        return;
    }
    MMatrix3x3 const m(_sxx, _sxy, _sxz, _sxy, _syy, _syz, _sxz, _syz, _szz);
    double const det = m.Determinant();
    if (det > kDetThreshold)
    {
        double values[3];
        m.GetEigenValues(values);
        MMPoint3d<double> vectors[3];
        m.GetEigenVectors(vectors, values);
        MMPoint3d<double> normal = vectors[_SmallestIndex(values)];
        normal.Normalise();
        _plane.A() = normal.x;
        _plane.B() = normal.y;
        _plane.C() = normal.z;
        _plane.D() = 0.0;
        _isLine = false;
        return;
    }
    _isLine = false;
    // adj(M) (sum x, sum y, sum z): the normal equations of a x + b y + c z = 1 without the division by det.
    MMPoint3d<double> const n(
        m._GetCofactor(0, 0) * _sx + m._GetCofactor(1, 0) * _sy + m._GetCofactor(2, 0) * _sz,
        m._GetCofactor(0, 1) * _sx + m._GetCofactor(1, 1) * _sy + m._GetCofactor(2, 1) * _sz,
        m._GetCofactor(0, 2) * _sx + m._GetCofactor(1, 2) * _sy + m._GetCofactor(2, 2) * _sz);
    double const length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0)
    {
        _plane.A() = n.x / length;
        _plane.B() = n.y / length;
        _plane.C() = n.z / length;
        // Multiplying a x + b y + c z = 1 by det leaves det on the right, so it moves into D,
        // scaled like the normal.
        _plane.D() = -det / length;
        return;
    }
    // Points all in z = 0 get here: only cofactor (2, 2) can be nonzero, and it is multiplied by
    // _sz = 0. _szz is then the one zero square sum, and the normal becomes the z axis.
    int const zeros = (_sxx == 0.0) + (_syy == 0.0) + (_szz == 0.0);
    if (zeros == 1)
    {
        _plane.A() = _sxx == 0.0 ? 1.0 : 0.0;
        _plane.B() = _syy == 0.0 ? 1.0 : 0.0;
        _plane.C() = _szz == 0.0 ? 1.0 : 0.0;
        _plane.D() = 0.0;
        return;
    }
    _plane.A() = _plane.B() = _plane.C() = _plane.D() = 0.0;
    _isLine = true;
}

MMPlaneEq<double> MMLeastSquarePlane::GetPlane()
{
    if (!_calculated)
        Calculate();
    return _plane;
}

MMPoint3d<double> MMLeastSquarePlane::GetAveragePoint() const
{
    if (_count == 0)
        return {0, 0, 0};
    double const n = static_cast<double>(_count);
    return {_sx / n, _sy / n, _sz / n};
}
