/*
 * Collects the points or triangles around one mesh point, either in array order or by walking from
 * triangle to triangle across shared sides. Except for the unordered triangle fill, a fill first
 * marks all candidates, so marks left by earlier fills do not matter, and then clears the mark of
 * each element it takes. A cleared mark therefore means "already taken": it prevents duplicates
 * and tells a walk that it has come full circle. Ordered walks gather into a deque because they
 * grow at both ends, and copy it into the vector last.
 */
#include "triangles/iterators/MStlFanContainers.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/iterators/MStlEdge.h"

#include <deque>

namespace
{

// Bit 0 of a point's status word.
bool _Marked(MStlPoint const* p)
{
    return p->GetStatus(0, 1) != 0;
}

void _Mark(MStlPoint const* p, bool on)
{
    const_cast<MStlPoint*>(p)->SetStatus(on ? 1 : 0, 0, 1);
}

bool _Marked(MStlTriangle const* t)
{
    return (t->GetStatus() & 1u) != 0;
}

void _Mark(MStlTriangle* t, bool on)
{
    // Status 126 reads as 127 while marked and as 126 again once cleared, so status comparisons
    // made during a fill see the marked value.
    t->SetStatus(static_cast<unsigned char>(on ? (t->GetStatus() | 1u) : (t->GetStatus() & ~1u)));
}

std::uint32_t _Count(MStlPoint const* p)
{
    // A null point or one without neighbour information counts zero triangles, so the fills end up
    // empty.
    return p != nullptr && p->HasNeighbourArray() ? p->GetNumTriangles() : 0;
}

MStlTriangle* _Neighbour(MStlPoint const* p, std::uint32_t i)
{
    return &p->GetNeighbour(i)->element;
}

bool _Outside(MStlTriangle const* t, MStlSurface const* surface)
{
    return surface != nullptr && t->GetSurface() != surface;
}

MStlPoint* _After(MStlTriangle const* t, MStlPoint const* p)
{
    // p has to be a corner of t, here and in _Before; with p at corner 2 the corner after it is 0
    // and the one before it is 1.
    return t->GetPoint((t->GetPointIndex(p) + 1) % 3);
}

MStlPoint* _Before(MStlTriangle const* t, MStlPoint const* p)
{
    return t->GetPoint((t->GetPointIndex(p) + 2) % 3);
}

// The triangle across the side of t between p and x (x a neighbour corner of p in t).
MStlTriangle* _Across(MStlTriangle const* t, MStlPoint const* p, MStlPoint const* x)
{
    // Side k runs from corner k to the next. With p at corner 0, x at corner 1 gives side 0 and x
    // at corner 2 gives side 2.
    int const i = t->GetPointIndex(p);
    unsigned char const side =
        _After(t, p) == x ? static_cast<unsigned char>(i) : static_cast<unsigned char>((i + 2) % 3);
    return t->FindAdjacentTriangle(side, false);
}

// The triangle across side `index` of t: the single one running the other way, else the one at t's
// position in the other direction's list of the triangles along that side.
MStlTriangle* _FindAdjacentTriangleEx(MStlTriangle const* t, unsigned long index)
{
    if (MStlTriangle* single = t->FindAdjacentTriangle(static_cast<unsigned char>(index), false))
        return single;
    MStlPoint* a = t->GetPoint(static_cast<int>(index));
    MStlPoint* b = t->GetPoint(static_cast<int>((index + 1) % 3));
    // This is the finder that edge searches use, so lists from an earlier search on this thread
    // are no longer valid after this.
    MNeighbourFinder& finder = GetEdgeNeighbourFinder();
    finder.SetEdge(a, b, true);
    finder.Operate();
    MNeighbourList const& own = finder.GetList(0);
    MNeighbourList const& other = finder.GetList(1);
    // Pairs triangles by position: if t is second among those running a to b, the result is the
    // second running b to a, or null when there is only one.
    for (std::size_t i = 0; i < own.size(); ++i)
        if (&own[i].m_triangle->element == t)
            return i < other.size() ? &other[i].m_triangle->element : nullptr;
    return nullptr;
}

} // namespace

void MStlContainerFanPointUnOrdered::Set(MStlPoint const* p, MStlSurface const* surface)
{
    clear();
    std::uint32_t const n = _Count(p);
    reserve(2 * std::size_t(n));
    // Corners of triangles outside the surface are marked too; those not collected below keep the
    // mark.
    for (std::uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            _Mark(_Neighbour(p, i)->GetPoint(c), true);
    // The centre is a corner of every neighbour triangle and would otherwise be collected as its
    // own neighbour.
    if (p != nullptr)
        _Mark(p, false);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        MStlTriangle const* t = _Neighbour(p, i);
        if (_Outside(t, surface))
            continue;
        for (int c = 0; c < 3; ++c)
        {
            MStlPoint const* corner = t->GetPoint(c);
            if (_Marked(corner))
            {
                // Clearing the mark at once keeps points unique: (p,a,b) and (p,b,c) give a, b and
                // then only c.
                push_back(corner);
                _Mark(corner, false);
            }
        }
    }
}

unsigned short MStlContainerFanPointOrdered::_FindFirstTriangle(MStlPoint const*& closing, MStlPoint const* p,
                                                                MStlPoint const* start,
                                                                MStlSurface const* surface, bool direction)
{
    closing = nullptr;
    std::uint32_t const n = _Count(p);
    // The triangle count doubles as the "not found" value, so callers test the result against it
    // before using it as an index.
    auto const none = static_cast<unsigned short>(n);
    if (start == nullptr)
    {
        if (surface == nullptr)
            return 0;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!_Outside(_Neighbour(p, i), surface))
                return static_cast<unsigned short>(i);
        return none;
    }
    // a is a triangle with start right after p, b one with start right before p; inside a closed
    // fan both exist.
    long a = -1, b = -1;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        MStlTriangle const* t = _Neighbour(p, i);
        if (_Outside(t, surface))
            continue;
        if (_After(t, p) == start)
            a = i;
        if (_Before(t, p) == start)
            b = i;
    }
    if (a < 0 && b < 0)
        return none;
    if (a < 0 || b < 0)
    {
        // Only one triangle holds the side p-start, so start lies on a border and the walk may
        // begin with the other corner. Set then uses closing to put start in front.
        closing = start;
        return static_cast<unsigned short>(a < 0 ? b : a);
    }
    // Chosen so that the first corner the walk takes in the given direction is start itself.
    return static_cast<unsigned short>(direction ? a : b);
}

void MStlContainerFanPointOrdered::Set(MStlPoint const* p, MStlPoint* start, MStlSurface const* surface,
                                       bool direction)
{
    clear();
    std::uint32_t const n = _Count(p);
    for (std::uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            _Mark(_Neighbour(p, i)->GetPoint(c), true);
    MStlPoint const* closing = nullptr;
    unsigned short const f = _FindFirstTriangle(closing, p, start, surface, direction);
    if (f >= n)
        return;
    std::deque<MStlPoint*> list;
    bool closed = false;
    for (MStlTriangle const* t = _Neighbour(p, f);;)
    {
        if (_Outside(t, surface))
            break;
        MStlPoint* x = direction ? _After(t, p) : _Before(t, p);
        // An unmarked corner was taken before, so the walk has gone round. With (p,a,b), (p,b,c),
        // (p,c,a), direction set and no start, it takes a, c, b and meets a again.
        if (!_Marked(x) || x == p)
        {
            closed = true;
            break;
        }
        list.push_back(x);
        _Mark(x, false);
        t = _Across(t, p, x);
        if (t == nullptr)
            break;
    }
    // When the walk already took start as its first corner, adding it again would duplicate it.
    if (closing != nullptr && (list.empty() || list.front() != closing))
        list.push_front(const_cast<MStlPoint*>(closing));
    // An open fan without a start is completed by a second walk from the same triangle the other
    // way. For (p,a,b) and (p,b,c) with direction set, the first walk takes a, the second puts b
    // and then c in front, giving c, b, a. With a start given this is skipped, because start has
    // to stay first.
    if (!closed && start == nullptr)
    {
        for (MStlTriangle const* t = _Neighbour(p, f);;)
        {
            if (_Outside(t, surface))
                break;
            MStlPoint* x = direction ? _Before(t, p) : _After(t, p);
            if (!_Marked(x) || x == p)
                break;
            list.push_front(x);
            _Mark(x, false);
            t = _Across(t, p, x);
            if (t == nullptr)
                break;
        }
    }
    assign(list.begin(), list.end());
}

void MStlContainerFanTriangleUnOrdered::Set(MStlPoint const* p, MStlSurface const* surface)
{
    clear();
    std::uint32_t const n = _Count(p);
    reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (!_Outside(_Neighbour(p, i), surface))
            push_back(_Neighbour(p, i));
}

void MStlContainerFanTriangleOrdered::Set(MStlPoint const* p, MStlSurface const* surface, bool repeatFirst)
{
    clear();
    std::uint32_t const n = _Count(p);
    for (std::uint32_t i = 0; i < n; ++i)
        _Mark(_Neighbour(p, i), true);
    std::uint32_t f = 0;
    // Finds the first triangle inside the surface; f reaches n when there is none.
    if (surface != nullptr)
        for (f = 0; f < n && _Outside(_Neighbour(p, f), surface); ++f)
        {
        }
    if (f >= n)
        return;
    MStlTriangle* first = _Neighbour(p, f);
    std::deque<MStlTriangle*> list;
    bool closed = false;
    for (MStlTriangle* t = first;;)
    {
        if (_Outside(t, surface))
            break;
        if (!_Marked(t))
        {
            closed = true;
            break;
        }
        // The walk crosses the side from p to the corner after it, against the order wanted, so
        // each triangle goes in front of the one before.
        list.push_front(t);
        _Mark(t, false);
        t = _FindAdjacentTriangleEx(t, static_cast<unsigned long>(t->GetPointIndex(p)));
        if (t == nullptr)
            break;
    }
    if (closed)
    {
        // For T0 = (p,a,b), T1 = (p,b,c), T2 = (p,c,a) the walk gives T1, T2, T0; putting T0 in
        // front makes T0, T1, T2, T0.
        if (repeatFirst)
            list.push_front(first);
    }
    else
    {
        for (MStlTriangle* t = first;;)
        {
            // Continues from the first triangle across its other side at p, in the wanted order,
            // hence push_back. The first triangle is already in the list, so the step comes before
            // the checks.
            t = _FindAdjacentTriangleEx(t, static_cast<unsigned long>((t->GetPointIndex(p) + 2) % 3));
            if (t == nullptr || _Outside(t, surface) || !_Marked(t))
                break;
            list.push_back(t);
            _Mark(t, false);
        }
    }
    assign(list.begin(), list.end());
}
