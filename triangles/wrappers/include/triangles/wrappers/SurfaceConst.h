#pragma once

#include "triangles/data/topology/MStlSurface.h"
#include "triangles/wrappers/HandleView.h"

#include <string>

namespace TrevMesh::StlBase::Handle
{

// A position in the triangle list of one surface; the end position is the null element.
class SurfaceTrianglePosition
{
public:
    SurfaceTrianglePosition() = default;
    SurfaceTrianglePosition(MStlSurface const* surface, DLIST_ELEMENT<MStlTriangle> const* element)
        : _surface(surface), _element(element)
    {
    }
    DLIST_ELEMENT<MStlTriangle> const* Element() const { return _element; }
    MStlSurface const* Surface() const { return _surface; }
    MStlTriangle const* Triangle() const { return _element != nullptr ? &_element->element : nullptr; }
    void Next()
    {
        if (_element != nullptr)
            _element = _element->next;
    }
    // From the end to the tail of the list.
    void Previous()
    {
        _element = _element != nullptr ? _element->previous : _surface->GetTriangleList().GetTail();
    }

private:
    MStlSurface const* _surface = nullptr;
    DLIST_ELEMENT<MStlTriangle> const* _element = nullptr;
};

// The inside test of a surface view.
struct SurfaceInside
{
    SurfaceInside(MStlSurface const* surface = nullptr) : item(surface) {}
    bool operator()(MStlTriangle const* t) const { return item != nullptr && t->GetSurface() == item; }
    MStlSurface const* item;
};

// How a surface view walks its triangles.
struct SurfaceViewPolicy
{
    using Item = MStlSurface;
    using Inside = SurfaceInside;
    using Position = SurfaceTrianglePosition;
    // The head of the surface's triangle list (the end for no surface).
    static Position Begin(MStlSurface const* surface)
    {
        return Position(surface, surface != nullptr ? surface->GetBeginTriangleConst() : nullptr);
    }
    static Position End(MStlSurface const* surface) { return Position(surface, nullptr); }
    // Positions are equal at the same triangle element of the same surface (the ends of two surfaces
    // differ).
    static bool Equal(Position const& a, Position const& b)
    {
        return a.Element() == b.Element() && a.Surface() == b.Surface();
    }
};

// A read-only view of one surface.
class SurfaceConst : public HandleView<SurfaceViewPolicy>
{
public:
    SurfaceConst() = default;
    // A view of `surface` (not owned; may be null).
    explicit SurfaceConst(MStlSurface const* surface) : HandleView(surface) {}

    MStlSurface const* GetStlSurface() const { return _item; }
    // The mesh owning the surface; null without a surface.
    MStlBase const* GetMeshContainerConst() const { return _item != nullptr ? _item->GetStl() : nullptr; }
    // A copy of the surface's name; empty without a surface or name.
    std::string GetName() const;
    // The surface's triangles; 0 without a surface.
    unsigned long GetNumberOfTriangles() const { return _item != nullptr ? _item->GetNumTriangles() : 0; }
};

inline bool operator==(SurfaceConst const& a, SurfaceConst const& b)
{
    return a.GetStlSurface() == b.GetStlSurface();
}

} // namespace TrevMesh::StlBase::Handle

namespace TrevMesh::Utils
{
// The mesh of a handle view (FeatureConst or SurfaceConst).
template <class View> MStlBase const* GetStl(View const& view)
{
    return view.GetMeshContainerConst();
}
} // namespace TrevMesh::Utils
