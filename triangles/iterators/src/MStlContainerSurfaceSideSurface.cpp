#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/iterators/MStlEdge.h"
#include "triangles/iterators/MStlFanContainers.h"

#include <algorithm>

namespace
{

// The surface across the border edge a-b of `surface`: that of the first triangle along the edge (in
// either direction) that lies in another surface; null at an open edge.
MStlSurface* _SurfaceAcross(MStlPoint* a, MStlPoint* b, MStlSurface const* surface)
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    MNeighbourFinder& finder = GetEdgeNeighbourFinder();
    finder.SetEdge(a, b, true);
    finder.Operate();
    for (int side = 0; side < 2; ++side)
    {
        MNeighbourList const& list = finder.GetList(side);
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            MStlSurface* other = list[i].m_triangle->element.GetSurface();
            if (other != surface)
                return other;
        }
    }
    return nullptr;
}

} // namespace

MStlContainerSurfaceSideSurface::MStlContainerSurfaceSideSurface(MStlSurface* surface)
{
    if (surface == nullptr)
        return;
    surface->UpdateSurface(false);
    MStlSurfaceBorder const& border = surface->GetBorder();
    for (MStlSurfaceBorderContour const* contour = border.GetFirstContour(); contour != nullptr;
         contour = contour->GetNextContour())
    {
        MStlSurfaceBorderPoint const* point = contour->GetFirstPoint();
        for (unsigned long e = 0; e < contour->GetNumEdges() && point != nullptr; ++e)
        {
            MStlSurfaceBorderPoint const* next = point->GetNext();
            if (next == nullptr)
                break;
            MStlSurface* across = _SurfaceAcross(point->GetStlPoint(), next->GetStlPoint(), surface);
            if (std::find(begin(), end(), across) == end())
                push_back(across);
            point = next;
        }
    }
}
