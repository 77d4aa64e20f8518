#pragma once

#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;
class MMTransform;

namespace TrevSDK::AM::Slicer::Detail
{
// Coordinates of a vertex as the slicers read them (internal units).
struct VertexXYZ
{
    std::int64_t x, y, z;
};

// The triangles of a mesh in the order in which a sweep up its vertex sequence first meets them in the
// vertices' neighbour arrays, taken once with the sequence, so that a triangle sweep over it need not
// visit the triangles of every vertex it passes: the triangle of each rank, the position of its last
// listing, and for every position the number of triangles first listed before it. Taken only where
// several threads may take them, and not usable when some triangle is listed more than three times; the
// sweep then counts listings as it passes them.
struct TriangleArrivals
{
    // The last position of a triangle listed fewer than three times: it stays active once met.
    static constexpr std::uint32_t kStays = 0xffffffffu;
    std::vector<MStlTriangle const*> triangles; // by rank
    std::vector<std::uint32_t> last;            // by rank: the position of the last listing, or kStays
    std::vector<std::uint32_t> before;          // by position, one more than the positions
    unsigned long indexBound = 0;               // above the mask index of every triangle ranked
    bool usable = false;
};

// The vertices of a standard mesh in point-list order (the list is kept sorted by z), taken into a flat
// array with their z when the sweep starts, so that the sweep does not chase the list's links, with
// the order of their triangles' arrivals.
struct PointListSequence
{
    using Position = std::size_t;
    struct Entry
    {
        std::int64_t z;
        MStlPoint const* point;
    };
    MStlBase const* mesh = nullptr;
    std::vector<Entry> entries;
    TriangleArrivals arrivals;
    // Takes the mesh's points (none without a mesh) and the arrivals of its triangles.
    void Collect();
    // Takes the arrivals of the triangles listed by the points taken (none without a mesh).
    void TakeArrivals();
    Position Begin() const { return 0; }
    bool AtEnd(Position p) const { return p >= entries.size(); }
    MStlPoint const* Point(Position p) const { return entries[p].point; }
    std::int64_t Z(Position p) const { return entries[p].z; }
    static void Next(Position& p) { ++p; }
};

// The active set of one element kind E (triangles: 3 vertices, graph edges: 2) over a z range that moves
// upward: a 4-bit counter per element in a mask of the mesh counts how many of its vertices the lower and
// the upper bound have passed. Elements enter the active list when the upper bound reaches one of their
// vertices and leave it once the lower bound has passed all of them. A lower upper bound restarts.
// Seq walks the vertices in ascending z (Begin, AtEnd, Point, Z, Next). Triangles over a point-list
// sequence with usable arrivals take the same list from them: the elements met are a run of ranks, and
// an element has left once the lower bound is past its last listing; no counter mask is made then, and
// counters of the sweep's own are counted only if a lower bound above the upper one is asked for.
template <class E, int Vertices, class Seq> class SweepState
{
public:
    using Position = typename Seq::Position;

    // Creates the counter mask on the mesh (none for a null mesh) and puts the sweep at the start.
    SweepState(MStlBase* mesh, Seq const* sequence);
    ~SweepState() = default;
    SweepState(SweepState const&) = delete;
    SweepState& operator=(SweepState const&) = delete;

    // Both positions at the first vertex, both last bounds at 2147483647, active index 0.
    void Init();
    // Brings the active list to the elements with a vertex at or below zmax and one at or above zmin.
    void UpdateRange(std::int64_t zmin, std::int64_t zmax);
    // The elements active after the last update, in order of first arrival.
    std::vector<E const*> const& GetActive() const { return m_lists[m_active]; }
    // Forgets the mesh and deletes the counter mask (the mesh is being destroyed); updates then leave
    // both lists empty.
    void DetachMesh();

private:
    void _Reach(MStlPoint const* point);
    void _Sweep(Position& position, std::int64_t bound, bool inclusive);
    void _ResetCounters();
    // The arrivals of the sequence when they apply to E and are usable, else null.
    TriangleArrivals const* _Arrivals() const;
    void _UpdateFromArrivals(std::int64_t zmin, std::int64_t zmax);
    // Leaves the arrivals: the counters become the listings passed by both bounds.
    void _CountPassed();
    // Own counters, all 0, for every ranked triangle when there is no counter mask.
    void _EnsureCounters();
    unsigned char _Count(unsigned long index) const
    {
        return m_counters ? m_counters->Get(index) : m_ownCounters[index];
    }
    void _SetCount(unsigned long index, unsigned char c)
    {
        if (m_counters)
            m_counters->Set(index, c);
        else
            m_ownCounters[index] = static_cast<unsigned char>(c & 15);
    }

    MStlBase* m_mesh;
    Seq const* m_sequence;
    std::vector<E const*> m_lists[2];
    std::vector<unsigned long> m_indices[2]; // the mask index of every listed element
    std::size_t m_active = 0;
    Position m_lower{};
    Position m_upper{};
    std::int64_t m_lastLower = 2147483647;
    std::int64_t m_lastUpper = 2147483647;
    std::unique_ptr<MDataMaskBits<E>> m_counters;
    TriangleArrivals const* m_arrivals = nullptr; // the listed elements' ranks stand in m_indices then
    std::vector<unsigned char> m_ownCounters;     // by mask index, in place of the mask after the arrivals
};

// The vertices of a transformed mesh in the order of the source's sorted list.
template <class SortedVertex> struct SortedSequence
{
    using Position = std::size_t;
    std::vector<SortedVertex> const* sorted = nullptr;
    Position Begin() const { return 0; }
    bool AtEnd(Position p) const { return p >= sorted->size(); }
    MStlPoint const* Point(Position p) const { return (*sorted)[p].point; }
    std::int64_t Z(Position p) const { return (*sorted)[p].z; }
    static void Next(Position& p) { ++p; }
};
} // namespace TrevSDK::AM::Slicer::Detail

// The slice source base over a mesh in standard storage.
class MSliceSourceStlStandard : public ITemplateSliceArgument
{
public:
    explicit MSliceSourceStlStandard(MStlBase const* mesh) : m_mesh(mesh) {}
    MStlBase const* GetMesh() const { return m_mesh; }

protected:
    MStlBase const* m_mesh;
};

// The z-sorted source of a mesh in standard storage on the mesh's own coordinates; it relies on the
// mesh's point list being ordered by z (the default sort mode). After the mesh's destruction event it
// acts as a source without a mesh.
class MSliceSourceStlStandardZOptimized : public MSliceSourceStlStandard, public MStlCallback
{
public:
    using StateTriangles = TrevSDK::AM::Slicer::Detail::SweepState<MStlTriangle, 3,
                                                                  TrevSDK::AM::Slicer::Detail::PointListSequence>;
    using StateEdges = TrevSDK::AM::Slicer::Detail::SweepState<MStlGraphEdge, 2,
                                                              TrevSDK::AM::Slicer::Detail::PointListSequence>;

    explicit MSliceSourceStlStandardZOptimized(MStlBase const* mesh);
    // A source of the other's mesh that reads the other's vertex sequence (taken once, shared, not
    // changed by slicing) with sweeps of its own, so that both can cut at the same time on two threads.
    // Made on the thread that owns the mesh: the sweeps register their masks with it.
    explicit MSliceSourceStlStandardZOptimized(MSliceSourceStlStandardZOptimized const& other);
    ~MSliceSourceStlStandardZOptimized() override;

    // Both sweeps back to the start (the vertices are taken again); the destruction event is enabled
    // again.
    void Init();
    void UpdateTriangles(std::int64_t zmin, std::int64_t zmax) { m_triangles.UpdateRange(zmin, zmax); }
    void UpdateEdges(std::int64_t zmin, std::int64_t zmax) { m_edges.UpdateRange(zmin, zmax); }
    std::vector<MStlTriangle const*> const& GetActiveTriangles() const { return m_triangles.GetActive(); }
    std::vector<MStlGraphEdge const*> const& GetActiveEdges() const { return m_edges.GetActive(); }

    // The coordinates the slicers cut: the point's own.
    TrevSDK::AM::Slicer::Detail::VertexXYZ GetVertex(MStlPoint const* p) const
    {
        return {p->GetX(), p->GetY(), p->GetZ()};
    }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    std::shared_ptr<TrevSDK::AM::Slicer::Detail::PointListSequence> m_sequence;
    StateTriangles m_triangles;
    StateEdges m_edges;
};

// The z-sorted source of a mesh in standard storage under a transformation: every vertex is transformed
// once (as a point, truncated toward zero) into a mask of the mesh, and the vertices are sorted by their
// transformed z (then point-list order). After the mesh's destruction event it acts as a source without
// a mesh.
class MSliceSourceStlStandardTransformedZOptimized : public MSliceSourceStlStandard, public MStlCallback
{
public:
    struct Vertex
    {
        std::int64_t x = 0, y = 0, z = 0;
    };
    struct SortedVertex
    {
        std::int64_t z = 0;
        std::uint64_t sequence = 0;
        MStlPoint const* point = nullptr;
        bool operator<(SortedVertex const& o) const;
    };
    using Sequence = TrevSDK::AM::Slicer::Detail::SortedSequence<SortedVertex>;
    using StateTriangles = TrevSDK::AM::Slicer::Detail::SweepState<MStlTriangle, 3, Sequence>;
    using StateEdges = TrevSDK::AM::Slicer::Detail::SweepState<MStlGraphEdge, 2, Sequence>;

    // Transforms and sorts at once; the transformation is not owned and read only here. Throws what the
    // transformation throws for a point it cannot map.
    MSliceSourceStlStandardTransformedZOptimized(MStlBase const* mesh, MMTransform const* transform);
    ~MSliceSourceStlStandardTransformedZOptimized() override;

    // Transforms and sorts the vertices again and puts both sweeps at the start.
    void Init();
    void UpdateTriangles(std::int64_t zmin, std::int64_t zmax) { m_triangles.UpdateRange(zmin, zmax); }
    void UpdateEdges(std::int64_t zmin, std::int64_t zmax) { m_edges.UpdateRange(zmin, zmax); }
    std::vector<MStlTriangle const*> const& GetActiveTriangles() const { return m_triangles.GetActive(); }
    std::vector<MStlGraphEdge const*> const& GetActiveEdges() const { return m_edges.GetActive(); }
    std::vector<SortedVertex> const& GetSortedVertices() const { return m_sorted; }

    // The transformed, truncated coordinates of a point of the mesh.
    TrevSDK::AM::Slicer::Detail::VertexXYZ GetVertex(MStlPoint const* p) const
    {
        Vertex const& v = m_vertices->GetInfo(*p);
        return {v.x, v.y, v.z};
    }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    MMTransform const* m_transform;
    std::vector<SortedVertex> m_sorted;
    std::unique_ptr<MDataMask<MStlPoint, Vertex>> m_vertices;
    Sequence m_sequence;
    StateTriangles m_triangles;
    StateEdges m_edges;
};
