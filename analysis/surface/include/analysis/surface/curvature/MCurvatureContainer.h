/*
 * Gives five kinds of triangle container one compile-time interface, so a templated algorithm is
 * written once and instantiated per kind. The primary template has no definition, so an
 * unsupported container type fails to compile when the adapter is used. ForEach unwraps each list
 * node and hands the callback the triangle itself, with no way to stop early. Contains answers
 * from what the triangle currently stores, without walking the container.
 */
#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseContainer.h"
#include "triangles/data/mesh/MStlTriangleList.h"
#include "triangles/data/storage/MStlTempTransformation.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/fixing/MStlTriangleContainers.h"

// What the curvature and normal classes need of a mesh container, as a small copyable value: the mesh
// whose mask owner holds their masks, a walk over the container's triangles, their number and the
// membership test of a triangle. One specialisation per container kind.
template <class Container> class MCurvatureContainer;

template <> class MCurvatureContainer<MStlBaseContainer>
{
public:
    explicit MCurvatureContainer(MStlBaseContainer const& c) : _mesh(c.GetStl()) {}
    explicit MCurvatureContainer(MStlBase* mesh) : _mesh(mesh) {}
    MStlBase* GetStl() const { return _mesh; }
    template <class F> void ForEach(F&& f) const
    {
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { f(node->element); });
    }
    // Compares mesh identity, so a triangle of a copied mesh with equal coordinates is not
    // contained.
    bool Contains(MStlTriangle const& t) const { return t.GetStl() == _mesh; }

private:
    MStlBase* _mesh;
};

template <> class MCurvatureContainer<MStlMarkedTrianglesContainer>
{
public:
    explicit MCurvatureContainer(MStlMarkedTrianglesContainer const& c) : _container(c) {}
    MStlBase* GetStl() const { return _container.GetStl(); }
    template <class F> void ForEach(F&& f) const
    {
        MStlTriangleRange<MStlMarkedTrianglesContainer>::ForEach(
            _container, [&](DLIST_ELEMENT<MStlTriangle>* node) { f(node->element); });
    }
    // Tests the mark alone, not the mesh, so ask only about triangles of GetStl(). The answer
    // follows later changes of the mark.
    bool Contains(MStlTriangle const& t) const { return t.IsMarked(); }

private:
    MStlMarkedTrianglesContainer _container;
};

template <> class MCurvatureContainer<MStlTriangleListContainer>
{
public:
    explicit MCurvatureContainer(MStlTriangleListContainer const& c) : _container(c) {}
    MStlBase* GetStl() const { return _container.GetStl(); }
    template <class F> void ForEach(F&& f) const
    {
        MStlTriangleRange<MStlTriangleListContainer>::ForEach(
            _container, [&](DLIST_ELEMENT<MStlTriangle>* node) { f(node->element); });
    }
    bool Contains(MStlTriangle const& t) const { return t.GetOwnerList() == _container.GetTriangleList(); }

private:
    MStlTriangleListContainer _container;
};

template <> class MCurvatureContainer<MStlSurfaceContainer>
{
public:
    // Only the surface pointer is kept, so the container argument may be a temporary, but the
    // surface must be non-null and outlive this object.
    explicit MCurvatureContainer(MStlSurfaceContainer const& c) : _surface(c.GetSurface()) {}
    MStlBase* GetStl() const { return _surface->GetStl(); }
    template <class F> void ForEach(F&& f) const
    {
        // The next link is read after the callback returns, so the callback must not unlink or
        // delete the current triangle.
        for (auto* node = _surface->GetBeginTriangle(); node != nullptr; node = node->next)
            f(node->element);
    }
    bool Contains(MStlTriangle const& t) const { return t.GetSurface() == _surface; }

private:
    MStlSurface* _surface;
};

template <> class MCurvatureContainer<MStlFeatureContainer>
{
public:
    explicit MCurvatureContainer(MStlFeatureContainer const& c) : _feature(c.GetFeature()) {}
    MStlBase* GetStl() const { return _feature->GetStl(); }
    template <class F> void ForEach(F&& f) const
    {
        MStlTriangleRange<MStlFeatureContainer>::ForEach(
            MStlFeatureContainer(_feature), [&](DLIST_ELEMENT<MStlTriangle>* node) { f(node->element); });
    }
    // A triangle of a surface whose feature is the container's feature or lies below it.
    bool Contains(MStlTriangle const& t) const
    {
        MStlSurface const* surface = t.GetSurface();
        // A triangle without a surface belongs to no feature; returning here also avoids
        // dereferencing null below.
        if (surface == nullptr)
            return false;
        // Climbs from the surface's own feature to the root. With feature B below A, a triangle on
        // a surface of B is found for container A at the second step; a triangle directly under A
        // fails for container B, as the climb goes from A to null.
        for (MStlFeature const* f = surface->GetParentFeature(); f != nullptr; f = f->GetParentFeature())
            if (f == _feature)
                return true;
        return false;
    }

private:
    MStlFeature* _feature;
};
