/*
 * Removes the parts of the graph whose radius lies beyond a threshold, but keeps short removed
 * stretches that would leave gaps. Filter runs four steps that share one RemovalInfoMap and depend
 * on their order: marking sets intervals, propagation turns them into distances, restoring clears
 * marks by those distances, and removal cuts what is still marked. The remaining pieces are then
 * added as edges, and isolated vertices beyond the threshold are dropped. Both directions of an
 * edge are marked and cleared together, while distances are kept per direction.
 */
#include "slices/centerline/RadiusFilter.h"

#include <algorithm>

namespace CenterLine2D
{
namespace
{
// The out-edge of c that does not lead back over `back` (by EdgeInfo); c has two out-edges.
Edge Onwards(Graph const& g, Vertex c, Edge const& back)
{
    // Comparing the addresses of the edge records identifies the edge itself, so two edges to the
    // same neighbour are still told apart.
    auto out = boost::out_edges(c, g);
    return &g[*out.first] == &g[back] ? *std::next(out.first) : *out.first;
}

// Walks from v away from w over vertices of two edges; returns the end vertex and its neighbour towards v.
// A closed loop ends at the walk's own start.
void WalkToEnd(Graph const& g, Vertex start, Vertex away, Vertex& end, Vertex& neighbour)
{
    // On a path A-1-2-B, starting at 1 and away from 2 gives end A and neighbour 1. If start does
    // not have exactly two out-edges, the walk ends at once with end = start and neighbour = away.
    Vertex prev = away, cur = start;
    while (boost::out_degree(cur, g) == 2)
    {
        auto out = boost::out_edges(cur, g);
        Vertex next = boost::target(*out.first, g);
        if (next == prev)
            next = boost::target(*std::next(out.first), g);
        prev = cur;
        cur = next;
        if (cur == start)
        {
            // A loop of vertices of two edges: the edge is a chain of its own.
            end = start;
            neighbour = away;
            return;
        }
    }
    end = cur;
    neighbour = prev;
}

bool FindEdge(Graph const& g, Vertex from, Vertex to, Edge& out)
{
    // Takes the first edge that leads to the target; out is left untouched if there is none.
    auto range = boost::out_edges(from, g);
    for (auto e = range.first; e != range.second; ++e)
        if (boost::target(*e, g) == to)
        {
            out = *e;
            return true;
        }
    return false;
}
} // namespace

void RadiusFilter::SetParams(unsigned long radius, unsigned long restore, ERadiusFilterMode m)
{
    maxRadius = radius;
    restoreLength = restore;
    mode = m;
}

// Marks the part of each edge whose radius is beyond T, where c(r, T) means beyond: std::greater
// marks wide places, std::less narrow ones. A radius equal to T is not beyond. The result tells
// whether anything was marked.
template <class Compare>
bool RadiusFilterMarkEdges(RemovalInfoMap& info, Graph const& g, double T, Compare c)
{
    bool marked = false;
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto out = boost::out_edges(*v, g);
        for (auto e = out.first; e != out.second; ++e)
        {
            Vertex const s = boost::source(*e, g), t = boost::target(*e, g);
            double const rs = g[s].radius, rt = g[t].radius;
            if (!c(rs, T) && !c(rt, T))
                continue;
            Edge reverse;
            if (!FindReverseEdge(g, *e, reverse))
                continue; // a piece stored in one direction only is left alone
            // The pair was already handled when its other direction came up.
            if (info[*e].marked || info[reverse].marked)
                continue;
            // True when one end is strictly inside the threshold and the other beyond it.
            // Otherwise the interval in the record is left as it is, also when one end is exactly
            // at T.
            if (c(T, rs) || c(T, rt))
            {
                // The radius is taken as linear along the edge, and tau is where it reaches T. The
                // ends lie on different sides of T, so rt - rs is not zero. Radii 10 and 30 with T
                // = 15 and std::greater give tau = 0.25: forward is 0.25 to 1, and backward,
                // measured from the other end, 0 to 0.75.
                double const tau = std::clamp((T - rs) / (rt - rs), 0.0, 1.0);
                Interval forward, backward;
                if (!c(rs, T))
                {
                    forward = Interval{tau, 1.0};
                    backward = Interval{0.0, 1.0 - tau};
                }
                else
                {
                    forward = Interval{0.0, tau};
                    backward = Interval{1.0 - tau, 1.0};
                }
                // A sliver this short is not worth a cut; the edge stays unmarked in both
                // directions.
                if (forward.to - forward.from <= GraphEpsilon)
                    continue;
                info[*e].interval = forward;
                info[reverse].interval = backward;
            }
            info[*e].marked = true;
            info[reverse].marked = true;
            marked = true;
        }
    }
    return marked;
}

// The template's body is in this source file, so these instantiations make both comparators
// available to other translation units.
template bool RadiusFilterMarkEdges<std::greater<double>>(RemovalInfoMap&, Graph const&, double,
                                                          std::greater<double>);
template bool RadiusFilterMarkEdges<std::less<double>>(RemovalInfoMap&, Graph const&, double, std::less<double>);

// Gives marked edges the marked length between the last kept point behind them and their own end,
// or the end of their marked part. Whole chains are walked in both directions, since the value
// depends on the direction. Edge ids index visited, so they must be below the sum of all
// out-degrees.
void RadiusFilterPropagateDistances(RemovalInfoMap& info, Graph const& g)
{
    std::size_t edgeCount = 0;
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        edgeCount += boost::out_degree(*v, g);
    std::vector<bool> visited(edgeCount, false);
    std::vector<Edge> walk;
    auto handleWalk = [&]() {
        // NoDistance means that nothing kept has been met yet on this walk, so a marked run at the
        // very beginning of a chain gets no distance.
        double d = NoDistance;
        for (Edge const& x : walk)
        {
            visited[g[x].id] = true;
            RemovalInfo& r = info[x];
            if (!r.marked)
            {
                d = 0.0;
                continue;
            }
            // The interval holds fractions of the edge, so its width times the edge's length is
            // the marked length.
            double const L = (r.interval.to - r.interval.from) *
                             DistanceOf(g[boost::source(x, g)].point, g[boost::target(x, g)].point);
            bool const starts = r.interval.from <= GraphEpsilon;
            bool const ends = r.interval.to >= GraphOneMinusEpsilon;
            // Marked from end to end, the edge prolongs the run. After an unmarked edge, a full
            // edge of length 20 gets 20, and a following edge of length 10 marked from 0 to 0.5
            // gets 25 and closes the run.
            if (starts && ends)
            {
                if (d != NoDistance)
                {
                    d += L;
                    r.distance = d;
                }
            }
            else if (ends)
            {
                r.distance = L;
                d = L;
            }
            else if (starts)
            {
                if (d != NoDistance)
                    r.distance = d + L;
                d = 0.0;
            }
            else
            {
                r.distance = 0.0;
                d = 0.0;
            }
        }
    };
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto out = boost::out_edges(*v, g);
        for (auto e = out.first; e != out.second; ++e)
        {
            // One walk covers the whole chain, so its other edges are skipped when their turn
            // comes.
            if (!info[*e].marked || visited[g[*e].id])
                continue;
            Vertex const s = boost::source(*e, g), t = boost::target(*e, g);
            Vertex A, Aprime, B, Bprime;
            WalkToEnd(g, s, t, A, Aprime);
            WalkToEnd(g, t, s, B, Bprime);
            // A single edge between two junctions also gives A == s and B == t. Only the
            // out-degrees of 2 show that the walks came round a loop.
            if (A == s && Aprime == t && B == t && Bprime == s && boost::out_degree(s, g) == 2 &&
                boost::out_degree(t, g) == 2)
            {
                // A closed loop: the edge pair alone.
                walk.assign(1, *e);
                handleWalk();
                Edge reverse;
                if (FindReverseEdge(g, *e, reverse))
                {
                    walk.assign(1, reverse);
                    handleWalk();
                }
                continue;
            }
            // From A to B and from B to A.
            for (int direction = 0; direction < 2; ++direction)
            {
                Vertex const from = direction == 0 ? A : B;
                Vertex const firstTo = direction == 0 ? Aprime : Bprime;
                Vertex const to = direction == 0 ? B : A;
                walk.clear();
                Edge x;
                if (!FindEdge(g, from, firstTo, x))
                    continue;
                walk.push_back(x);
                // Stops at the far end or at a vertex that does not have two out-edges. The size
                // check bounds the walk if it never meets either.
                while (boost::target(x, g) != to && boost::out_degree(boost::target(x, g), g) == 2)
                {
                    Edge back;
                    if (!FindReverseEdge(g, x, back))
                        break;
                    x = Onwards(g, boost::target(x, g), back);
                    walk.push_back(x);
                    if (walk.size() > edgeCount)
                        break;
                }
                handleWalk();
            }
        }
    }
}

// Unmarks runs of at most R that join kept parts. The edge arriving at a vertex holds the marked
// length back to the nearest kept point in that direction, which is why the reverse of each
// out-edge is read here.
void RadiusFilterRestoreEdges(RemovalInfoMap& info, Graph const& g, double R)
{
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        if (boost::out_degree(*v, g) == 0)
            continue;
        int count = 0;
        bool shortGap = false;
        auto out = boost::out_edges(*v, g);
        for (auto e = out.first; e != out.second; ++e)
        {
            Edge reverse;
            if (!FindReverseEdge(g, *e, reverse))
                continue;
            // Counts the directions that lead to something kept, either at once or across a run of
            // at most R. With R = 25, one unmarked edge and a run of 20 make a count of 2, and the
            // run is restored.
            if (!info[reverse].marked)
                ++count;
            else if (info[reverse].distance <= R)
            {
                ++count;
                shortGap = true;
            }
        }
        // With fewer than two such directions there is nothing to connect, and without a short run
        // nothing to unmark. Each run is compared with R on its own; runs on two sides of the
        // vertex are not summed.
        if (count < 2 || !shortGap)
            continue;
        for (auto e = out.first; e != out.second; ++e)
        {
            Edge reverse;
            if (!info[*e].marked || !FindReverseEdge(g, *e, reverse) || !(info[reverse].distance <= R))
                continue;
            // Follows the run away from the vertex and unmarks it up to a junction, a kept edge or
            // the starting vertex. Vertices visited later see these edges as kept, while the
            // distances are not recomputed.
            Edge x = *e;
            info[x].marked = false;
            info[reverse].marked = false;
            std::size_t steps = 0;
            for (;;)
            {
                Vertex const c = boost::target(x, g);
                if (boost::out_degree(c, g) != 2 || c == *v)
                    break;
                Edge back;
                if (!FindReverseEdge(g, x, back))
                    break;
                Edge const next = Onwards(g, c, back);
                Edge nextReverse;
                if (!info[next].marked || !FindReverseEdge(g, next, nextReverse))
                    break;
                info[next].marked = false;
                info[nextReverse].marked = false;
                x = next;
                if (++steps > boost::num_vertices(g))
                    break;
            }
        }
    }
}

bool RadiusFilterRemoveMarkedEdges(RemovalInfoMap& info, PooledList<NewEdgeInfo>& newEdges, Graph& g)
{
    // Collect first: cutting frees the edges and their records' ids stay as they were.
    struct Cut
    {
        Edge edge;
        Interval interval;
    };
    std::vector<Cut> cuts;
    std::vector<EdgeInfo const*> gone;
    auto vertices = boost::vertices(g);
    std::size_t edgeCount = 0;
    for (auto v = vertices.first; v != vertices.second; ++v)
        edgeCount += boost::out_degree(*v, g);
    // Indexed by edge id. An edge and its reverse describe the same piece, so one cut is recorded
    // for both.
    std::vector<bool> taken(edgeCount, false);
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto out = boost::out_edges(*v, g);
        for (auto e = out.first; e != out.second; ++e)
        {
            RemovalInfo const& r = info[*e];
            // Empty and very short intervals are passed over even if they are marked.
            if (taken[g[*e].id] || !r.marked || !(r.interval.from < r.interval.to) ||
                !(r.interval.to - r.interval.from > GraphEpsilon))
                continue;
            Edge reverse;
            if (!FindReverseEdge(g, *e, reverse))
                continue;
            taken[g[*e].id] = true;
            taken[g[reverse].id] = true;
            cuts.push_back(Cut{*e, r.interval});
        }
    }
    for (Cut const& cut : cuts)
        CutEdge(g, newEdges, cut.edge, cut.interval);
    return !cuts.empty();
}

bool RadiusFilter::Filter()
{
    Graph& g = centerLineInfo->graph;
    std::size_t edgeCount = 0;
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        edgeCount += boost::out_degree(*v, g);
    // One record for each directed edge, hence the sum of out-degrees.
    std::vector<RemovalInfo> records(edgeCount);
    RemovalInfoMap info(records, g);
    double const threshold = double(maxRadius);
    bool const marked = mode == RemoveGreater
                            ? RadiusFilterMarkEdges(info, g, threshold, std::greater<double>())
                            : RadiusFilterMarkEdges(info, g, threshold, std::less<double>());
    // Returning here also leaves isolated vertices beyond the threshold in place; they are removed
    // only in a run that marked something.
    if (!marked)
        return false;
    RadiusFilterPropagateDistances(info, g);
    RadiusFilterRestoreEdges(info, g, double(restoreLength));
    PooledList<NewEdgeInfo> newEdges;
    bool result = RadiusFilterRemoveMarkedEdges(info, newEdges, g);
    // The pieces left over by the cuts enter the graph only now, before the search for isolated
    // vertices, so the ends of a kept piece are not mistaken for isolated ones.
    for (NewEdgeInfo const& record : newEdges)
        boost::add_edge(record.source, record.target, record.info, g);
    // Gathered first because removing a vertex during the loop would invalidate the iterator
    // standing on it.
    std::vector<Vertex> removed;
    auto all = boost::vertices(g);
    for (auto v = all.first; v != all.second; ++v)
    {
        double const r = g[*v].radius;
        bool const beyond = mode == RemoveGreater ? r > threshold : r < threshold;
        if (boost::out_degree(*v, g) == 0 && beyond)
            removed.push_back(*v);
    }
    for (Vertex v : removed)
        boost::remove_vertex(v, g);
    return result || !removed.empty();
}
} // namespace CenterLine2D
