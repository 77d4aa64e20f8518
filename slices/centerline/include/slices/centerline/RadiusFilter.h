#pragma once

#include "slices/centerline/ChainFilterBase.h"

#include <functional>
#include <limits>
#include <vector>

namespace CenterLine2D
{
// Prunes the graph by clearance: removes the parts beyond a threshold radius (above it, or below it),
// cutting edges where the clearance, linear along the edge, crosses the threshold; short removed stretches
// between kept parts at a vertex are restored first.
class RadiusFilter : public FilterBase
{
public:
    enum ERadiusFilterMode : std::int32_t
    {
        RemoveGreater = 0, // remove clearance greater than maxRadius
        RemoveLess = 1     // remove clearance less than maxRadius (any value but 0)
    };

    // Until SetParams nothing is beyond the threshold (the largest radius, mode RemoveGreater).
    explicit RadiusFilter(CenterLineInfo* info) : FilterBase(info) {}
    // maxRadius and restoreLength in input units.
    void SetParams(unsigned long maxRadius, unsigned long restoreLength, ERadiusFilterMode mode);
    bool Filter() override;

private:
    unsigned long maxRadius = std::numeric_limits<unsigned long>::max();
    unsigned long restoreLength = 0;
    ERadiusFilterMode mode = RemoveGreater;
};

// Working record of one directed edge.
struct RemovalInfo
{
    bool marked = false;         // to be removed wholly or in part
    Interval interval;           // the part to remove, fractions from the source
    double distance = NoDistance; // removed length back to the last kept point behind (NoDistance: none)
};

// The record map: RemovalInfo by EdgeInfo id.
class RemovalInfoMap
{
public:
    RemovalInfoMap(std::vector<RemovalInfo>& records, Graph const& graph) : records(&records), graph(&graph) {}
    RemovalInfo& operator[](Edge e) const { return (*records)[(*graph)[e].id]; }

private:
    std::vector<RemovalInfo>* records;
    Graph const* graph;
};

// Marks the edges with an end beyond the threshold (with their intervals); true when one was marked.
template <class Compare>
bool RadiusFilterMarkEdges(RemovalInfoMap& info, Graph const& graph, double threshold, Compare compare);
extern template bool RadiusFilterMarkEdges<std::greater<double>>(RemovalInfoMap&, Graph const&, double,
                                                                 std::greater<double>);
extern template bool RadiusFilterMarkEdges<std::less<double>>(RemovalInfoMap&, Graph const&, double,
                                                              std::less<double>);
// Gives every marked edge the removed length back to the last kept point behind it.
void RadiusFilterPropagateDistances(RemovalInfoMap& info, Graph const& graph);
// Unmarks removed stretches no longer than restoreLength that join kept parts at a vertex.
void RadiusFilterRestoreEdges(RemovalInfoMap& info, Graph const& graph, double restoreLength);
// Cuts the marked parts out (CutEdge), queueing the kept pieces in newEdges; true when it cut an edge.
bool RadiusFilterRemoveMarkedEdges(RemovalInfoMap& info, PooledList<NewEdgeInfo>& newEdges, Graph& graph);
} // namespace CenterLine2D
