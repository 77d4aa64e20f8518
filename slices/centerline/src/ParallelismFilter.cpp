/*
 * Trims chains from their front until the edges that follow are mostly bordered by nearly parallel
 * site segments. FilterChain slides a window of at least minLength over the chain, and WeightOf
 * tells it how much each edge adds and to which side of the comparison. The public class holds the
 * parameters in its Impl, so SetParams has to run before Filter to have an effect on it.
 */
#include "slices/centerline/ParallelismFilter.h"

#include "slices/centerline/ChainFilterBase.h"

#include <cmath>
#include <vector>

namespace CenterLine2D
{
class ParallelismFilter::ParallelismFilterImpl : public ChainFilterBase
{
public:
    explicit ParallelismFilterImpl(CenterLineInfo* info) : ChainFilterBase(info) {}

    bool AcceptsChainStart(Edge) override { return true; }
    bool FilterChain(ChainEdgeList const& chain) override;

    unsigned long minLength = 2000;
    // Kept as a cosine so that a dot product of unit vectors can be compared directly; a smaller
    // angle gives a larger cosine, about 0.866 for 30 degrees.
    double cosMaxAngle = std::cos(30.0 * 3.141592653589793 / 180.0);

private:
    struct Weight
    {
        bool counts = false;
        bool parallel = false;
        double weight = 0.0;
    };
    Weight WeightOf(Edge e) const;
};

ParallelismFilter::ParallelismFilterImpl::Weight ParallelismFilter::ParallelismFilterImpl::WeightOf(Edge e) const
{
    Graph const& g = centerLineInfo->graph;
    Weight w;
    Edge r;
    // Without segments on both sides the edge has counts == false: it sits in the window but adds
    // to none of the sums.
    if (!FindReverseEdge(g, e, r) || g[e].siteType != SiteSegment || g[r].siteType != SiteSegment)
        return w;
    MMPoint2d<double> const a = SitePointOf(g[e].site->next) - SitePointOf(g[e].site);
    // Negated because segments facing each other along the two directions of an edge run opposite
    // ways. Site vectors (10,0) and (-8,0) give a = (10,0) and b = (8,0): dot product 1, weight 8.
    MMPoint2d<double> const b = -(SitePointOf(g[r].site->next) - SitePointOf(g[r].site));
    w.counts = true;
    w.weight = std::min(a.LengthPrecise(), b.LengthPrecise());
    w.parallel = UnitOf(a).Dot(UnitOf(b)) >= cosMaxAngle;
    return w;
}

bool ParallelismFilter::ParallelismFilterImpl::FilterChain(ChainEdgeList const& chain)
{
    Graph& g = centerLineInfo->graph;
    std::vector<Edge> const edges(chain.begin(), chain.end());
    std::vector<Weight> weights(edges.size());
    std::size_t start = 0, cursor = 0;
    double parallel = 0.0, other = 0.0, total = 0.0;
    double const limit = double(minLength);
    bool changed = false;
    for (;;)
    {
        // The window always holds at least one edge.
        while ((total < limit || cursor == start) && cursor < edges.size())
        {
            weights[cursor] = WeightOf(edges[cursor]);
            if (weights[cursor].counts)
            {
                (weights[cursor].parallel ? parallel : other) += weights[cursor].weight;
                total += weights[cursor].weight;
            }
            ++cursor;
        }
        if (start >= edges.size())
            return changed;
        // The window can stay short only when the edges have run out, so what is left is too short
        // to be judged and goes entirely. Edges before start are already removed.
        if (total < limit)
        {
            for (std::size_t i = start; i < edges.size(); ++i)
                RemoveEdgeAndReverse(g, edges[i]);
            return true;
        }
        // A tie does not stop the trimming. With a limit of 2000 and weights 1200 other, 500 and
        // 400 parallel, 900 loses to 1200, so the first edge goes and the window refills from a
        // total of 900.
        if (parallel > other)
            return changed;
        if (weights[start].counts)
        {
            (weights[start].parallel ? parallel : other) -= weights[start].weight;
            total -= weights[start].weight;
        }
        RemoveEdgeAndReverse(g, edges[start]);
        ++start;
        changed = true;
    }
}

ParallelismFilter::ParallelismFilter(CenterLineInfo* info)
    : FilterBase(info), impl(std::make_unique<ParallelismFilterImpl>(info))
{
}

ParallelismFilter::~ParallelismFilter() = default;

void ParallelismFilter::SetParams(unsigned long minLength, double maxAngle)
{
    impl->minLength = minLength;
    impl->cosMaxAngle = std::cos(maxAngle * 3.141592653589793 / 180.0);
}

bool ParallelismFilter::Filter()
{
    return impl->Filter();
}
} // namespace CenterLine2D
