/*
 * Stitches triangles between two closed rings of border points, between a ring and a single apex,
 * or between a ring and its own centre. Each ring edge becomes one slice; FillSlice lays all but
 * the last of a slice's n bands, and the cone or cylinder variant closes it. The rings are walked
 * through next, and the edge after the last point leads back to the head, so they must be
 * circular. Vertex order decides which way a triangle faces: with rings running clockwise seen
 * from +z, passing the lower ring first gives outward normals.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <cfloat>
#include <cmath>

namespace TrevSDK::Triangles::Primitives
{
namespace
{
MMPoint3d<double> Coordinates(MStlPoint const* p)
{
    MMPoint3d<double> v;
    p->Get(v);
    return v;
}

// A new surface of the main feature, appended to the list when both exist; null when the feature
// makes none.
MStlSurface* NewBandSurface(MStlBase& mesh, std::list<MStlSurface*>* list)
{
    MStlSurface* surface = mesh.GetMainFeature()->AddNewSurface(nullptr);
    if (surface != nullptr && list != nullptr)
        list->push_back(surface);
    return surface;
}

// The band surfaces of one band operation: the first one by the type, then a further one after every
// group of quads for type 2.
class BandSurfaces
{
public:
    // A group of 0 becomes 1 because AfterQuad takes a remainder by it. For types other than
    // single and grouped no surface is made, and Current() stays null.
    BandSurfaces(MStlBase& mesh, ESurfaceType type, std::list<MStlSurface*>* list, std::uint64_t group)
        : m_mesh(mesh), m_type(type), m_list(list), m_group(group == 0 ? 1 : group)
    {
        if (type == eSurfaceTypeSingle || type == eSurfaceTypeGrouped)
            m_surface = NewBandSurface(mesh, list);
    }
    MStlSurface* Current() const { return m_surface; }
    // Called after quad k of count quads.
    void AfterQuad(std::uint64_t k, std::uint64_t count)
    {
        // The last test avoids an empty surface at the end. With 12 quads in groups of 4, new
        // surfaces start after k = 3 and k = 7 but not after k = 11, giving three with the
        // constructor's.
        if (m_type == eSurfaceTypeGrouped && (k + 1) % m_group == 0 && k + 1 < count)
            m_surface = NewBandSurface(m_mesh, m_list);
    }

private:
    MStlBase& m_mesh;
    ESurfaceType m_type;
    std::list<MStlSurface*>* m_list;
    std::uint64_t m_group;
    MStlSurface* m_surface = nullptr;
};

// The point of b that lies best in the direction from a's centre to b's centre, seen from a's head.
CStlPrimitiveBorderPoint* AlignedStart(CStlPrimitiveCreatorContour const& a,
                                       CStlPrimitiveCreatorContour const& b)
{
    MMPoint3d<double> direction = b.Center - a.Center;
    // Coinciding centres leave a zero direction, so every dot product is 0 and the result is b's
    // head.
    if (direction.Length() != 0.0)
        direction.Normalise();
    MMPoint3d<double> const origin = Coordinates(a.GetFirstPoint()->data);
    CStlPrimitiveBorderPoint* best = nullptr;
    // Starting just above zero means that points sideways of or behind the direction never
    // qualify. The strict comparison below keeps the first of several equal points.
    double bestDot = DBL_MIN;
    CStlPrimitiveBorderPoint* p = b.GetFirstPoint();
    for (std::uint64_t i = 0; i < b.GetNumPoints(); ++i, p = p->next)
    {
        MMPoint3d<double> v = Coordinates(p->data) - origin;
        if (v.Length() != 0.0)
            v.Normalise();
        double const dot = v.Dot(direction);
        if (dot > bestDot)
        {
            bestDot = dot;
            best = p;
        }
    }
    return best != nullptr ? best : b.GetFirstPoint();
}
} // namespace

// Moves the edge pair[0]-pair[1] towards c-d in n equal steps but stops one step short, leaving
// the advanced edge in pair for the caller to close. With n = 3 it adds points at 1/3 and 2/3 and
// four triangles; with n of 0 or 1 it changes nothing.
void FillSlice(MStlBase& mesh, MStlPoint** pair, MStlPoint* c, MStlPoint* d, MStlSurface* surface,
               std::uint64_t n)
{
    if (n < 2)
        return;
    MMPoint3d<double> const a = Coordinates(pair[0]), b = Coordinates(pair[1]);
    MMPoint3d<double> const ca = Coordinates(c) - a, db = Coordinates(d) - b;
    double const steps = static_cast<double>(n);
    MStlPoint* previousA = pair[0];
    MStlPoint* previousB = pair[1];
    for (std::uint64_t i = 1; i < n; ++i)
    {
        // Each position is computed from the original ends rather than from the previous point, so
        // rounding does not build up, and neighbouring slices apply the same formula to their
        // common edge.
        double const f = static_cast<double>(i) / steps;
        MStlPoint* ai =
            mesh.AddPoint(MMPoint3d<double>(a.x + f * ca.x, a.y + f * ca.y, a.z + f * ca.z), false);
        MStlPoint* bi =
            mesh.AddPoint(MMPoint3d<double>(b.x + f * db.x, b.y + f * db.y, b.z + f * db.z), false);
        mesh.AddTriangle(previousA, ai, previousB, surface);
        mesh.AddTriangle(bi, previousB, ai, surface);
        previousA = ai;
        previousB = bi;
    }
    pair[0] = previousA;
    pair[1] = previousB;
}

// Both sides run to the same apex, so the last band shrinks to one triangle: 2(n - 1) + 1 in all
// for n of at least 1.
void FillConeSlice(MStlBase& mesh, MStlSurface* surface, MStlPoint* a, MStlPoint* b, MStlPoint* apex,
                   std::uint64_t n)
{
    MStlPoint* pair[2] = {a, b};
    FillSlice(mesh, pair, apex, apex, surface, n);
    mesh.AddTriangle(pair[0], apex, pair[1], surface);
}

// c lies opposite a, and d opposite b. The last band uses the existing points c and d instead of
// interpolated ones, which ties the slice to the other ring; n bands give 2n triangles.
void FillCylinderSlice(MStlBase& mesh, MStlSurface* surface, MStlPoint* a, MStlPoint* b, MStlPoint* c,
                       MStlPoint* d, std::uint64_t n)
{
    MStlPoint* pair[2] = {a, b};
    FillSlice(mesh, pair, c, d, surface, n);
    mesh.AddTriangle(pair[0], c, pair[1], surface);
    mesh.AddTriangle(d, pair[1], c, surface);
}

void ConnectContourToPoint(CStlPrimitiveCreatorContour& contour, CStlPrimitiveBorderPoint const* apex,
                           bool apexAbove, MStlBase& mesh, std::uint64_t n, ESurfaceType type,
                           std::list<MStlSurface*>* list, std::uint64_t group)
{
    BandSurfaces surfaces(mesh, type, list, group);
    MStlPoint* const top = apex->data;
    std::uint64_t const count = contour.GetNumPoints();
    CStlPrimitiveBorderPoint* q = contour.GetFirstPoint();
    for (std::uint64_t k = 0; k < count; ++k, q = q->next)
    {
        // Swapping the two ring points reverses the winding, so the cone faces outward whether its
        // apex is above or below.
        if (apexAbove)
            FillConeSlice(mesh, surfaces.Current(), q->data, q->next->data, top, n);
        else
            FillConeSlice(mesh, surfaces.Current(), q->next->data, q->data, top, n);
        surfaces.AfterQuad(k, count);
    }
}

void ConnectContours(CStlPrimitiveCreatorContour& a, CStlPrimitiveCreatorContour& b, MStlBase& mesh,
                     bool align, ESurfaceType type, std::list<MStlSurface*>* list, std::uint64_t n,
                     std::uint64_t group)
{
    std::uint64_t const count = a.GetNumPoints();
    if (count != b.GetNumPoints())
    {
        // A lone point in a is the lower end, hence apexAbove is false here and true in the
        // mirrored case. Other unequal counts add nothing, so callers must supply rings with
        // matching counts.
        if (count == 1)
            ConnectContourToPoint(b, a.GetFirstPoint(), false, mesh, n, type, list, group);
        else if (b.GetNumPoints() == 1)
            ConnectContourToPoint(a, b.GetFirstPoint(), true, mesh, n, type, list, group);
        return;
    }
    if (count == 0)
        return;
    // Without align, head is joined to head, so both rings must start at corresponding points or
    // the band comes out twisted.
    CStlPrimitiveBorderPoint* c = align ? AlignedStart(a, b) : b.GetFirstPoint();
    CStlPrimitiveBorderPoint* p = a.GetFirstPoint();
    BandSurfaces surfaces(mesh, type, list, group);
    for (std::uint64_t k = 0; k < count; ++k, p = p->next, c = c->next)
    {
        FillCylinderSlice(mesh, surfaces.Current(), p->data, p->next->data, c->data, c->next->data, n);
        surfaces.AfterQuad(k, count);
    }
}

MStlSurface* FillContourToCenter(CStlPrimitiveCreatorContour& contour, MStlBase& mesh, bool upward,
                                 bool newSurface, std::uint64_t n)
{
    MStlSurface* surface =
        newSurface && contour.GetNumPoints() >= 2 ? mesh.GetMainFeature()->AddNewSurface(nullptr) : nullptr;
    // The centre goes in as whole units, cut towards zero: 10.7 becomes 10 and -10.7 becomes -10.
    // Center must therefore be set before the call.
    MStlPoint* centre = mesh.AddPoint(static_cast<long>(std::trunc(contour.Center.x)),
                                      static_cast<long>(std::trunc(contour.Center.y)),
                                      static_cast<long>(std::trunc(contour.Center.z)), false);
    CStlPrimitiveBorderPoint* q = contour.GetFirstPoint();
    for (std::uint64_t k = 0; k < contour.GetNumPoints(); ++k, q = q->next)
    {
        if (upward)
            FillConeSlice(mesh, surface, q->data, q->next->data, centre, n);
        else
            FillConeSlice(mesh, surface, q->next->data, q->data, centre, n);
    }
    return surface;
}

} // namespace TrevSDK::Triangles::Primitives
