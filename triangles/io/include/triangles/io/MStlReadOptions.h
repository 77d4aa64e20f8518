#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cmath>
#include <limits>

// How an STL file is placed in the internal coordinate system.
class MStlReadOptions
{
public:
    // What happens to the file's coordinates.
    enum MPosition : int
    {
        eKeepCoordinates = 0,   ///< keep them
        eCenterAtPoint = 1,     ///< move the centre of the file's box to the point
        eCenterWhenOverflow = 2 ///< do so only when the coordinates would not fit the internal range
    };

    // scale: internal units per file unit; scan: scan for extremes even when the mode does not need
    // it (no effect in mode 0); position and point (file units) as above.
    MStlReadOptions(double scale, bool scan, MPosition position, MMPoint3d<double> const& point)
        : scan(scan), position(position), point(point), scale(scale)
    {
    }

    bool scan;               ///< force the extremes scan
    MPosition position;      ///< placement mode; other values keep the coordinates
    MMPoint3d<double> point; ///< target centre of modes 1 and 2, file units
    double scale;            ///< internal units per file unit
};

// The map from file coordinates to internal units: p becomes (p + offset) * scale, rounded to the
// nearest integer with halves away from zero.
class MStlReadTransformation
{
public:
    MMPoint3d<double> minimumExtremes; ///< the file's minimum corner, file units (zero until scanned)
    MMPoint3d<double> maximumExtremes; ///< the file's maximum corner, file units (zero until scanned)
    MMPoint3d<double> offset;          ///< added before scaling, file units
    double scale = 1.0;                ///< internal units per file unit

    // Transforms and rounds; false when a coordinate is not finite or does not fit a signed 64-bit
    // value. On false the failing coordinates are clamped to the range (NaN gives 0), so the result is
    // always defined.
    bool Transform(MMPoint3d<double> const& in, MMPoint3dIntegerTypes<long>& out) const
    {
        bool const x = _CastToLong((in.x + offset.x) * scale, out.x);
        bool const y = _CastToLong((in.y + offset.y) * scale, out.y);
        bool const z = _CastToLong((in.z + offset.z) * scale, out.z);
        return x && y && z;
    }
    // The same without rounding.
    void _Transform(MMPoint3d<double> const& in, MMPoint3d<double>& out) const;
    // One coordinate (axis 0 x, 1 y, 2 z), rounded; a value out of range is clamped (NaN gives 0).
    long TransformCoordinate(double value, int axis) const;
    // One coordinate, unrounded.
    double _TransformCoordinate(double value, int axis) const;
    // Rounds the three coordinates as Transform does; false when one does not fit.
    static bool _CastPointToLong(MMPoint3d<double> const& in, MMPoint3dIntegerTypes<long>& out);
    // Rounds one value, halves away from zero; false (and a clamped result, NaN gives 0) when it is not
    // finite or out of range.
    static bool _CastToLong(double value, long& out)
    {
        constexpr double TwoTo63 = 9223372036854775808.0; // the first double past the signed 64-bit range
        if (!(value >= -TwoTo63 && value < TwoTo63)) // also NaN
        {
            out = std::isnan(value) ? 0
                                    : (value < 0 ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max());
            return false;
        }
        long const i = static_cast<long>(value); // toward zero; value - i is exact
        double const fraction = value - static_cast<double>(i);
        // Without branches: the fractions of a file's coordinates fall either way at random.
        out = i + static_cast<long>(fraction >= 0.5) - static_cast<long>(fraction <= -0.5);
        return true;
    }
};
