/*
 * Measures sliced contour layers and builds simple input for slicer tests. The layer helpers walk
 * the contour list from its first entry to null and leave the layer unchanged; area and JSON
 * output skip open contours, which only the counting reports.
 */
#include "SlicerTestSupport.h"

#include <cmath>
#include <sstream>

namespace SlicerTest
{
double NetArea(M2DSliceContourLayer const& layer)
{
    double total = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!c->IsClosed())
            continue;
        // Half the orientation sum's magnitude is the area; dropping its sign leaves IsOuter alone
        // to decide, so a 100-unit square with a 40-unit square hole gives 10000 - 1600 = 8400.
        double const a = std::fabs(TrevSDK::AM::Slicer::OrientationSum(*c)) / 2.0;
        total += c->IsOuter() ? a : -a;
    }
    return total;
}

void CountContours(M2DSliceContourLayer const& layer, int& outer, int& holes, int& open)
{
    outer = holes = open = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // Tested first, so an open contour never counts as outer or hole.
        if (!c->IsClosed())
            ++open;
        else if (c->IsOuter())
            ++outer;
        else
            ++holes;
    }
}

void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1)
{
    // The winding faces outward only if each first coordinate is below its second; swapping one
    // pair turns every triangle inward.
    long const v[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Counter-clockwise seen from outside.
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (auto const& t : f)
        mesh.AddTriangle(v[t[0]][0], v[t[0]][1], v[t[0]][2], v[t[1]][0], v[t[1]][1], v[t[1]][2], v[t[2]][0],
                         v[t[2]][1], v[t[2]][2], static_cast<MStlSurface*>(nullptr));
}

std::string RingsAsJson(M2DSliceContourLayer const& layer)
{
    std::ostringstream out;
    out << "[";
    bool firstContour = true;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!c->IsClosed())
            continue;
        out << (firstContour ? "" : ",") << "[";
        // Cleared only after a ring is written, so skipped open contours leave no stray comma.
        firstContour = false;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            out << (i ? "," : "") << "[" << p->x << "," << p->y << "]";
        out << "]";
    }
    out << "]";
    return out.str();
}

M2DSliceZArea AreaAt(std::int64_t z)
{
    M2DSliceZArea area;
    area.SetZ(z);
    return area;
}
} // namespace SlicerTest
