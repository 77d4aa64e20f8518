#pragma once
// The centre-line graph: a directed boost adjacency list whose vertices carry the position and clearance
// radius of a point of the centre line and whose edges carry the input site on their side. Every piece of
// centre line is stored as two opposite directed edges.

#include "math/mathcore/MMPoint2d.h"
#include "triangles/data/topology/M3dBorderContourBase.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/pool/pool.hpp>
#include <boost/pool/singleton_pool.hpp>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <new>

namespace CenterLine2D
{
// Tag of the node pools of the centre-line lists (kept apart from every other pool user).
struct PooledNodeTag
{
};

// Allocator of list nodes from process-wide pools, one per node size (first block of 32 nodes, no maximum,
// never shrunk). The pools take no lock of their own: the centre-line operator holds the process-wide
// centre-line lock for its whole life, and every pooled list lives inside an operator's life.
template <class T> class PooledNodeAllocator
{
public:
    using value_type = T;

    PooledNodeAllocator() noexcept = default;
    template <class U> PooledNodeAllocator(PooledNodeAllocator<U> const&) noexcept {}

    // One node from the pool of its size; arrays (never asked for by lists) from the heap.
    // Throws std::bad_alloc.
    T* allocate(std::size_t n)
    {
        if (n != 1)
            return std::allocator<T>().allocate(n);
        void* p = Pool::malloc();
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n != 1)
            std::allocator<T>().deallocate(p, n);
        else
            Pool::free(p);
    }
    template <class U> bool operator==(PooledNodeAllocator<U> const&) const noexcept { return true; }
    template <class U> bool operator!=(PooledNodeAllocator<U> const&) const noexcept { return false; }

private:
    using Pool = boost::singleton_pool<PooledNodeTag, sizeof(T), boost::default_user_allocator_new_delete,
                                       boost::details::pool::null_mutex, 32, 0>;
};

// A list whose nodes come from the centre-line node pools.
template <class T> using PooledList = std::list<T, PooledNodeAllocator<T>>;
} // namespace CenterLine2D

// Container selector of the centre-line graph: a doubly linked list on pooled nodes, so that descriptors
// stay valid while other vertices and edges come and go.
struct list_pooledS
{
};

namespace boost
{
template <class ValueType> struct container_gen<list_pooledS, ValueType>
{
    using type = CenterLine2D::PooledList<ValueType>;
};
template <> struct parallel_edge_traits<list_pooledS>
{
    using type = allow_parallel_edge_tag;
};
} // namespace boost

// The contour types the operator works on: the mesh core's border templates on 64-bit coordinates.
using CenterLineBorderPoint = M3dBorderPoint<long, void*>;
using CenterLineBorderContour = M3dBorderContour<long, void*, CenterLineBorderPoint>;
using CenterLineBorder = M3dBorder<long, void*, CenterLineBorderContour>;

namespace CenterLine2D
{
// One vertex of the centre-line graph.
struct NodeInfo
{
    MMPoint2d<double> point; // position in input units (the input's integer coordinates as doubles)
    double radius = 0.0;     // clearance: distance to the nearest input site, input units, never negative
    std::uint64_t id = 0;    // dense number in vertex-list order (valid after a renumbering)
};

// The property of one directed edge.
struct EdgeInfo
{
    CenterLineBorderPoint* site = nullptr; // input site on this edge's side: segment start, or the point
    std::int32_t siteType = 0;             // 0 segment, 2 point; 3 and 4 for prolongations
    std::uint64_t id = 0;                  // dense number (valid after a renumbering)
};

using Graph = boost::adjacency_list<list_pooledS, list_pooledS, boost::directedS, NodeInfo, EdgeInfo,
                                    boost::no_property, list_pooledS>;
using Vertex = Graph::vertex_descriptor;
using Edge = Graph::edge_descriptor;

// Site kinds of EdgeInfo::siteType.
constexpr std::int32_t SiteSegment = 0;
constexpr std::int32_t SiteArc = 1;
constexpr std::int32_t SitePoint = 2;
constexpr std::int32_t SiteProlongationOut = 3;
constexpr std::int32_t SiteProlongationBack = 4;

// The graph tolerance (a single-precision value widened to double) and one minus it.
constexpr double GraphEpsilon = 1.6858739115832577e-07;
constexpr double GraphOneMinusEpsilon = 0.9999998314126088;
constexpr double NoDistance = 1.7976931348623157e+308;

// The reverse of s->t: the first out-edge of t whose target is s. False when there is none.
inline bool FindReverseEdge(Graph const& g, Edge e, Edge& reverse)
{
    Vertex const s = boost::source(e, g);
    Vertex const t = boost::target(e, g);
    auto range = boost::out_edges(t, g);
    for (auto it = range.first; it != range.second; ++it)
        if (boost::target(*it, g) == s)
        {
            reverse = *it;
            return true;
        }
    return false;
}

// Deletes e and its reverse edge (when there is one); both EdgeInfo objects are freed.
inline void RemoveEdgeAndReverse(Graph& g, Edge e)
{
    Edge reverse;
    bool const hasReverse = FindReverseEdge(g, e, reverse);
    boost::remove_edge(e, g);
    if (hasReverse)
        boost::remove_edge(reverse, g);
}

// Point of the site of an edge as doubles.
inline MMPoint2d<double> SitePointOf(CenterLineBorderPoint const* p)
{
    return MMPoint2d<double>(static_cast<double>(p->x), static_cast<double>(p->y));
}

// Unit vector of v; a zero vector stays zero.
inline MMPoint2d<double> UnitOf(MMPoint2d<double> v)
{
    double const l = v.LengthPrecise();
    return l > 0.0 ? MMPoint2d<double>(v.x / l, v.y / l) : MMPoint2d<double>();
}

// Distance between two points.
inline double DistanceOf(MMPoint2d<double> const& a, MMPoint2d<double> const& b)
{
    return (a - b).LengthPrecise();
}

// The point of the segment a->b nearest to p (a when the segment has length 0).
inline MMPoint2d<double> FootOnSegment(MMPoint2d<double> const& p, MMPoint2d<double> const& a,
                                       MMPoint2d<double> const& b)
{
    MMPoint2d<double> const u = UnitOf(b - a);
    double const length = (b - a).LengthPrecise();
    double lambda = (p - a).Dot(u);
    lambda = lambda < 0.0 ? 0.0 : (lambda > length ? length : lambda);
    return a + u * lambda;
}
} // namespace CenterLine2D

namespace CenterLine2D
{
// The operator's centre-line data: the graph and the operator's own copy of the input contours, at whose
// points the graph's edges point.
struct CenterLineInfo
{
    using NodeInfo = CenterLine2D::NodeInfo;
    using EdgeInfo = CenterLine2D::EdgeInfo;

    Graph graph;              // the centre-line graph
    CenterLineBorder border;  // copies of the input contours
};
} // namespace CenterLine2D
