/*
 * Derives an orientation frame for a surface: a plane fitted to its vertices gives the origin and
 * normal, and a straight stretch of its border gives the main direction in that plane. The contour
 * helpers grow a stretch node by node as long as it stays nearly straight when seen along the
 * normal. The origin comes out in millimetres, whereas border lengths stay in internal units until
 * the main direction is scaled. The plane has to be fitted before the borders are walked, because
 * the straightness test depends on its normal.
 */
#include "analysis/surface/orientation/SurfaceOrientationQuery.h"

#include "common/shared/MInternalUnits.h"
#include "math/mathcore/MMLeastSquarePlane.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cmath>

namespace
{
using Vec = MMPoint3d<double>;

double Length(Vec const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

// A zero vector is left as it is, so callers may pass degenerate edges and get a dot product of 0
// from them.
void NormaliseSafe(Vec& v)
{
    double const l = Length(v);
    if (l > 0.0)
        v = v * (1.0 / l);
}

Vec Position(MStlSurfaceBorderPoint const* node)
{
    return static_cast<Vec>(*node->GetStlPoint());
}
} // namespace

namespace SurfaceOrientationHelpers
{
// Tries to lengthen the stretch from m_start to m_end by one border node and returns false, with
// the segment unchanged, when it cannot. The nodes' neighbours are used without a null check, so
// the contour has to be closed.
bool AddNextSegmentToContour(TSegment& s, Vec const& /*planePoint*/, Vec const& planeNormal,
                             EDirection direction)
{
    Vec n = planeNormal;
    NormaliseSafe(n);
    auto project = [&](MStlSurfaceBorderPoint const* node) {
        Vec const p = Position(node);
        // Removes the component along the unit normal, so that height differences across the plane
        // do not count as bends.
        return p - n * p.Dot(n);
    };
    Vec chord = project(s.m_end) - project(s.m_start);
    MStlSurfaceBorderPoint const* candidate;
    Vec edge;
    if (direction == eBackward)
    {
        candidate = s.m_start->GetPrevious();
        edge = project(s.m_start) - project(candidate);
    }
    else if (direction == eForward)
    {
        candidate = s.m_end->GetNext();
        edge = project(candidate) - project(s.m_end);
    }
    else
        return false;
    if (candidate == s.m_stop)
        return false;
    NormaliseSafe(edge);
    NormaliseSafe(chord);
    // Both vectors have unit length, so this is the cosine of the turn: a turn of 5 degrees gives
    // 0.996 and passes, one of 15 degrees gives 0.966 and ends the stretch. An edge that projects
    // to a point gives 0 and ends it too.
    if (edge.Dot(chord) < 0.984807753012208)
        return false;
    if (direction == eForward)
        s.m_end = candidate;
    else
        s.m_stop = s.m_start = candidate;
    return true;
}

bool FindLongestEdgeDirectionFromContour(MStlSurfaceBorderContour const* contour, Vec const& planePoint,
                                         Vec const& planeNormal, Vec& direction, double& length)
{
    // On failure direction and length are not written; the caller must look at the return value
    // first.
    if (contour == nullptr || !contour->IsClosed() || contour->GetFirstPoint() == nullptr)
        return false;
    direction = Vec(0, 0, 0);
    TSegment s;
    s.m_stop = s.m_start = contour->GetLastPoint();
    s.m_end = contour->GetFirstPoint();
    // A stretch running through the contour's start stays one stretch; its start is where the walk ends.
    // The bound guards against a contour that is one straight ring.
    for (unsigned long i = 0;
         i < contour->GetNumPoints() && AddNextSegmentToContour(s, planePoint, planeNormal, eBackward); ++i)
    {
    }
    double best = 0.0;
    for (unsigned long steps = 0; steps <= contour->GetNumPoints(); ++steps)
    {
        while (AddNextSegmentToContour(s, planePoint, planeNormal, eForward))
        {
        }
        // Measured between the real positions, without projection; the projection serves the
        // straightness test alone. The length is therefore in internal units.
        Vec const d = Position(s.m_end) - Position(s.m_start);
        double const l = Length(d);
        // A strict comparison keeps the first of equally long stretches and leaves the direction
        // at zero when every stretch has no length, which also avoids dividing by zero.
        if (l > best)
        {
            direction = d * (1.0 / l);
            best = l;
        }
        if (s.m_end->GetNext() == s.m_stop)
            break;
        s.m_start = s.m_end;
        s.m_end = s.m_end->GetNext();
    }
    length = best;
    return true;
}
} // namespace SurfaceOrientationHelpers

namespace SurfaceOrientationQuery
{
void GetSurfaceOrientation(Vec& origin, Vec& mainDirection, Vec& secondDirection, Vec& normal,
                           MStlSurface const* surface)
{
    // The outputs are cleared before the checks, so a missing surface or mesh yields four zero
    // vectors.
    origin = mainDirection = secondDirection = normal = Vec(0, 0, 0);
    if (surface == nullptr || surface->GetStl() == nullptr)
        return;
    MStlBase* mesh = surface->GetStl();
    double const unitsPerMM = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    MMLeastSquarePlane plane;
    MDataMask<MStlPoint, bool> added(mesh->GetMasks(), false);
    Vec areaNormal(0, 0, 0);
    for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
    {
        MStlTriangle const& t = node->element;
        float const* n = t.GetNormal();
        areaNormal += Vec(n[0], n[1], n[2]) * t.SurfaceArea();
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const& p = *t.GetPoint(k);
            // A vertex is met once per triangle around it; the mask lets it enter the fit once, so
            // that vertices with many triangles do not pull the plane towards them.
            if (added.GetInfo(p))
                continue;
            added.SetInfo(p, true);
            plane.AddPoint(p.GetX() / unitsPerMM, p.GetY() / unitsPerMM, p.GetZ() / unitsPerMM);
        }
    }
    plane.Calculate();
    origin = plane.GetAveragePoint();
    normal = plane.GetPlane().GetNormal();
    // A fitted plane has no preferred side. The area weighted sum of the triangle normals picks
    // the one the surface faces.
    if (normal.Dot(areaNormal) < 0.0)
        normal = normal * -1.0;

    MStlSurface& writable = const_cast<MStlSurface&>(*surface);
    // The border is read from the surface's own data, so it is updated first. This writes to an
    // object that the caller passed as const.
    writable.UpdateSurface(false);
    Vec kept(0, 0, 0);
    double keptLength = 0.0;
    MStlSurfaceBorder const& border = writable.GetBorder();
    for (auto* contour = border.GetFirstContour(); contour != nullptr; contour = contour->GetNextContour())
    {
        Vec d;
        double l = 0.0;
        if (SurfaceOrientationHelpers::FindLongestEdgeDirectionFromContour(contour, origin, normal, d, l))
        {
            kept = d;
            keptLength = l;
        }
    }
    // Taking out the normal component puts the direction into the plane. Without a usable contour
    // it stays zero, and the second direction with it.
    mainDirection = kept - normal * kept.Dot(normal);
    NormaliseSafe(mainDirection);
    // The vector's length carries the size of the stretch: 25 mm gives a length of 5. Stretches of
    // up to 1 mm keep unit length.
    if (keptLength > unitsPerMM)
        mainDirection = mainDirection * std::sqrt(keptLength / unitsPerMM);
    // As the main direction is perpendicular to the normal, the cross product takes over its
    // scaled length.
    secondDirection = normal.Cross(mainDirection);
}
} // namespace SurfaceOrientationQuery
