/*
 * Walks the free branches of the graph and passes each one as a chain of edges to the derived
 * filter's FilterChain, going on past a junction once filtering has turned it into a free end.
 * Pieces to keep are queued in newEdges and join the graph only after the last chain, so no chain
 * of the same run walks over them. The helpers below cut one edge, remove a whole branch, and
 * label connected parts with their contour.
 */
#include "slices/centerline/ChainFilterBase.h"

#include <deque>
#include <vector>

namespace CenterLine2D
{
bool ChainFilterBase::Filter()
{
    // Records left from an earlier run refer to vertices of the graph as it was then.
    newEdges.clear();
    Graph& g = centerLineInfo->graph;
    std::size_t const n = boost::num_vertices(g);
    // Degrees before filtering, indexed by vertex id, so the ids must run from 0 without gaps, as
    // ReAssignIDs leaves them.
    std::vector<std::size_t> initialDegree(n, 0);
    auto vertices = boost::vertices(g);
    for (auto v = vertices.first; v != vertices.second; ++v)
        if (g[*v].id < n)
            initialDegree[g[*v].id] = boost::out_degree(*v, g);
    auto initial = [&](Vertex v) { return g[v].id < n ? initialDegree[g[v].id] : 0; };

    PooledList<Vertex> starts;
    for (auto v = vertices.first; v != vertices.second; ++v)
    {
        auto out = boost::out_edges(*v, g);
        for (auto e = out.first; e != out.second; ++e)
            if (initial(*v) == 1 && AcceptsChainStart(*e))
                starts.push_back(*v);
    }
    bool changed = false;
    ChainEdgeList chain;
    while (!starts.empty())
    {
        Vertex const u = starts.back();
        starts.pop_back();
        // A chain started at the other end may already have removed this branch.
        if (boost::out_degree(u, g) == 0)
            continue;
        chain.push_back(*boost::out_edges(u, g).first);
        Vertex c = boost::target(chain.back(), g);
        // Both degrees must be 2, so a chain also stops at a former junction that has lost a
        // branch.
        while (initial(c) == 2 && boost::out_degree(c, g) == 2 && c != u)
        {
            auto out = boost::out_edges(c, g);
            Edge next = *out.first;
            Edge reverse;
            // Comparing the addresses of the edge records identifies the stored edge itself, so
            // two edges to the same neighbour are not confused.
            if (FindReverseEdge(g, chain.back(), reverse) && &g[next] == &g[reverse])
                next = *std::next(out.first);
            chain.push_back(next);
            c = boost::target(next, g);
        }
        std::size_t const degreeBefore = boost::out_degree(c, g);
        bool const r = FilterChain(chain);
        // A junction of three passes here when its second branch goes: the degree falls 3, 2, 1.
        // Original free ends are excluded because they were queued at the start.
        if (degreeBefore != 1 && initial(c) != 1 && boost::out_degree(c, g) == 1 &&
            AcceptsChainStart(*boost::out_edges(c, g).first))
            starts.push_back(c);
        changed = changed || r;
        chain.clear();
    }
    if (changed)
    {
        // Adding the queued pieces comes before the search for emptied vertices; a vertex whose
        // only edge was cut would otherwise look empty and be erased.
        for (NewEdgeInfo const& record : newEdges)
            boost::add_edge(record.source, record.target, record.info, g);
        std::vector<Vertex> emptied;
        auto all = boost::vertices(g);
        // Vertices that had no edges from the beginning are kept on purpose.
        for (auto v = all.first; v != all.second; ++v)
            if (boost::out_degree(*v, g) == 0 && g[*v].id < n && initialDegree[g[*v].id] != 0)
                emptied.push_back(*v);
        for (Vertex v : emptied)
            boost::remove_vertex(v, g);
    }
    return changed;
}

// Removes the part of an edge between two fractions measured from its source, in both directions.
// On an edge from 0 to 10, the interval 0.3 to 0.6 queues the pieces 0 to 3 and 6 to 10; the
// interval 0 to 1 queues none. End pieces shorter than GraphEpsilon, as a fraction, are dropped.
void CutEdge(Graph& graph, PooledList<NewEdgeInfo>& newEdges, Edge edge, Interval const& interval)
{
    Edge reverse;
    if (!FindReverseEdge(graph, edge, reverse))
        return; // a piece stored in one direction only: nothing sound can be cut
    Vertex const s = boost::source(edge, graph), t = boost::target(edge, graph);
    MMPoint2d<double> const d = graph[t].point - graph[s].point;
    // Each direction has its own border site, so both records are copied before the edges go.
    EdgeInfo const forward = graph[edge];
    EdgeInfo const backward = graph[reverse];
    if (interval.from >= GraphEpsilon)
    {
        // The copy also takes the id of s, which holds until the ids are assigned anew.
        NodeInfo info = graph[s];
        info.point = graph[s].point + d * interval.from;
        Vertex const a = boost::add_vertex(info, graph);
        newEdges.push_back(NewEdgeInfo{forward, s, a});
        newEdges.push_back(NewEdgeInfo{backward, a, s});
    }
    if (interval.to <= GraphOneMinusEpsilon)
    {
        NodeInfo info = graph[t];
        info.point = graph[s].point + d * interval.to;
        Vertex const b = boost::add_vertex(info, graph);
        newEdges.push_back(NewEdgeInfo{forward, b, t});
        newEdges.push_back(NewEdgeInfo{backward, t, b});
    }
    boost::remove_edge(edge, graph);
    boost::remove_edge(reverse, graph);
}

// Empties v and everything beyond it, seen from the vertex `from`, recursing one level per vertex.
// The branch must not lead back to `from` by another way, or the removal would spread through it.
// Vertices are only marked, and the caller erases them.
void RemoveSubTree(Vertex from, Vertex v, Graph& graph, BorderConnectionInfoMap const& info)
{
    while (boost::out_degree(v, graph) > 0)
    {
        Edge const first = *boost::out_edges(v, graph).first;
        Vertex const w = boost::target(first, graph);
        if (w != from)
        {
            RemoveSubTree(v, w, graph, info);
            continue;
        }
        RemoveEdgeAndReverse(graph, first);
    }
    info[v].state = 2;
    if (boost::out_degree(from, graph) == 0)
        info[from].state = 2;
}

// Labels the connected part around v with a contour and returns false if it has a label already, v
// has no edges or no contour is found.
bool SetGraphIndex(Vertex v, Graph& graph, BorderConnectionInfoMap const& info,
                   std::set<CenterLineBorderContour*>& contours, CenterLineBorderContour* contour)
{
    if (info[v].contour != nullptr || boost::out_degree(v, graph) == 0)
        return false;
    bool chosen = false;
    if (contour == nullptr)
    {
        auto out = boost::out_edges(v, graph);
        for (auto e = out.first; e != out.second; ++e)
        {
            // SetInput stored the caller's contour in the site's data. The first outer contour on
            // either side wins; without one, the value read last is used unless it is null.
            contour = static_cast<CenterLineBorderContour*>(graph[*e].site->data);
            if (contour != nullptr && contour->IsOuter())
                break;
            Edge reverse;
            contour = FindReverseEdge(graph, *e, reverse)
                          ? static_cast<CenterLineBorderContour*>(graph[reverse].site->data)
                          : nullptr;
            if (contour != nullptr && contour->IsOuter())
                break;
        }
        if (contour == nullptr)
            return false;
        chosen = true;
    }
    if (chosen)
        contours.insert(contour);
    std::deque<Vertex> queue{v};
    while (!queue.empty())
    {
        Vertex const x = queue.front();
        queue.pop_front();
        // A vertex can be queued by several neighbours before its turn comes.
        if (info[x].contour != nullptr)
            continue;
        info[x].contour = contour;
        auto out = boost::out_edges(x, graph);
        for (auto e = out.first; e != out.second; ++e)
            if (info[boost::target(*e, graph)].contour == nullptr)
                queue.push_back(boost::target(*e, graph));
    }
    return true;
}
} // namespace CenterLine2D
