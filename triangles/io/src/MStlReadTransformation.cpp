#include "triangles/io/MStlReadOptions.h"

#include <cmath>
#include <limits>

namespace
{
// 2^63: the first double past the signed 64-bit range.
constexpr double _twoTo63 = 9223372036854775808.0;

// Rounds to the nearest integer, halves away from zero; false (clamped, NaN gives 0) out of range.
inline bool _RoundToLong(double value, long& out)
{
    if (!(value >= -_twoTo63 && value < _twoTo63)) // also NaN
    {
        out = std::isnan(value)
                  ? 0
                  : (value < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max());
        return false;
    }
    long const i = static_cast<long>(value); // toward zero; value - i is exact
    double const fraction = value - static_cast<double>(i);
    // Without branches: the fractions of a file's coordinates fall either way at random.
    out = i + static_cast<long>(fraction >= 0.5) - static_cast<long>(fraction <= -0.5);
    return true;
}

} // namespace

bool MStlReadTransformation::_CastToLong(double value, long& out)
{
    return _RoundToLong(value, out);
}

bool MStlReadTransformation::_CastPointToLong(MMPoint3d<double> const& in, MMPoint3dIntegerTypes<long>& out)
{
    bool const x = _RoundToLong(in.x, out.x);
    bool const y = _RoundToLong(in.y, out.y);
    bool const z = _RoundToLong(in.z, out.z);
    return x && y && z;
}

double MStlReadTransformation::_TransformCoordinate(double value, int axis) const
{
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

bool MStlReadTransformation::Transform(MMPoint3d<double> const& in, MMPoint3dIntegerTypes<long>& out) const
{
    bool const x = _RoundToLong((in.x + offset.x) * scale, out.x);
    bool const y = _RoundToLong((in.y + offset.y) * scale, out.y);
    bool const z = _RoundToLong((in.z + offset.z) * scale, out.z);
    return x && y && z;
}
