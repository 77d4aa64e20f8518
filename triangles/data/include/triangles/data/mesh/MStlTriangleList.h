#pragma once

#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/SList.h"

class MStlBase;
class MStlSurface;
enum MStlCallBackEventID : unsigned;

// The triangles of one surface (or of the pool's free list, or of a removed-triangles list) in a doubly
// linked list of pooled nodes. With the maintain-neighbours flag set, insertions and removals keep the
// corners' neighbour records, mark the mesh's validity fields and raise the triangle events; without it
// the list only links and unlinks.
class MStlTriangleList : public D_LIST<MStlTriangle>
{
public:
    // An empty list of the mesh without surface that does not maintain neighbours.
    explicit MStlTriangleList(MStlBase* mesh) : _mesh(mesh), _surface(nullptr), _maintain(false) {}
    // An empty list of the mesh for `surface` with the given maintain-neighbours flag.
    MStlTriangleList(MStlBase* mesh, MStlSurface* surface, bool maintainNeighbours)
        : _mesh(mesh), _surface(surface), _maintain(maintainNeighbours)
    {
    }
    // A list of `surface` that maintains neighbours exactly when the surface is not null.
    MStlTriangleList(MStlBase* mesh, MStlSurface* surface)
        : MStlTriangleList(mesh, surface, surface != nullptr)
    {
    }
    // The owner empties the list first (ClearList); the pool's free list is emptied by the pool.
    ~MStlTriangleList() override = default;

    MStlBase* GetStl() const { return _mesh; }
    MStlSurface* GetSurface() const { return _surface; }
    // Whether the list keeps its triangles in the corners' neighbour information.
    bool MaintainsNeighbours() const { return _maintain; }

    // An unlinked element on three pairwise different points with its normal; null (nothing taken from
    // the pool) when two pointers are equal or one is null. Throws std::bad_alloc when the pool cannot grow.
    Node* _NewElement(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2);
    // A clean element from the mesh's triangle pool.
    Node* _NewElement() override;
    // Gives an unlinked element back to the pool (it is handed out next).
    void _DeleteElement(Node* node) override;

    // Appends an element; with neighbour upkeep it enters its corners' records, touches them, marks fields
    // 0, 1 and the surface's field and raises event 1.
    void _AddTriangleElement(Node* node);
    // Unlinks an element (not given back); with neighbour upkeep it first marks fields 0, 1, 11, the
    // surface field (and 7 when invisible), raises event 2 and leaves its corners' records.
    void _RemoveTriangleElement(Node* node);
    // Moves an element of any list into this one in front of `before` (appended when null); between
    // lists that both maintain neighbours event 5 is raised and the records stay, otherwise the move is
    // a removal (event 2) followed by an append (event 1).
    void MoveTriangle(Node* node, Node* before);
    // Appends empty elements (null corners, no event, no validity mark) until the list holds n.
    void AllocateDummyTriangles(unsigned long n);
    // Fills a dummy element of this list with its corners (and neighbour upkeep when maintained).
    void ValidateDummy(Node* node, MStlPoint* p0, MStlPoint* p1, MStlPoint* p2);
    // Unlinks every element from the head on and gives it back to the pool.
    void ClearList();

    // _NewElement on the points and _AddTriangleElement; null for corners that are not pairwise different.
    Node* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2);
    // _RemoveTriangleElement, then the node goes back to the pool.
    void RemoveTriangle(Node* node);
    // Same as ClearList.
    void RemoveAll() { ClearList(); }

private:
    void _Link(Node* node, Node* before);
    void _MarkChanged();
    // Records the node with its corners, marks the list changed and raises STL_EVENT_TRIANGLE_ADDED.
    void _AttachToCorners(Node* node);
    // Raises `event` with the node's triangle when anyone listens.
    void _RaiseTriangleEvent(MStlCallBackEventID event, MStlTriangle& t);

    MStlBase* _mesh;
    MStlSurface* _surface;
    bool _maintain;
};

// Moves `element` on to its next element and returns it (null after the tail).
inline DLIST_ELEMENT<MStlTriangle>* NextTriangle(DLIST_ELEMENT<MStlTriangle>*& element)
{
    element = element->next;
    return element;
}
