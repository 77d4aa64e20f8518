#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseContainer.h"
#include "triangles/data/storage/MStlTempTransformation.h"
#include "triangles/data/topology/MStlFeature.h"

#include <vector>

// Forward walks over the triangles of a run of surfaces, surface after surface, each surface's triangle
// list from its head. A walker reads the successor before it stands on a triangle, so the caller may
// remove the triangle it stands on. The mesh must not change otherwise while a walker is used.
class MStlIteratorSurfacesTriangle
{
public:
    MStlIteratorSurfacesTriangle() = default;
    // The triangle at the current position (null at the end).
    DLIST_ELEMENT<MStlTriangle>* operator*() const { return _node; }
    bool AtEnd() const { return _node == nullptr; }
    bool operator==(MStlIteratorSurfacesTriangle const& other) const { return _node == other._node; }
    bool operator!=(MStlIteratorSurfacesTriangle const& other) const { return _node != other._node; }
    MStlIteratorSurfacesTriangle& operator++()
    {
        _Advance();
        return *this;
    }

protected:
    // Starts on the first triangle of the surfaces for which `accept` holds.
    template <class Accept> void _Start(std::vector<MStlSurface*> surfaces, Accept accept)
    {
        _surfaces = std::move(surfaces);
        _surface = 0;
        _next = _surfaces.empty() ? nullptr : _surfaces[0]->GetBeginTriangle();
        _node = nullptr;
        _Advance(accept);
    }
    void _Advance() { _Advance([](MStlTriangle const&) { return true; }); }
    template <class Accept> void _Advance(Accept accept)
    {
        for (;;)
        {
            while (_next == nullptr && _surface + 1 < _surfaces.size())
                _next = _surfaces[++_surface]->GetBeginTriangle();
            _node = _next;
            if (_node == nullptr)
                return;
            _next = _node->next;
            if (accept(_node->element))
                return;
        }
    }

private:
    std::vector<MStlSurface*> _surfaces;
    std::size_t _surface = 0;
    DLIST_ELEMENT<MStlTriangle>* _node = nullptr;
    DLIST_ELEMENT<MStlTriangle>* _next = nullptr;
};

// The triangles of every surface of a feature tree (own surfaces first, then each sub-feature's, depth
// first), skipping surfaces without triangles.
class MStlIteratorFeatureTriangle : public MStlIteratorSurfacesTriangle
{
public:
    // Placed on the first triangle; at the end at once for a null feature or one without surfaces.
    void Begin(MStlFeature const* feature)
    {
        std::vector<MStlSurface*> surfaces;
        if (feature != nullptr)
            feature->_CollectSurfaces(surfaces);
        _Start(std::move(surfaces), [](MStlTriangle const&) { return true; });
    }
};

// The marked triangles of a mesh in mesh order (surface by surface of the main feature).
class MStlIteratorStlMarkedTriangle : public MStlIteratorSurfacesTriangle
{
public:
    // Placed on the first marked triangle of the mesh (at the end for a null mesh or none marked).
    void Begin(MStlBase* mesh)
    {
        std::vector<MStlSurface*> surfaces;
        if (mesh != nullptr)
            mesh->GetMainFeature()->_CollectSurfaces(surfaces);
        _Start(std::move(surfaces), [](MStlTriangle const& t) { return t.IsMarked(); });
    }
    MStlIteratorStlMarkedTriangle& operator++()
    {
        _Advance([](MStlTriangle const& t) { return t.IsMarked(); });
        return *this;
    }
};

// The triangles of one triangle list, from its first element to its end.
class MStlTriangleListContainer
{
public:
    // The list is not owned; its mesh is the list's.
    explicit MStlTriangleListContainer(MStlTriangleList* list) : _list(list) {}
    MStlTriangleList* GetTriangleList() const { return _list; }
    MStlBase* GetStl() const { return _list != nullptr ? _list->GetStl() : nullptr; }

private:
    MStlTriangleList* _list;
};

// The marked triangles of a mesh.
class MStlMarkedTrianglesContainer
{
public:
    explicit MStlMarkedTrianglesContainer(MStlBase* mesh) : _mesh(mesh) {}
    MStlBase* GetStl() const { return _mesh; }
    // Counts by iterating.
    unsigned long GetNumberOfTriangles() const
    {
        unsigned long n = 0;
        MStlIteratorStlMarkedTriangle it;
        for (it.Begin(_mesh); !it.AtEnd(); ++it)
            ++n;
        return n;
    }

private:
    MStlBase* _mesh;
};

// The triangles of every surface of a feature and its sub-features.
class MStlFeatureContainer
{
public:
    explicit MStlFeatureContainer(MStlFeature* feature) : _feature(feature) {}
    MStlFeature* GetFeature() const { return _feature; }
    MStlBase* GetStl() const { return _feature != nullptr ? _feature->GetStl() : nullptr; }
    // Counts by iterating.
    unsigned long GetNumberOfTriangles() const
    {
        unsigned long n = 0;
        MStlIteratorFeatureTriangle it;
        for (it.Begin(_feature); !it.AtEnd(); ++it)
            ++n;
        return n;
    }

private:
    MStlFeature* _feature;
};

// How an operator written for any container walks its triangles: ForEach(container, f) calls f with
// every triangle element of the range in order, Count(container) gives the number the progress uses.
template <class Container> struct MStlTriangleRange;

template <> struct MStlTriangleRange<MStlBaseContainer>
{
    template <class F> static void ForEach(MStlBaseContainer const& c, F&& f) { c.GetStl()->ForEachTriangle(f); }
    static unsigned long Count(MStlBaseContainer const& c) { return c.GetStl()->GetMainFeature()->GetNumTriangles(); }
};

template <> struct MStlTriangleRange<MStlSurfaceContainer>
{
    template <class F> static void ForEach(MStlSurfaceContainer const& c, F&& f)
    {
        for (auto* node = c.GetSurface()->GetBeginTriangle(); node != nullptr;)
        {
            auto* next = node->next;
            f(node);
            node = next;
        }
    }
    static unsigned long Count(MStlSurfaceContainer const& c) { return c.GetSurface()->GetNumTriangles(); }
};

template <> struct MStlTriangleRange<MStlTriangleListContainer>
{
    template <class F> static void ForEach(MStlTriangleListContainer const& c, F&& f)
    {
        for (auto* node = c.GetTriangleList()->GetHead(); node != nullptr;)
        {
            auto* next = node->next;
            f(node);
            node = next;
        }
    }
    static unsigned long Count(MStlTriangleListContainer const& c) { return c.GetTriangleList()->GetCount(); }
};

template <> struct MStlTriangleRange<MStlMarkedTrianglesContainer>
{
    template <class F> static void ForEach(MStlMarkedTrianglesContainer const& c, F&& f)
    {
        MStlIteratorStlMarkedTriangle it;
        for (it.Begin(c.GetStl()); !it.AtEnd(); ++it)
            f(*it);
    }
    static unsigned long Count(MStlMarkedTrianglesContainer const& c) { return c.GetNumberOfTriangles(); }
};

template <> struct MStlTriangleRange<MStlFeatureContainer>
{
    template <class F> static void ForEach(MStlFeatureContainer const& c, F&& f)
    {
        MStlIteratorFeatureTriangle it;
        for (it.Begin(c.GetFeature()); !it.AtEnd(); ++it)
            f(*it);
    }
    static unsigned long Count(MStlFeatureContainer const& c) { return c.GetNumberOfTriangles(); }
};
