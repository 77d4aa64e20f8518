/*
 * Tests whether a point lies inside a capped paraboloid by moving it into a frame with the apex at
 * the origin and the axis along z; SetTopAndAxis prepares that frame and Contains applies it.
 */
#include "math/mathcore/MParaboloid.h"

#include <algorithm>
#include <cmath>

void MParaboloid::SetTopAndAxis(MMPoint3d<double> const& apex, MMPoint3d<double> const& axis)
{
    _apex = apex;
    _axis = axis;
    _axis.Normalise();
    _axisPlusZ = false;
    _axisMinusZ = false;
    if (_axis.z == 1.0)
    {
        _axisPlusZ = true;
        return;
    }
    if (_axis.z == -1.0)
    {
        // With both flags set, Contains just flips z; _rotation is not rebuilt here and is not
        // read.
        _axisPlusZ = true;
        _axisMinusZ = true;
        return;
    }
    bool const zero = _axis.x == 0.0 && _axis.y == 0.0 && _axis.z == 0.0;
    double const angle = zero ? M_PI / 2.0 : std::acos(std::clamp(_axis.z, -1.0, 1.0));
    _rotation.MakeIdentity();
    _rotation.MakeRotation(MMPoint3d<double>(), MMPoint3d<double>(_axis.y, -_axis.x, 0.0), angle);
}

bool MParaboloid::Contains(MMPoint3d<double> const& point) const
{
    MMPoint3d<double> d = point - _apex;
    if (_axisPlusZ)
    {
        if (_axisMinusZ)
            d.z = -d.z;
    }
    else
    {
        _rotation.Transform(d, true);
    }
    return d.z < _h && _k * d.z >= d.x * d.x + d.y * d.y;
}
