#pragma once

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSlice.h"

#include <cmath>
#include <stdexcept>

namespace NesterImpl::SliceWalk
{
/// Calls f(contour point count, x, y) for every point of every contour of the slice's border, f(x, y) per
/// point; `onContour()` before each contour.
template <typename OnContour, typename OnPoint>
void ForEachContourPoint(M2DSlice const& slice, OnContour onContour, OnPoint onPoint)
{
    for (auto const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        onContour();
        auto const* p = c->GetFirstPoint();
        for (unsigned long i = 0; i < c->GetNumPoints() && p != nullptr; ++i, p = p->next)
            onPoint(static_cast<long>(p->x), static_cast<long>(p->y));
    }
}

/// f(x1, y1, x2, y2) for every vector of every vector block.
template <typename F> void ForEachVector(M2DSlice const& slice, F f)
{
    for (auto const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        for (auto const& v : *b)
            f(static_cast<long>(v.x1), static_cast<long>(v.y1), static_cast<long>(v.x2), static_cast<long>(v.y2));
}

/// f(x, y) for every free point.
template <typename F> void ForEachPoint(M2DSlice const& slice, F f)
{
    for (auto const* b = slice.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
        for (unsigned long i = 0; i < b->size(); ++i)
            f(static_cast<long>((*b)[i].x), static_cast<long>((*b)[i].y));
}

inline MMPoint3d<double> Transform(MMTransformMatrix const& t, double x, double y, double z)
{
    return t(MMPoint3d<double>(x, y, z), false);
}

/// Truncation toward zero; a value that is not finite or beyond 64 bits raises std::range_error.
inline long Truncate(double v)
{
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw std::range_error("transformed slice coordinate is not finite or beyond 64 bits");
    return static_cast<long>(v);
}
} // namespace NesterImpl::SliceWalk
