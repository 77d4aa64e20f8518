/*
 * Keeps the triangles of one surface of a mesh together with its border and an optional CAD link,
 * and moves, copies, removes and measures them. A triangle belongs to the surface whose list holds
 * it, so joining or splitting surfaces within a mesh relinks list nodes through MoveTriangle,
 * which also invalidates what depends on them. Between meshes the triangles are rebuilt from
 * coordinates instead. How a triangle leaves is decided by the mesh's remove mode. The border is
 * recalculated only on request, through UpdateSurface.
 */
#include "triangles/data/topology/MStlSurface.h"

#include "common/shared/MUnit.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"

#include <cmath>
#include <deque>

MStlSurface::MStlSurface(MStlBase* mesh, bool topological)
    : MStlFeatureItem(mesh), _mesh(mesh), _validity("Surface Changes"), _triangles(mesh, this, topological),
      _border(mesh, topological, false)
{
    mesh->GetMasks().GetSurfaceMasks().RegisterMaskObject(*this);
    _border.SetSurface(this);
}

MStlSurface::~MStlSurface()
{
    // The mesh is used throughout the destructor, so it must outlive its surfaces.
    _mesh->GetMasks().GetSurfaceMasks().UnregisterMaskObject(*this);
    delete _cadLink;
    _cadLink = nullptr;
    // In this mode the triangles go to the mesh's list one by one before RemoveAll, which then
    // handles whatever is still here.
    if (_mesh->GetRemoveTriangleMode() == MStlBase::RemoveMoveToList)
        while (_triangles.GetHead() != nullptr)
            _RemoveElement(_triangles.GetHead());
    _triangles.RemoveAll();
    _border.ClearBorder();
    _UnregisterObject(this);
}

char const* MStlSurface::GetName() const
{
    return HasOwnName() ? _GetOwnName() : "Surface";
}

void MStlSurface::MoveTriangle(DLIST_ELEMENT<MStlTriangle>* element, DLIST_ELEMENT<MStlTriangle>* before)
{
    MStlTriangleList* from = element->element.GetOwnerList();
    // A triangle without a list cannot be moved, and one that is already the tail need not be
    // appended; returning early keeps the validity fields untouched.
    if (from == nullptr || (from == &_triangles && before == nullptr && element == _triangles.GetTail()))
        return;
    // The old surface loses a triangle, so it is invalidated too, and before the move, while the
    // list still tells which surface that was.
    if (MStlSurface* old = from->GetSurface())
        old->GetValidityField().Invalidate();
    _triangles.MoveTriangle(element, before);
    _validity.Invalidate();
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
}

// Mode 1 moves the element into the mesh's list of removed triangles. Every other mode, and mode 1
// while the mesh has no such list, gives the element back to the pool: clearing a surface must empty it.
void MStlSurface::_RemoveElement(DLIST_ELEMENT<MStlTriangle>* element)
{
    if (_mesh->GetRemoveTriangleMode() == MStlBase::RemoveMoveToList)
    {
        _mesh->RemoveTriangle(element, MStlBase::RemoveMoveToList);
        // The owner list shows whether the mesh took the element. If it is still ours it has to be
        // removed here, or the loops that run until the list is empty would never end.
        if (element->element.GetOwnerList() != &_triangles)
            return;
    }
    _triangles.RemoveTriangle(element);
}

void MStlSurface::RemoveTriangle(MStlTriangle* triangle)
{
    // A triangle of another list is left to the mesh. For our own, RemoveKeep means that nothing
    // happens, whereas ClearSurface empties the list even in that mode.
    if (triangle->GetOwnerList() != &_triangles)
        _mesh->RemoveTriangle(triangle);
    else if (_mesh->GetRemoveTriangleMode() != MStlBase::RemoveKeep)
        _RemoveElement(DListNodeOf(triangle));
}

void MStlSurface::ClearSurface()
{
    while (_triangles.GetHead() != nullptr)
        _RemoveElement(_triangles.GetHead());
    ClearBorder();
}

void MStlSurface::UpdateSurface(bool force)
{
    if (!_border.GetValidityBit().IsValid() || force)
        _border.Recalculate();
}

namespace
{
void CopyTriangles(MStlSurface& target, MStlSurface const* source, bool invert)
{
    MStlPointList& points = target.GetStl()->GetPointList();
    for (auto const* node = source->GetBeginTriangleConst(); node != nullptr; node = node->next)
    {
        MStlTriangle const& t = node->element;
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* s = t.GetPoint(k);
            // Points are looked up or added in the target's mesh, as a triangle cannot refer to
            // points of another one.
            p[k] = points.AddPoint(s->GetX(), s->GetY(), s->GetZ(), false);
        }
        // Swapping two corners reverses the winding: (A, B, C) becomes (B, A, C).
        if (invert)
            std::swap(p[0], p[1]);
        auto* added = target.GetTriangleList().AddTriangle(p[0], p[1], p[2]);
        if (added != nullptr)
            added->element.CopyStateFrom(t, true, true, true, false);
    }
}
} // namespace

void MStlSurface::AddSurface(MStlSurface const* source)
{
    CopyTriangles(*this, source, false);
}

void MStlSurface::AddSurfaceInverted(MStlSurface const* source)
{
    CopyTriangles(*this, source, true);
}

void MStlSurface::AddSurface(MStlSurface* source, bool removeSource, bool invert)
{
    // Joined to itself, the surface would keep moving its own head to its own tail and the loop
    // below would not end.
    if (source == nullptr || source == this)
        return;
    if (source->GetStl() == _mesh)
    {
        while (auto* node = source->GetTriangleList().GetHead())
        {
            if (invert)
                node->element.Invert(0);
            MoveTriangle(node, nullptr);
        }
        // The source is empty now, so it leaves its feature whatever removeSource says; that flag
        // matters only between meshes.
        if (MStlFeature* parent = source->GetParentFeature())
            parent->RemoveSurface(source);
        _validity.Invalidate();
        return;
    }
    if (invert)
        AddSurfaceInverted(source);
    else
        AddSurface(static_cast<MStlSurface const*>(source));
    // The cast selects the copying overload, which leaves the source's triangles in place.
    if (removeSource)
        if (MStlFeature* parent = source->GetParentFeature())
            parent->RemoveSurface(source);
}

void MStlSurface::InvertTriangles()
{
    for (auto* node = _triangles.GetHead(); node != nullptr; node = node->next)
        node->element.Invert(0);
}

void MStlSurface::Mark()
{
    for (auto* node = _triangles.GetHead(); node != nullptr; node = node->next)
        node->element.Mark();
    _mesh->InvalidateField(MStlValidity::Visibility);
}

void MStlSurface::UnMark()
{
    for (auto* node = _triangles.GetHead(); node != nullptr; node = node->next)
        node->element.Unmark();
    _mesh->InvalidateField(MStlValidity::Visibility);
}

bool MStlSurface::CheckTrianglePositions() const
{
    for (auto const* node = _triangles.GetHead(); node != nullptr; node = node->next)
        if (node->element.GetSurface() != this)
            return false;
    return true;
}

double MStlSurface::SurfaceAreaIE2() const
{
    double sum = 0.0;
    for (auto const* node = _triangles.GetHead(); node != nullptr; node = node->next)
        sum += node->element.SurfaceArea();
    return sum;
}

double MStlSurface::SurfaceArea() const
{
    double const isu = static_cast<double>(MUnit::GetISU());
    // Area grows with the square of the length unit: with 1000 units to a length, 5,000,000
    // becomes 5.
    return SurfaceAreaIE2() / (isu * isu);
}

// Grows a region breadth-first from the source's first triangle, moving each accepted triangle
// here. The source must be another surface, because this one is emptied first.
void MStlSurface::CreateBasedOnAngle(MStlSurface* source, double angle)
{
    ClearSurface();
    if (source == nullptr || source->GetBeginTriangle() == nullptr)
        return;
    float const c = static_cast<float>(std::cos(angle * 3.14159265358979323846 / 180.0));
    std::deque<DLIST_ELEMENT<MStlTriangle>*> queue;
    DLIST_ELEMENT<MStlTriangle>* first = source->GetBeginTriangle();
    MoveTriangle(first, nullptr);
    queue.push_back(first);
    while (!queue.empty())
    {
        DLIST_ELEMENT<MStlTriangle>* node = queue.front();
        queue.pop_front();
        MStlTriangle const& t = node->element;
        for (unsigned long k = 0; k < 3; ++k)
        {
            DLIST_ELEMENT<MStlTriangle>* any = nullptr;
            DLIST_ELEMENT<MStlTriangle>* opposite = nullptr;
            // The region crosses an edge only where both searches find exactly one triangle; open
            // edges and edges with several neighbours stop it.
            if (NumberOfNeighbourTriangles(k, &t, any, false) != 1 ||
                NumberOfNeighbourTriangles(k, &t, opposite, true) != 1)
                continue;
            MStlTriangle& n = opposite->element;
            // Triangles already taken belong to this surface by now, so this test also serves as
            // the visited mark.
            if (n.GetSurface() != source)
                continue;
            float const* a = t.GetNormal();
            float const* b = n.GetNormal();
            float const dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            // A larger cosine is a smaller angle. For 30 degrees c is about 0.866: normals 20
            // degrees apart give 0.94 and pass, 40 degrees apart give 0.77 and fail. The
            // comparison is between neighbours, not with the first triangle, so a gently curved
            // region can turn much further in total.
            if (c <= dot)
            {
                MoveTriangle(opposite, nullptr);
                queue.push_back(opposite);
            }
        }
    }
}

void MStlSurface::SetCADLink(MStlCADSurfaceVirtualLink* link, bool const& takeOver)
{
    // Setting the present link again must not reach the delete below, which would destroy the very
    // object passed in.
    if (link == _cadLink)
        return;
    delete _cadLink;
    _cadLink = nullptr;
    // Either way the surface owns what it stores: the link itself when taking over, otherwise a
    // clone. A null link just drops the old one.
    if (takeOver)
        _cadLink = link;
    else if (link != nullptr)
        _cadLink = link->Clone(nullptr);
}

void MStlSurface::BreakCADSurfaceLink()
{
    delete _cadLink;
    _cadLink = nullptr;
}
