#pragma once

#include "triangles/data/MStlSurface.h"
#include "triangles/wrappers/HandleIterators.h"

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

// A read-only view of one surface.
class SurfaceConst
{
public:
    struct Policy
    {
        using Item = MStlSurface;
        using Inside = SurfaceInside;
        using Position = SurfaceTrianglePosition;
    };
    using VertexIterator = CornerIterator<Policy, false>;
    using EdgeIterator = CornerIterator<Policy, true>;
    using TriangleIterator = TriangleWalkIterator<Policy>;
    using Vertex2TriangleIterator = AroundTriangleIterator<Policy, false>;
    using Edge2TriangleIterator = AroundTriangleIterator<Policy, true>;
    using Vertex2EdgeIterator = Vertex2EdgeIteratorT<Policy>;
    template <class I> using Reverse = std::reverse_iterator<I>;

    SurfaceConst() = default;
    explicit SurfaceConst(MStlSurface const* surface) : _surface(surface) {}

    MStlSurface const* GetWrappedObjectConst() const { return _surface; }
    MStlSurface const* GetStlSurface() const { return _surface; }
    // The mesh owning the surface; null without a surface.
    MStlBase const* GetMeshContainerConst() const
    {
        return _surface != nullptr ? _surface->GetStl() : nullptr;
    }
    // A copy of the surface's name.
    std::string GetName() const;
    unsigned long GetNumberOfTriangles() const
    {
        return _surface != nullptr ? _surface->GetNumTriangles() : 0;
    }
    // Distinct corner points of the surface's triangles.
    unsigned long GetNumberOfVertices() const;

    TriangleIterator BeginTriangle() const;
    TriangleIterator EndTriangle() const;
    Reverse<TriangleIterator> RBeginTriangle() const { return Reverse<TriangleIterator>(EndTriangle()); }
    Reverse<TriangleIterator> REndTriangle() const { return Reverse<TriangleIterator>(BeginTriangle()); }
    VertexIterator BeginVertex() const;
    VertexIterator EndVertex() const;
    Reverse<VertexIterator> RBeginVertex() const { return Reverse<VertexIterator>(EndVertex()); }
    Reverse<VertexIterator> REndVertex() const { return Reverse<VertexIterator>(BeginVertex()); }
    EdgeIterator BeginEdge() const;
    EdgeIterator EndEdge() const;
    Reverse<EdgeIterator> RBeginEdge() const { return Reverse<EdgeIterator>(EndEdge()); }
    Reverse<EdgeIterator> REndEdge() const { return Reverse<EdgeIterator>(BeginEdge()); }

    Vertex2TriangleIterator BeginVertex2Triangle(Vertex v) const;
    Vertex2TriangleIterator EndVertex2Triangle(Vertex v) const;
    Reverse<Vertex2TriangleIterator> RBeginVertex2Triangle(Vertex v) const
    {
        return Reverse<Vertex2TriangleIterator>(EndVertex2Triangle(v));
    }
    Reverse<Vertex2TriangleIterator> REndVertex2Triangle(Vertex v) const
    {
        return Reverse<Vertex2TriangleIterator>(BeginVertex2Triangle(v));
    }
    Vertex2EdgeIterator BeginVertex2Edge(Vertex v) const;
    Vertex2EdgeIterator EndVertex2Edge(Vertex v) const;
    Reverse<Vertex2EdgeIterator> RBeginVertex2Edge(Vertex v) const
    {
        return Reverse<Vertex2EdgeIterator>(EndVertex2Edge(v));
    }
    Reverse<Vertex2EdgeIterator> REndVertex2Edge(Vertex v) const
    {
        return Reverse<Vertex2EdgeIterator>(BeginVertex2Edge(v));
    }
    Edge2TriangleIterator BeginEdge2Triangle(Edge e) const;
    Edge2TriangleIterator EndEdge2Triangle(Edge e) const;
    Reverse<Edge2TriangleIterator> RBeginEdge2Triangle(Edge e) const
    {
        return Reverse<Edge2TriangleIterator>(EndEdge2Triangle(e));
    }
    Reverse<Edge2TriangleIterator> REndEdge2Triangle(Edge e) const
    {
        return Reverse<Edge2TriangleIterator>(BeginEdge2Triangle(e));
    }

private:
    MStlSurface const* _surface = nullptr;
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
