// Builders of special matrices: translations, frames, scales, rotations and projections.
#include "math/mathcore/MMOrthoTransform.h"
#include "math/mathcore/MMRoundToFloat.h"
#include "math/mathcore/MMTransformMatrix.h"

#include "MMTransformMatrixPrivate.h"

#include <cmath>

using namespace MMTransformMatrixPrivate;

namespace
{

// Writes 4x4 matrices stored row by row, with the translation in elements 3, 7 and 11. Rotations
// about a centre first write the 3x3 part and then go through _MoveAbout, which derives the
// translation that keeps the centre in place. The class and the stored inverse depend on the
// elements, so a method that edits _Matrix usually finishes with _ClassifyAndInvert. _Rotate
// leaves that step to its callers. The Euler methods take degrees, while the axis rotation takes
// radians.
constexpr double kPi = 3.141592653589793;

double DegreesToRadians(double degrees)
{
    return degrees * kPi / 180.0;
}

} // namespace

bool MMTransformMatrix::MakeTranslation(MMPoint3d<double> const& t)
{
    SetIdentity(_Matrix);
    for (int r = 0; r < 3; ++r)
        _Matrix[4 * r + 3] = t[r];
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeTransformation(MMPoint3d<double> const& origin, MMPoint3d<double> const& xAxis,
                                           MMPoint3d<double> const& yAxis, MMPoint3d<double> const& zAxis)
{
    // The axes become columns, so the matrix sends (1,0,0) as a direction to xAxis. They are not
    // normalised or checked for right angles; skewed axes simply end up in a less special class.
    for (int r = 0; r < 3; ++r)
    {
        _Matrix[4 * r] = xAxis[r];
        _Matrix[4 * r + 1] = yAxis[r];
        _Matrix[4 * r + 2] = zAxis[r];
        _Matrix[4 * r + 3] = origin[r];
    }
    SetAffineRow(_Matrix);
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeScale1D(double s)
{
    return MakeScale3D(s, s, s);
}

// Returns true for any factors, so a zero factor, which leaves the matrix without an inverse, is
// not reported by the result.
bool MMTransformMatrix::MakeScale3D(double a, double b, double c)
{
    for (int i = 0; i < 16; ++i)
        _Matrix[i] = 0.0;
    _Matrix[0] = a;
    _Matrix[5] = b;
    _Matrix[10] = c;
    _Matrix[15] = 1.0;
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeScale3D(MMPoint3d<double> const& abc)
{
    return MakeScale3D(abc.x, abc.y, abc.z);
}

// The caller must pass a true inverse of matrix, because both are copied as given and _Inversible
// is set without a check. Only the class is worked out here, from _Matrix.
void MMTransformMatrix::FillIn3x3(float const matrix[3][3], float const inverse[3][3])
{
    SetIdentity(_Matrix);
    SetIdentity(_Inverse);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            _Matrix[4 * r + c] = matrix[r][c];
            _Inverse[4 * r + c] = inverse[r][c];
        }
    }
    _Homogeneous = false;
    _Inversible = true;
    VerifyAndSetClass();
}

// Multiplies a rotation about one coordinate axis (0, 1 or 2) onto the left of _Matrix. Class and
// inverse are out of date afterwards, so the caller must refresh them.
void MMTransformMatrix::_Rotate(unsigned short axis, double angleDegrees)
{
    const double a = DegreesToRadians(angleDegrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The other two axes are taken in cyclic order, which keeps the turn right-handed: axis 1
    // gives p = 2 and q = 0.
    const int p = (axis + 1) % 3;
    const int q = (axis + 2) % 3;
    // Four columns are covered, so an existing translation turns along with the rest.
    for (int k = 0; k < 4; ++k)
    {
        // Both old values are saved first, since the second assignment still needs rowP after its
        // element has been overwritten.
        const double rowP = _Matrix[4 * p + k];
        const double rowQ = _Matrix[4 * q + k];
        _Matrix[4 * p + k] = c * rowP - s * rowQ;
        _Matrix[4 * q + k] = c * rowQ + s * rowP;
    }
}

// Each turn is applied after the previous ones, so the result is Rz * Ry * Rx * old matrix.
// Changing the order of the calls gives a different rotation. Classifying once at the end is
// enough because _Rotate reads only the elements.
bool MMTransformMatrix::DoRotationXYZ(double x, double y, double z)
{
    _Rotate(0, x);
    _Rotate(1, y);
    _Rotate(2, z);
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::DoRotationZYX(double x, double y, double z)
{
    _Rotate(2, z);
    _Rotate(1, y);
    _Rotate(0, x);
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeRotationXYZ(double x, double y, double z)
{
    MakeIdentity();
    return DoRotationXYZ(x, y, z);
}

bool MMTransformMatrix::MakeRotationZYX(double x, double y, double z)
{
    MakeIdentity();
    return DoRotationZYX(x, y, z);
}

// Replaces the translation by centre - R * centre, so that centre maps to itself. For a quarter
// turn about Z and centre (1,0,0), R * centre is (0,1,0) and the translation becomes (1,-1,0). The
// class must already match the 3x3 part, as the transform relies on it.
bool MMTransformMatrix::_MoveAbout(MMPoint3d<double> const& centre)
{
    MMPoint3d<double> r;
    if (!_Transform(r, centre, true))
        return false;
    for (int i = 0; i < 3; ++i)
        _Matrix[4 * i + 3] = centre[i] - r[i];
    // The new translation can change the class, for example from identity to translation, so
    // classification runs again.
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeRotationXYZ(MMPoint3d<double> const& centre, double x, double y, double z)
{
    MakeRotationXYZ(x, y, z);
    return _MoveAbout(centre);
}

bool MMTransformMatrix::MakeRotationZYX(MMPoint3d<double> const& centre, double x, double y, double z)
{
    MakeRotationZYX(x, y, z);
    return _MoveAbout(centre);
}

bool MMTransformMatrix::SetRotationCenter(MMPoint3d<double> const& centre)
{
    return _MoveAbout(centre);
}

// Builds the axis-angle rotation matrix with angle in radians, right-handed about axis, then fixes
// p in place. The axis may have any positive length.
bool MMTransformMatrix::MakeRotation(MMPoint3d<double> const& p, MMPoint3d<double> const& axis, double angle)
{
    const double length = axis.LengthPrecise();
    // Written as a negation so that a NaN length is refused as well as zero; _Matrix is still
    // untouched at this point.
    if (!(length > 0.0))
        return false;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    double* m = _Matrix;
    m[0] = x * x * t + c;
    m[1] = x * y * t - z * s;
    m[2] = x * z * t + y * s;
    m[4] = x * y * t + z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t - x * s;
    m[8] = x * z * t - y * s;
    m[9] = y * z * t + x * s;
    m[10] = z * z * t + c;
    // Classify first: the transform of p below takes the identity shortcut from the class.
    VerifyAndSetClass();
    return _MoveAbout(p);
}

bool MMTransformMatrix::MakeRotation(MMTransformMatrix const& o)
{
    Copy(o);
    for (int r = 0; r < 3; ++r)
    {
        _Matrix[4 * r + 3] = 0.0;
        _Inverse[4 * r + 3] = 0.0;
    }
    SetAffineRow(_Matrix);
    SetAffineRow(_Inverse);
    for (int r = 0; r < 3; ++r)
    {
        const double rowLength =
            std::sqrt(_Matrix[4 * r] * _Matrix[4 * r] + _Matrix[4 * r + 1] * _Matrix[4 * r + 1] +
                      _Matrix[4 * r + 2] * _Matrix[4 * r + 2]);
        const double d = MMRoundToFloat(rowLength);
        // A zero row has no direction to keep; dividing it would only spread NaN through the matrix.
        if (!(d > 0.0))
            continue;
        for (int c = 0; c < 3; ++c)
        {
            _Matrix[4 * r + c] /= d;
            // Dividing row r of the matrix by d requires column r of the inverse to be multiplied
            // by d, otherwise their product is no longer the identity. A row (0,2,0) becomes
            // (0,1,0), and the 0.5 in the inverse becomes 1.
            _Inverse[4 * c + r] *= d;
        }
    }
    return true;
}

// Builds the rotation that turns direction a onto direction b. Both are taken by value because
// they are normalised in place.
bool MMTransformMatrix::MakeRotationInPlane(MMPoint3d<double> a, MMPoint3d<double> b,
                                            MMPoint3d<double> const& centre)
{
    // A zero direction has no plane to turn in; it would fill the matrix with NaN.
    if (!a.Normalise() || !b.Normalise())
        return false;
    MMPoint3d<double> n = a.Cross(b);
    const double length = n.LengthPrecise();
    // A zero cross product means a and b are parallel or opposite, so any normal perpendicular to
    // a will do. The branches below choose one whose length cannot vanish: (a.y, -a.x, 0) when a
    // lies almost along X, otherwise (0, a.z, -a.y).
    if (length > 0.0)
    {
        n /= length;
    }
    else if (a.y * a.y + a.z * a.z <= kEpsilon)
    {
        n = MMPoint3d<double>(a.y, -a.x, 0.0) / std::sqrt(a.x * a.x + a.y * a.y);
    }
    else
    {
        n = MMPoint3d<double>(0.0, a.z, -a.y) / std::sqrt(a.y * a.y + a.z * a.z);
    }
    const MMPoint3d<double> w = a.Cross(n);
    const MMPoint3d<double> v = b.Cross(n);
    // Sends the frame (a, w, n) to (b, v, n). With a = X and b = Y, n is Z, w is -Y and v is X,
    // which gives a quarter turn about Z. Opposite directions give a half turn about n.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            _Matrix[4 * r + c] = b[r] * a[c] + v[r] * w[c] + n[r] * n[c];
    VerifyAndSetClass();
    return _MoveAbout(centre);
}

bool MMTransformMatrix::_MakeNewAxis(MMPoint3d<double> const& axis, MMPoint3d<double> const& p1,
                                     MMPoint3d<double> const& p2)
{
    // Coinciding points give a zero direction, which is refused before anything is written.
    if (!MakeRotationInPlane(p2 - p1, axis, MMPoint3d<double>()))
        return false;
    for (int r = 0; r < 3; ++r)
        _Matrix[4 * r + 3] = p1[r];
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::MakeNewXAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2)
{
    return _MakeNewAxis(MMPoint3d<double>(1, 0, 0), p1, p2);
}

bool MMTransformMatrix::MakeNewYAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2)
{
    return _MakeNewAxis(MMPoint3d<double>(0, 1, 0), p1, p2);
}

bool MMTransformMatrix::MakeNewZAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2)
{
    return _MakeNewAxis(MMPoint3d<double>(0, 0, 1), p1, p2);
}

bool MMTransformMatrix::MakeOrthoGraphicProjection(double x0, double x1, double y0, double y1, double z0,
                                                   double z1)
{
    if (x0 == x1 || y0 == y1 || z0 == z1)
        return false;
    // Maps the box to -1..1 after its centre is moved to the origin: with x0 = 0 and x1 = 10, x is
    // shifted by -5 and scaled by 0.2. The y and z differences are reversed, so y0 and z0 land on
    // 1, y1 and z1 on -1.
    MakeScale3D(2.0 / (x1 - x0), 2.0 / (y0 - y1), 2.0 / (z0 - z1));
    MMTransformMatrix centre;
    centre.MakeTranslation(MMPoint3d<double>(-(x0 + x1) / 2.0, -(y0 + y1) / 2.0, -(z0 + z1) / 2.0));
    PostMultiply(centre);
    return true;
}

bool MMTransformMatrix::MakePerspectiveProjection(double x0, double x1, double y0, double y1, double z0,
                                                  double z1, double e)
{
    if (x0 == x1 || y0 == y1 || z0 == z1)
        return false;
    // Depths are measured from e along z. After the division by w, plane z1 lands on -1 and plane
    // z0 on 1. The bottom row makes w equal to e - z, so points at z = e cannot be projected.
    const double n = z1 - e;
    const double f = z0 - e;
    const double m[16] = {-2.0 * n / (x1 - x0),
                          0.0,
                          (x0 + x1) / (x1 - x0),
                          0.0,
                          0.0,
                          -2.0 * n / (y0 - y1),
                          (y0 + y1) / (y0 - y1),
                          0.0,
                          0.0,
                          0.0,
                          -(f + n) / (f - n),
                          2.0 * f * n / (f - n),
                          0.0,
                          0.0,
                          -1.0,
                          0.0};
    for (int i = 0; i < 16; ++i)
        _Matrix[i] = m[i];
    _Homogeneous = true;
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(0.0, 0.0, -e));
    // The product needs its own buffer, as _Matrix is also an input. The shift stands on the right
    // so that e moves to the origin before the projection applies.
    double product[16];
    Multiply4x4(product, _Matrix, shift._Matrix);
    for (int i = 0; i < 16; ++i)
        _Matrix[i] = product[i];
    _ClassifyAndInvert();
    return true;
}

bool MMTransformMatrix::Make(MMOrthoTransform const& o)
{
    AddTranslation(MMPoint3d<double>(MMRoundToFloat(o.m_translation[0]), MMRoundToFloat(o.m_translation[1]),
                                     MMRoundToFloat(o.m_translation[2])));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            _Matrix[4 * r + c] = o.m_rotation[r][c];
    SetAffineRow(_Matrix);
    _ClassifyAndInvert();
    return _Inversible;
}
