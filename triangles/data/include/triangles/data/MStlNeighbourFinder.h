#pragma once

#include "triangles/data/MStlTriangle.h"

#include <mutex>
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
// the points' neighbour arrays.
class MStlNeighbourCache
{
public:
    explicit MStlNeighbourCache(MStlBase* mesh) : _mesh(mesh) {}

    // Brings cached entries up to date (nothing is cached without caching).
    void Validate() {}
    void InvalidateAll() {}
    // The neighbour across edge k of t: the single triangle running along it the other way when exactly one
    // runs each way; else null. Afterwards GetNonManifold tells whether more than two triangles share it in
    // a way that the non-manifold rules may resolve.
    void _ValidateNeighbour(MStlTriangle& t, unsigned char k, MStlTriangle*& out);
    bool GetNonManifold() const { return _nonManifold; }
    bool GetNonManifoldExtension() const { return _extension; }
    void SetNonManifoldExtension(bool on) { _extension = on; }
    // Pairs, in list order, the triangles running along the last queried edge like t with those running
    // the other way (the surface form only same-surface triangles); gives t's partner and answers false
    // when it has one, else true.
    bool _NonManifoldExtensionBadEdges(MStlTriangle*& out);
    bool _NonManifoldExtensionSurfaceBorder(MStlTriangle*& out);

private:
    bool _Pair(MStlTriangle*& out, bool sameSurface);

    MStlBase* _mesh;
    MNeighbourFinder _finder;
    MStlTriangle* _current = nullptr;
    bool _nonManifold = false;
    bool _extension = true;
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
