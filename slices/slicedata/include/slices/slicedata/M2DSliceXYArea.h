#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// The axis-aligned extent of slice geometry in internal units. Empty: minimum 2^63-1, maximum -2^63.
struct M2DSliceXYArea
{
    std::int64_t minX = std::numeric_limits<std::int64_t>::max(); // smallest x covered
    std::int64_t maxX = std::numeric_limits<std::int64_t>::min(); // largest x covered
    std::int64_t minY = std::numeric_limits<std::int64_t>::max(); // smallest y covered
    std::int64_t maxY = std::numeric_limits<std::int64_t>::min(); // largest y covered

    // Lowers the minima and raises the maxima to cover (x, y).
    void Add(std::int64_t x, std::int64_t y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Covers another extent (an empty one changes nothing).
    void Add(M2DSliceXYArea const& other)
    {
        minX = std::min(minX, other.minX);
        maxX = std::max(maxX, other.maxX);
        minY = std::min(minY, other.minY);
        maxY = std::max(maxY, other.maxY);
    }
    // Back to the empty extent.
    void Reset() { *this = M2DSliceXYArea(); }
    // No point covered (minimum above maximum on an axis).
    bool IsEmpty() const { return minX > maxX || minY > maxY; }
    bool operator==(M2DSliceXYArea const& o) const
    {
        return minX == o.minX && maxX == o.maxX && minY == o.minY && maxY == o.maxY;
    }
};
