#pragma once
// The centre-line (medial-axis) operator of closed integer contours on a segment Voronoi diagram.

#include "slices/centerline/CenterLineGraph.h"
#include "slices/centerline/FilterBase.h"

#include <list>
#include <memory>
#include <mutex>

namespace CenterLine2D
{
class VoronoiKit;
}

// Computes the centre line of a set of closed contours: the contour segments go to a Voronoi kit of the
// operator's own, the medial-axis edges become the centre-line graph (nodes with clearance radius,
// parabolic arcs sampled), and the appended filters prune it in order. An operator holds the process-wide
// centre-line lock from its construction to its destruction, so that operators on several threads run
// one after the other; one thread builds, uses and destroys an operator.
class MOperatorCenterLine2DVroni
{
public:
    using CenterLineInfo = CenterLine2D::CenterLineInfo;
    using NodeInfo = CenterLine2D::NodeInfo;
    using EdgeInfo = CenterLine2D::EdgeInfo;

    // Result codes of SetInput and Operate.
    enum ErrorType : unsigned
    {
        NoError = 0,          // success
        OpenContour = 1,      // SetInput was given a contour that is not closed
        NoInput = 2,          // Operate found no input point
        VoronoiFailed = 3,    // no valid Voronoi diagram (also: crossing or overlapping input, range)
        MedialAxisFailed = 4, // no valid medial axis
        UnsupportedSite = 5   // a medial-axis edge with a site that is neither segment nor point (thrown)
    };

    // Waits for the process-wide centre-line lock (recursive: one thread may hold several operators),
    // then starts with no filter, an empty graph and an empty kit. Throws std::bad_alloc.
    MOperatorCenterLine2DVroni();
    // Deletes the filters, the graph and the contour copies, releases the kit and the lock.
    ~MOperatorCenterLine2DVroni();
    MOperatorCenterLine2DVroni(MOperatorCenterLine2DVroni const&) = delete;
    MOperatorCenterLine2DVroni& operator=(MOperatorCenterLine2DVroni const&) = delete;

    // The graph the filters are built on (owned by the operator).
    CenterLineInfo* GetCenterLineInfo() { return centerLineInfo.get(); }
    CenterLineInfo const* GetCenterLineInfo() const { return centerLineInfo.get(); }

    // Appends a filter built on GetCenterLineInfo(); the operator owns it from then on (null is ignored).
    void AppendFilter(CenterLine2D::FilterBase* filter);
    // Number of appended filters.
    std::size_t GetNumFilters() const { return filters.size(); }
    // The appended filters in order (owned by the operator).
    std::list<CenterLine2D::FilterBase*> const& GetFilters() const { return filters; }

    // Copies a closed contour and hands its segments to the kit: the copies keep the caller's fields but
    // their data pointer is the caller's contour, which must stay alive until the output is read.
    // OpenContour (1) for a contour that is not closed (nothing is done), else NoError.
    unsigned SetInput(CenterLineBorderContour const& contour);
    // SetInput for every contour in order; the last non-zero result, or 0. Open contours are skipped.
    unsigned SetInput(CenterLineBorder const& border);
    // Computes the diagram and the medial axis, builds and numbers the graph and runs the filters (a filter
    // that empties the graph stops the list). Returns NoError, NoInput, VoronoiFailed or MedialAxisFailed;
    // throws ErrorType UnsupportedSite. Exceptions of the filters pass.
    unsigned Operate();
    // Drops the kit's input, the graph and the contour copies; the filters stay.
    void Clear();
    // Deletes every filter; the graph and the kit stay.
    void ClearAllFilters();

    // Appends the centre lines as contours to out: open polylines, closed loops, and closed single-point
    // contours for vertices without edges. Integer coordinates truncated toward zero, null data.
    void GetOutputCenterLine(CenterLineBorder& out) const;
    // Appends one closed contour per traced face of the graph: the polygon between the centre line and
    // the input contour parts it supports (maxBorderWalk and maxBorderDistance bound the border walks).
    void GetSupportedArea(CenterLineBorder& out, unsigned long maxBorderWalk,
                          unsigned long maxBorderDistance) const;

private:
    std::unique_lock<std::recursive_mutex> lock;          // the process-wide centre-line lock
    std::list<CenterLine2D::FilterBase*> filters;         // in append order, owned
    std::unique_ptr<CenterLineInfo> centerLineInfo;       // the graph and the contour copies
    std::unique_ptr<CenterLine2D::VoronoiKit> kit;        // the Voronoi kit of this operator
};

namespace MOperatorCenterLine2DVroniImpl
{
using CenterLine2D::Edge;
using CenterLine2D::Graph;
using Feet = std::pair<MMPoint2d<double>, MMPoint2d<double>>;

// Numbers every directed edge from 0 (vertices in list order, out-edges in list order), then every vertex.
void ReAssignIDs(Graph& graph);
// Appends to contour the points that lead from previousSite to site (see the supported area), then makes
// the current feet and site the previous ones.
void ProcessSegments(CenterLineBorderContour& contour, Feet& previousFeet, CenterLineBorderPoint*& previousSite,
                     Feet const& currentFeet, CenterLineBorderPoint* site, Edge const& edge, Graph const& graph,
                     unsigned long maxBorderWalk, unsigned long maxBorderDistance);
// Appends the edges by which a trace may leave the target of edge (zero-length edges are looked through).
void FillOutEdgeCandidates(CenterLine2D::PooledList<Edge>& candidates, Edge const& edge, Graph const& graph);
} // namespace MOperatorCenterLine2DVroniImpl
