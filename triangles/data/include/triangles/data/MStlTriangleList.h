#pragma once

#include "triangles/data/MStlTriangle.h"
#include "triangles/data/SList.h"

class MStlBase;
class MStlSurface;

// The triangles of one surface in a doubly linked list of pooled nodes. This is the part the points,
// triangles and pools rely on: linking triangles with their corners' neighbour arrays, unlinking them and
// giving their nodes back. The pool's free list is a triangle list without surface.
class MStlTriangleList : public D_LIST<MStlTriangle>
{
public:
    // A list of the mesh, of `surface` (null for the pool's free list).
    MStlTriangleList(MStlBase* mesh, MStlSurface* surface) : _mesh(mesh), _surface(surface) {}
    // The owner empties the list first (RemoveAll).
    ~MStlTriangleList() override = default;

    MStlBase* GetStl() const { return _mesh; }
    MStlSurface* GetSurface() const { return _surface; }
    // Whether the list keeps its triangles in the corners' neighbour information (surface lists do).
    bool MaintainsNeighbours() const { return _surface != nullptr; }

    // A triangle of three pairwise different points linked at the tail, with its normal; recorded in its
    // corners (the arrays when the mesh keeps neighbour information), fields 0 and 1 marked, event 1 raised.
    // Null for corners that are not pairwise different.
    Node* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2);
    // Event 2, then leaves the corners and the list, marks fields 0, 1, 11 (and 7 when invisible) and gives
    // the node back to the pool.
    void RemoveTriangle(Node* node);
    // Removes every triangle.
    void RemoveAll();

private:
    MStlBase* _mesh;
    MStlSurface* _surface;
};
