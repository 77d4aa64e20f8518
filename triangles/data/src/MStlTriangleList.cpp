/*
 * Adds triangles to and removes them from a mesh's linked list, with the nodes taken from and
 * returned to the mesh's triangle pool. Both directions keep the corner points' neighbour records,
 * the mesh's validity fields and the owning surface's validity in step with the list. Listeners
 * hear of a triangle once it is fully linked in, and of a removal before anything is taken apart.
 */
#include "triangles/data/MStlTriangleList.h"

#include "triangles/data/MStlBase.h"

MStlTriangleList::Node* MStlTriangleList::AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2)
{
    // Degenerate input is refused before the pool is asked for a node, so a null result leaves the
    // mesh unchanged.
    if (p0 == p1 || p1 == p2 || p0 == p2 || p0 == nullptr || p1 == nullptr || p2 == nullptr)
        return nullptr;
    Node* node = _mesh->GetMemoryPool().GetTrianglePool().NewElement();
    if (node == nullptr)
        return nullptr;
    MStlTriangle& t = node->element;
    t._SetPoint(0, p0);
    t._SetPoint(1, p1);
    t._SetPoint(2, p2);
    t.CalculateNormal();
    t._SetOwner(0, reinterpret_cast<std::uintptr_t>(this));
    _Append(node);
    // The corners are told of the triangle either way; only the flag differs.
    bool const store = MaintainsNeighbours() && _mesh->GetKeepNeighbourInfo();
    for (int k = 0; k < 3; ++k)
        t.GetPoint(k)->_AddNeighbourTriangle(node, store);
    t._TouchPoints();
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
    if (_surface != nullptr)
        _surface->GetValidityField().Invalidate();
    if (MaintainsNeighbours() && _mesh->_HasCallbacks(STL_EVENT_TRIANGLE_ADDED))
    {
        MStlCallBackEventParameters p;
        p.m_triangle = &t;
        _mesh->_RaiseEvent(STL_EVENT_TRIANGLE_ADDED, p);
    }
    return node;
}

void MStlTriangleList::RemoveTriangle(Node* node)
{
    MStlTriangle& t = node->element;
    // Raised first, so that listeners still see the triangle linked and with its corners.
    if (MaintainsNeighbours() && _mesh->_HasCallbacks(STL_EVENT_TRIANGLE_REMOVED))
    {
        MStlCallBackEventParameters p;
        p.m_triangle = &t;
        _mesh->_RaiseEvent(STL_EVENT_TRIANGLE_REMOVED, p);
    }
    for (int k = 0; k < 3; ++k)
        if (MStlPoint* corner = t.GetPoint(k))
        {
            corner->_RemoveNeighbourTriangle(node);
            corner->SetTouched(true);
        }
    _Unlink(node);
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
    _mesh->InvalidateField(MStlValidity::TriangleColors);
    if (!t.IsVisible())
        _mesh->InvalidateField(MStlValidity::Visibility);
    if (_surface != nullptr)
        _surface->GetValidityField().Invalidate();
    // Must come last, because t lives inside the node and is still read above.
    _mesh->GetMemoryPool().GetTrianglePool().ReturnElement(node);
}

void MStlTriangleList::RemoveAll()
{
    // Going through RemoveTriangle gives each triangle its event, corner updates and invalidation.
    while (m_tail != nullptr)
        RemoveTriangle(m_tail);
}
