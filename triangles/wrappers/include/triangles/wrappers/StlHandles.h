#pragma once

// Whole-mesh handles: read-only (`StlConstImpl`) and writable (`StlImpl`) views of every triangle of a
// mesh's main feature, filtered by a policy's triangle predicate.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/DependencySlots.h"
#include "triangles/wrappers/FeatureConst.h"

#include <iterator>

namespace TrevMesh::StlBase::Handle
{

// All triangles of the mesh.
struct StlBasePolicy
{
    static bool Accept(MStlTriangle const*) { return true; }
};
// Only the triangles marked in the mesh's current mark mode.
struct MarkedTrianglesPolicy
{
    static bool Accept(MStlTriangle const* t) { return t->IsMarked(); }
};

// A forward walk over the triangles of a mesh's main feature (surface by surface, each list in order)
// that the policy accepts.
template <class Policy> class StlTriangleIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Triangle;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Triangle;

    StlTriangleIterator() = default;
    StlTriangleIterator(MStlFeature const* feature, bool atEnd) : _position(feature, atEnd) { _Skip(); }
    Triangle operator*() const { return Triangle{_position.Triangle()}; }
    StlTriangleIterator& operator++()
    {
        _position.Next();
        _Skip();
        return *this;
    }
    StlTriangleIterator operator++(int)
    {
        StlTriangleIterator copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(StlTriangleIterator const& o) const { return _position.Element() == o._position.Element(); }

private:
    void _Skip()
    {
        while (_position.Element() != nullptr && !Policy::Accept(_position.Triangle()))
            _position.Next();
    }
    FeatureTriangleIteratorCommon _position;
};

// A read-only handle over a mesh (not owned; copied by value).
template <class Policy> class StlConstImpl
{
public:
    using TrianglePolicy = Policy;
    using TriangleHandle = Triangle;
    using TriangleIterator = StlTriangleIterator<Policy>;

    StlConstImpl() = default;
    explicit StlConstImpl(MStlBase const* mesh) : _mesh(mesh) {}

    MStlBase const* GetMeshContainerConst() const { return _mesh; }
    // The triangles of the main feature that the policy admits; empty without a mesh.
    TriangleIterator BeginTriangle() const { return TriangleIterator(_Feature(), false); }
    TriangleIterator EndTriangle() const { return TriangleIterator(_Feature(), true); }
    static constexpr Triangle INVALID_TRIANGLE{};

protected:
    MStlFeature const* _Feature() const { return _mesh != nullptr ? _mesh->GetMainFeature() : nullptr; }
    MStlBase const* _mesh = nullptr;
};

// A writable handle over a mesh.
template <class Policy> class StlImpl : public StlConstImpl<Policy>
{
public:
    StlImpl() = default;
    explicit StlImpl(MStlBase* mesh) : StlConstImpl<Policy>(mesh), _writable(mesh) {}
    MStlBase* GetMeshContainer() const { return _writable; }

private:
    MStlBase* _writable = nullptr;
};

template <class Policy> bool operator==(StlConstImpl<Policy> const& a, StlConstImpl<Policy> const& b)
{
    return a.GetMeshContainerConst() == b.GetMeshContainerConst();
}

} // namespace TrevMesh::StlBase::Handle
