/*
 * Extends the centre line from the start of a chain straight on to the border. FilterChain shoots
 * a ray backwards out of the chain's first edge of usable length, GetIntersection finds the
 * nearest border segment it meets, and a hit within maxProlongation yields a new vertex with one
 * new edge in each direction. Each Filter call builds a fresh Impl, so the startUsed flags last
 * for one run and are sized to the vertices present at its beginning.
 */
#include "slices/centerline/ProlongationFilter.h"

#include <limits>

namespace CenterLine2D
{
namespace
{
constexpr double LineTolerance = 2.220446049250313e-16;
}

void ProlongationFilter::SetParams(unsigned long value)
{
    maxProlongation = value;
}

bool ProlongationFilter::Filter()
{
    ProlongationFilterImpl impl(centerLineInfo);
    impl.maxProlongation = maxProlongation;
    return impl.Filter();
}

ProlongationFilter::ProlongationFilterImpl::ProlongationFilterImpl(CenterLineInfo* info)
    : ChainFilterBase(info), startUsed(boost::num_vertices(info->graph), false)
{
}

bool ProlongationFilter::ProlongationFilterImpl::AcceptsChainStart(Edge edge)
{
    Graph const& g = centerLineInfo->graph;
    Vertex const s = boost::source(edge, g);
    // Ids past the size taken at construction have no flag and count as unused.
    if (g[s].id < startUsed.size() && startUsed[g[s].id])
        return false;
    return DistanceOf(g[s].point, SitePointOf(g[edge].site)) > GraphEpsilon;
}

bool ProlongationFilter::ProlongationFilterImpl::FilterChain(ChainEdgeList const& chain)
{
    Graph& g = centerLineInfo->graph;
    Edge const* e = nullptr;
    // Edges of nearly zero length give no usable direction, so the ray is taken from the first
    // longer one.
    for (Edge const& c : chain)
        if (DistanceOf(g[boost::source(c, g)].point, g[boost::target(c, g)].point) > GraphEpsilon)
        {
            e = &c;
            break;
        }
    if (e == nullptr)
        return false;
    Vertex const s = boost::source(*e, g), t = boost::target(*e, g);
    // Set before the search, so a vertex whose ray finds nothing in range is marked as well.
    if (g[s].id < startUsed.size())
        startUsed[g[s].id] = true;
    // The second point mirrors t through s, which makes the ray lead away from the chain: s =
    // (10,0) and t = (4,0) give (16,0).
    MMLine2D const ray(g[s].point, g[s].point * 2.0 - g[t].point);
    CenterLineBorderPoint* hitPoint = nullptr;
    MMPoint2d<double> X;
    double const d = GetIntersection(hitPoint, X, ray);
    // The new vertex and edges are made only past this test, so a miss leaves the graph as it was.
    if (d > double(maxProlongation) || hitPoint == nullptr)
        return false;
    NodeInfo info;
    info.point = X;
    info.radius = 0.0;
    Vertex const v = boost::add_vertex(info, g);
    g[v].id = boost::num_vertices(g);
    // The outward edge carries the border point that was hit; the way back carries the site of the
    // chain edge.
    newEdges.push_back(NewEdgeInfo{EdgeInfo{hitPoint, SiteProlongationOut, 0}, s, v});
    newEdges.push_back(NewEdgeInfo{EdgeInfo{g[*e].site, SiteProlongationBack, 0}, v, s});
    return true;
}

// Tests the ray against every border segment and keeps the closest hit. Without one, hitPoint is
// null, hit is untouched and the largest double is returned. On equal distances the first segment
// found wins.
double ProlongationFilter::ProlongationFilterImpl::GetIntersection(CenterLineBorderPoint*& hitPoint,
                                                                   MMPoint2d<double>& hit, MMLine2D const& ray) const
{
    hitPoint = nullptr;
    double best = std::numeric_limits<double>::max();
    MMPoint2d<double> const dir = ray.GetDirection();
    MMPoint2d<double> const F = ray.GetFirstPoint();
    for (CenterLineBorderContour* c = centerLineInfo->border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        CenterLineBorderPoint* q = c->GetFirstPoint();
        // Point i and its successor form a segment, so following next from the last point covers
        // the closing one too.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
        {
            MMLine2D const seg(SitePointOf(q), SitePointOf(q->next));
            MMPoint2d<double> Y;
            // The first two conditions place Y on the ray's line and within the segment; the dot
            // product then drops hits behind the ray's first point or exactly on it.
            if (ray.GetIntersectionPoint(Y, seg, LineTolerance) && seg.IsPointOnLineSegment(Y, LineTolerance) &&
                (Y - F).Dot(dir) > 0.0)
            {
                double const dist = DistanceOf(F, Y);
                if (dist < best)
                {
                    best = dist;
                    hitPoint = q;
                    hit = Y;
                }
            }
        }
    }
    return best;
}
} // namespace CenterLine2D
