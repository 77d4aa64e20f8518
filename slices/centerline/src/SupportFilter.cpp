/*
 * Removes edges from the front of a chain while they are long compared with the border they
 * project onto. FilterChain adds up the projections on both sides of an edge and stops at the
 * first edge whose length-to-support ratio is within maxRatio, leaving the rest of the chain
 * alone.
 */
#include "slices/centerline/SupportFilter.h"

#include "slices/centerline/ChainFilterBase.h"

#include <limits>

namespace CenterLine2D
{
class SupportFilter::SupportFilterImpl : public ChainFilterBase
{
public:
    explicit SupportFilterImpl(CenterLineInfo* info) : ChainFilterBase(info) {}
    bool AcceptsChainStart(Edge) override { return true; }
    bool FilterChain(ChainEdgeList const& chain) override;

    // With infinity every finite ratio passes, so only edges with practically no support are
    // removed.
    double maxRatio = std::numeric_limits<double>::infinity();
};

bool SupportFilter::SupportFilterImpl::FilterChain(ChainEdgeList const& chain)
{
    Graph& g = centerLineInfo->graph;
    bool changed = false;
    std::vector<Edge> const edges(chain.begin(), chain.end());
    for (Edge const& e : edges)
    {
        Vertex const s = boost::source(e, g), t = boost::target(e, g);
        Edge r;
        if (!FindReverseEdge(g, e, r))
            return changed; // a piece stored in one direction only ends the trimming
        double support = 0.0;
        // Length of the stretch between the feet of both vertices on the segment. Point sites are
        // skipped below and add nothing.
        auto project = [&](EdgeInfo const& info, Vertex a, Vertex b) {
            MMPoint2d<double> const A = SitePointOf(info.site), B = SitePointOf(info.site->next);
            return DistanceOf(FootOnSegment(g[a].point, A, B), FootOnSegment(g[b].point, A, B));
        };
        if (g[e].siteType != SitePoint)
            support += project(g[e], s, t);
        if (g[r].siteType != SitePoint)
            support += project(g[r], t, s);
        // The first condition guards the division. Length 10 over supports 3 + 2 gives 2: kept
        // with maxRatio 2, removed with 1.5.
        if (support >= GraphEpsilon && DistanceOf(g[s].point, g[t].point) / support <= maxRatio)
            return changed;
        // Both directions go together, so that no half of the pair stays behind.
        boost::remove_edge(e, g);
        boost::remove_edge(r, g);
        changed = true;
    }
    return changed;
}

SupportFilter::SupportFilter(CenterLineInfo* info) : FilterBase(info), impl(std::make_unique<SupportFilterImpl>(info))
{
}

SupportFilter::~SupportFilter() = default;

void SupportFilter::SetParams(double maxRatio)
{
    impl->maxRatio = maxRatio;
}

bool SupportFilter::Filter()
{
    return impl->Filter();
}
} // namespace CenterLine2D
