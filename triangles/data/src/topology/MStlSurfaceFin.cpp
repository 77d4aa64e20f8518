/*
 * Measures, compares and grows stretches of a surface's border contour, and cuts contours into
 * fins, the runs of border edges whose linked edges lie on the same opposite border. A stretch is
 * a half-open range: _end stands one past the last point, which is therefore
 * _end.m_point->GetPrevious(). A full loop needs _cyclic as well, because begin and end then meet
 * on one point. Fins are found by walking outwards from a point; MStlIteratorContourFin steps from
 * one to the next, and the containers collect what it visits.
 */
#include "triangles/data/topology/MStlSurfaceFin.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/topology/MStlSurface.h"

#include <cmath>

namespace
{
// The root is cut to a whole number for each segment, so sums lose the fractions: ten segments
// with offset (1, 1, 0) give 10, not 14.
std::int64_t SegmentLength(MStlSurfaceBorderPoint const* a, MStlSurfaceBorderPoint const* b)
{
    MStlPoint const* p = a->GetStlPoint();
    MStlPoint const* q = b->GetStlPoint();
    double const dx = static_cast<double>(q->GetX() - p->GetX());
    double const dy = static_cast<double>(q->GetY() - p->GetY());
    double const dz = static_cast<double>(q->GetZ() - p->GetZ());
    return static_cast<std::int64_t>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Walks are bounded by the contour's point count (+1 for the closing step).
unsigned long Bound(MStlSurfaceBorderPoint const* p)
{
    return p != nullptr && p->GetContour() != nullptr ? p->GetContour()->GetNumPoints() + 1 : 1;
}
} // namespace

void MOperatorContourLength::operator()(MStlSurfaceBorderPoint const* from, MStlSurfaceBorderPoint const* to)
{
    m_sum += SegmentLength(from, to);
}

std::int64_t ContourLength(MStlSurfaceBorderContour const* contour)
{
    unsigned long const n = contour->GetNumPoints();
    if (n <= 1)
        return 0;
    std::int64_t sum = 0;
    MStlSurfaceBorderPoint const* p = contour->GetFirstPoint();
    for (unsigned long i = 0; i + 1 < n; ++i, p = p->GetNext())
        sum += SegmentLength(p, p->GetNext());
    if (contour->IsClosed())
        sum += SegmentLength(p, p->GetNext());
    return sum;
}

// Stops when the next point is the end, so the segment leading into the end isn't counted. For
// points A to D with the end on D, that leaves A-B and B-C.
std::int64_t ContourLength(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to)
{
    std::int64_t sum = 0;
    MStlSurfaceBorderPoint const* p = from.m_point;
    for (unsigned long i = 0, n = Bound(p); p != nullptr && p->GetNext() != to.m_point && i < n;
         ++i, p = p->GetNext())
        sum += SegmentLength(p, p->GetNext());
    return sum;
}

void ForEachSegment(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to,
                    MOperatorContourLength& op)
{
    MStlIteratorContourPointConst pos = from;
    for (unsigned long i = 0, n = Bound(from.m_point); pos.m_point != nullptr && i < n; ++i)
    {
        MStlIteratorContourPointConst next = pos;
        next.StepForward();
        if (next == to)
            break;
        op(pos.m_point, next.m_point);
        pos = next;
    }
}

// Tests the current position, not the next one, so the segment that arrives at the end is handed
// out too. That closes the loop.
void ForEachSegmentCyclic(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to,
                          MOperatorContourLength& op)
{
    MStlIteratorContourPointConst pos = from;
    for (unsigned long i = 0, n = Bound(from.m_point); pos.m_point != nullptr && !(pos == to) && i < n; ++i)
    {
        MStlIteratorContourPointConst next = pos;
        next.StepForward();
        op(pos.m_point, next.m_point);
        pos = next;
    }
}

// If either point isn't found on the border, _end stays at its default. Equal mesh points stand
// for the full loop, not for a range of one point.
MStlSurfaceSubContour::MStlSurfaceSubContour(MStlPoint* a, MStlPoint* b, MStlSurfaceBorder const* border)
{
    MStlSurfaceBorderPoint const* pa = nullptr;
    MStlSurfaceBorderPoint const* pb = nullptr;
    PointOnBorder(pa, border, a);
    PointOnBorder(pb, border, b);
    _begin = {const_cast<MStlSurfaceBorderPoint*>(pa), false};
    if (pa == nullptr || pb == nullptr)
        return;
    if (pa->GetStlPoint() == pb->GetStlPoint())
    {
        _cyclic = true;
        _end = {const_cast<MStlSurfaceBorderPoint*>(pb), true};
    }
    else
        _end = {pb->GetNext(), true};
}

MStlSurfaceSubContour::MStlSurfaceSubContour(MStlSurfaceBorderPoint* a, MStlSurfaceBorderPoint* b)
    : _begin{a, true}
{
    if (a->GetStlPoint() == b->GetStlPoint())
    {
        _cyclic = true;
        _end = {b, false};
    }
    else
        _end = {b->GetNext(), true};
}

// Both ends carry the first point and differ in the flag alone; with no points the flags match
// too. An open contour isn't cyclic, so ComputeLength stops before the segment that would lead
// back to the first point.
MStlSurfaceSubContour::MStlSurfaceSubContour(MStlSurfaceBorderContour* contour)
    : _begin{contour->GetFirstPoint(), contour->GetNumPoints() == 0}, _end{contour->GetFirstPoint(), true},
      _cyclic(contour->IsClosed())
{
}

bool MStlSurfaceSubContour::IsValid() const
{
    if (IsNull())
        return true;
    return _begin.m_point->GetContour() == _end.m_point->GetContour();
}

// Compares mesh points, not border points, so stretches on different borders can match. _cyclic
// plays no part.
bool MStlSurfaceSubContour::SameStlPoints(MStlSurfaceSubContour const& other) const
{
    auto point = [](MStlIteratorContourPointConst const& p) {
        return p.m_point ? p.m_point->GetStlPoint() : nullptr;
    };
    return point(_begin) == point(other._begin) && point(_end) == point(other._end);
}

MStlSurface* MStlSurfaceSubContour::GetForwardSurface() const
{
    MStlSurfaceBorderContour* c = GetContour();
    return c != nullptr && c->GetBorder() != nullptr ? c->GetBorder()->GetSurface() : nullptr;
}

std::int64_t MStlSurfaceSubContour::ComputeLength() const
{
    if (_cyclic)
        return GetContour() != nullptr ? ContourLength(GetContour()) : 0;
    return ContourLength(_begin, _end);
}

// On a closed contour A, B, C, a range from A with its end back on A already holds three points
// and two segments. One more step can add just the segment C-A, so _cyclic is set and _end stays;
// moving it would make the range look short again.
void MStlSurfaceSubContour::IncrementEnd()
{
    MStlSurfaceBorderContour* c = GetContour();
    if (c != nullptr && c->IsClosed() && _begin.m_point == _end.m_point)
        _cyclic = true;
    else
        _end.StepForward();
}

// Mirrors IncrementEnd and needs a range whose begin point is set.
void MStlSurfaceSubContour::DecrementBegin()
{
    MStlSurfaceBorderContour* c = GetContour();
    if (c != nullptr && c->IsClosed() && _begin.m_point == _end.m_point)
        _cyclic = true;
    else
    {
        _begin.m_point = _begin.m_point->GetPrevious();
        _begin.m_stepped = false;
    }
}

// The length is a minimum, since whole segments are added: asking for 10 with segments of 4 stops
// at 12. Each is measured before the step, while _end still marks the point about to join.
void MStlSurfaceSubContour::ExtendEnd(std::int64_t length)
{
    if (_cyclic || length <= 0 || IsNull())
        return;
    std::int64_t added = 0;
    for (unsigned long i = 0, n = Bound(_begin.m_point); !_cyclic && added < length && i < n; ++i)
    {
        added += SegmentLength(_end.m_point->GetPrevious(), _end.m_point);
        IncrementEnd();
    }
}

void MStlSurfaceSubContour::ExtendBegin(std::int64_t length)
{
    if (_cyclic || length <= 0 || IsNull())
        return;
    std::int64_t added = 0;
    for (unsigned long i = 0, n = Bound(_begin.m_point); !_cyclic && added < length && i < n; ++i)
    {
        MStlSurfaceBorderPoint* old = _begin.m_point;
        DecrementBegin();
        // A step that closes the loop leaves _begin where it was, so there's no segment from it to
        // old to measure.
        if (!_cyclic)
            added += SegmentLength(_begin.m_point, old);
    }
}

// Gives null for a point without a linked edge. Callers compare the results, so adjacent unlinked
// edges also form one fin.
MStlSurfaceBorder* MStlSurfaceFin::_GetLinkEdgeBorder(MStlSurfaceBorderPoint* point)
{
    MStlSurfaceBorderPoint* link = point != nullptr ? point->GetLinkEdge() : nullptr;
    return link != nullptr && link->GetContour() != nullptr ? link->GetContour()->GetBorder() : nullptr;
}

void MStlSurfaceFin::_WholeContour(MStlSurfaceBorderContour* contour)
{
    _begin = {contour->GetFirstPoint(), contour->GetNumPoints() == 0};
    _end = {contour->GetFirstPoint(), true};
    _cyclic = true;
}

// A point stands for the edge to its successor. Say P0 and P1 link to border X, and P2 to P4 to
// border Y. From P1 the forward walk stops at P2, which still ends the last X edge, so _end is P3;
// the backward walk stops at P4, so _begin is P0. The point must lie on a contour.
void MStlSurfaceFin::Initialise(MStlSurfaceBorderPoint* point)
{
    _cyclic = false;
    MStlSurfaceBorderContour* contour = point->GetContour();
    MStlSurfaceBorder* const link = _GetLinkEdgeBorder(point);
    unsigned long const n = contour->GetNumPoints();
    MStlSurfaceBorderPoint* q = point->GetNext();
    for (unsigned long i = 0; q != point && i < n && _GetLinkEdgeBorder(q) == link; ++i)
        q = q->GetNext();
    // Coming back to the start means that all edges link to the same border, so the fin has no
    // corners.
    if (q == point)
    {
        _WholeContour(contour);
        return;
    }
    _end = {q->GetNext(), true};
    MStlSurfaceBorderPoint* s = point->GetPrevious();
    for (unsigned long i = 0; s != point && i < n && _GetLinkEdgeBorder(s) == link; ++i)
        s = s->GetPrevious();
    _begin = {s->GetNext(), false};
}

// Neighbouring fins share a corner: the last point of this one starts the next. In the example at
// Initialise, the step from P0-P2 starts at P2 and stops at P0, which puts _end on P1.
void MStlSurfaceFin::MoveNext()
{
    MStlSurfaceBorderContour* contour = GetContour();
    if (contour == nullptr)
        return;
    MStlSurfaceBorderPoint* start = _end.m_point->GetPrevious();
    MStlSurfaceBorder* const link = _GetLinkEdgeBorder(start);
    unsigned long const n = contour->GetNumPoints();
    MStlSurfaceBorderPoint* q = start->GetNext();
    for (unsigned long i = 0; q != start && i < n && _GetLinkEdgeBorder(q) == link; ++i)
        q = q->GetNext();
    if (q == start)
    {
        _WholeContour(contour);
        return;
    }
    _cyclic = false;
    _begin = {start, false};
    _end = {q->GetNext(), true};
}

// The edge before _begin belongs to the previous fin, so its link decides the run. That fin ends
// on the current first point.
void MStlSurfaceFin::MovePrev()
{
    MStlSurfaceBorderContour* contour = GetContour();
    if (contour == nullptr)
        return;
    MStlSurfaceBorderPoint* last = _begin.m_point;
    MStlSurfaceBorderPoint* edge = last->GetPrevious();
    MStlSurfaceBorder* const link = _GetLinkEdgeBorder(edge);
    unsigned long const n = contour->GetNumPoints();
    MStlSurfaceBorderPoint* s = edge->GetPrevious();
    for (unsigned long i = 0; s != edge && i < n && _GetLinkEdgeBorder(s) == link; ++i)
        s = s->GetPrevious();
    if (s == edge)
    {
        _WholeContour(contour);
        return;
    }
    _cyclic = false;
    _end = {last->GetNext(), true};
    _begin = {s->GetNext(), false};
}

MStlSurface* MStlSurfaceFin::GetBackwardSurface() const
{
    MStlSurfaceBorder* border = _GetLinkEdgeBorder(_begin.m_point);
    return border != nullptr ? border->GetSurface() : nullptr;
}

// The fin is grown anew from the linked edge, by the links on that side. Without a link, a default
// fin comes back.
MStlSurfaceFin MStlSurfaceFin::GetBackwardFin() const
{
    MStlSurfaceFin fin;
    if (MStlSurfaceBorderPoint* link = _begin.m_point != nullptr ? _begin.m_point->GetLinkEdge() : nullptr)
        fin.Initialise(link);
    return fin;
}

// Begin and End build the same fin and differ in _passed alone. The fin can't show whether an
// iterator has gone round, least of all when it fills the contour and MoveNext yields it again.
MStlIteratorContourFin::MStlIteratorContourFin(MStlSurfaceBorderPoint* point, bool flag) : _passed(!flag)
{
    _fin.Initialise(point);
}

MStlIteratorContourFin MStlIteratorContourFin::Begin(MStlSurfaceBorderContour* contour)
{
    return MStlIteratorContourFin(contour->GetFirstPoint(), true);
}

MStlIteratorContourFin MStlIteratorContourFin::End(MStlSurfaceBorderContour* contour)
{
    return MStlIteratorContourFin(contour->GetFirstPoint(), false);
}

MStlIteratorContourFin& MStlIteratorContourFin::operator++()
{
    _fin.MoveNext();
    _passed = true;
    return *this;
}

MStlIteratorContourFin MStlIteratorContourFin::operator++(int)
{
    MStlIteratorContourFin old = *this;
    ++*this;
    return old;
}

MStlIteratorContourFin& MStlIteratorContourFin::operator--()
{
    _fin.MovePrev();
    _passed = false;
    return *this;
}

MStlIteratorContourFin MStlIteratorContourFin::operator--(int)
{
    MStlIteratorContourFin old = *this;
    --*this;
    return old;
}

namespace
{
// Empty contours are skipped because Initialise needs a point. The guard caps the visits at one
// more than the point count, in case the walk doesn't meet the end.
template <class F> void ForEachFin(MStlSurfaceBorder& border, F&& f)
{
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (c->GetNumPoints() == 0)
            continue;
        auto const end = MStlIteratorContourFin::End(c);
        unsigned long guard = c->GetNumPoints() + 1;
        for (auto it = MStlIteratorContourFin::Begin(c); it != end && guard > 0; ++it, --guard)
            f(*it);
    }
}
} // namespace

MStlContainerBorderFin::MStlContainerBorderFin(MStlSurfaceBorder* border)
{
    ForEachFin(*border, [this](MStlSurfaceFin const& fin) { push_back(fin); });
}

// The border is read after UpdateSurface, so the fins reflect the update. A null b picks the fins
// with no surface behind them.
void MStlContainerSurfaceFinCommon::Set(MStlSurface* a, MStlSurface* b)
{
    a->UpdateSurface(false);
    ForEachFin(a->GetBorder(), [&](MStlSurfaceFin const& fin) {
        if (fin.GetBackwardSurface() == b)
            push_back(fin);
    });
}
