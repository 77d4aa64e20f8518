#pragma once
// Small builders and assertions shared by the centre-line tests.

#include "slices/centerline/MOperatorCenterLine2DVroni.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace CenterLineTest
{
using Pt = std::pair<long, long>;
using namespace CenterLine2D;

// Appends a contour of the given points (closed unless told otherwise) to a border.
inline CenterLineBorderContour* AddContour(CenterLineBorder& border, std::vector<Pt> const& points, bool outer = true,
                                           bool closed = true)
{
    CenterLineBorderContour* c = border.AddNewContour();
    for (Pt const& p : points)
        c->AppendPoint(p.first, p.second);
    c->SetOuter(outer);
    c->SetClosed(closed);
    return c;
}

// An axis-parallel rectangle, counter-clockwise.
inline std::vector<Pt> Rectangle(long x0, long y0, long x1, long y1, bool clockwise = false)
{
    std::vector<Pt> p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise)
        std::swap(p[1], p[3]);
    return p;
}

// A regular n-gon of circumradius r about (cx, cy), rounded to integers.
inline std::vector<Pt> RegularPolygon(int n, double r, double cx = 0.0, double cy = 0.0, bool clockwise = false)
{
    std::vector<Pt> p;
    for (int i = 0; i < n; ++i)
    {
        double const a = (clockwise ? -1.0 : 1.0) * 2.0 * 3.141592653589793 * i / n;
        p.emplace_back(std::lround(cx + r * std::cos(a)), std::lround(cy + r * std::sin(a)));
    }
    return p;
}

inline std::size_t EdgeCount(Graph const& g)
{
    std::size_t n = 0;
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
        n += boost::out_degree(*v, g);
    return n;
}

// Every directed edge has an opposite edge.
inline void ExpectTwoDirections(Graph const& g)
{
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
        for (auto [e, eend] = boost::out_edges(*v, g); e != eend; ++e)
        {
            Edge r;
            EXPECT_TRUE(FindReverseEdge(g, *e, r));
        }
}

// Ids of vertices and edges are dense from 0.
inline void ExpectDenseIds(Graph const& g)
{
    std::vector<bool> vertexSeen(boost::num_vertices(g), false), edgeSeen(EdgeCount(g), false);
    for (auto [v, end] = boost::vertices(g); v != end; ++v)
    {
        ASSERT_LT(g[*v].id, vertexSeen.size());
        EXPECT_FALSE(vertexSeen[g[*v].id]);
        vertexSeen[g[*v].id] = true;
        for (auto [e, eend] = boost::out_edges(*v, g); e != eend; ++e)
        {
            ASSERT_LT(g[*e].id, edgeSeen.size());
            EXPECT_FALSE(edgeSeen[g[*e].id]);
            edgeSeen[g[*e].id] = true;
        }
    }
}

// Distance from p to the segment a-b.
inline double SegmentDistance(MMPoint2d<double> p, MMPoint2d<double> a, MMPoint2d<double> b)
{
    return DistanceOf(p, FootOnSegment(p, a, b));
}

// Distance from p to the nearest segment of the border.
inline double BorderDistance(CenterLineBorder const& border, MMPoint2d<double> p)
{
    double best = 1e300;
    for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        auto const* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
            best = std::min(best, SegmentDistance(p, SitePointOf(q), SitePointOf(q->next)));
    }
    return best;
}

// Even-odd inside test against every contour of the border.
inline bool InsideBorder(CenterLineBorder const& border, MMPoint2d<double> p)
{
    bool inside = false;
    for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        auto const* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
        {
            double const ax = double(q->x), ay = double(q->y), bx = double(q->next->x), by = double(q->next->y);
            if ((ay > p.y) != (by > p.y) && p.x < ax + (p.y - ay) * (bx - ax) / (by - ay))
                inside = !inside;
        }
    }
    return inside;
}

// The points of a contour as doubles.
inline std::vector<MMPoint2d<double>> PointsOf(CenterLineBorderContour const& c)
{
    std::vector<MMPoint2d<double>> out;
    auto const* q = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, q = q->next)
        out.emplace_back(double(q->x), double(q->y));
    return out;
}
} // namespace CenterLineTest

namespace CenterLineTest
{
// A graph built by hand on an operator's data (the operator holds the centre-line lock), with site
// contours in the operator's border.
class HandGraph
{
public:
    HandGraph() : info(*op.GetCenterLineInfo()), g(info.graph) {}

    // A contour whose points serve as sites (the data pointer of each point is the contour itself).
    CenterLineBorderContour* AddSiteContour(std::vector<Pt> const& points, bool outer = true)
    {
        CenterLineBorderContour* c = AddContour(info.border, points, outer);
        auto* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->data = c;
        return c;
    }
    // Point i of a site contour.
    static CenterLineBorderPoint* PointOf(CenterLineBorderContour* c, int i)
    {
        auto* p = c->GetFirstPoint();
        while (i-- > 0)
            p = p->next;
        return p;
    }
    Vertex AddVertex(double x, double y, double r)
    {
        NodeInfo n;
        n.point = MMPoint2d<double>(x, y);
        n.radius = r;
        return boost::add_vertex(n, g);
    }
    // u->v with the forward site, v->u with the back site.
    Edge AddPair(Vertex u, Vertex v, CenterLineBorderPoint* forward, CenterLineBorderPoint* back,
                 std::int32_t forwardKind = SiteSegment, std::int32_t backKind = SiteSegment)
    {
        Edge e = boost::add_edge(u, v, EdgeInfo{forward, forwardKind, 0}, g).first;
        boost::add_edge(v, u, EdgeInfo{back, backKind, 0}, g);
        return e;
    }
    // Both vertices are in the graph and joined in both directions.
    bool HasPair(Vertex u, Vertex v) const
    {
        Edge e;
        return HasVertex(u) && HasVertex(v) && FindEdge(u, v, e) && FindEdge(v, u, e);
    }
    bool FindEdge(Vertex u, Vertex v, Edge& out) const
    {
        for (auto [e, end] = boost::out_edges(u, g); e != end; ++e)
            if (boost::target(*e, g) == v)
            {
                out = *e;
                return true;
            }
        return false;
    }
    bool HasVertex(Vertex v) const
    {
        for (auto [it, end] = boost::vertices(g); it != end; ++it)
            if (*it == v)
                return true;
        return false;
    }
    void Renumber() { MOperatorCenterLine2DVroniImpl::ReAssignIDs(g); }

    MOperatorCenterLine2DVroni op;
    CenterLineInfo& info;
    Graph& g;
};
} // namespace CenterLineTest
