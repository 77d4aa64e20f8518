#pragma once

#include "triangles/iterators/MStlEdge.h"

#include <list>
#include <vector>

// The three sides of a triangle as edges, in corner order: from Begin(t) three increments give
// c0->c1, c1->c2, c2->c0 and then a value equal to End(t).
class MStlIteratorTriangleEdge
{
public:
    explicit MStlIteratorTriangleEdge(MStlEdge const& edge) : _edge(edge) {}

    // The edge c0 -> c1 of t in t's surface (t its forward triangle); End has the wrap flag set.
    static MStlIteratorTriangleEdge Begin(MStlTriangle* t);
    static MStlIteratorTriangleEdge End(MStlTriangle* t);
    // A copy of the edge without / with the wrap flag.
    static MStlIteratorTriangleEdge Begin(MStlEdge& e);
    static MStlIteratorTriangleEdge End(MStlEdge& e);

    // True when the wrap flags, the first or second points or the surfaces differ.
    bool operator!=(MStlIteratorTriangleEdge const& other) const;
    MStlEdge operator*() const { return _edge; }
    MStlEdge* operator->() { return &_edge; }
    operator MStlEdge*() { return &_edge; }
    // On to the edge from the second point to the forward triangle's third corner (wrap flag set).
    MStlIteratorTriangleEdge& operator++();
    MStlIteratorTriangleEdge operator++(int);
    // Back to the edge from that third corner to the first point (wrap flag cleared).
    MStlIteratorTriangleEdge& operator--();
    MStlIteratorTriangleEdge operator--(int);

private:
    MStlEdge _edge;
    bool _wrap = false;
};

// The edges along a list of points: p1->p2, ..., pk-1->pk, and pk->p1 as well when cyclic. Each
// dereference refreshes the edge with the previous forward triangle as the reference, so the side
// triangles stay on one side of the path. A list of fewer than two points has no edges.
class MStlIteratorPointListEdge
{
public:
    // Stands on the first edge of the list (not owned; must outlive the iterator).
    MStlIteratorPointListEdge(std::list<MStlPoint*>* list, MStlSurface* surface, bool cyclic);
    // Moves to the end position.
    void SetEnd();
    // True when the current first nodes or the moved flags differ.
    bool operator!=(MStlIteratorPointListEdge const& other) const;
    MStlEdge& operator*();
    MStlEdge* operator->();
    operator MStlEdge*();
    // Refreshes the edge from the current nodes.
    void _Update();
    MStlIteratorPointListEdge& operator++();
    MStlIteratorPointListEdge operator++(int);

private:
    // Wraps the second node to the list's first node at the end of a cyclic list.
    void _HandleCyclicPlus();

    std::list<MStlPoint*>* _list;
    std::list<MStlPoint*>::iterator _firstNode;
    std::list<MStlPoint*>::iterator _secondNode;
    MStlEdge _edge;
    bool _cyclic;
    bool _moved = false;
};

// A path of points on a surface, open or cyclic, walked edge by edge.
class MStlContainerSurfacePathEdge
{
public:
    MStlContainerSurfacePathEdge(std::list<MStlPoint*> points, MStlSurface* surface, bool cyclic)
        : _points(std::move(points)), _surface(surface), _cyclic(cyclic)
    {
    }
    std::size_t size() const { return _points.size(); }
    MStlIteratorPointListEdge begin() { return MStlIteratorPointListEdge(&_points, _surface, _cyclic); }
    MStlIteratorPointListEdge end()
    {
        MStlIteratorPointListEdge it(&_points, _surface, _cyclic);
        it.SetEnd();
        return it;
    }
    bool IsCyclic() const { return _cyclic; }
    std::list<MStlPoint*>& GetPoints() { return _points; }

private:
    std::list<MStlPoint*> _points;
    MStlSurface* _surface;
    bool _cyclic;
};

// The edges that leave one point, one per neighbour point, in the order its neighbour triangles are
// met; edges on a border of the fan have an empty forward side. Triangles of status 126 take no part.
class MStlContainerFanEdgeUnOrdered
{
public:
    // The fan of p within the surface (every surface when null).
    MStlContainerFanEdgeUnOrdered(MStlPoint* p, MStlSurface* surface);
    // The fan of the edge's first point within the edge's surface.
    explicit MStlContainerFanEdgeUnOrdered(MStlEdge& e);
    MStlEdge* begin() { return _edges.data(); }
    MStlEdge* end() { return _edges.data() + _edges.size(); }
    std::size_t size() const { return _edges.size(); }
    // Appends a copy of e unless an edge to the same second point is held.
    void _Add(MStlEdge& e);

private:
    void _Initialise(MStlPoint* p, MStlSurface* surface);

    std::vector<MStlEdge> _edges;
};
