/*
 * Describes a stretch of a surface border contour by its two end points and measures it: edges,
 * length, attached triangles. A stretch is either an open run from _start to _end or, when cyclic,
 * the whole ring with the edge that closes it. Points and contour are borrowed, so the object is
 * usable only while they live; the contour deletes a sub-contour when one of its end points is
 * removed. The measuring methods share one walk, _ForEachEdge, in which an edge is represented by
 * the point it starts at.
 */
#include "triangles/data/topology/MStlSubContour.h"

#include "mesh/OwnedName.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// The surfaces of every triangle on the edge from a to b (either direction), sorted: the edge's signature.
std::vector<MStlSurface const*> Signature(MStlSurfaceBorderPoint const* p)
{
    std::vector<MStlSurface const*> out;
    MNeighbourFinder finder;
    finder.SetEdge(p->GetStlPoint(), p->GetNext()->GetStlPoint(), true);
    finder.Operate();
    for (int l = 0; l < 2; ++l)
        for (std::size_t i = 0; i < finder.GetList(l).size(); ++i)
            out.push_back(finder.GetList(l)[i].m_triangle->element.GetSurface());
    // Sorted, two edges compare equal whatever order the finder lists their triangles in.
    // Duplicates stay, so two triangles of one surface differ from a single one.
    std::sort(out.begin(), out.end(), std::less<MStlSurface const*>());
    return out;
}
} // namespace

MStlSubContour::MStlSubContour(MStlSurfaceBorderContour* contour, MStlSurfaceBorderPoint* start,
                               MStlSurfaceBorderPoint* end)
    : _start(start), _end(end), _contour(contour)
{
    // Equal end points mean the whole ring, kept as its first and last point.
    if (start == end)
    {
        _cyclic = true;
        _start = contour->GetFirstPoint();
        _end = contour->GetLastPoint();
    }
}

MStlSubContour::MStlSubContour(MStlSurfaceBorderContour* contour, MStlSurfaceBorderPoint* point)
    : _start(point), _end(point->GetNext()), _contour(contour), _fin(true)
{
    SetName("Fin");
    auto const s = Signature(point);
    unsigned long const n = contour->GetNumPoints();
    unsigned long steps = 0;
    // Grows the run backwards while the edge before it has the signature of the starting edge. On
    // a ring P0 to P3 with equal signatures, starting at P0, _end is P1 and _start steps to P3, P2
    // and P1; meeting _end there means the whole ring matches, so the run becomes cyclic.
    while (_start != _end && steps++ < n && Signature(_start->GetPrevious()) == s)
        _start = _start->GetPrevious();
    if (_start == _end)
    {
        _cyclic = true;
        _start = contour->GetFirstPoint();
        _end = contour->GetLastPoint();
        return;
    }
    steps = 0;
    while (_end->GetNext() != _start && steps++ < n && Signature(_end) == s)
        _end = _end->GetNext();
}

MStlSubContour::MStlSubContour(MStlSubContour const& other)
    : MRegisteredObject(), ICurve(), _start(other._start), _end(other._end), _contour(other._contour),
      _cyclic(other._cyclic), _fin(other._fin)
{
    // The destructor frees _name, so the copy takes its name through SetName instead of sharing
    // the pointer.
    SetName(other._name);
}

MStlSubContour::~MStlSubContour()
{
    delete[] _name;
    _UnregisterObject(this);
}

void MStlSubContour::SetName(char const* name)
{
    ReplaceOwnedName(_name, name);
}

template <class F> void MStlSubContour::_ForEachEdge(F&& f) const
{
    if (_start == nullptr)
        return;
    if (_cyclic)
    {
        MStlSurfaceBorderPoint* p = _contour->GetFirstPoint();
        for (unsigned long i = 0; i < _contour->GetNumPoints(); ++i, p = p->GetNext())
            f(p);
        return;
    }
    MStlSurfaceBorderPoint* p = _start;
    // The point count caps the walk at one lap, should _end not be on the ring.
    for (unsigned long i = 0; p != _end && i < _contour->GetNumPoints(); ++i, p = p->GetNext())
        f(p);
}

unsigned long MStlSubContour::GetNumPoints() const
{
    if (_cyclic)
        return _contour->GetNumPoints();
    if (_start == _end)
        return 0;
    // An open run has one point more than edges: P1 to P3 has the edges at P1 and P2, but three
    // points.
    return GetNumEdges() + 1;
}

unsigned long MStlSubContour::GetNumEdges() const
{
    unsigned long n = 0;
    _ForEachEdge([&](MStlSurfaceBorderPoint*) { ++n; });
    return n;
}

double MStlSubContour::GetTotalLength() const
{
    double sum = 0.0;
    _ForEachEdge([&](MStlSurfaceBorderPoint* p) { sum += p->GetLength(); });
    return sum;
}

bool MStlSubContour::HasBadEdges() const
{
    bool bad = false;
    _ForEachEdge([&](MStlSurfaceBorderPoint* p) {
        if (!p->IsForwardEdgeOfTriangle() || !p->IsBackwardEdgeOfTriangle())
            bad = true;
    });
    return bad;
}

unsigned long MStlSubContour::GetNumOfAttachedEdges(int type) const
{
    if (type < 0 || type > 3)
        return 0;
    unsigned long n = 0;
    _ForEachEdge([&](MStlSurfaceBorderPoint* p) {
        unsigned long f = 0, b = 0;
        CountEdgeTriangles(p->GetStlPoint(), p->GetNext()->GetStlPoint(), f, b);
        // With f = 1 and b = 0 an edge counts for types 0 and 1, but not for 2 or 3.
        bool const hit = type == 0 ? f + b > 0 : type == 1 ? f > 0 : type == 2 ? b > 0 : (f > 0 && b > 0);
        n += hit ? 1 : 0;
    });
    return n;
}

bool MStlSubContour::_Covers(MStlSurfaceBorderPoint const* point) const
{
    if (_cyclic)
        return true;
    MStlSurfaceBorderPoint const* p = _start;
    for (unsigned long i = 0; p != nullptr && i < _contour->GetNumPoints(); ++i, p = p->GetNext())
    {
        if (p == point)
            return true;
        // Tested after the comparison, so _end itself counts as covered, although no edge of the
        // run starts there.
        if (p == _end)
            break;
    }
    return false;
}

void MStlSubContour::Construct(MStlSurfaceBorderContour& target) const
{
    // The target must not be _contour itself: clearing that would delete this sub-contour and the
    // points about to be read.
    target.Clear();
    if (_start != nullptr)
    {
        MStlSurfaceBorderPoint* p = _start;
        for (unsigned long i = 0; i < _contour->GetNumPoints(); ++i, p = p->GetNext())
        {
            MStlSurfaceBorderPoint* q = target.InsertPointAtEnd(p->GetStlPoint());
            q->SetPointValues(p->GetU(), p->GetV());
            q->SetStoredBreakpoint(p->IsBreakpoint());
            if (p == _end)
                break;
        }
    }
    target.SetIsClosed(_cyclic);
}
