#pragma once

#include "triangles/data/MStlFeature.h"
#include "triangles/data/MStlSurface.h"
#include "triangles/wrappers/HandleIterators.h"

#include <memory>
#include <string>
#include <vector>

namespace TrevMesh::StlBase::Handle
{

// A position in the triangle walk of a feature and its sub-features: the surfaces in tree order (own
// surfaces first, then each sub-feature's, depth first), each list from head to tail, empty surfaces
// passed over. The end position has no element.
class FeatureTriangleIteratorCommon
{
public:
    FeatureTriangleIteratorCommon() = default;
    // At the first triangle of the feature (begin) or at the end of its walk.
    FeatureTriangleIteratorCommon(MStlFeature const* feature, bool atEnd);

    DLIST_ELEMENT<MStlTriangle> const* Element() const { return _element; }
    MStlTriangle const* Triangle() const { return _element != nullptr ? &_element->element : nullptr; }
    // One triangle on; at the end nothing moves.
    void Next();
    // One triangle back; from the end to the last triangle of the walk.
    void Previous();
    MStlFeature const* GetFeature() const { return _feature; }

private:
    MStlFeature const* _feature = nullptr;
    std::shared_ptr<std::vector<MStlSurface*> const> _surfaces;
    std::size_t _surface = 0;
    DLIST_ELEMENT<MStlTriangle> const* _element = nullptr;
};

// The inside test of a feature view with its two one-entry caches.
struct FeatureInside
{
    FeatureInside(MStlFeature const* feature = nullptr) : item(feature) {}
    // True when the triangle's surface lies in the feature or below it.
    bool operator()(MStlTriangle const* t) const;

    MStlFeature const* item;
    mutable MStlSurface const* inside = nullptr;
    mutable MStlSurface const* outside = nullptr;
};

// A read-only view of a feature and all its sub-features.
class FeatureConst
{
public:
    struct Policy
    {
        using Item = MStlFeature;
        using Inside = FeatureInside;
        using Position = FeatureTriangleIteratorCommon;
    };
    using VertexIterator = CornerIterator<Policy, false>;
    using EdgeIterator = CornerIterator<Policy, true>;
    using TriangleIterator = TriangleWalkIterator<Policy>;
    using Vertex2TriangleIterator = AroundTriangleIterator<Policy, false>;
    using Edge2TriangleIterator = AroundTriangleIterator<Policy, true>;
    using Vertex2EdgeIterator = Vertex2EdgeIteratorT<Policy>;
    template <class I> using Reverse = std::reverse_iterator<I>;

    FeatureConst() = default;
    explicit FeatureConst(MStlFeature const* feature) : _feature(feature) {}

    MStlFeature const* GetWrappedObjectConst() const { return _feature; }
    MStlFeature const* GetStlFeature() const { return _feature; }
    // The mesh owning the feature; null without a feature.
    MStlBase const* GetMeshContainerConst() const;
    // A copy of the feature's name.
    std::string GetName() const;
    // Triangles of the feature's surfaces and of all sub-features.
    unsigned long GetNumberOfTriangles() const;
    // Distinct corner points of the triangles inside the view.
    unsigned long GetNumberOfVertices() const;
    static unsigned long _GetNumberOfTrianglesDeep(MStlFeature const* feature);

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

    Vertex2TriangleIterator BeginVertex2Triangle(Vertex const& v) const;
    Vertex2TriangleIterator EndVertex2Triangle(Vertex const& v) const;
    Reverse<Vertex2TriangleIterator> RBeginVertex2Triangle(Vertex const& v) const
    {
        return Reverse<Vertex2TriangleIterator>(EndVertex2Triangle(v));
    }
    Reverse<Vertex2TriangleIterator> REndVertex2Triangle(Vertex const& v) const
    {
        return Reverse<Vertex2TriangleIterator>(BeginVertex2Triangle(v));
    }
    Vertex2EdgeIterator BeginVertex2Edge(Vertex const& v) const;
    Vertex2EdgeIterator EndVertex2Edge(Vertex const& v) const;
    Reverse<Vertex2EdgeIterator> RBeginVertex2Edge(Vertex const& v) const
    {
        return Reverse<Vertex2EdgeIterator>(EndVertex2Edge(v));
    }
    Reverse<Vertex2EdgeIterator> REndVertex2Edge(Vertex const& v) const
    {
        return Reverse<Vertex2EdgeIterator>(BeginVertex2Edge(v));
    }
    Edge2TriangleIterator BeginEdge2Triangle(Edge const& e) const;
    Edge2TriangleIterator EndEdge2Triangle(Edge const& e) const;
    Reverse<Edge2TriangleIterator> RBeginEdge2Triangle(Edge const& e) const
    {
        return Reverse<Edge2TriangleIterator>(EndEdge2Triangle(e));
    }
    Reverse<Edge2TriangleIterator> REndEdge2Triangle(Edge const& e) const
    {
        return Reverse<Edge2TriangleIterator>(BeginEdge2Triangle(e));
    }

private:
    MStlFeature const* _feature = nullptr;
};

inline bool operator==(FeatureConst const& a, FeatureConst const& b)
{
    return a.GetStlFeature() == b.GetStlFeature();
}

} // namespace TrevMesh::StlBase::Handle
