#pragma once

#include "triangles/wrappers/HandleIterators.h"

#include <iterator>
#include <utility>

namespace TrevMesh::StlBase::Handle
{

namespace Detail
{
// The endpoint with fewer neighbour triangles first (the edge's first endpoint on a tie).
inline std::pair<MStlPoint const*, MStlPoint const*> ScanOrder(Edge const& e)
{
    if (NumNeighbours(e.second) < NumNeighbours(e.first))
        return {e.second, e.first};
    return {e.first, e.second};
}
} // namespace Detail

// The iteration of a read-only view of one mesh item (a surface, or a feature with its
// sub-features). `ViewPolicy` names the item type (`Item`), its inside test (`Inside`) and its
// triangle walk (`Position`, with static `Begin(item)` and `End(item)` giving the walk's first
// and end positions; both must accept a null item and give an empty walk then; static `Equal(a, b)`
// tells whether two positions are the same). Every iterator
// stays valid only while the mesh is not changed; a view without an item iterates nothing.
template <class ViewPolicy> class HandleView
{
public:
    using Policy = ViewPolicy;
    using Item = typename Policy::Item;
    using Position = typename Policy::Position;
    using VertexIterator = CornerIterator<Policy, false>;
    using EdgeIterator = CornerIterator<Policy, true>;
    using TriangleIterator = TriangleWalkIterator<Policy>;
    using Vertex2TriangleIterator = AroundTriangleIterator<Policy, false>;
    using Edge2TriangleIterator = AroundTriangleIterator<Policy, true>;
    using Vertex2EdgeIterator = Vertex2EdgeIteratorT<Policy>;
    template <class I> using Reverse = std::reverse_iterator<I>;

    HandleView() = default;
    explicit HandleView(Item const* item) : _item(item) {}

    // The viewed item (not owned), or null.
    Item const* GetWrappedObjectConst() const { return _item; }
    // Distinct corner points of the triangles inside the view (linear in the view's triangles).
    unsigned long GetNumberOfVertices() const
    {
        unsigned long n = 0;
        for (auto it = BeginVertex(), end = EndVertex(); it != end; ++it)
            ++n;
        return n;
    }

    // The view's triangles in walk order.
    TriangleIterator BeginTriangle() const { return TriangleIterator(Policy::Begin(_item)); }
    TriangleIterator EndTriangle() const { return TriangleIterator(Policy::End(_item)); }
    Reverse<TriangleIterator> RBeginTriangle() const { return Reverse<TriangleIterator>(EndTriangle()); }
    Reverse<TriangleIterator> REndTriangle() const { return Reverse<TriangleIterator>(BeginTriangle()); }
    // Each distinct point once, at the first corner that reaches it in walk order.
    VertexIterator BeginVertex() const { return _BeginCorners<VertexIterator>(); }
    VertexIterator EndVertex() const { return _EndCorners<VertexIterator>(); }
    Reverse<VertexIterator> RBeginVertex() const { return Reverse<VertexIterator>(EndVertex()); }
    Reverse<VertexIterator> REndVertex() const { return Reverse<VertexIterator>(BeginVertex()); }
    // Each distinct edge once, at the first triangle side that reaches it in walk order.
    EdgeIterator BeginEdge() const { return _BeginCorners<EdgeIterator>(); }
    EdgeIterator EndEdge() const { return _EndCorners<EdgeIterator>(); }
    Reverse<EdgeIterator> RBeginEdge() const { return Reverse<EdgeIterator>(EndEdge()); }
    Reverse<EdgeIterator> REndEdge() const { return Reverse<EdgeIterator>(BeginEdge()); }

    // The triangles inside the view around the point of `v`.
    Vertex2TriangleIterator BeginVertex2Triangle(Vertex const& v) const
    {
        Vertex2TriangleIterator it(_item, v.point, nullptr, 0);
        it._SeekFirst();
        return it;
    }
    Vertex2TriangleIterator EndVertex2Triangle(Vertex const& v) const
    {
        return Vertex2TriangleIterator(_item, v.point, nullptr,
                                       static_cast<unsigned short>(Detail::NumNeighbours(v.point)));
    }
    Reverse<Vertex2TriangleIterator> RBeginVertex2Triangle(Vertex const& v) const
    {
        return Reverse<Vertex2TriangleIterator>(EndVertex2Triangle(v));
    }
    Reverse<Vertex2TriangleIterator> REndVertex2Triangle(Vertex const& v) const
    {
        return Reverse<Vertex2TriangleIterator>(BeginVertex2Triangle(v));
    }
    // The edges inside the view that start or end at the point of `v`.
    Vertex2EdgeIterator BeginVertex2Edge(Vertex const& v) const
    {
        Vertex2EdgeIterator it(_item, v.point, 0, 3);
        it._SeekFirst();
        return it;
    }
    Vertex2EdgeIterator EndVertex2Edge(Vertex const& v) const
    {
        return Vertex2EdgeIterator(_item, v.point,
                                   static_cast<unsigned short>(Detail::NumNeighbours(v.point)), 3);
    }
    Reverse<Vertex2EdgeIterator> RBeginVertex2Edge(Vertex const& v) const
    {
        return Reverse<Vertex2EdgeIterator>(EndVertex2Edge(v));
    }
    Reverse<Vertex2EdgeIterator> REndVertex2Edge(Vertex const& v) const
    {
        return Reverse<Vertex2EdgeIterator>(BeginVertex2Edge(v));
    }
    // The triangles inside the view that hold both points of `e`.
    Edge2TriangleIterator BeginEdge2Triangle(Edge const& e) const
    {
        auto const [scanned, other] = Detail::ScanOrder(e);
        Edge2TriangleIterator it(_item, scanned, other, 0);
        it._SeekFirst();
        return it;
    }
    Edge2TriangleIterator EndEdge2Triangle(Edge const& e) const
    {
        auto const [scanned, other] = Detail::ScanOrder(e);
        return Edge2TriangleIterator(_item, scanned, other,
                                     static_cast<unsigned short>(Detail::NumNeighbours(scanned)));
    }
    Reverse<Edge2TriangleIterator> RBeginEdge2Triangle(Edge const& e) const
    {
        return Reverse<Edge2TriangleIterator>(EndEdge2Triangle(e));
    }
    Reverse<Edge2TriangleIterator> REndEdge2Triangle(Edge const& e) const
    {
        return Reverse<Edge2TriangleIterator>(BeginEdge2Triangle(e));
    }

protected:
    Item const* _item = nullptr;

private:
    template <class Corners> Corners _BeginCorners() const
    {
        Corners it(_item, Policy::Begin(_item), Policy::End(_item), 0);
        if (!it._IsAcceptable())
            ++it;
        return it;
    }
    template <class Corners> Corners _EndCorners() const
    {
        Position const end = Policy::End(_item);
        return Corners(_item, end, end, 0);
    }
};

} // namespace TrevMesh::StlBase::Handle
