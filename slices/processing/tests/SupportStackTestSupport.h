#pragma once
// Helpers of the support-volume, widening and stack-offset tests: stacks of polygon layers, areas of
// stack layers, well-known text of layers and shapely's availability.

#include "SliceProcessingTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace slicetest
{
// A stack with a slice at z = first + i * step for each i in [0, count) whose contours are polys(i).
inline void FillStack(M2DSliceStack& stack, std::int64_t first, std::int64_t step, int count,
                      std::function<std::vector<Poly>(int)> const& polys)
{
    for (int i = 0; i < count; ++i)
    {
        M2DSliceZArea area(first + i * step);
        M2DSliceZAreaTypeInfo info;
        info.Thickness = step;
        area.SetTypeInfo(info);
        M2DSlice* s = stack.GetSliceAtPosition(area, true);
        AddPolys(*s->GetBorderUpdate(), polys(i));
    }
}

// Net material area of the stack's slice at z (0 when there is none).
inline double AreaAt(M2DSliceStack const& stack, std::int64_t z)
{
    M2DSlice const* s = stack.GetSliceAtPosition(long(z));
    return s != nullptr ? MaterialArea(s->GetBorder()) : 0.0;
}

// Square of side `side` centred at (cx, cy), clockwise.
inline Poly Square(std::int64_t cx, std::int64_t cy, std::int64_t side)
{
    return RectCW(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2);
}

// A layer as well-known text, one closed ring a line ("POLYGON ((x y, ...))"), with an empty line ending
// the layer; the reader assembles outer rings and holes.
inline std::string Rings(M2DSliceContourLayer const& layer)
{
    std::ostringstream out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!c->IsClosed() || c->GetNumPoints() < 3)
            continue;
        out << "POLYGON ((";
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i <= c->GetNumPoints(); ++i, p = p->next)
            out << (i ? ", " : "") << p->x << " " << p->y;
        out << "))\n";
    }
    out << "\n";
    return out.str();
}

inline bool HaveShapely()
{
    return std::system((std::string(TREV_PYTHON3) + " -c 'import shapely' >/dev/null 2>&1").c_str()) == 0;
}
} // namespace slicetest
