/*
 * Bounds a poly plane by two heights along its direction, which turns the open extrusion into a
 * prism. The outline lives in a poly plane object that the prism owns, and most calls are passed
 * straight to it. The prism itself keeps only the top and bottom heights, which the containment
 * test and the z range combine with the outline's own answer.
 */
#include "math/mathcore/MPolyPlanePrism.h"

#include <utility>

MPolyPlanePrism::MPolyPlanePrism() : _plane(std::make_unique<MPolyPlane>()) {}

// Takes ownership, so the caller must not delete the plane. A null pointer is replaced by an empty
// plane, because the other methods dereference _plane without checking.
MPolyPlanePrism::MPolyPlanePrism(MPolyPlane* plane) : _plane(plane ? plane : new MPolyPlane) {}

MPolyPlanePrism::~MPolyPlanePrism() = default;

// Stores the values in the order given; with top below bottom, IsInside can accept no point.
void MPolyPlanePrism::SetTopBottomPlanes(double top, double bottom)
{
    _top = top;
    _bottom = bottom;
}

void MPolyPlanePrism::SetTopBottomPlanes(MMPoint3d<double> p1, MMPoint3d<double> p2)
{
    // Heights are measured along the direction in force now, and a later SetDirection does not
    // recompute them. With direction (0, 0, 1), points at z = 2 and z = 5 give bottom 2 and top 5
    // in either order.
    MMPoint3d<double> const d = GetDirection();
    double h1 = d.Dot(p1);
    double h2 = d.Dot(p2);
    if (h1 < h2)
        std::swap(h1, h2);
    _top = h1;
    _bottom = h2;
}

void MPolyPlanePrism::SetDirection(MMPoint3d<double> d)
{
    _plane->SetZeroPlane(d, MMPoint3d<double>());
}

MMPoint3d<double> MPolyPlanePrism::GetDirection() const
{
    return _plane->GetDirection();
}

void MPolyPlanePrism::AddPoint(MMPoint3d<double> const& p)
{
    _plane->AddPoint(p);
}

MMPoint3d<double> MPolyPlanePrism::GetPoint(unsigned short i) const
{
    return _plane->GetPoint(i);
}

MMPoint3d<double> MPolyPlanePrism::GetNormal(unsigned short i) const
{
    return _plane->GetNormal(i);
}

MMPlaneEq<double> MPolyPlanePrism::GetPlane(unsigned short i) const
{
    return _plane->GetPlane(i);
}

MMPoint3d<double> MPolyPlanePrism::GetPolylineSegmentUnitVector(unsigned short i) const
{
    return _plane->GetPolylineSegmentUnitVector(i);
}

void MPolyPlanePrism::Clear()
{
    _plane->Clear();
}

int MPolyPlanePrism::GetNumPoints() const
{
    return _plane->GetNumPoints();
}

void MPolyPlanePrism::GetMinMaxZ(double& min, double& max) const
{
    _plane->GetMinMaxZ(min, max);
    // The sign of dz decides which height lowers the minimum. With dz = -1, bottom 0 and top 10,
    // min drops by 10 and max stays.
    double const dz = GetDirection().z;
    if (dz > 0.0)
    {
        min += dz * _bottom;
        max += dz * _top;
    }
    else
    {
        min += dz * _top;
        max += dz * _bottom;
    }
}

bool MPolyPlanePrism::IsInside(MMPoint3d<double> p) const
{
    double const h = GetDirection().Dot(p);
    // Both end planes count as inside; the outline is tested only when the height fits.
    return _bottom <= h && h <= _top && _plane->IsInside(p);
}

bool MPolyPlanePrism::TriangleIntersectRejection(MMPoint3d<double>, MMPoint3d<double>, MMPoint3d<double>) const
{
    return false;
}

bool MPolyPlanePrism::TriangleIntersects(MMPoint3d<double>, MMPoint3d<double>, MMPoint3d<double>) const
{
    return false;
}

bool MPolyPlanePrism::LineIntersects(MMPoint3d<double>, MMPoint3d<double>) const
{
    return false;
}

double MPolyPlanePrism::DistanceToPlaneSegment(MMPoint3d<double>, unsigned short, bool&) const
{
    return 0.0;
}
