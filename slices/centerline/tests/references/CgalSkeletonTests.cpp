// The interior straight skeleton of a convex polygon is its medial axis: CGAL's skeleton vertices and their
// times are an independent reference of the unfiltered centre-line graph's nodes and radii.

#include "CenterLineTestSupport.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace CenterLineTest;

namespace
{
// A convex polygon of n vertices on a circle of radius r, counter-clockwise, angles apart by at least 10
// degrees.
std::vector<Pt> RandomConvexPolygon(std::mt19937& rng, int n, double r)
{
    std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.141592653589793);
    std::vector<double> angles;
    // Draws that land too close to an accepted angle are thrown away and repeated. For 12 corners
    // this still ends: the 11 angles already placed block at most 11 * 20 = 220 of the 360
    // degrees.
    while (static_cast<int>(angles.size()) < n)
    {
        double const a = angle(rng);
        bool apart = true;
        for (double b : angles)
        {
            double d = std::fabs(a - b);
            // Takes the shorter way round the circle, so 355 and 3 degrees count as 8 apart, not
            // 352, and the draw is rejected.
            d = std::min(d, 2.0 * 3.141592653589793 - d);
            apart = apart && d > 10.0 * 3.141592653589793 / 180.0;
        }
        if (apart)
            angles.push_back(a);
        if (angles.size() < static_cast<std::size_t>(n) && angles.size() > 30)
            break;
    }
    // Ascending angles give the counter-clockwise order that CGAL's interior skeleton requires of
    // its input.
    std::sort(angles.begin(), angles.end());
    std::vector<Pt> points;
    // Flattening y by 0.6 keeps the polygon convex, and rounding to whole units shifts a
    // coordinate by at most 0.5.
    for (double a : angles)
        points.emplace_back(std::lround(r * std::cos(a)), std::lround(r * std::sin(a) * 0.6));
    return points;
}
} // namespace

TEST(CenterLineAgainstCgal, ConvexPolygonNodesAreStraightSkeletonVertices)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::mt19937 rng(20261219);
    double const r = 1000000.0;
    // Two units at this radius, used for positions and radii alike.
    double const tolerance = 1e-6 * 2.0 * r;
    double worst = 0.0;
    for (int round = 0; round < 25; ++round)
    {
        // Runs through 5 to 12 corners.
        int const n = 5 + round % 8;
        std::vector<Pt> const points = RandomConvexPolygon(rng, n, r);
        CGAL::Polygon_2<K> polygon;
        for (Pt const& p : points)
            polygon.push_back(K::Point_2(double(p.first), double(p.second)));
        ASSERT_TRUE(polygon.is_convex());
        auto skeleton = CGAL::create_interior_straight_skeleton_2(polygon.vertices_begin(), polygon.vertices_end(), K());
        ASSERT_TRUE(skeleton);
        std::vector<std::pair<MMPoint2d<double>, double>> reference;
        // Contour vertices are left out; a skeleton vertex's time is its distance from the nearest
        // edges, comparable with a node's radius.
        for (auto v = skeleton->vertices_begin(); v != skeleton->vertices_end(); ++v)
            if (v->is_skeleton())
                reference.emplace_back(MMPoint2d<double>(v->point().x(), v->point().y()), double(v->time()));

        CenterLineBorder border;
        AddContour(border, points);
        MOperatorCenterLine2DVroni op;
        op.SetInput(border);
        ASSERT_EQ(op.Operate(), 0u);
        Graph const& g = op.GetCenterLineInfo()->graph;
        std::size_t inner = 0;
        for (auto [v, end] = boost::vertices(g); v != end; ++v)
        {
            NodeInfo const& node = g[*v];
            if (node.radius <= tolerance)
                continue; // a corner
            ++inner;
            // Matching goes by position alone, so the radius check below is an independent test of
            // the same vertex.
            auto nearest = std::min_element(reference.begin(), reference.end(), [&](auto const& a, auto const& b) {
                return DistanceOf(a.first, node.point) < DistanceOf(b.first, node.point);
            });
            ASSERT_NE(nearest, reference.end());
            EXPECT_LE(DistanceOf(nearest->first, node.point), tolerance) << "round " << round;
            worst = std::max({worst, DistanceOf(nearest->first, node.point), std::fabs(nearest->second - node.radius)});
            EXPECT_NEAR(nearest->second, node.radius, tolerance) << "round " << round;
        }
        // Several nodes could share one nearest vertex, and a reference vertex without a node
        // would go unnoticed above; the count exposes a surplus or a gap. Five corners in general
        // position give three inner nodes.
        EXPECT_EQ(inner, reference.size()) << "round " << round;
    }
    char text[32];
    // A deviation of 2 units prints as 1.000e-06, the limit itself.
    std::snprintf(text, sizeof text, "%.3e", worst / (2.0 * r));
    RecordProperty("worst_deviation_relative_to_extent", text);
}
