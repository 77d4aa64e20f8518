/*
 * Keeps a coordinate frame as a position and three unit axes, together with a cached translation
 * that makes mapping a point into the frame three dot products and one addition. The cache depends
 * on the position and on the axes, so every path that changes either must end in
 * _UpdateTranslation, directly or through one of the Generate methods. Perpendicular axes are not
 * enforced by the setters; the Generate methods derive the missing axes by cross products.
 */
#include "math/mathcore/M3DAxesBinded.h"

#include "math/mathcore/MMOrthoTransform.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <cmath>

namespace
{

MMPoint3d<double> Normalised(MMPoint3d<double> v)
{
    v.Normalise();
    return v;
}

} // namespace

M3DAxesBinded::M3DAxesBinded()
{
    Initialize();
}

M3DAxesBinded::M3DAxesBinded(M3DAxesBinded const& other)
{
    Copy(other);
}

M3DAxesBinded& M3DAxesBinded::operator=(M3DAxesBinded const& other)
{
    Copy(other);
    return *this;
}

void M3DAxesBinded::Initialize()
{
    // The position has to be set before GenerateXYZ, which computes the cached translation from
    // it.
    _position = MMPoint3d<double>(0, 0, 0);
    GenerateXYZ();
}

void M3DAxesBinded::SetAxesPosition(MMPoint3d<double> const& p)
{
    _position = p;
    _UpdateTranslation();
}

// Replaces this axis alone. The other two stay as they were, so after a change of direction the
// frame is orthogonal again only once they are set or generated to match.
void M3DAxesBinded::SetXAxis(MMPoint3d<double> const& v)
{
    _xAxis = Normalised(v);
    _UpdateTranslation();
}

void M3DAxesBinded::SetYAxis(MMPoint3d<double> const& v)
{
    _yAxis = Normalised(v);
    _UpdateTranslation();
}

void M3DAxesBinded::SetZAxis(MMPoint3d<double> const& v)
{
    _zAxis = Normalised(v);
    _UpdateTranslation();
}

// Both inputs are normalised but not made perpendicular to each other; only the generated z axis
// is perpendicular to the two. The sibling setters follow the cyclic order x = y × z, y = z × x,
// which keeps the frame right-handed.
void M3DAxesBinded::SetXYAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& y)
{
    _xAxis = Normalised(x);
    _yAxis = Normalised(y);
    GenerateZ();
}

void M3DAxesBinded::SetYZAxes(MMPoint3d<double> const& y, MMPoint3d<double> const& z)
{
    _yAxis = Normalised(y);
    _zAxis = Normalised(z);
    GenerateX();
}

void M3DAxesBinded::SetXZAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& z)
{
    _xAxis = Normalised(x);
    _zAxis = Normalised(z);
    GenerateY();
}

// Takes the three directions as given: neither right angles nor handedness are checked.
void M3DAxesBinded::SetXYZAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& y,
                               MMPoint3d<double> const& z)
{
    _xAxis = Normalised(x);
    _yAxis = Normalised(y);
    _zAxis = Normalised(z);
    _UpdateTranslation();
}

void M3DAxesBinded::GenerateZ()
{
    _zAxis = Normalised(_xAxis.Cross(_yAxis));
    _UpdateTranslation();
}

void M3DAxesBinded::GenerateX()
{
    _xAxis = Normalised(_yAxis.Cross(_zAxis));
    _UpdateTranslation();
}

void M3DAxesBinded::GenerateY()
{
    _yAxis = Normalised(_zAxis.Cross(_xAxis));
    _UpdateTranslation();
}

void M3DAxesBinded::SetNormal(MMPoint3d<double> const& n)
{
    _zAxis = Normalised(n);
    GenerateXY();
}

void M3DAxesBinded::SetDirection(MMPoint3d<double> const& n)
{
    SetNormal(n);
}

// Builds y perpendicular to z by zeroing one coordinate and swapping the other two with one sign
// changed. The zeroed coordinate is one where z is small, so for a unit z the divisor is at least
// sqrt(2/3), about 0.82, and never close to zero. For z = (0, 0, 1) the first branch gives y = (0,
// 1, 0) and then x = (1, 0, 0).
void M3DAxesBinded::GenerateXY()
{
    constexpr double threshold = 0.5773502691896257; // 1 / sqrt(3)
    const MMPoint3d<double>& z = _zAxis;
    if (std::fabs(z.x) < threshold)
        _yAxis = MMPoint3d<double>(0.0, z.z, -z.y) / std::sqrt(z.z * z.z + z.y * z.y);
    else if (std::fabs(z.y) < threshold)
        _yAxis = MMPoint3d<double>(-z.z, 0.0, z.x) / std::sqrt(z.x * z.x + z.z * z.z);
    else
        _yAxis = MMPoint3d<double>(z.y, -z.x, 0.0) / std::sqrt(z.x * z.x + z.y * z.y);
    _xAxis = Normalised(_yAxis.Cross(_zAxis));
    _UpdateTranslation();
}

void M3DAxesBinded::GenerateXYZ()
{
    _xAxis = MMPoint3d<double>(1, 0, 0);
    _yAxis = MMPoint3d<double>(0, 1, 0);
    _zAxis = MMPoint3d<double>(0, 0, 1);
    _UpdateTranslation();
}

void M3DAxesBinded::_UpdateTranslation()
{
    // Minus the position expressed in the axes, so that adding it to the rotated point equals
    // rotating q - _position. With the default axes and position (1, 2, 3) it is (-1, -2, -3),
    // which takes the position to the origin.
    _translation = MMPoint3d<double>(-_xAxis.Dot(_position), -_yAxis.Dot(_position), -_zAxis.Dot(_position));
}

void M3DAxesBinded::_TransformPointToLocalSystem(MMPoint3d<double>& out, MMPoint3d<double> const& q) const
{
    out = MMPoint3d<double>(_xAxis.Dot(q), _yAxis.Dot(q), _zAxis.Dot(q)) + _translation;
}

void M3DAxesBinded::_TransformPointToLocalSystem(MMPoint3d<double>& q) const
{
    const MMPoint3d<double> in = q;
    _TransformPointToLocalSystem(q, in);
}

void M3DAxesBinded::_TransformVectorToLocalSystem(MMPoint3d<double>& out, MMPoint3d<double> const& v) const
{
    out = MMPoint3d<double>(_xAxis.Dot(v), _yAxis.Dot(v), _zAxis.Dot(v));
}

void M3DAxesBinded::_TransformVectorToLocalSystem(MMPoint3d<double>& v) const
{
    const MMPoint3d<double> in = v;
    _TransformVectorToLocalSystem(v, in);
}

void M3DAxesBinded::TransformPoint(MMPoint3d<double>& out, MMPoint3d<double> const& q) const
{
    _TransformVectorToLocalSystem(out, q);
}

void M3DAxesBinded::GetTransformation(MMTransformMatrix& m) const
{
    MMOrthoTransform rotation;
    // The rotation is built about a zero origin, so the position enters only once, through the
    // shift multiplied in front after the inversion.
    rotation.MakeTransformation(MMPoint3d<double>(0, 0, 0), _xAxis, _yAxis, _zAxis);
    MMTransformMatrix localToGlobal;
    localToGlobal.Make(rotation);
    localToGlobal.Invert();
    m.Copy(localToGlobal);
    MMTransformMatrix shift;
    shift.MakeTranslation(_position);
    m.PreMultiply(shift);
}

void M3DAxesBinded::GetTransformationTo(MMTransformMatrix& m) const
{
    GetTransformation(m);
    m.Invert();
}

// Copy construction and assignment both rely on this list, so a new field has to be added here
// too. The cached translation is copied along with the values it was computed from.
void M3DAxesBinded::Copy(M3DAxesBinded const& other)
{
    _position = other._position;
    _xAxis = other._xAxis;
    _yAxis = other._yAxis;
    _zAxis = other._zAxis;
    _translation = other._translation;
}
