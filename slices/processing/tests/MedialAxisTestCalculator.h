/*
 * Turns an area's outline into Boost.Polygon segments, builds their Voronoi diagram and writes the
 * edges it keeps to the axis layer. The two specialisations let construct_voronoi read
 * VoronoiSegment directly. Inside and Clearance then test both ends of an edge against the same
 * segment list.
 */
#pragma once
// A medial-axis calculator of the tests' own on Boost.Polygon's segment Voronoi diagram.

#include "slices/processing/M2DSliceMedialAxis.h"

#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace slicetest
{
struct VoronoiSegment
{
    boost::polygon::point_data<int> p0, p1;
};
} // namespace slicetest

template <> struct boost::polygon::geometry_concept<slicetest::VoronoiSegment>
{
    using type = segment_concept;
};
template <> struct boost::polygon::segment_traits<slicetest::VoronoiSegment>
{
    using coordinate_type = int;
    using point_type = point_data<int>;
    // Boost asks for the low end with direction 0 and the high end with direction 1.
    static point_type get(slicetest::VoronoiSegment const& s, direction_1d d) { return d.to_int() ? s.p1 : s.p0; }
};

namespace slicetest
{
// The linear Voronoi edges between the area's edges whose two vertices lie strictly inside the area and
// off its outline (so the branches into convex corners are left out), each as an open two-point contour.
class VoronoiCalculator : public M2DSliceMedialAxis::ICalculator
{
public:
    bool CalculateMedialAxis(M2DSliceContourLayer const& area, M2DSliceContourLayer& axis) override
    {
        std::vector<VoronoiSegment> segments;
        for (M2DSliceContour const* c = area.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            // The walk is bounded by the point count, since next of the last point leads back to
            // the first and gives the closing edge. Coordinates must fit an int.
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                segments.push_back({{int(p->x), int(p->y)}, {int(p->next->x), int(p->next->y)}});
        }
        boost::polygon::voronoi_diagram<double> vd;
        boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
        for (auto const& edge : vd.edges())
        {
            // Finite edges have both vertices, which the dereferences below rely on. Colour 0
            // means not yet visited.
            if (edge.color() != 0 || !edge.is_primary() || !edge.is_finite() || !edge.is_linear())
                continue;
            // Each edge is stored as two half-edges; marking both keeps the twin from adding the
            // same line again.
            edge.color(1);
            edge.twin()->color(1);
            auto const* a = edge.vertex0();
            auto const* b = edge.vertex1();
            // In a 100000 x 3000 rectangle the edge from (1500, 1500) to (98500, 1500) stays,
            // while the branch to (0, 0) has clearance 0 there and goes.
            if (!Inside(segments, a->x(), a->y()) || !Inside(segments, b->x(), b->y()) ||
                Clearance(segments, a->x(), a->y()) < 2 || Clearance(segments, b->x(), b->y()) < 2)
                continue;
            M2DSliceContour* c = axis.AddNewContour();
            c->SetClosed(false);
            c->AppendPoint(std::llround(a->x()), std::llround(a->y()));
            c->AppendPoint(std::llround(b->x()), std::llround(b->y()));
        }
        return true;
    }
    bool CalculateMedialAxis(M2DSliceContourLayer const& area, M2DSliceMedialAxis::MedialAxisInfo& info) override
    {
        // Without the cast the call would pick this same overload and recurse without end.
        return CalculateMedialAxis(area, static_cast<M2DSliceContourLayer&>(info));
    }
    int calls = 0;

private:
    static bool Inside(std::vector<VoronoiSegment> const& s, double x, double y)
    {
        bool in = false;
        for (VoronoiSegment const& e : s)
        {
            double const x0 = e.p0.x(), y0 = e.p0.y(), x1 = e.p1.x(), y1 = e.p1.y();
            // Even-odd count of the edges to the right of the point, so holes work in either
            // orientation. The first condition skips horizontal edges, which also avoids dividing
            // by zero, and counts a shared vertex once when the outline passes through it.
            if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0))
                in = !in;
        }
        return in;
    }
    static double Clearance(std::vector<VoronoiSegment> const& s, double x, double y)
    {
        double best = 1e300;
        for (VoronoiSegment const& e : s)
        {
            double const dx = e.p1.x() - e.p0.x(), dy = e.p1.y() - e.p0.y();
            double const l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((x - e.p0.x()) * dx + (y - e.p0.y()) * dy) / l2 : 0;
            // Clamping measures to the end point when the foot falls outside the segment: for (0,
            // 0) to (10, 0) and the point (13, 4), t = 1.3 becomes 1 and the distance is 5.
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(x - e.p0.x() - t * dx, y - e.p0.y() - t * dy));
        }
        return best;
    }
};
} // namespace slicetest
