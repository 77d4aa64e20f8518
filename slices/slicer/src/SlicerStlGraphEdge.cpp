/*
 * Slices a single graph edge, modelled as a body of revolution: a cone or cylinder between two end
 * points, closed by a half sphere at each end. Set stores the edge and its z range,
 * CalculatePlaneOrientation then builds a local frame with the edge along x, and slicing cuts the
 * body there with the horizontal plane moved into that frame. The call operator supplies the
 * radius profile to the intersection, and tTarget turns the resulting points back into slice
 * coordinates.
 */
#include "slices/slicer/SlicerStlGraphEdge.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicer/PlaneSurfaceOfRevolutionIntersection.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
MMPoint3d<double> Moved(MMTransform const& t, MMPoint3d<double> p, bool direction)
{
    t.Transform(p, direction);
    return p;
}
} // namespace

void SlicerStlGraphEdge::tTarget::AddContour() { m_layer->AddNewContour(); }

void SlicerStlGraphEdge::tTarget::AddPointAtFront(double x, double y, double z)
{
    // Points go to the last contour, so AddContour must have been called first.
    M2DSliceContour* c = m_layer->GetLastContour();
    auto const px = static_cast<std::int64_t>(m_frame.InverseTransformX(x, y, z, false));
    auto const py = static_cast<std::int64_t>(m_frame.InverseTransformY(x, y, z, false));
    // An empty contour has no point to insert before, so the first point is appended.
    if (c->GetFirstPoint() == nullptr)
        c->AppendPoint(px, py);
    else
        c->InsertBefore(c->GetFirstPoint(), px, py);
}

void SlicerStlGraphEdge::tTarget::AddPointAtEnd(double x, double y, double z)
{
    M2DSliceContour* c = m_layer->GetLastContour();
    // Transforming back gives x and y in the slice plane; the cast drops the fraction toward zero.
    c->AppendPoint(static_cast<std::int64_t>(m_frame.InverseTransformX(x, y, z, false)),
                   static_cast<std::int64_t>(m_frame.InverseTransformY(x, y, z, false)));
}

void SlicerStlGraphEdge::tTarget::Clear() { m_layer->Clear(); }

SlicerStlGraphEdge::SlicerStlGraphEdge() { _Init(); }

void SlicerStlGraphEdge::Set(MMPoint3d<double> const& a, MMPoint3d<double> const& b,
                             MStlGraphEdgeThickness const* thickness, MMTransform const* transform, long tolerance)
{
    m_a = a;
    m_b = b;
    // Without thickness data both diameters are 0 and the radius profile is 0 everywhere.
    m_t0 = thickness != nullptr ? thickness->m_diameter1 : 0;
    m_t1 = thickness != nullptr ? thickness->m_diameter2 : 0;
    m_transform = transform;
    m_tolerance = tolerance;
    _Init();
}

void SlicerStlGraphEdge::_Init()
{
    if (m_transform != nullptr)
    {
        // The transform overwrites the end points, so running this again without reloading them
        // through Set would apply it twice.
        m_a = Moved(*m_transform, m_a, false);
        m_b = Moved(*m_transform, m_b, false);
    }
    double const h0 = static_cast<double>(m_t0) / 2, h1 = static_cast<double>(m_t1) / 2;
    if (m_b.z > m_a.z)
    {
        m_zMin = static_cast<std::int64_t>(m_a.z - h0);
        m_zMax = static_cast<std::int64_t>(m_b.z + h1);
    }
    else
    {
        m_zMin = static_cast<std::int64_t>(m_b.z - h1);
        m_zMax = static_cast<std::int64_t>(m_a.z + h0);
    }
}

// Must run after Set and before slicing, since frame, plane normal and length are set here and Set
// does not refresh them. The frame moves the first end point to the origin, so the x of the second
// one is the edge length.
void SlicerStlGraphEdge::CalculatePlaneOrientation()
{
    MMTransformMatrix frame;
    MMPoint3d<double> const axis(m_b.x - m_a.x, m_b.y - m_a.y, m_b.z - m_a.z);
    frame.MakeNewXAxis(MMPoint3d<double>(0, 0, 0), axis);
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(-m_a.x, -m_a.y, -m_a.z));
    frame.PostMultiply(shift);
    m_frame = frame;
    m_planeNormal = Moved(m_frame, MMPoint3d<double>(0, 0, 1), true);
    m_localA = Moved(m_frame, m_a, false);
    m_localB = Moved(m_frame, m_b, false);
    m_length = m_localB.x;
}

// Radius at position x along the edge. With diameters 10 and 20 and length 100: x = -3 gives
// sqrt(25 - 9) = 4, x = 50 gives 5 + 2.5 = 7.5, x = 106 gives sqrt(100 - 36) = 8, and x = 110
// gives 0. For length 0 the cone branch is never reached, so nothing is divided by zero.
double SlicerStlGraphEdge::operator()(double x) const
{
    double const r0 = static_cast<double>(m_t0) / 2, r1 = static_cast<double>(m_t1) / 2;
    if (x < -r0)
        return 0;
    if (x < 0)
        return std::sqrt(std::max(r0 * r0 - x * x, 0.0));
    if (x < m_length)
        return r0 + (static_cast<double>(m_t1 - m_t0)) * (x / m_length) / 2;
    if (x < m_length + r1)
        return std::sqrt(std::max(r1 * r1 - (x - m_length) * (x - m_length), 0.0));
    return 0;
}

void SlicerStlGraphEdge::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                        std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    double const h0 = static_cast<double>(m_t0) / 2, h1 = static_cast<double>(m_t1) / 2;
    // Each end is widened by its own radius. From 0 with diameter 10 to 100 with diameter 20, the
    // range is -5 to 110.
    auto range = [&](double a, double b, std::int64_t& lo, std::int64_t& hi) {
        if (b > a)
        {
            lo = static_cast<std::int64_t>(a - h0);
            hi = static_cast<std::int64_t>(b + h1);
        }
        else
        {
            lo = static_cast<std::int64_t>(b - h1);
            hi = static_cast<std::int64_t>(a + h0);
        }
    };
    range(m_a.x, m_b.x, xMin, xMax);
    range(m_a.y, m_b.y, yMin, yMax);
    zMin = m_zMin;
    zMax = m_zMax;
}

bool SlicerStlGraphEdge::_OnSliceContext(ContextSlice& context) const
{
    // Only the height matters for the plane, so any point at that z will do; x and y are 0.
    MMPoint3d<double> const point =
        Moved(m_frame, MMPoint3d<double>(0, 0, static_cast<double>(context.zArea.zEffective)), false);
    m_plane = MMPlane(point, m_planeNormal);
    M2DSliceContourLayer layer;
    tTarget target(m_frame, &layer);
    Intersections::PlaneSurfaceOfRevolutionIntersection<SlicerStlGraphEdge, tTarget> cut(
        *this, m_plane, static_cast<double>(m_tolerance));
    cut.Calculate(target);
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // Signed area by trapezoids. The loop counts points and follows next from the last one
        // too, so it relies on the contour being a closed ring. A counter-clockwise unit square
        // sums to -1 and is reversed, which leaves contours clockwise with x to the right and y
        // up.
        double sum = 0;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            sum += static_cast<double>(p->next->x - p->x) * static_cast<double>(p->y + p->next->y) / 2;
        if (sum < 0)
            c->Reverse();
    }
    if (context.target != nullptr)
        context.target->GetBorderUpdate()->Add(layer, true);
    return true;
}
