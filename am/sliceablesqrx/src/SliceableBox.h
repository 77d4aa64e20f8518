#pragma once

#include "slices/slicer/ISliceable.h"

#include <algorithm>
#include <cstdint>

namespace TrevAM
{

/// Inclusive extremes of combined sliceables, starting from the empty box (the 32-bit limits held in
/// 64-bit values, minimum above maximum).
struct SliceableBox
{
    std::int64_t xMin = 2147483647, xMax = -2147483648LL;
    std::int64_t yMin = 2147483647, yMax = -2147483648LL;
    std::int64_t zMin = 2147483647, zMax = -2147483648LL;

    /// The smaller minimum and the larger maximum of each axis.
    void Widen(ISliceable const& child)
    {
        std::int64_t b[6];
        child.GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
        xMin = std::min(xMin, b[0]), xMax = std::max(xMax, b[1]);
        yMin = std::min(yMin, b[2]), yMax = std::max(yMax, b[3]);
        zMin = std::min(zMin, b[4]), zMax = std::max(zMax, b[5]);
    }
    /// The larger minimum and the smaller maximum of each axis.
    void Narrow(ISliceable const& child)
    {
        std::int64_t b[6];
        child.GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
        xMin = std::max(xMin, b[0]), xMax = std::min(xMax, b[1]);
        yMin = std::max(yMin, b[2]), yMax = std::min(yMax, b[3]);
        zMin = std::max(zMin, b[4]), zMax = std::min(zMax, b[5]);
    }
    void Get(std::int64_t& x0, std::int64_t& x1, std::int64_t& y0, std::int64_t& y1, std::int64_t& z0,
             std::int64_t& z1) const
    {
        x0 = xMin, x1 = xMax, y0 = yMin, y1 = yMax, z0 = zMin, z1 = zMax;
    }
};

} // namespace TrevAM
