#pragma once

#include "triangles/data/mesh/FastSignal.h"
#include "triangles/data/mesh/MBlockArray.h"
#include "triangles/data/mesh/MValidity.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MMTransform;
class MStlBase;
class MStlSurface;
class MStlGraph;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// A triangle mesh in flat, index-addressed block arrays (blocks of 8192 elements that never move): vertices
// of three 64-bit internal-unit coordinates, triangles of three vertex pointers and a packed normal, and
// graph edges of two vertex pointers. Per-vertex adjacency, marks and vertex sharing are built on demand.
// Renderers and slicers read the arrays in place. Not thread-safe; one thread per storage.
class MStlCompact
{
public:
    static constexpr unsigned long BlockSize = 8192;

    struct MVertex
    {
        std::int64_t x = 0, y = 0, z = 0;
        // The vertex's own index; while linked to a standard mesh, the MStlPoint* made from it.
        std::uint64_t index = 0;
    };

    struct MTriangle
    {
        MVertex* corners[3] = {nullptr, nullptr, nullptr};
        // Normal bytes x, y, z (unit normal times 127, truncated) and one byte of edge flags (1, 2, 4 for
        // edges 0, 1, 2); while linked to a standard mesh the whole slot holds the MStlTriangle* instead.
        union {
            struct
            {
                std::int8_t normal[3];
                std::uint8_t edgeFlags;
            } packed;
            void* link;
        } data{};

        // Recomputes the normal bytes from the corners (zero for a degenerate triangle).
        void _CalculateNormal();
        // True when two corners have equal coordinates.
        bool IsCollapsed() const;
    };

    struct MEdge
    {
        MVertex* ends[2] = {nullptr, nullptr};
    };

    // Orders vertices by z, then x, then y.
    struct MSortVertex
    {
        MVertex* vertex = nullptr;
        bool operator<(MSortVertex const& other) const;
    };

    using VertexArray = MBlockArray<MVertex, BlockSize>;
    using TriangleArray = MBlockArray<MTriangle, BlockSize>;
    using EdgeArray = MBlockArray<MEdge, BlockSize>;
    using CountArray = MBlockArray<std::uint16_t, BlockSize>;
    using OffsetArray = MBlockArray<std::uint64_t, BlockSize>;
    using MarkArray = MBlockArray<std::uint8_t, BlockSize>;
    using SortList = std::set<MSortVertex>;
    using Progress = std::shared_ptr<TrevSDK::Common::IProgressDelegate>;

    // An empty storage: no optional information, empty box, vertices shared, not linked.
    MStlCompact();
    MStlCompact(MStlCompact const&) = delete;
    MStlCompact& operator=(MStlCompact const&) = delete;
    // Emits the destroyed signal, then clears.
    virtual ~MStlCompact();

    // Drops all vertices, triangles, edges, optional information and the sort list; keeps the name, the
    // linked flag and the signals' connections.
    virtual void Clear();
    // Hooks of storages that file triangles per surface and edges per graph; nothing here.
    virtual void StartAddingSurfaceTriangles(MStlSurface* surface);
    virtual void StartAddingGraphEdges(MStlGraph* graph);
    // Adds a triangle of the vertices with indices a, b, c (below the vertex count) and the given unit
    // normal; returns its index.
    virtual unsigned long AddTriangle(unsigned long a, unsigned long b, unsigned long c, float nx, float ny,
                                      float nz);
    // As above with the normal computed from the corners.
    virtual unsigned long AddTriangle(unsigned long a, unsigned long b, unsigned long c);
    // Adds an edge between the vertices with indices a and b; returns its index.
    virtual unsigned long AddEdge(unsigned long a, unsigned long b);
    virtual std::string GetName() const;
    virtual void SetName(std::string const& name);

    // Fills the storage from a standard mesh: its points in list order, then every surface's triangles in
    // mesh order, each surface announced through StartAddingSurfaceTriangles. The mesh is not changed.
    void ConvertFromStlBase(MStlBase* mesh, Progress const& progress);
    // Adds this storage's content to a standard mesh (sharing the vertices first when needed) and links
    // the records to the new points and triangles (IsLinked() afterwards). The storage keeps its content.
    void ConvertToStlBase(MStlBase* mesh, Progress const& progress);

    // Empties the vertex array and reserves room for n vertices; returns the capacity (0 or a multiple of
    // 8192).
    unsigned long AllocateVertices(unsigned long n);
    // As AllocateVertices for the triangle array.
    unsigned long AllocateTriangles(unsigned long n);
    // Adds a vertex (internal units); with vertex sharing on, an existing vertex of equal coordinates is
    // returned instead. Returns the vertex's index.
    unsigned long AddVertex(std::int64_t x, std::int64_t y, std::int64_t z);
    // Switches the sort list of vertex sharing on (entering every vertex) or off.
    void EnableVertexSharing(bool enable);
    // Merges vertices of equal coordinates, leaving each distinct triangle vertex once, sorted by z, x, y,
    // with triangle corners remapped. Nothing when the vertices are already shared.
    void ShareVertices(Progress const& progress);

    // Per-vertex corner counts (mutable cache).
    void _EnableNumNeighbours(bool enable) const;
    // Vertex-to-triangle adjacency (mutable cache); false frees offsets, list and counts.
    void EnableNeighbourInfo(bool enable) const;
    // One mark byte per triangle, all 0; false frees it.
    void EnableMarkInfo(bool enable);
    // The consistently oriented triangle across edge e (0..2) of t, or null. Needs the adjacency.
    MTriangle const* GetNeighbour(MTriangle const& t, signed char e) const;
    // Writes into n the normal of t averaged with its neighbours at vertex v that bend less than about 40
    // degrees (not normalised). Needs the adjacency.
    void CalculateSharedNormal(MTriangle const& t, unsigned long v, float* n) const;

    // Recomputes the box from all vertices.
    void UpdateBoundingBox();
    // Moves every vertex and the box by the offsets (internal units).
    void Translate(std::int64_t dx, std::int64_t dy, std::int64_t dz);
    // Scales every vertex about centre c by factors f (three each); a mirroring scale flips orientation.
    void Rescale(float const* f, std::int64_t const* c);
    // Applies a transform to every vertex (as points), truncating toward zero.
    void Transform(MMTransform const& transform);
    // Ends the linked state: index words and normals recomputed.
    void _ResetStlBaseLinks();
    // Moves vertex i in place (no box, normal or index upkeep); after a batch of such moves callers call
    // _OnVerticesMoved once.
    void _SetVertex(unsigned long i, std::int64_t x, std::int64_t y, std::int64_t z);
    // Brings the box, every normal and the vertex-sharing index up to date after vertices moved in place.
    void _OnVerticesMoved();
    // Fills the render vector with a pointer to each triangle in index order.
    void _CreateRenderVector();

    // Direct access.
    unsigned long GetNumVertices() const { return _vertices.size(); }
    unsigned long GetNumTriangles() const { return _triangles.size(); }
    unsigned long GetNumEdges() const { return _edges.size(); }
    MVertex const& GetVertex(unsigned long i) const { return _vertices[i]; }
    MTriangle const& GetTriangle(unsigned long i) const { return _triangles[i]; }
    MTriangle& GetTriangle(unsigned long i) { return _triangles[i]; }
    MEdge const& GetEdge(unsigned long i) const { return _edges[i]; }
    VertexArray const& GetVertices() const { return _vertices; }
    TriangleArray const& GetTriangles() const { return _triangles; }
    EdgeArray const& GetEdges() const { return _edges; }
    CountArray const* GetNeighbourCounts() const { return _numNeighbours.get(); }
    OffsetArray const* GetNeighbourOffsets() const { return _neighbourOffsets.get(); }
    OffsetArray const* GetNeighbourList() const { return _neighbourList.get(); }
    MarkArray* GetMarkInfo() { return _marks.get(); }
    MarkArray const* GetMarkInfo() const { return _marks.get(); }
    std::vector<MTriangle const*> const& GetRenderVector() const { return _renderVector; }
    // The box: minimum x, y, z, then maximum x, y, z (empty: minimums INT64_MAX, maximums INT64_MIN).
    std::int64_t const* GetBoundingBox() const { return _box; }
    bool AreVerticesShared() const { return _verticesShared; }
    void _SetVerticesShared(bool shared) { _verticesShared = shared; }
    bool IsVertexSharingEnabled() const { return _sortList != nullptr; }
    bool IsLinked() const { return _linked; }
    bool GetImportSharing() const { return _importSharing; }
    void SetImportSharing(bool share) { _importSharing = share; }
    MStlValidity& GetOwnValidity() { return _ownValidity; }
    // Index of a vertex record of this storage (pointer arithmetic over the blocks is not possible; uses
    // the index word, so only outside the linked state).
    static unsigned long IndexOf(MVertex const* v) { return static_cast<unsigned long>(v->index); }

    fastsig::signal<void(MStlCompact&, unsigned long)> vertexAdded;
    fastsig::signal<void(MStlCompact&, unsigned long)> triangleAdded;
    fastsig::signal<void(MStlCompact&)> destroyed;

protected:
    MVertex* _AddVertexAtEnd(MVertex const& v);
    // Appends a finished triangle record: counts, marks, validity and the triangle-added signal.
    unsigned long _AppendTriangle(MTriangle const& t);
    unsigned long _AddTriangle(MVertex const* a, MVertex const* b, MVertex const* c);
    unsigned long _AddTriangle(MVertex const* a, MVertex const* b, MVertex const* c, float nx, float ny,
                               float nz);
    void _EnableSortList(bool enable);
    void _RebuildSortList();
    void _EmptyBox();
    void _WidenBox(MVertex const& v);
    // Steps of ConvertToStlBase once the vertices are mesh points: triangles into the main surface here;
    // edges are dropped here.
    virtual void _ConvertTrianglesToStlBase(MStlBase* mesh, Progress const& progress);
    virtual void _ConvertEdgesToStlBase(MStlBase* mesh);
    // Hook after Translate, Rescale and Transform changed the vertices; nothing here.
    virtual void _OnTransformed();
    // Hook after ShareVertices merged the vertices: entry i is the new index of old vertex i.
    virtual void _OnVerticesShared(std::vector<std::uint64_t> const& newIndexOfOld);
    void _SetValidityTarget(MStlValidity* target) { _validityTarget = target; }
    MStlValidity* _GetValidityTarget() const { return _validityTarget; }
    void _SetLinked(bool linked) { _linked = linked; }

    VertexArray _vertices;
    TriangleArray _triangles;
    EdgeArray _edges;
    mutable std::unique_ptr<CountArray> _numNeighbours;
    mutable std::unique_ptr<OffsetArray> _neighbourOffsets;
    mutable std::unique_ptr<OffsetArray> _neighbourList;
    std::unique_ptr<MarkArray> _marks;
    std::int64_t _box[6];
    std::unique_ptr<SortList> _sortList;
    bool _verticesShared = true;
    bool _linked = false;
    MStlValidity _ownValidity;
    MStlValidity* _validityTarget;
    std::string _name;
    bool _importSharing = false;
    std::vector<MTriangle const*> _renderVector;
};
