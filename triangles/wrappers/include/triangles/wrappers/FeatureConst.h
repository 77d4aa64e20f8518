#pragma once

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/wrappers/HandleView.h"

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

// How a feature view walks its triangles.
struct FeatureViewPolicy
{
    using Item = MStlFeature;
    using Inside = FeatureInside;
    using Position = FeatureTriangleIteratorCommon;
    static Position Begin(MStlFeature const* feature) { return Position(feature, false); }
    static Position End(MStlFeature const* feature) { return Position(feature, true); }
    // Positions are equal at the same triangle element.
    static bool Equal(Position const& a, Position const& b) { return a.Element() == b.Element(); }
};

// A read-only view of a feature and all its sub-features.
class FeatureConst : public HandleView<FeatureViewPolicy>
{
public:
    FeatureConst() = default;
    // A view of `feature` (not owned; may be null).
    explicit FeatureConst(MStlFeature const* feature) : HandleView(feature) {}

    MStlFeature const* GetStlFeature() const { return _item; }
    // The mesh owning the feature; null without a feature.
    MStlBase const* GetMeshContainerConst() const;
    // A copy of the feature's name; empty without a feature or name.
    std::string GetName() const;
    // Triangles of the feature's surfaces and of all sub-features; 0 without a feature.
    unsigned long GetNumberOfTriangles() const;
    // The same for `feature`; 0 for null.
    static unsigned long _GetNumberOfTrianglesDeep(MStlFeature const* feature);
};

inline bool operator==(FeatureConst const& a, FeatureConst const& b)
{
    return a.GetStlFeature() == b.GetStlFeature();
}

} // namespace TrevMesh::StlBase::Handle
