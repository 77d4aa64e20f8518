#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <algorithm>
#include <cmath>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
// Caps a rim by a fan of the polygon's radial bands to its truncated centre, into a new surface of
// the given name when the rim has 2 points or more. upward: normals along +z for a clockwise rim.
void CapRim(CStlPrimitiveCreatorContour& rim, CStlPrimitiveRegularPolygon const& polygon, MStlBase& mesh,
            bool upward, char const* name)
{
    MStlSurface* surface = nullptr;
    if (rim.GetNumPoints() >= 2)
    {
        surface = mesh.GetMainFeature()->AddNewSurface(nullptr);
        if (surface != nullptr)
            surface->SetName(name);
    }
    MStlPoint* centre = mesh.AddPoint(static_cast<long>(std::trunc(rim.Center.x)),
                                      static_cast<long>(std::trunc(rim.Center.y)),
                                      static_cast<long>(std::trunc(rim.Center.z)), false);
    CStlPrimitiveBorderPoint* q = rim.GetFirstPoint();
    for (std::uint64_t k = 0; k < rim.GetNumPoints(); ++k, q = q->next)
    {
        if (upward)
            FillConeSlice(mesh, surface, q->data, q->next->data, centre, polygon.NumRadialSegments);
        else
            FillConeSlice(mesh, surface, q->next->data, q->data, centre, polygon.NumRadialSegments);
    }
}
} // namespace

void CreateConeLikeObject(CStlPrimitiveRegularPolygon const& top, CStlPrimitiveRegularPolygon const& bottom,
                          MStlBase& mesh, std::uint64_t n, ESurfaceType type, std::list<MStlSurface*>* list)
{
    CStlPrimitiveCreatorContour topRim, bottomRim;
    MakeCircularContour(top, topRim, mesh);
    MakeCircularContour(bottom, bottomRim, mesh);
    std::uint64_t const group = std::max(top.NumEdgeSegments, bottom.NumEdgeSegments);
    ConnectContours(bottomRim, topRim, mesh, false, type, list, n, group);
    CapRim(topRim, top, mesh, true, "Top");
    CapRim(bottomRim, bottom, mesh, false, "Bottom");
    mesh.Update(65535, true);
}

} // namespace TrevSDK::Triangles::Primitives
