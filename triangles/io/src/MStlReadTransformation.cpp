/*
 * Maps file coordinates to scaled ones and casts them to long.
 */
#include "triangles/io/MStlReadOptions.h"

bool MStlReadTransformation::_CastPointToLong(MMPoint3d<double> const& in, MMPoint3dIntegerTypes<long>& out)
{
    // Each axis is cast before the results are combined, so y and z are still converted when x
    // fails.
    bool const x = _CastToLong(in.x, out.x);
    bool const y = _CastToLong(in.y, out.y);
    bool const z = _CastToLong(in.z, out.z);
    return x && y && z;
}

double MStlReadTransformation::_TransformCoordinate(double value, int axis) const
{
    // The offset is in unscaled units: value 2, offset 3 and scale 10 give 50.
    return (value + offset[axis]) * scale;
}

long MStlReadTransformation::TransformCoordinate(double value, int axis) const
{
    long out = 0;
    _CastToLong(_TransformCoordinate(value, axis), out);
    return out;
}

void MStlReadTransformation::_Transform(MMPoint3d<double> const& in, MMPoint3d<double>& out) const
{
    out.Set(_TransformCoordinate(in.x, 0), _TransformCoordinate(in.y, 1), _TransformCoordinate(in.z, 2));
}
