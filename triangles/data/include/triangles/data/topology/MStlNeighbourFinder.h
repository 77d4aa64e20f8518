#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/MValidity.h"

#include <memory>

#include <mutex>
#include <optional>
#include <vector>

class MStlBase;

// One triangle along a searched edge: its element, its third corner and the index of its edge on the
// searched edge.
struct MNeighbour
{
    DLIST_ELEMENT<MStlTriangle>* m_triangle = nullptr;
    MStlPoint* m_third = nullptr;
    unsigned char m_edge = 0;
};

// The triangles found along one edge in one direction.
class MNeighbourList
{
public:
    MNeighbourList() { _entries.reserve(10); }
    void Clear() { _entries.clear(); }
    // Appends; with onlyNew an entry of a triangle already listed is skipped.
    void AddNeighbour(MNeighbour const& entry, bool onlyNew);
    std::size_t size() const { return _entries.size(); }
    MNeighbour const& operator[](std::size_t i) const { return _entries[i]; }

private:
    std::vector<MNeighbour> _entries;
};

// Finds the triangles on both sides of one mesh edge from the neighbour-triangle array of the end point
// with fewer triangles. Callers set the edge (SetEdge does the ordering) and hold the lock.
class MNeighbourFinder
{
public:
    MNeighbourFinder() = default;
    MNeighbourFinder(MNeighbourFinder const&) = delete;
    MNeighbourFinder& operator=(MNeighbourFinder const&) = delete;

    std::recursive_mutex& GetLock() { return _lock; }
    // Sets A and B for the caller's edge (first -> second): A is the end with fewer triangles (ties: the
    // lower address) and the selector tells whether they were exchanged, so that L0 receives the triangles
    // running forward along first -> second and L1 those running backward.
    void SetEdge(MStlPoint* first, MStlPoint* second, bool collectBoth = true);
    // Sorts the triangles around A into L(s) (forward A->B) and L(1-s) (backward); the triangle of L(s)
    // when both lists hold exactly one entry, else null.
    DLIST_ELEMENT<MStlTriangle>* Operate();

    MNeighbourList const& GetList(int i) const { return _lists[i]; }

    MStlPoint* m_a = nullptr;
    MStlPoint* m_b = nullptr;
    bool m_collectBoth = true;
    int m_selector = 0;

private:
    std::recursive_mutex _lock;
    MNeighbourList _lists[2];
};

// The mesh's edge-neighbour queries for border and bad-edge tracing: the neighbour across one edge of a
// triangle and whether the edge is non-manifold. Without caching (the default) every query is computed from
// the points' neighbour arrays. With caching, the neighbour found for an edge is kept in per-triangle masks
// until the topology around the edge changes: points touched by a triangle change (added, removed or
// re-cornered triangles touch their corners) put the cached entries of edges between touched points out of
// date. Only edges with exactly one partner are cached; the other queries are searched anew, so that the
// non-manifold rules always see fresh direction lists. Used by one thread at a time.
class MStlNeighbourCache
{
public:
    // Not caching; its validity bit is registered with the mesh's topology field (validity field 1).
    explicit MStlNeighbourCache(MStlBase* mesh);
    // Deletes the cache masks when caching.
    ~MStlNeighbourCache();
    MStlNeighbourCache(MStlNeighbourCache const&) = delete;
    MStlNeighbourCache& operator=(MStlNeighbourCache const&) = delete;

    // Creates the three edge-valid masks (one bit per triangle, 0) and the three neighbour masks (null) on
    // the mesh's mask registry and starts caching; nothing when already caching.
    void EnableCaching();
    // Deletes the six masks and stops caching; nothing when not caching.
    void DisableCaching();
    bool IsCaching() const { return _caching; }
    // While caching: puts out of date the cached entries of every edge whose two ends are touched, clears
    // every point's touched bit and validates the cache's bit. Nothing without caching.
    void Validate();
    // Has no effect (entries go out of date through the touched bits).
    void InvalidateAll() {}
    // Whether Validate ran after the mesh's topology last changed.
    bool IsValid() const { return _bit.IsValid(); }
    // The neighbour across edge k of t: the single triangle running along it the other way when exactly one
    // runs each way; else null. Afterwards GetNonManifold tells whether more than two triangles share it in
    // a way that the non-manifold rules may resolve.
    void _ValidateNeighbour(MStlTriangle& t, unsigned char k, MStlTriangle*& out);
    // While caching: for every triangle of p, the cached entry of each edge from p to a touched point goes
    // out of date; then p's touched bit is cleared. Nothing without caching.
    void _UpdateValidityMask(MStlPoint& p);
    bool GetNonManifold() const { return _nonManifold; }
    bool GetNonManifoldExtension() const { return _extension; }
    void SetNonManifoldExtension(bool on) { _extension = on; }
    // The feature angle last used by the mesh's wireframe (degrees, 0 after construction) and its cosine
    // (1 after construction); the wireframe writes both.
    float GetAngle() const { return _angle; }
    void SetAngle(float angle) { _angle = angle; }
    float GetCosine() const { return _cosine; }
    void SetCosine(float cosine) { _cosine = cosine; }
    // Pairs, in list order, the triangles running along the last queried edge like t with those running
    // the other way (the surface form only same-surface triangles); gives t's partner and answers false
    // when it has one, else true.
    bool _NonManifoldExtensionBadEdges(MStlTriangle*& out);
    bool _NonManifoldExtensionSurfaceBorder(MStlTriangle*& out);

private:
    bool _Pair(MStlTriangle*& out, bool sameSurface);
    void _Search(MStlTriangle& t, unsigned char k, MStlTriangle*& out);
    void _DeleteMasks();

    MStlBase* _mesh;
    MValidityBit _bit;
    bool _caching = false;
    MNeighbourFinder _finder;
    MStlTriangle* _current = nullptr;
    bool _nonManifold = false;
    bool _extension = true;
    float _angle = 0.0f;
    float _cosine = 1.0f;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> _edgeValid[3];
    std::unique_ptr<MDataMask<MStlTriangle, MStlTriangle*>> _neighbours[3];
};

// The finder of a mesh, held under its lock for one query: every query on one mesh that searches and
// reads the direction lists goes through the mesh's own finder, one query at a time. For points or
// triangles in no mesh the query gets a finder of its own.
class MNeighbourFinderLock
{
public:
    explicit MNeighbourFinderLock(MStlBase const* mesh);
    MNeighbourFinderLock(MNeighbourFinderLock const&) = delete;
    MNeighbourFinderLock& operator=(MNeighbourFinderLock const&) = delete;
    MNeighbourFinder& operator*() const { return *_finder; }
    MNeighbourFinder* operator->() const { return _finder; }

private:
    std::optional<MNeighbourFinder> _own;
    MNeighbourFinder* _finder;
    std::unique_lock<std::recursive_mutex> _lock;
};

// True when exactly one triangle runs from a to b and exactly one from b to a; those triangles then (the
// forward one first), else both null.
bool EdgeHasExactlyTwoNeighbours(MStlPoint* a, MStlPoint* b, DLIST_ELEMENT<MStlTriangle>*& forward,
                                 DLIST_ELEMENT<MStlTriangle>*& backward);
// The number of other triangles sharing edge (k, k+1) of t (only those in the opposite direction with
// opposite set), giving one of them.
unsigned long NumberOfNeighbourTriangles(unsigned long k, MStlTriangle const* t,
                                         DLIST_ELEMENT<MStlTriangle>*& one, bool opposite);
// Counts the triangles running from a to b (forward) and from b to a (backward).
void CountEdgeTriangles(MStlPoint* a, MStlPoint* b, unsigned long& forward, unsigned long& backward);
