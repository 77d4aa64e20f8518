/*
 * Walks edges around a triangle, along a point list and out of a single point. The two iterators
 * carry one MStlEdge from position to position, so its forward triangle becomes the reference for
 * the next side search. Both can return to their starting edge, and a flag set by the first step
 * forward tells the end from the start. The fan container instead collects its edges once, when it
 * is built.
 */
#include "triangles/iterators/MStlEdgeIterators.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <iterator>

namespace
{
constexpr unsigned char IgnoredStatus = 126;
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::Begin(MStlTriangle* t)
{
    return MStlIteratorTriangleEdge(MStlEdge(t->GetPoint(0), t, true, IgnoredStatus, false));
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::End(MStlTriangle* t)
{
    MStlIteratorTriangleEdge it = Begin(t);
    // Three steps lead back to c0->c1, so the edge alone cannot mark the end: the start is c0->c1
    // with the flag clear, the end c0->c1 with it set.
    it._wrap = true;
    return it;
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::Begin(MStlEdge& e)
{
    return MStlIteratorTriangleEdge(e);
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::End(MStlEdge& e)
{
    MStlIteratorTriangleEdge it(e);
    it._wrap = true;
    return it;
}

bool MStlIteratorTriangleEdge::operator!=(MStlIteratorTriangleEdge const& other) const
{
    return _wrap != other._wrap || _edge != other._edge;
}

MStlIteratorTriangleEdge& MStlIteratorTriangleEdge::operator++()
{
    // The third corner is read from the old edge before SetNext moves it. The same triangle also
    // holds the new edge and, being the reference, stays the forward one unless its status is
    // ignored.
    _edge.SetNext(_edge.GetOtherForwardPoint());
    _wrap = true;
    return *this;
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::operator++(int)
{
    MStlIteratorTriangleEdge before = *this;
    ++*this;
    return before;
}

MStlIteratorTriangleEdge& MStlIteratorTriangleEdge::operator--()
{
    _edge.SetPrevious(_edge.GetOtherForwardPoint());
    // Three steps back from End give c2->c0, c1->c2 and c0->c1, the last equal to Begin because
    // the flag is clear.
    _wrap = false;
    return *this;
}

MStlIteratorTriangleEdge MStlIteratorTriangleEdge::operator--(int)
{
    MStlIteratorTriangleEdge before = *this;
    --*this;
    return before;
}

MStlIteratorPointListEdge::MStlIteratorPointListEdge(std::list<MStlPoint*>* list, MStlSurface* surface,
                                                     bool cyclic)
    : _list(list), _cyclic(cyclic)
{
    if (_list->size() < 2)
    {
        // No edge: the start is the end position.
        _firstNode = _secondNode = _list->end();
        // For such a list SetEnd sets only this flag, so begin and end compare equal.
        _moved = true;
        _edge.Set(nullptr, nullptr, surface);
        return;
    }
    _firstNode = _list->begin();
    _secondNode = std::next(_firstNode);
    _edge = MStlEdge(*_firstNode, *_secondNode, surface, true, IgnoredStatus, false);
}

void MStlIteratorPointListEdge::SetEnd()
{
    _moved = true;
    if (_list->size() < 2)
        return;
    if (_cyclic)
    {
        // Points A, B, C give A->B, B->C, C->A and then A as first node again; only the moved flag
        // sets this apart from the start.
        _firstNode = _list->begin();
        _secondNode = std::next(_firstNode);
    }
    else
    {
        // An open walk over A, B, C stops with C as first node and no second node, which is where
        // operator++ arrives after B->C.
        _firstNode = std::prev(_list->end());
        _secondNode = _list->end();
    }
}

bool MStlIteratorPointListEdge::operator!=(MStlIteratorPointListEdge const& other) const
{
    return _firstNode != other._firstNode || _moved != other._moved;
}

void MStlIteratorPointListEdge::_Update()
{
    if (_firstNode == _list->end() || _secondNode == _list->end())
        return; // the end position has no edge
    // Steps do not search, so the reference is the forward triangle of the edge last refreshed,
    // even if several steps lie in between.
    _edge.Set(*_firstNode, *_secondNode, _edge.GetSurface());
}

MStlEdge& MStlIteratorPointListEdge::operator*()
{
    _Update();
    return _edge;
}

MStlEdge* MStlIteratorPointListEdge::operator->()
{
    _Update();
    return &_edge;
}

MStlIteratorPointListEdge::operator MStlEdge*()
{
    _Update();
    return &_edge;
}

void MStlIteratorPointListEdge::_HandleCyclicPlus()
{
    if (_cyclic && _secondNode == _list->end())
        _secondNode = _list->begin();
}

MStlIteratorPointListEdge& MStlIteratorPointListEdge::operator++()
{
    // A cyclic list of two or more points does not stop here, as its second node has been wrapped;
    // it can go round again.
    if (_secondNode == _list->end())
        return *this; // already at the end
    _firstNode = _secondNode;
    _secondNode = std::next(_secondNode);
    _moved = true;
    _HandleCyclicPlus();
    return *this;
}

MStlIteratorPointListEdge MStlIteratorPointListEdge::operator++(int)
{
    MStlIteratorPointListEdge before = *this;
    ++*this;
    return before;
}

MStlContainerFanEdgeUnOrdered::MStlContainerFanEdgeUnOrdered(MStlPoint* p, MStlSurface* surface)
{
    _Initialise(p, surface);
}

MStlContainerFanEdgeUnOrdered::MStlContainerFanEdgeUnOrdered(MStlEdge& e)
{
    _Initialise(e.GetFirstPoint(), e.GetSurface());
}

void MStlContainerFanEdgeUnOrdered::_Add(MStlEdge& e)
{
    for (MStlEdge const& held : _edges)
        if (held.GetSecondPoint() == e.GetSecondPoint())
            return;
    _edges.push_back(e);
}

void MStlContainerFanEdgeUnOrdered::_Initialise(MStlPoint* p, MStlSurface* surface)
{
    _edges.clear();
    if (p == nullptr || !p->HasNeighbourArray())
        return;
    std::uint32_t const n = p->GetNumTriangles();
    // Enough for a closed fan; an open one has more edges than triangles and may grow the vector.
    _edges.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        MStlTriangle* t = &p->GetNeighbour(i)->element;
        if ((surface != nullptr && t->GetSurface() != surface) || t->GetStatus() == IgnoredStatus)
            continue;
        // Without a surface the sides may lie in any surface, yet the edge still records the
        // surface of t.
        MStlEdge e(p, t, true, IgnoredStatus, surface == nullptr);
        _Add(e);
        // Now the edge from p to the third corner. If a triangle runs along it in this direction,
        // that triangle adds it on its own turn; otherwise it is a border edge and is added here.
        // Triangles (p,a,b) and (p,b,c) give p->a, then p->b, then p->c as the border edge.
        e.SetSecondPoint(e.GetOtherForwardPoint());
        if (e.GetForwardTriangle() == nullptr)
            _Add(e);
    }
}
