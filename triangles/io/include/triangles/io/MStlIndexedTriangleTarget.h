#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class MStlBase;
class MStlCornerTable;
class MStlPoint;
class MStlRawTriangleTargetStlBase;
namespace TrevSDK::Triangles::Data
{
class MeshWorkerGroup;
}

// Adds triangles given as three indices into a list of vertex coordinates to a mesh, as a format that
// numbers its vertices stores them. The mesh ends up exactly as MStlRawTriangleTargetStlBase leaves it
// for the same triangles given one by one with their corners' coordinates: the same points (corners
// with equal coordinates share one, an existing point of the mesh included), made in the same order,
// and the same triangles in the same order. In standard storage with a sorted point list a vertex's
// coordinates are looked up once, the first time a triangle uses it, instead of once per corner, and
// the triangles are entered in batches: while the thread settings allow a second thread and nobody
// listens to the mesh, on threads of the run while the caller goes on (reading the next ones), so the
// mesh must not be touched between Start and Stop. With a third thread one of them makes the points of a
// batch while the other makes the triangles of the batch before. Any other storage state goes through
// MStlRawTriangleTargetStlBase.
class MStlIndexedTriangleTarget
{
public:
    using Vertex = MMPoint3dIntegerTypes<long>;

    // The mesh is not owned and must outlive the target; null adds nothing.
    explicit MStlIndexedTriangleTarget(MStlBase* mesh);
    // A run not stopped keeps the triangles it took (as MStlRawTriangleTargetStlBase's does); a batch
    // being entered is waited for.
    ~MStlIndexedTriangleTarget();
    MStlIndexedTriangleTarget(MStlIndexedTriangleTarget const&) = delete;
    MStlIndexedTriangleTarget& operator=(MStlIndexedTriangleTarget const&) = delete;

    // Starts a run; `expected` triangles are reserved, as the raw target's context with the count
    // known when it is not 0.
    void Start(unsigned long long expected);
    // Adds the triangle of vertices[v0], vertices[v1], vertices[v2] (each index below the list's size;
    // the list may grow between calls but earlier entries must keep their coordinates). False, and
    // nothing made, when two corners have equal coordinates or no run was started; outside standard
    // storage also when the storage refused it. The list is read during the call only (a run copies
    // the vertices it needs).
    bool AddTriangle(std::vector<Vertex> const& vertices, std::size_t v0, std::size_t v1, std::size_t v2);
    // Adds `count` triangles given as three vertex numbers each (3 count numbers at `corners`) as
    // AddTriangle does one after another, a triangle with a number outside the list refused; answers how
    // many were added.
    std::size_t AddTriangles(std::vector<Vertex> const& vertices, std::int64_t const* corners,
                             std::size_t count);
    // Enters what is left and ends the run as the raw target's StopAddingTriangles does; throws what
    // entering a batch threw (the sort mode is back then, the run over).
    void Stop();

private:
    // The vertex numbers of the triangles taken, three to a triangle.
    using Batch = std::vector<std::size_t>;
    // Leaves the vertices that resize adds unmade, so that the threads copying the list into them are
    // the first to touch their memory.
    template <class T> struct UnclearedAllocator : std::allocator<T>
    {
        template <class U> struct rebind
        {
            using other = UnclearedAllocator<U>;
        };
        UnclearedAllocator() = default;
        template <class U> UnclearedAllocator(UnclearedAllocator<U> const&) noexcept {}
        template <class U> void construct(U*) noexcept {}
        template <class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Vertices = std::vector<Vertex, UnclearedAllocator<Vertex>>;

    MStlPoint* _PointOf(std::size_t v);
    // Gives each vertex of the run's copy the first vertex with its coordinates, on the worker threads.
    void _FindFirstVertices();
    // Puts the points made through the first vertices into the coordinate table and ends their use.
    void _DropFirstVertices();
    // Calls f(p0, p1, p2) with the points of each triangle of the batch in order, making those not made.
    template <class F> void _ForEachTriangle(Batch const& batch, F const& f);
    // Makes the points and triangles of the batch in order (on the run's thread or the caller's).
    void _Enter(Batch const& batch);
    // Makes the points of the batch in order, as _Enter does, and gives each corner its point.
    void _MakePoints(Batch const& batch, std::vector<MStlPoint*>& corners);
    // Makes the triangles of corners given their points, three to a triangle, as _Enter does; empties
    // the list.
    void _MakeTriangles(std::vector<MStlPoint*>& corners);
    // Copies the vertices of the list that the run has no copy of yet (the batch being entered is
    // waited for first).
    void _CopyVertices(std::vector<Vertex> const& vertices);
    // Takes a triangle of the copied list into the batch, handing the batch on when it is full.
    void _Take(std::size_t v0, std::size_t v1, std::size_t v2);
    // The threads the batches are entered with: 1 on the caller's, 2 beside it, 3 with the points and
    // triangles of a batch made apart.
    unsigned int _Threads() const;
    // Hands the full batch on to be entered.
    void _HandOn();
    // Waits for the batches being entered; throws what entering them threw.
    void _Wait();
    void _RestoreSortMode();

    MStlBase* _mesh;
    bool _started = false;
    bool _indexed = false;      // the run makes points itself (standard storage, sorted list)
    unsigned int _sortMode = 0; // the list's sort mode, restored at the end of an indexed run
    std::unique_ptr<MStlCornerTable> _points; // coordinates to their point during an indexed run
    std::vector<MStlPoint*> _vertexPoints;     // the point of each vertex used so far, or null
    // While not empty: for each vertex of _vertices the first one with equal coordinates, whose entry in
    // _vertexPoints the vertex shares; the table then holds only the points the mesh had before.
    std::vector<std::uint32_t> _firstVertex;
    bool _hadPoints = false;                   // the mesh had points at the start of the run
    Vertices _vertices;                        // the run's copy of the vertex list, read while entering
    Batch _batch;                              // being taken
    Batch _entering;                           // handed on
    bool _threaded = false;                    // batches are entered on _worker
    bool _decided = false;                     // _threaded is chosen (at the first full batch)
    bool _busy = false;                        // a task runs on _worker or _maker
    // With _maker: _worker makes the points of _entering into _resolved while _maker makes the triangles
    // of _making, the points of the batch before.
    bool _split = false;
    std::vector<MStlPoint*> _resolved;
    std::vector<MStlPoint*> _making;
    std::unique_ptr<TrevSDK::Triangles::Data::MeshWorkerGroup> _worker;
    std::unique_ptr<TrevSDK::Triangles::Data::MeshWorkerGroup> _maker;
    std::unique_ptr<MStlRawTriangleTargetStlBase> _raw; // every other run
};
