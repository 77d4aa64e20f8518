/*
 * Cuts the tip of a chain back to where the line between the two border feet of a vertex crosses
 * the centre line, or to where the directions to those feet open wider than the peak angle.
 * FilterChain first only searches for the stopping place, then removes the whole edges before it
 * and cuts the last one through CutEdge. AcceptsChainStart keeps out chains that begin on the
 * start point of their edge's site.
 */
#include "slices/centerline/PeaksFilter.h"

#include "slices/centerline/ChainFilterBase.h"

#include <cmath>
#include <vector>

namespace CenterLine2D
{
class PeaksFilter::PeaksFilterImpl : public ChainFilterBase
{
public:
    explicit PeaksFilterImpl(CenterLineInfo* info) : ChainFilterBase(info) {}

    bool AcceptsChainStart(Edge edge) override
    {
        Graph const& g = centerLineInfo->graph;
        return DistanceOf(g[boost::source(edge, g)].point, SitePointOf(g[edge].site)) > GraphEpsilon;
    }
    bool FilterChain(ChainEdgeList const& chain) override;

    double cosPeakAngle = std::cos(30.0 * 3.141592653589793 / 180.0);
};

namespace
{
// The foot of v on the site of an edge: the point itself, or the nearest point of the segment.
MMPoint2d<double> FootOf(Graph const& g, Vertex v, Edge x)
{
    EdgeInfo const& info = g[x];
    if (info.siteType == SitePoint)
        return SitePointOf(info.site);
    return FootOnSegment(g[v].point, SitePointOf(info.site), SitePointOf(info.site->next));
}
} // namespace

// Sets stop to the number of edges touched and ratio to the share of the last of them to cut. If
// no test ends the loop, stop is the chain's length and ratio stays 1, so the whole chain goes.
bool PeaksFilter::PeaksFilterImpl::FilterChain(ChainEdgeList const& chain)
{
    Graph& g = centerLineInfo->graph;
    if (chain.empty())
        return false;
    std::vector<Edge> const edges(chain.begin(), chain.end());
    double ratio = 1.0;
    std::size_t stop = edges.size();
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        Edge const e = edges[i];
        Vertex const s = boost::source(e, g), t = boost::target(e, g);
        Edge reverse;
        if (!FindReverseEdge(g, e, reverse))
        {
            stop = i; // a piece stored in one direction only: trimming ends before it
            break;
        }
        // Both feet belong to the source vertex: one on the site of the edge, the other on the
        // site of its reverse.
        MMPoint2d<double> const P1 = FootOf(g, s, e);
        MMPoint2d<double> const P2 = FootOf(g, s, reverse);
        MMPoint2d<double> X;
        double const len = DistanceOf(g[s].point, g[t].point);
        // The length test also guards the division below. A crossing 4 units along an edge of
        // length 10 gives ratio 0.4, so the interval from 0 to 0.4 is cut. This comes before the
        // angle test, so an edge that is crossed is cut in part even if its angle is wide.
        if (len > GraphEpsilon && GetSegmentIntersection(X, P1, P2, g[s].point, g[t].point))
        {
            ratio = DistanceOf(g[s].point, X) / len;
            stop = i + 1;
            break;
        }
        // A dot product below the cosine means an angle above the limit. This edge is kept, and
        // with ratio still 1 the one before it is cut in full.
        if (UnitOf(P1 - g[s].point).Dot(UnitOf(P2 - g[s].point)) < cosPeakAngle)
        {
            stop = i;
            break;
        }
    }
    if (stop == 0)
        return false;
    std::size_t const c = stop - 1;
    for (std::size_t i = 0; i < c; ++i)
        RemoveEdgeAndReverse(g, edges[i]);
    CutEdge(g, newEdges, edges[c], Interval{0.0, ratio});
    return true;
}

PeaksFilter::PeaksFilter(CenterLineInfo* info) : FilterBase(info), impl(std::make_unique<PeaksFilterImpl>(info)) {}

PeaksFilter::~PeaksFilter() = default;

void PeaksFilter::SetParams(double angle)
{
    impl->cosPeakAngle = std::cos(angle * 3.141592653589793 / 180.0);
}

bool PeaksFilter::Filter()
{
    return impl->Filter();
}
} // namespace CenterLine2D
