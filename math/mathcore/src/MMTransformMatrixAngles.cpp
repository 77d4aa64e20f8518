// Rotation angles read back from a matrix, and orthonormalisation of its rotation part.
#include "math/mathcore/MMTransformMatrix.h"

#include "MMTransformMatrixPrivate.h"

#include <algorithm>
#include <cmath>

using namespace MMTransformMatrixPrivate;

namespace
{

using Vec = MMPoint3d<double>;

constexpr double kPi = 3.141592653589793;

// Unsigned angle between a and b; pi/2 when either is zero.
double UnsignedAngle(Vec const& a, Vec const& b)
{
    const double den = std::sqrt(a.Dot(a) * b.Dot(b));
    double k = 0.0;
    if (den != 0.0)
        k = std::clamp(a.Dot(b) / den, -1.0, 1.0);
    return std::acos(k);
}

// The unsigned angle, negated when the triple product (a x b) . n is negative.
double SignedAngle(Vec const& a, Vec const& b, Vec const& n)
{
    const double angle = UnsignedAngle(a, b);
    const Vec c = a.Cross(b);
    const double den = std::sqrt(c.Dot(c) * n.Dot(n));
    if (den != 0.0 && c.Dot(n) / den < 0.0)
        return -angle;
    return angle;
}

// v turned by angle (radians) about the axis through the origin, as a direction.
Vec Rotated(Vec const& axis, double angle, Vec const& v)
{
    MMTransformMatrix rotation;
    rotation.MakeRotation(Vec(), axis, angle);
    Vec out;
    rotation.Transform(out, v, true);
    return out;
}

double ToDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

// The three angles (radians) of a rotation whose `tilted` column is read against `pole` and whose
// `middle` column is turned back onto Y: beta tilts the column out of the plane normal to `pole`,
// gamma turns its projection away from `reference` about `pole`, and alpha, after gamma and beta
// (signed by betaSign) are undone, turns the middle column onto Y about `reference`.
struct EulerAngles
{
    double alpha, beta, gamma;
};

EulerAngles _Decompose(Vec const& tilted, Vec const& middle, Vec const& pole, Vec const& reference,
                       double betaSign)
{
    const Vec Y(0, 1, 0);
    const double beta = kPi / 2.0 - UnsignedAngle(tilted, pole);
    const Vec v = tilted - pole * tilted.Dot(pole);
    const double gamma = SignedAngle(reference, v, pole);
    const Vec middleBack = Rotated(Y, betaSign * beta, Rotated(pole, -gamma, middle));
    return {SignedAngle(middleBack, Y, reference), beta, gamma};
}

} // namespace

bool MMTransformMatrix::GetRotationXYZ(double& x, double& y, double& z) const
{
    Vec c0, c1;
    GetColumn(c0, 0);
    GetColumn(c1, 1);
    const EulerAngles a = _Decompose(c0, c1, Vec(0, 0, 1), Vec(1, 0, 0), 1.0);
    x = ToDegrees(-a.alpha);
    y = ToDegrees(-a.beta);
    z = ToDegrees(a.gamma);
    return true;
}

bool MMTransformMatrix::GetRotationZYX(double& x, double& y, double& z) const
{
    Vec c1, c2;
    GetColumn(c1, 1);
    GetColumn(c2, 2);
    const EulerAngles a = _Decompose(c2, c1, Vec(1, 0, 0), Vec(0, 0, 1), -1.0);
    x = ToDegrees(a.gamma);
    y = ToDegrees(a.beta);
    z = ToDegrees(-a.alpha);
    return true;
}

bool MMTransformMatrix::MakeOrthoNormal()
{
    for (int c = 0; c < 3; ++c)
    {
        const double length = std::sqrt(_Matrix[c] * _Matrix[c] + _Matrix[4 + c] * _Matrix[4 + c] +
                                        _Matrix[8 + c] * _Matrix[8 + c]);
        if (length < 1.4901161193847656e-08)
            return false;
        for (int r = 0; r < 3; ++r)
            _Matrix[4 * r + c] /= length;
    }
    auto rowDot = [this](int a, int b) {
        return _Matrix[4 * a] * _Matrix[4 * b] + _Matrix[4 * a + 1] * _Matrix[4 * b + 1] +
               _Matrix[4 * a + 2] * _Matrix[4 * b + 2];
    };
    Vec c0, c1, c2;
    GetColumn(c0, 0);
    GetColumn(c1, 1);
    GetColumn(c2, 2);
    const bool fixColumn1 = std::fabs(rowDot(0, 1)) > kEpsilon;
    const bool fixColumn2 = fixColumn1 || std::fabs(rowDot(1, 2)) > kEpsilon;
    if (fixColumn1)
    {
        // Solve c0 . c1 = 0 for the component of c1 where c0 is largest.
        const double ax = std::fabs(c0.x), ay = std::fabs(c0.y), az = std::fabs(c0.z);
        if (ax >= ay && ax >= az)
            c1.x = -(c0.y * c1.y + c0.z * c1.z) / c0.x;
        else if (az > std::max(ax, ay))
            c1.z = -(c0.x * c1.x + c0.y * c1.y) / c0.z;
        else
            c1.y = -(c0.x * c1.x + c0.z * c1.z) / c0.y;
        // The corrected column must be a unit vector again, or the transpose is no inverse.
        c1.Normalise();
        for (int r = 0; r < 3; ++r)
            _Matrix[4 * r + 1] = c1[r];
    }
    if (fixColumn2)
    {
        Vec n = c0.Cross(c1);
        if (n.Dot(c2) < 0.0)
            n = -n;
        for (int r = 0; r < 3; ++r)
            _Matrix[4 * r + 2] = n[r];
    }
    _Inversible = _ComputeInverseOrthoNormal();
    return true;
}
