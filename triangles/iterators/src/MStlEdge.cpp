/*
 * Keeps the two side triangles of a directed edge in step with its points. Constructors and
 * setters store the new points and surface first and then call _SetNeighbourTriangles, which reads
 * those members, asks the thread's finder for the triangles along the edge in both directions and
 * picks one per side. The setters for an existing edge pass the old forward triangle as the
 * reference, so an edge moved along a path favours triangles that face the same way.
 */
#include "triangles/iterators/MStlEdge.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"

MNeighbourFinder& GetEdgeNeighbourFinder()
{
    // The next search on the same thread reuses this object, so its lists have to be used up
    // before another edge is built or changed.
    thread_local MNeighbourFinder finder;
    return finder;
}

namespace
{

MStlPoint* _CornerAfter(MStlTriangle const& t, MStlPoint const* p)
{
    int const i = t.GetPointIndex(p);
    // Corner 2 wraps to corner 0. An index outside 0..2 gives corner 1, as if p stood at corner 0.
    return t.GetPoint(i >= 0 && i < 3 ? (i + 1) % 3 : 1);
}

double _Dot(double const* n, MStlTriangle const& t)
{
    float const* m = t.GetNormal();
    return n[0] * double(m[0]) + n[1] * double(m[1]) + n[2] * double(m[2]);
}

unsigned short _Position(MStlTriangle const* t, MStlPoint const* p)
{
    if (t == nullptr)
        return 3;
    for (int i = 0; i < 3; ++i)
        if (t->GetPoint(i) == p)
            return static_cast<unsigned short>(i);
    return 0xFFFF;
}

} // namespace

MStlEdge::MStlEdge(MStlPoint* first, MStlPoint* second, MStlSurface* surface, bool ignore, char ignoredStatus,
                   bool anySurface)
    : _first(first), _second(second), _surface(surface), _ignore(ignore), _ignoredStatus(ignoredStatus),
      _anySurface(anySurface)
{
    _SetNeighbourTriangles(nullptr);
}

MStlEdge::MStlEdge(MStlPoint* p, MStlTriangle* t, bool ignore, char ignoredStatus, bool anySurface)
    : _ignore(ignore), _ignoredStatus(ignoredStatus), _anySurface(anySurface)
{
    Set(p, t);
}

void MStlEdge::Set(MStlPoint* p, MStlTriangle* t)
{
    _first = p;
    _second = t != nullptr ? _CornerAfter(*t, p) : nullptr;
    // The surface has to be set before the search, which filters candidates by it.
    _surface = t != nullptr ? t->GetSurface() : nullptr;
    _SetNeighbourTriangles(t);
}

void MStlEdge::Set(MStlPoint* first, MStlPoint* second, MStlSurface* surface)
{
    _first = first;
    _second = second;
    _surface = surface;
    // The pointer is passed by value, so the old triangle still serves as the reference after the
    // search has reset _forward.
    _SetNeighbourTriangles(_forward);
}

void MStlEdge::SetFirstPoint(MStlPoint* p)
{
    _first = p;
    _SetNeighbourTriangles(_forward);
}

void MStlEdge::SetSecondPoint(MStlPoint* p)
{
    _second = p;
    _SetNeighbourTriangles(_forward);
}

void MStlEdge::SetNext(MStlPoint* p)
{
    _first = _second;
    _second = p;
    _SetNeighbourTriangles(_forward);
}

void MStlEdge::SetPrevious(MStlPoint* p)
{
    _second = _first;
    _first = p;
    _SetNeighbourTriangles(_forward);
}

void MStlEdge::TurnAround()
{
    std::swap(_first, _second);
    std::swap(_forward, _backward);
}

MStlPoint* MStlEdge::GetOtherForwardPoint() const
{
    return _forward != nullptr ? _forward->OTHER_POINT(_first, _second) : nullptr;
}

MStlPoint* MStlEdge::GetOtherBackwardPoint() const
{
    return _backward != nullptr ? _backward->OTHER_POINT(_first, _second) : nullptr;
}

unsigned short MStlEdge::GetForwardSide() const
{
    return _Position(_forward, _first);
}

unsigned short MStlEdge::GetBackwardSide() const
{
    return _Position(_backward, _second);
}

void MStlEdge::SetIgnoreStatus(char s)
{
    _ignore = true;
    _ignoredStatus = s;
}

bool MStlEdge::operator!=(MStlEdge const& other) const
{
    // Side triangles and flags take no part; the triangle edge iterator compares positions through
    // this.
    return _first != other._first || _second != other._second || _surface != other._surface;
}

bool MStlEdge::_Skip(MStlTriangle const& t) const
{
    // The status byte is 0..255; a negative ignored status never matches.
    return _ignore && static_cast<int>(t.GetStatus()) == static_cast<int>(_ignoredStatus);
}

void MStlEdge::_SetNeighbourTriangles(MStlTriangle* reference)
{
    _forward = nullptr;
    _backward = nullptr;
    if (_first == nullptr || _second == nullptr || _first == _second)
        return;
    MNeighbourFinder& finder = GetEdgeNeighbourFinder();
    finder.SetEdge(_first, _second, true);
    finder.Operate();
    // Without a reference the normal stays zero and every score is 0: the first candidate beats
    // -2.0, and later ones fail 0 > 0.
    double n[3] = {0.0, 0.0, 0.0};
    if (reference != nullptr)
        for (int i = 0; i < 3; ++i)
            n[i] = double(reference->GetNormal()[i]);
    for (int side = 0; side < 2; ++side)
    {
        MNeighbourList const& list = finder.GetList(side);
        MStlTriangle*& chosen = side == 0 ? _forward : _backward;
        // Unit normals score from -1 to 1, so even a candidate facing the opposite way beats this
        // start value.
        double best = -2.0;
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            MStlTriangle* t = &list[i].m_triangle->element;
            if (_Skip(*t))
                continue;
            // Placed after the status check and before the surface check: an ignored reference is
            // passed over, but one from another surface is still accepted.
            if (side == 0 && t == reference)
            {
                chosen = t;
                break;
            }
            if (!_anySurface && t->GetSurface() != _surface)
                continue;
            double const score = _Dot(n, *t);
            if (score > best)
            {
                best = score;
                chosen = t;
            }
        }
    }
}
