#pragma once

// The iterators shared by the feature and surface handle views. A View policy supplies the triangle
// walk (Position with Next/Previous/element) and the inside test; see FeatureConst.h and SurfaceConst.h.

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/wrappers/HandleElements.h"

#include <iterator>

namespace TrevMesh::StlBase::Handle
{

namespace Detail
{

inline std::uint32_t NumNeighbours(MStlPoint const* p)
{
    return p != nullptr && p->HasNeighbourArray() ? p->GetNumTriangles() : 0u;
}

inline MStlTriangle const* NeighbourAt(MStlPoint const* p, std::uint32_t i)
{
    return &p->GetNeighbour(i)->element;
}

inline bool HasCorner(MStlTriangle const* t, MStlPoint const* p)
{
    return t->GetPointIndex(p) >= 0;
}

// The first inside triangle around p (with q as a corner when given); null when none.
template <class Inside>
MStlTriangle const* FirstAround(Inside const& inside, MStlPoint const* p, MStlPoint const* q)
{
    std::uint32_t const n = NumNeighbours(p);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        MStlTriangle const* t = NeighbourAt(p, i);
        if ((q == nullptr || HasCorner(t, q)) && inside(t))
            return t;
    }
    return nullptr;
}

// True when a precedes b in x, then y, then z (equal points: false).
inline bool LexLess(MStlPoint const* a, MStlPoint const* b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a->Get(axis) != b->Get(axis))
            return a->Get(axis) < b->Get(axis);
    return false;
}

// The owner of the edge a-b: the first inside triangle around the smaller endpoint that has the other.
template <class Inside>
MStlTriangle const* EdgeOwner(Inside const& inside, MStlPoint const* a, MStlPoint const* b)
{
    bool const bFirst = LexLess(b, a);
    return FirstAround(inside, bFirst ? b : a, bFirst ? a : b);
}

} // namespace Detail

// The increment and decrement operators of the view iterators. `Derived` steps once with
// `_Increment()` / `_Decrement()` and keeps stepping until `_IsAcceptable()` holds (the end
// position always is acceptable).
template <class Derived> class StepOperators
{
public:
    Derived& operator++()
    {
        Derived& self = static_cast<Derived&>(*this);
        do
            self._Increment();
        while (!self._IsAcceptable());
        return self;
    }
    Derived operator++(int)
    {
        Derived before = static_cast<Derived&>(*this);
        ++*this;
        return before;
    }
    Derived& operator--()
    {
        Derived& self = static_cast<Derived&>(*this);
        do
            self._Decrement();
        while (!self._IsAcceptable());
        return self;
    }
    Derived operator--(int)
    {
        Derived before = static_cast<Derived&>(*this);
        --*this;
        return before;
    }
};

// Vertices (corner positions owned by their triangle) or edges (side positions owned likewise) of a view.
template <class View, bool Edges> class CornerIterator : public StepOperators<CornerIterator<View, Edges>>
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::conditional_t<Edges, Edge, Vertex>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;
    using Position = typename View::Position;

    CornerIterator() = default;
    // Stores the position as given; does not move to an accepted position.
    CornerIterator(typename View::Item const* item, Position const& current, Position const& end,
                   unsigned char index)
        : _inside(item), _current(current), _end(end), _index(index)
    {
    }

    reference operator*() const
    {
        MStlTriangle const* t = _current.Triangle();
        if constexpr (Edges)
            return Edge{t->GetPoint(_index), t->GetPoint((_index + 1) % 3)};
        else
            return Vertex{t->GetPoint(_index)};
    }
    bool operator==(CornerIterator const& other) const
    {
        return View::Equal(_current, other._current) && _index == other._index;
    }

    // One raw step over corners (sides) and triangles.
    void _Increment()
    {
        if (_index < 2)
            ++_index;
        else
        {
            _current.Next();
            _index = 0;
        }
    }
    void _Decrement()
    {
        if (_index > 0)
            --_index;
        else
        {
            _current.Previous();
            _index = 2;
        }
    }
    // The end position, or the current triangle owning the vertex (edge) at the index.
    bool _IsAcceptable() const
    {
        if (_current.Element() == _end.Element())
            return true;
        MStlTriangle const* t = _current.Triangle();
        if (t == nullptr)
            return true;
        if constexpr (Edges)
            return Detail::EdgeOwner(_inside, t->GetPoint(_index), t->GetPoint((_index + 1) % 3)) == t;
        else
            return Detail::FirstAround(_inside, t->GetPoint(_index), nullptr) == t;
    }

private:
    typename View::Inside _inside;
    Position _current;
    Position _end;
    unsigned char _index = 0;
};

// The triangles of a view.
template <class View> class TriangleWalkIterator : public StepOperators<TriangleWalkIterator<View>>
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Triangle;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Triangle;
    using Position = typename View::Position;

    TriangleWalkIterator() = default;
    explicit TriangleWalkIterator(Position const& position) : _position(position) {}
    reference operator*() const { return Triangle{_position.Triangle()}; }
    bool operator==(TriangleWalkIterator const& other) const
    {
        return View::Equal(_position, other._position);
    }

private:
    friend class StepOperators<TriangleWalkIterator>;
    void _Increment() { _position.Next(); }
    void _Decrement() { _position.Previous(); }
    // Every triangle of the walk is one of the view's.
    bool _IsAcceptable() const { return true; }

    Position _position;
};

// The inside triangles around a vertex (Edge2 false) or along an edge (scanned endpoint with the other
// endpoint as a corner).
template <class View, bool AlongEdge>
class AroundTriangleIterator : public StepOperators<AroundTriangleIterator<View, AlongEdge>>
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Triangle;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Triangle;

    AroundTriangleIterator() = default;
    AroundTriangleIterator(typename View::Item const* item, MStlPoint const* point, MStlPoint const* other,
                           unsigned short index)
        : _inside(item), _point(point), _other(other), _index(index)
    {
    }
    reference operator*() const { return Triangle{Detail::NeighbourAt(_point, _index)}; }
    bool operator==(AroundTriangleIterator const& other) const
    {
        return _index == other._index && _point == other._point && _other == other._other &&
               _inside.item == other._inside.item;
    }
    // One raw step to the next (previous) neighbour of the point.
    void _Increment() { ++_index; }
    void _Decrement() { --_index; }
    bool _IsAcceptable() const { return _IsTriangleAcceptable(); }
    // The end index, or an inside triangle (with the other endpoint as a corner along an edge).
    bool _IsTriangleAcceptable() const
    {
        if (_index >= Detail::NumNeighbours(_point))
            return true;
        MStlTriangle const* t = Detail::NeighbourAt(_point, _index);
        return (!AlongEdge || Detail::HasCorner(t, _other)) && _inside(t);
    }
    // The first accepted index from 0.
    void _SeekFirst()
    {
        _index = 0;
        if (!_IsTriangleAcceptable())
            ++*this;
    }

private:
    typename View::Inside _inside;
    MStlPoint const* _point = nullptr;
    MStlPoint const* _other = nullptr;
    unsigned short _index = 0;
};

// The edges leaving a vertex within a view, each once (at the first inside triangle that has both ends).
template <class View> class Vertex2EdgeIteratorT : public StepOperators<Vertex2EdgeIteratorT<View>>
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Edge;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Edge;

    Vertex2EdgeIteratorT() = default;
    Vertex2EdgeIteratorT(typename View::Item const* item, MStlPoint const* point, unsigned short index,
                         unsigned char side)
        : _inside(item), _point(point), _index(index), _side(side)
    {
    }
    reference operator*() const { return Edge{_point, Detail::NeighbourAt(_point, _index)->GetPoint(_side)}; }
    bool operator==(Vertex2EdgeIteratorT const& other) const
    {
        return _index == other._index && _side == other._side && _point == other._point &&
               _inside.item == other._inside.item;
    }
    // One raw step on (back); see _Step.
    void _Increment() { _Step(true); }
    void _Decrement() { _Step(false); }
    bool _IsAcceptable() const { return _IsEdgeAcceptable(); }
    // Whether the triangle lies inside the view.
    bool _IsTriangleInContainer(MStlTriangle const* t) const { return _inside(t); }
    // The end index, or the current triangle owning the edge point -> corner at the side, seen from point.
    bool _IsEdgeAcceptable() const
    {
        if (_index >= Detail::NumNeighbours(_point))
            return true;
        MStlTriangle const* t = Detail::NeighbourAt(_point, _index);
        if (_side > 2 || !_inside(t))
            return false;
        return Detail::FirstAround(_inside, _point, t->GetPoint(_side)) == t;
    }
    // Index 0 at the corner after the point, stepped on to the first accepted position.
    void _SeekFirst()
    {
        _index = 0;
        _side = _SideAfter(0);
        if (!_IsEdgeAcceptable())
            ++*this;
    }

private:
    // The position after the point in triangle i: 3 at the end, 0 when the point is not a corner.
    unsigned char _SideAfter(std::uint32_t i) const
    {
        if (i >= Detail::NumNeighbours(_point))
            return 3;
        int const k = Detail::NeighbourAt(_point, i)->GetPointIndex(_point);
        return static_cast<unsigned char>(k < 0 ? 0 : (k + 1) % 3);
    }
    unsigned char _SideBefore(std::uint32_t i) const
    {
        int const k = Detail::NeighbourAt(_point, i)->GetPointIndex(_point);
        return static_cast<unsigned char>(k < 0 ? 0 : (k + 2) % 3);
    }
    // One raw step: after-corner side, then before-corner side, then the next triangle (and back).
    void _Step(bool forward)
    {
        std::uint32_t const n = Detail::NumNeighbours(_point);
        if (forward)
        {
            unsigned char const next = static_cast<unsigned char>((_side + 1) % 3);
            if (_index >= n || Detail::NeighbourAt(_point, _index)->GetPoint(next) == _point)
            {
                ++_index;
                _side = _SideAfter(_index);
            }
            else
                _side = next;
            return;
        }
        if (_index < n && _side == _SideBefore(_index))
        {
            _side = _SideAfter(_index);
            return;
        }
        --_index;
        _side = _SideBefore(_index);
    }

    typename View::Inside _inside;
    MStlPoint const* _point = nullptr;
    unsigned short _index = 0;
    unsigned char _side = 3;
};

} // namespace TrevMesh::StlBase::Handle
