#pragma once

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"

#include <list>
#include <memory>
#include <vector>

class MStlBase;

// Walks the descendants of a root feature (not the root) depth-first in pre-order, children in list
// order; a non-recursive walker stays on the first level. A null current feature is the end.
class MStlIteratorFeatureFeatureConst
{
public:
    MStlIteratorFeatureFeatureConst() = default;
    MStlIteratorFeatureFeatureConst(MStlIteratorFeatureFeatureConst const& other);
    MStlIteratorFeatureFeatureConst& operator=(MStlIteratorFeatureFeatureConst const& other);
    ~MStlIteratorFeatureFeatureConst() = default;

    // On the root's first sub-feature, or the end when it has none.
    static MStlIteratorFeatureFeatureConst Begin(MStlFeature const* root, bool recursive);
    void _Increment();
    void _Decrement();

    MStlFeature const* GetFeature() const { return _current; }
    MStlFeature const* operator*() const { return _current; }
    bool IsEnd() const { return _current == nullptr; }
    friend bool operator==(MStlIteratorFeatureFeatureConst const& a, MStlIteratorFeatureFeatureConst const& b)
    {
        return a._current == b._current;
    }

private:
    MStlFeature const* _current = nullptr;
    MStlFeature const* _root = nullptr;
    unsigned long _index = 0;
    std::unique_ptr<std::vector<unsigned long>> _stack;
    bool _recursive = true;
};

// Walks the surfaces of a feature tree: the root's own first, then (recursive) each descendant's in
// pre-order. Positions compare by current feature, index and recursive flag.
class MStlIteratorFeatureSurface
{
public:
    MStlIteratorFeatureSurface() = default;
    static MStlIteratorFeatureSurface Begin(MStlFeature const* feature, bool recursive);
    static MStlIteratorFeatureSurface End(MStlFeature const* feature, bool recursive);
    void _End();
    void _Increment();
    void _Decrement();
    MStlIteratorFeatureSurface& operator++()
    {
        _Increment();
        return *this;
    }
    MStlIteratorFeatureSurface& operator--()
    {
        _Decrement();
        return *this;
    }
    // The current surface (null at the end).
    MStlSurface* operator*() const { return _current != nullptr ? _current->GetSurface(_index) : nullptr; }
    friend bool operator==(MStlIteratorFeatureSurface const& a, MStlIteratorFeatureSurface const& b)
    {
        return a._current == b._current && a._index == b._index && a._recursive == b._recursive;
    }
    friend bool operator!=(MStlIteratorFeatureSurface const& a, MStlIteratorFeatureSurface const& b)
    {
        return !(a == b);
    }

private:
    MStlIteratorFeatureFeatureConst _walker;
    MStlFeature const* _root = nullptr;
    MStlFeature const* _current = nullptr;
    unsigned long _index = 0;
    bool _recursive = true;
};

struct MStlIteratorStlTriangleTraits
{
    using Feature = MStlFeature;
    using Element = DLIST_ELEMENT<MStlTriangle>;
};
struct MStlIteratorStlTriangleConstTraits
{
    using Feature = MStlFeature const;
    using Element = DLIST_ELEMENT<MStlTriangle> const;
};

// Walks all triangles of a feature tree (always recursive): surface by surface, each in list order.
template <class Derived, class Traits> class MStlIteratorStlTriangleGeneric
{
public:
    using Element = typename Traits::Element;
    MStlIteratorStlTriangleGeneric() = default;

    static Derived Begin(typename Traits::Feature* feature)
    {
        Derived it;
        it._end = MStlIteratorFeatureSurface::End(feature, true);
        it._GoToFirstTriangle(feature);
        return it;
    }
    static Derived End(typename Traits::Feature* feature)
    {
        Derived it;
        it._next = it._end = MStlIteratorFeatureSurface::End(feature, true);
        return it;
    }
    void _GoToFirstTriangle(typename Traits::Feature* feature)
    {
        _next = MStlIteratorFeatureSurface::Begin(feature, true);
        _element = nullptr;
        _Search();
    }
    Derived& operator++()
    {
        _element = _element->next;
        if (_element == nullptr)
            _Search();
        return static_cast<Derived&>(*this);
    }
    Derived operator++(int)
    {
        Derived old = static_cast<Derived&>(*this);
        ++*this;
        return old;
    }
    Element* GetElement() const { return _element; }
    Element* operator*() const { return _element; }
    friend bool operator==(MStlIteratorStlTriangleGeneric const& a, MStlIteratorStlTriangleGeneric const& b)
    {
        return a._element == b._element;
    }
    friend bool operator!=(MStlIteratorStlTriangleGeneric const& a, MStlIteratorStlTriangleGeneric const& b)
    {
        return a._element != b._element;
    }

private:
    void _Search()
    {
        while (_element == nullptr && _next != _end)
        {
            MStlSurface* s = *_next;
            _element = s->GetBeginTriangle();
            _list = &s->GetTriangleList();
            _next._Increment();
        }
    }

    Element* _element = nullptr;
    MStlTriangleList const* _list = nullptr;
    MStlIteratorFeatureSurface _next;
    MStlIteratorFeatureSurface _end;
};

class MStlIteratorStlTriangle
    : public MStlIteratorStlTriangleGeneric<MStlIteratorStlTriangle, MStlIteratorStlTriangleTraits>
{
};
class MStlIteratorStlTriangleConst
    : public MStlIteratorStlTriangleGeneric<MStlIteratorStlTriangleConst, MStlIteratorStlTriangleConstTraits>
{
};

// Walks every feature of a mesh: the main feature, its descendants in pre-order, then the curves feature.
class MStlIteratorStlFeature
{
public:
    // Positioned on the mesh's main feature.
    explicit MStlIteratorStlFeature(MStlBase const* mesh);
    void _Increment();
    MStlFeature* operator*() const { return _current; }
    bool IsEnd() const { return _current == nullptr; }

private:
    MStlBase const* _mesh;
    MStlFeature* _current = nullptr;
    unsigned long _index = 0;
    std::vector<unsigned long> _stack;
};

// The distinct points of one surface in order of first appearance (corners 0, 1, 2 of each triangle).
// Side effect: the status byte of every point of the surface is 0 afterwards.
class MStlContainerSurfacePoint
{
public:
    explicit MStlContainerSurfacePoint(MStlSurface const* surface);
    std::list<MStlPoint*>::const_iterator begin() const { return _points.begin(); }
    std::list<MStlPoint*>::const_iterator end() const { return _points.end(); }
    std::size_t size() const { return _points.size(); }

private:
    std::list<MStlPoint*> _points;
};
using MStlContainerConstSurfacePoint = MStlContainerSurfacePoint;
