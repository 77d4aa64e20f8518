/*
 * Keeps a mesh's triangles in a linked list whose nodes come from the mesh's pool, and records the
 * list in each linked triangle as its owner. When _maintain is set, adding, moving and removing
 * also invalidate the mesh and the surface, if there is one, and raise events, while adding and
 * removing update the corners' neighbour entries too. Without it, just the links and the owner
 * change.
 */
#include "triangles/data/mesh/MStlTriangleList.h"

#include "triangles/data/mesh/MStlBase.h"

MStlTriangleList::Node* MStlTriangleList::_NewElement(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2)
{
    // Null or repeated corners give a null result before anything is taken from the pool, and
    // AddTriangle hands that null on.
    if (p0 == p1 || p1 == p2 || p0 == p2 || p0 == nullptr || p1 == nullptr || p2 == nullptr)
        return nullptr;
    Node* node = _NewElement();
    MStlTriangle& t = node->element;
    t._SetPoint(0, p0);
    t._SetPoint(1, p1);
    t._SetPoint(2, p2);
    t.CalculateNormal();
    return node;
}

MStlTriangleList::Node* MStlTriangleList::_NewElement()
{
    Node* node = _mesh->GetMemoryPool().GetTrianglePool().NewElement();
    if (node == nullptr)
        throw std::bad_alloc();
    return node;
}

void MStlTriangleList::_DeleteElement(Node* node)
{
    _mesh->GetMemoryPool().GetTrianglePool().ReturnElement(node);
}

void MStlTriangleList::_Link(Node* node, Node* before)
{
    _InsertBefore(node, before);
    node->element._SetOwner(0, reinterpret_cast<std::uintptr_t>(this));
}

void MStlTriangleList::_MarkChanged()
{
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
    if (_surface != nullptr)
        _surface->GetValidityField().Invalidate();
}

void MStlTriangleList::_AddTriangleElement(Node* node)
{
    _Link(node, nullptr);
    if (_maintain)
        _AttachToCorners(node);
}

void MStlTriangleList::_AttachToCorners(Node* node)
{
    MStlTriangle& t = node->element;
    bool const keep = _mesh->GetKeepNeighbourInfo();
    for (int k = 0; k < 3; ++k)
        t.GetPoint(k)->_AddNeighbourTriangle(node, keep);
    t._TouchPoints();
    _MarkChanged();
    _RaiseTriangleEvent(STL_EVENT_TRIANGLE_ADDED, t);
}

void MStlTriangleList::_RaiseTriangleEvent(MStlCallBackEventID event, MStlTriangle& t)
{
    if (!_mesh->_HasCallbacks(event))
        return;
    MStlCallBackEventParameters p;
    p.m_triangle = &t;
    _mesh->_RaiseEvent(event, p);
}

void MStlTriangleList::_RemoveTriangleElement(Node* node)
{
    MStlTriangle& t = node->element;
    if (_maintain)
    {
        _MarkChanged();
        _mesh->InvalidateField(MStlValidity::TriangleColors);
        if (!t.IsVisible())
            _mesh->InvalidateField(MStlValidity::Visibility);
        // Raised while the triangle is still linked and known to its corners, so a handler sees it
        // intact.
        _RaiseTriangleEvent(STL_EVENT_TRIANGLE_REMOVED, t);
        // Triangles linked by AllocateDummyTriangles are given no corners there, so a corner may
        // be null here.
        for (int k = 0; k < 3; ++k)
            if (MStlPoint* corner = t.GetPoint(k))
            {
                corner->_RemoveNeighbourTriangle(node);
                corner->SetTouched(true);
            }
    }
    _Unlink(node);
    node->next = nullptr;
    node->previous = nullptr;
    t._SetOwner(0, 0);
}

void MStlTriangleList::MoveTriangle(Node* node, Node* before)
{
    MStlTriangleList* from = node->element.GetOwnerList();
    if (from == nullptr)
        return;
    // When just one of the lists maintains, neighbour entries have to be made or dropped, which
    // takes a full remove and add.
    if (from->_maintain != _maintain)
    {
        from->_RemoveTriangleElement(node);
        _AddTriangleElement(node);
        return;
    }
    if (_maintain)
    {
        _MarkChanged();
        _RaiseTriangleEvent(STL_EVENT_TRIANGLE_MOVED, node->element);
    }
    // The node itself survives the move, so the corners' neighbour entries stay right and need no
    // update.
    from->_Unlink(node);
    node->next = nullptr;
    node->previous = nullptr;
    _Link(node, before);
}

void MStlTriangleList::AllocateDummyTriangles(unsigned long n)
{
    // Linking raises the count, which ends the loop: with 3 triangles and n = 5, two are added.
    while (GetCount() < n)
        _Link(_NewElement(), nullptr);
}

void MStlTriangleList::ValidateDummy(Node* node, MStlPoint* p0, MStlPoint* p1, MStlPoint* p2)
{
    MStlTriangle& t = node->element;
    t._SetPoint(0, p0);
    t._SetPoint(1, p1);
    t._SetPoint(2, p2);
    // Attaching dereferences all three points, so they must be set by now and, in a maintaining
    // list, not null.
    if (_maintain)
        _AttachToCorners(node);
    t.CalculateNormal();
}

void MStlTriangleList::ClearList()
{
    // The head is read anew each time because the previous one has gone back to the pool.
    while (Node* head = GetHead())
    {
        _RemoveTriangleElement(head);
        _DeleteElement(head);
    }
}

MStlTriangleList::Node* MStlTriangleList::AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2)
{
    Node* node = _NewElement(p0, p1, p2);
    if (node != nullptr)
        _AddTriangleElement(node);
    return node;
}

void MStlTriangleList::RemoveTriangle(Node* node)
{
    _RemoveTriangleElement(node);
    _DeleteElement(node);
}
