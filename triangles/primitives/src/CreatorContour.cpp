/*
 * Builds the closed rings of mesh points from which solids are assembled. MakeCircularContour
 * walks round a polygon, adds each corner and the inner points of each edge to the mesh, and links
 * them into the ring through AppendAsHead. Ring nodes hold x and y as doubles beside a pointer to
 * the mesh point, so a copied contour has its own nodes but refers to the same mesh points.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <cmath>
#include <numbers>

namespace TrevSDK::Triangles::Primitives
{

CStlPrimitiveCreatorContour::CStlPrimitiveCreatorContour() = default;

CStlPrimitiveCreatorContour::CStlPrimitiveCreatorContour(CStlPrimitiveCreatorContour const& source)
    : CStlPrimitiveContourBase()
{
    *this = source;
}

CStlPrimitiveCreatorContour& CStlPrimitiveCreatorContour::operator=(CStlPrimitiveCreatorContour const& source)
{
    // Without this test MakeEmpty would erase the points about to be copied.
    if (this == &source)
        return *this;
    MakeEmpty();
    CStlPrimitiveBorderPoint const* p = source.GetFirstPoint();
    // The ring is circular, so the walk ends by count and not at a null pointer.
    for (std::uint64_t i = 0; i < source.GetNumPoints(); ++i, p = p->next)
        AppendPoint(p->x, p->y, p->data);
    SetClosed(source.IsClosed());
    Center = source.Center;
    return *this;
}

CStlPrimitiveBorderPoint* CStlPrimitiveCreatorContour::AppendAsHead(double x, double y, MStlPoint* point)
{
    CStlPrimitiveBorderPoint* p = AppendPoint(x, y, point);
    _SetFirstPoint(p);
    return p;
}

void CStlPrimitiveCreatorContour::StepHeadBack()
{
    if (GetFirstPoint() != nullptr)
        _SetFirstPoint(GetFirstPoint()->prev);
}

namespace
{
// Appends the inner points of the segment from p to q (n equal steps, computed in doubles from the mesh
// points), each as the new head.
void AppendInnerPoints(MStlBase& mesh, CStlPrimitiveCreatorContour& contour, MStlPoint const* p,
                       MStlPoint const* q, std::uint64_t n)
{
    // A segment of n steps has n - 1 inner points, so 0 or 1 steps add nothing.
    if (n < 2)
        return;
    MMPoint3d<double> a, b;
    p->Get(a);
    q->Get(b);
    double const steps = static_cast<double>(n);
    for (std::uint64_t j = 1; j < n; ++j)
    {
        // The end points are left out: n = 4 gives 0.25, 0.5 and 0.75.
        double const f = static_cast<double>(j) / steps;
        MMPoint3d<double> const at(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z));
        contour.AppendAsHead(at.x, at.y, mesh.AddPoint(at, false));
    }
}
} // namespace

void AddContourPointsBetween(MStlBase& mesh, CStlPrimitiveCreatorContour& contour, MStlPoint const* p,
                             MStlPoint const* q, std::uint64_t n)
{
    AppendInnerPoints(mesh, contour, p, q, n);
}

void MakeCircularContour(CStlPrimitiveRegularPolygon const& polygon, CStlPrimitiveCreatorContour& contour,
                         MStlBase& mesh)
{
    contour.MakeEmpty();
    MMPoint3d<double> const& c = polygon.Center;
    // Truncated once, so that all corners share one z: 12.7 becomes 12 and -12.7 becomes -12.
    long const z = static_cast<long>(std::trunc(c.z));
    if (polygon.NumEdges == 0)
    {
        double const x = std::trunc(c.x), y = std::trunc(c.y);
        contour.AppendAsHead(x, y, mesh.AddPoint(static_cast<long>(x), static_cast<long>(y), z, false));
    }
    else
    {
        double const k = static_cast<double>(polygon.NumEdges);
        MStlPoint* first = nullptr;
        MStlPoint* previous = nullptr;
        for (std::uint64_t i = 0; i < polygon.NumEdges; ++i)
        {
            double const theta = 2.0 * std::numbers::pi * static_cast<double>(i) / k;
            // Only the offset is truncated here, so the ring keeps a fraction of the centre that
            // the mesh point loses: centre 0.5 and offset 10 give 10.5 in the ring and 10 in the
            // mesh.
            double const x = c.x + std::trunc(polygon.Radius * std::cos(theta));
            double const y = c.y + std::trunc(polygon.Radius * std::sin(theta));
            MStlPoint* vertex =
                mesh.AddPoint(static_cast<long>(std::trunc(x)), static_cast<long>(std::trunc(y)), z, false);
            if (i >= 1)
                AppendInnerPoints(mesh, contour, previous, vertex, polygon.NumEdgeSegments);
            contour.AppendAsHead(x, y, vertex);
            if (i == 0)
                first = vertex;
            previous = vertex;
        }
        // Closes the gap from the last corner back to the first. With 4 edges of 3 segments the
        // ring then has 12 points.
        AppendInnerPoints(mesh, contour, previous, first, polygon.NumEdgeSegments);
    }
    contour.SetClosed(true);
    if (polygon.NumEdges != 0)
        contour.StepHeadBack();
    contour.Center = polygon.Center;
}

} // namespace TrevSDK::Triangles::Primitives
