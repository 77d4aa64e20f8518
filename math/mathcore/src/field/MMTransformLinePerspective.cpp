/*
 * Maps a wedge seen from depth 0 to a box running from -1 to 1 on each axis, and back. Only x is
 * divided by depth; y and z are scaled linearly. The backward formulas recover z first, because x
 * depends on it. Invert refuses, so the backward direction is reached through the inverse call.
 */
#include "math/mathcore/field/MMTransformLinePerspective.h"

#include <cmath>

namespace
{
constexpr double kTiny = 2.220446049250313e-15;
}

void MMTransformLinePerspective::MakeTransformation(MMPoint3d<double> a, MMPoint3d<double> b, double z0,
                                                    double z1, double height)
{
    // A point at depth 0 has no projection: storing its quotient would leave non-finite parameters.
    if (a.z == 0.0 || b.z == 0.0)
        throw MMTransformException(MMTransformException::InvalidLinePerspective);
    _Z0 = z0;
    _Z1 = z1;
    _Y0 = a.y;
    _Y1 = a.y + height;
    // Slides both end points along their rays to the plane at depth z0. A point with x = 3 at
    // depth 6 and z0 = 4 lands at x = 2.
    _X0 = a.x * z0 / a.z;
    _X1 = b.x * z0 / b.z;
    // Each of these differences, and _Z0 itself, is a divisor later on. The fields are already
    // overwritten when this throws, so the object must be built again before use.
    if (std::fabs(_X0 - _X1) < kTiny || std::fabs(_Y0 - _Y1) < kTiny || std::fabs(_Z0 - _Z1) < kTiny ||
        std::fabs(_Z0) < kTiny)
        throw MMTransformException(MMTransformException::InvalidLinePerspective);
}

MMTransformLinePerspective* MMTransformLinePerspective::Clone() const
{
    return new MMTransformLinePerspective(*this);
}

bool MMTransformLinePerspective::ConvertToFloat16(float*) const
{
    return false;
}

bool MMTransformLinePerspective::Invert()
{
    return false;
}

bool MMTransformLinePerspective::IsIdentity() const
{
    return false;
}

MMPoint3d<double> MMTransformLinePerspective::_Forward(MMPoint3d<double> const& p) const
{
    // Scales the edges stored for depth _Z0 to the depth of p. With _X0 = 2, _X1 = 6 and _Z0 = 4,
    // a point with x = 8 at depth 8 has d = 2 and num = 16 - 16, so it lands at 0.
    const double d = p.z / _Z0;
    const double num = (_X0 + _X1) * d - 2.0 * p.x;
    const double den = (_X0 - _X1) * d;
    // At depth 0 with x = 0 the quotient would be NaN, so 0 is returned.
    const double x = (num == 0.0 && den == 0.0) ? 0.0 : num / den;
    return {x, (_Y0 + _Y1 - 2.0 * p.y) / (_Y0 - _Y1), (_Z0 + _Z1 - 2.0 * p.z) / (_Z0 - _Z1)};
}

MMPoint3d<double> MMTransformLinePerspective::_Backward(MMPoint3d<double> const& p) const
{
    const double z = -0.5 * ((_Z0 - _Z1) * p.z - (_Z0 + _Z1));
    const double y = -0.5 * ((_Y0 - _Y1) * p.y - (_Y0 + _Y1));
    const double x = 0.5 * (_X0 + _X1) * z / _Z0 - 0.5 * (_X0 - _X1) * p.x * z / _Z0;
    return {x, y, z};
}

bool MMTransformLinePerspective::_Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                            bool direction) const
{
    // The mapping is not linear, so a direction is the difference between two mapped points, with
    // the default point as base.
    out = direction ? _Forward(in) - _Forward(MMPoint3d<double>()) : _Forward(in);
    return true;
}

bool MMTransformLinePerspective::_InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                                   bool direction) const
{
    out = direction ? _Backward(in) - _Backward(MMPoint3d<double>()) : _Backward(in);
    return true;
}
