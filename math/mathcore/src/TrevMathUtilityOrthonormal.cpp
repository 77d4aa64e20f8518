/*
 * Tests and restores the perpendicular unit axes of 3x3 matrices and of the rotation part of 4x4
 * transforms, and decides whether two 2D segments cross. Restoring goes through a quaternion: the
 * matrix is reduced to four components, these are normalised, and a rotation is rebuilt from them.
 * The transform versions copy the 3x3 part out, repair it and write it back, so the translation is
 * left alone. The orthogonal version takes the column scales out first and puts them back
 * afterwards.
 */
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMatrix3x3.h"
#include "math/mathcore/TrevMathUtility.h"

#include <cfloat>
#include <cmath>

namespace
{

constexpr double kEps10 = 10.0 * DBL_EPSILON;

MMatrix3x3 _RotationPart(MMTransformMatrix const& t)
{
    MMatrix3x3 m;
    for (unsigned short i = 0; i < 3; ++i)
        for (unsigned short j = 0; j < 3; ++j)
            m.m[i][j] = t.GetElement(i, j, false);
    return m;
}

void _SetRotationPart(MMTransformMatrix& t, MMatrix3x3 const& m)
{
    for (unsigned short i = 0; i < 3; ++i)
        for (unsigned short j = 0; j < 3; ++j)
            t.SetElement(i, j, m.m[i][j], false);
}

} // namespace

namespace TrevMathUtility
{

// Columns are tested for unit length and rows for being perpendicular. The determinant is not
// looked at, so a mirroring such as diag(1, 1, -1) passes too.
bool IsOrthonormal(MMatrix3x3 const& m)
{
    for (int j = 0; j < 3; ++j)
    {
        MMPoint3d<double> const c = m.Column(j);
        if (!(std::fabs(c.Dot(c) - 1.0) < kEps10))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int k = i + 1; k < 3; ++k)
            if (!(std::fabs(m.Row(i).Dot(m.Row(k))) < kEps10))
                return false;
    return true;
}

// Input that already passes is returned untouched; otherwise m is written once, at the end,
// because a refers to its elements throughout. A false result leaves m unchanged. For twice the
// identity the candidates are 7, -1, -1, -1, so w is chosen, x, y and z are 0, and normalising
// yields the identity.
bool MakeOrthonormal(MMatrix3x3& m)
{
    if (IsOrthonormal(m))
        return true;
    auto const& a = m.m;
    // For a rotation these are four times the squares of w, x, y and z. Taking the largest keeps
    // the divisor f well away from zero. A quarter turn about z gives 2, 0, 0, 2; the first 2
    // wins, so w = 0.7071 and z = 2 / 2.828 = 0.7071.
    double const candidates[4] = {std::max(1.0 + a[0][0] + a[1][1] + a[2][2], -1.0),
                                  1.0 + a[0][0] - a[1][1] - a[2][2], 1.0 - a[0][0] + a[1][1] - a[2][2],
                                  1.0 - a[0][0] - a[1][1] + a[2][2]};
    int chosen = 0;
    for (int i = 1; i < 4; ++i)
        if (candidates[i] > candidates[chosen])
            chosen = i;
    // Written as a negation so that a NaN is refused as well.
    if (!(candidates[chosen] > 0.0))
        return false;
    double const c = 0.5 * std::sqrt(candidates[chosen]);
    double const f = 4.0 * c;
    double w, x, y, z;
    switch (chosen)
    {
    case 0:
        w = c;
        x = (a[2][1] - a[1][2]) / f;
        y = (a[0][2] - a[2][0]) / f;
        z = (a[1][0] - a[0][1]) / f;
        break;
    case 1:
        x = c;
        w = (a[2][1] - a[1][2]) / f;
        y = (a[0][1] + a[1][0]) / f;
        z = (a[0][2] + a[2][0]) / f;
        break;
    case 2:
        y = c;
        w = (a[0][2] - a[2][0]) / f;
        x = (a[0][1] + a[1][0]) / f;
        z = (a[1][2] + a[2][1]) / f;
        break;
    default:
        z = c;
        w = (a[1][0] - a[0][1]) / f;
        x = (a[0][2] + a[2][0]) / f;
        y = (a[1][2] + a[2][1]) / f;
        break;
    }
    // The rebuilding formulas below give a rotation only for a unit quaternion, and components
    // read from a distorted matrix do not have length 1.
    double const len = std::sqrt(w * w + x * x + y * y + z * z);
    if (len == 0.0)
        return false;
    w /= len;
    x /= len;
    y /= len;
    z /= len;
    m = MMatrix3x3(w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),
                   2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),
                   2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z);
    return true;
}

bool MakeOrthonormal(MMTransformMatrix& t)
{
    if (t.IsOrthoNormal())
        return true;
    MMatrix3x3 m = _RotationPart(t);
    bool const ok = MakeOrthonormal(m);
    _SetRotationPart(t, m);
    return ok;
}

// Uses the diagonal entries as column scales, so they must be nonzero. With diagonal (2, 3, 4) the
// second column is divided by 3, repaired with the rest, and multiplied by 3 again.
bool MakeOrthogonal(MMTransformMatrix& t)
{
    if (t.IsOrthoGonal())
        return true;
    MMatrix3x3 const a = _RotationPart(t);
    MMatrix3x3 const dInv = MMatrix3x3(a.m[0][0], 0, 0, 0, a.m[1][1], 0, 0, 0, a.m[2][2]).Inverse();
    MMatrix3x3 q = a * dInv;
    bool const ok = MakeOrthonormal(q);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q.m[i][j] *= a.m[j][j];
    _SetRotationPart(t, q);
    // The elements were changed one by one, so the transform has to work out its class again from
    // the new values.
    t.VerifyAndSetClass();
    return ok;
}

bool IntersectingSegmentsTesting(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2,
                                 MMPoint2d<double> const& p3, MMPoint2d<double> const& p4, double tolerance)
{
    double const min1x = std::min(p1.x, p2.x), max1x = std::max(p1.x, p2.x);
    double const min1y = std::min(p1.y, p2.y), max1y = std::max(p1.y, p2.y);
    double const min2x = std::min(p3.x, p4.x), max2x = std::max(p3.x, p4.x);
    double const min2y = std::min(p3.y, p4.y), max2y = std::max(p3.y, p4.y);
    if (min1x > max2x || min2x > max1x || min1y > max2y || min2y > max1y)
        return false;
    if (min1x == max2x && p1.x != p2.x && p3.x != p4.x)
        return false;
    if (min1y == max2y && p1.y != p2.y && p3.y != p4.y)
        return false;
    if (max1x + tolerance < min2x || max2x + tolerance < min1x || max1y + tolerance < min2y ||
        max2y + tolerance < min1y)
        return false;

    // Tells on which side of the line from s to e the point k lies: 1 left, -1 right, 0 on it.
    // Both vectors are normalised, so c is the sine of the angle between them and the tolerance is
    // angular here, while the box tests use it as a length.
    auto orientation = [tolerance](MMPoint2d<double> const& k, MMPoint2d<double> const& s,
                                   MMPoint2d<double> const& e) {
        MMPoint2d<double> d = e - s, g = k - s;
        d.Normalise();
        g.Normalise();
        double const c = d.x * g.y - d.y * g.x;
        if (std::fabs(c) <= tolerance)
            return 0;
        return c < 0.0 ? -1 : 1;
    };
    int const o3 = orientation(p3, p1, p2), o4 = orientation(p4, p1, p2);
    int const o1 = orientation(p1, p3, p4), o2 = orientation(p2, p3, p4);
    // Both ends of one segment on the same side of the other's line rule out a crossing. For (0,
    // 0)-(4, 4) and (0, 4)-(4, 0), o3 is 1 and o4 is -1, so the next test reports a crossing.
    if (o3 * o4 > 0 || o1 * o2 > 0)
        return false;
    if (o3 * o4 < 0 || o1 * o2 < 0)
        return true;
    // Both products are 0 at this point, so each pair holds at least one 0. Exactly two means the
    // segments meet at a corner, which does not count as crossing.
    int const zeros = (o1 == 0) + (o2 == 0) + (o3 == 0) + (o4 == 0);
    if (zeros == 2)
        return false;
    // Collinear within the tolerance: the ranges must overlap by more than it.
    return (std::fabs(max1x - min2x) > tolerance && std::fabs(max2x - min1x) >= tolerance) ||
           (std::fabs(max1y - min2y) >= tolerance && std::fabs(max2y - min1y) >= tolerance);
}

} // namespace TrevMathUtility
