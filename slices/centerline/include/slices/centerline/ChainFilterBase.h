#pragma once
// The base of the filters that work chain by chain from the free ends of the centre line, and the graph
// helpers the filters share.

#include "slices/centerline/CenterLineGraph.h"
#include "slices/centerline/FilterBase.h"

#include <boost/property_map/property_map.hpp>

#include <set>
#include <vector>

namespace CenterLine2D
{
// An edge to be added after a filter run.
struct NewEdgeInfo
{
    EdgeInfo info;        // the property the new edge carries
    Vertex source = {};   // vertex the edge leaves
    Vertex target = {};   // vertex the edge enters
};

// Part of an edge as fractions of its length from its source (0) to its target (1).
struct Interval
{
    double from = 0.0;
    double to = 1.0;
};

// Per-vertex working record of the border-connection filter, indexed by the vertex's NodeInfo id.
struct BorderConnectionVertexInfo
{
    double distance = 0.0;                     // path length from the border
    CenterLineBorderContour* contour = nullptr; // outer contour of the vertex's region, or null
    unsigned char state = 0;                   // 0 unvisited, 1 reached (kept), 2 removed
};

// The vertex-info map: BorderConnectionVertexInfo by NodeInfo id.
class BorderConnectionInfoMap
{
public:
    BorderConnectionInfoMap(std::vector<BorderConnectionVertexInfo>& records, Graph const& graph)
        : records(&records), graph(&graph)
    {
    }
    // The record of v (ids at or past the vector's end are the caller's error).
    BorderConnectionVertexInfo& operator[](Vertex v) const { return (*records)[(*graph)[v].id]; }

private:
    std::vector<BorderConnectionVertexInfo>* records;
    Graph const* graph;
};

using ChainEdgeList = PooledList<Edge>;

// A filter that finds the chains of the graph (runs of vertices of two edges) from the free ends and hands
// each to the hooks of the concrete filter.
class ChainFilterBase : public FilterBase
{
public:
    explicit ChainFilterBase(CenterLineInfo* info) : FilterBase(info) {}
    ~ChainFilterBase() override { newEdges.clear(); }

    // Walks every chain from the free ends (the last in graph order first; branch vertices that become
    // free ends next), calls FilterChain on each, and, when a chain changed, adds the queued edges and
    // removes the vertices that lost all their edges. True when the graph changed.
    bool Filter() override;

    // May a chain start with this edge (its source has one edge)?
    virtual bool AcceptsChainStart(Edge edge) = 0;
    // Processes one chain (edges in walking order from the free end); true when it changed the graph.
    virtual bool FilterChain(ChainEdgeList const& chain) = 0;

protected:
    PooledList<NewEdgeInfo> newEdges; // edges queued by CutEdge during the current run
};

// Removes the part [from, to] of edge s->t and of its reverse: vertices of the remaining pieces are added
// at once (copies of the kept end's NodeInfo at the cut points), their edges queued in newEdges. When the
// reverse edge is missing the edge is left alone.
void CutEdge(Graph& graph, PooledList<NewEdgeInfo>& newEdges, Edge edge, Interval const& interval);
// Deletes the edge between from and v and everything reachable from v without passing from; marks the
// emptied vertices removed (state 2) without deleting them.
void RemoveSubTree(Vertex from, Vertex v, Graph& graph, BorderConnectionInfoMap const& info);
// Labels the connected part of v with an outer contour (chosen from v's edges when contour is null, and
// then recorded in contours); false when v is labelled already, has no edge, or no contour is found.
bool SetGraphIndex(Vertex v, Graph& graph, BorderConnectionInfoMap const& info,
                   std::set<CenterLineBorderContour*>& contours, CenterLineBorderContour* contour);
} // namespace CenterLine2D
