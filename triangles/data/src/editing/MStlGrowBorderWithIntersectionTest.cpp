/*
 * Adds geometric checks to border growing, so that a step is refused when its new edges would fold
 * over or cross the border in projection. Points are projected as they enter the border, and angle
 * tests compare each new edge with the edge it replaces. testLevel sets the strictness: 0 accepts
 * what the base class accepts, 1 adds the angles, 2 and up also the crossings. With useTestQueue
 * set, Grow works through a queue of edges instead of walking the rings, and crossings are looked
 * up in sets of edges ordered by x.
 */
#include "triangles/data/editing/MStlGrowBorderWithIntersectionTest.h"

#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

namespace
{
struct XY
{
    double x, y;
};

XY Sub(XY a, XY b)
{
    return {a.x - b.x, a.y - b.y};
}

double Length(XY v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double A(XY d, XY v)
{
    return M3dBorderMerging::PseudoAngle(d.x, d.y, v.x, v.y);
}

XY Of(MStlBorderPoint const* p)
{
    return {p->x, p->y};
}

// Exact orientation of c against a -> b in integer coordinates (128-bit products).
int Orientation(long ax, long ay, long bx, long by, long cx, long cy)
{
    // For a = (0, 0) and b = (10, 0), c = (5, 3) gives 30 and thus 1, and c = (5, -3) gives -1.
    // The differences are formed in long before the cast, so they have to fit that type.
    __int128 const v = static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Whether integer segments p1-p2 and q1-q2 intersect other than at a point that is an end of both.
bool SegmentsCross(long p1x, long p1y, long p2x, long p2y, long q1x, long q1y, long q2x, long q2y)
{
    int const o1 = Orientation(p1x, p1y, p2x, p2y, q1x, q1y);
    int const o2 = Orientation(p1x, p1y, p2x, p2y, q2x, q2y);
    int const o3 = Orientation(q1x, q1y, q2x, q2y, p1x, p1y);
    int const o4 = Orientation(q1x, q1y, q2x, q2y, p2x, p2y);
    if (o1 == 0 && o2 == 0)
        return false; // parallel (collinear) never counts
    if (o1 * o2 > 0 || o3 * o4 > 0)
        return false;
    // Touching counts as crossing unless it is at an end of both. Segment (0, 0)-(10, 0) against
    // (5, 0)-(5, 5) has o1 = 0 but o3 = 1 and o4 = -1, so the result is true.
    bool const atEndOfBoth = ((o1 == 0 || o2 == 0) && (o3 == 0 || o4 == 0));
    return !atEndOfBoth;
}
} // namespace

MStlGrowBorderWithIntersectionTest::MStlGrowBorderWithIntersectionTest()
    : _projector(std::make_unique<MProjector>()), _cursor(_queue.end())
{
}

MStlGrowBorderWithIntersectionTest::~MStlGrowBorderWithIntersectionTest()
{
    Clear();
}

// Empties the test structures only; contours are not touched. The cursor is set last, as clearing
// the queue invalidates its old position.
void MStlGrowBorderWithIntersectionTest::Clear()
{
    _active.clear();
    _parked.clear();
    _index.clear();
    _queue.clear();
    _cursor = _queue.end();
}

// The angle tests read these stored plane coordinates, so the projection must be selected before a
// seed is started.
void MStlGrowBorderWithIntersectionTest::ProcessNewBorderPoint(MStlBorderPoint* point)
{
    PROJECT_POINT(point, _projector.get());
}

// An edge is queued once per point and contour. If the cursor has run off the end it is moved to
// the new entry, otherwise Grow would stop without testing it.
void MStlGrowBorderWithIntersectionTest::OnNewExpandTest(MStlBorderPoint* point, MStlBorderContour* contour)
{
    if (!useTestQueue)
        return;
    Entry const entry(point, contour);
    if (_index.count(entry) != 0)
        return;
    auto it = _queue.insert(_queue.end(), entry);
    _index.emplace(entry, it);
    if (_cursor == _queue.end())
        _cursor = it;
}

// Entries hold plain pointers, so an edge has to be withdrawn before its point or contour is
// freed. The cursor steps on first, because erasing the entry under it would leave it invalid.
void MStlGrowBorderWithIntersectionTest::OnRemoveExpandTest(MStlBorderPoint* point, MStlBorderContour* contour)
{
    if (!useTestQueue)
        return;
    auto found = _index.find(Entry(point, contour));
    if (found == _index.end())
        return;
    if (_cursor == found->second)
        ++_cursor;
    _queue.erase(found->second);
    _index.erase(found);
}

// In queue mode a refused edge is taken out and returns only if an expansion announces it again.
// After a successful step the cursor decides what comes next, not the current point Expand chose;
// an entry that is still under it is tested again with its new successor. The first entries are
// made by StartWithTriangle, so useTestQueue must be set before that.
void MStlGrowBorderWithIntersectionTest::Grow()
{
    if (!useTestQueue)
    {
        MStlGrowBorder::Grow();
        return;
    }
    _cursor = _queue.begin();
    while (_cursor != _queue.end())
    {
        _currentPoint = _cursor->first;
        _currentContour = _cursor->second;
        if (!CurrentPointIsExpandable() || !Expand())
            OnRemoveExpandTest(_currentPoint, _currentContour);
    }
}

bool MStlGrowBorderWithIntersectionTest::CurrentPointIsExpandable()
{
    if (!MStlGrowBorder::CurrentPointIsExpandable())
        return false;
    return testLevel == 0 || _StepIsAllowed();
}

bool MStlGrowBorderWithIntersectionTest::_StepIsAllowed()
{
    MStlBorderPoint* const p = _currentPoint;
    MStlBorderPoint* const n = p->next;
    MStlBorderPoint* const nn = n->next;
    MStlBorderPoint* const pp = p->prev;
    MStlPoint* const x = _expansionPoint;
    bool const crossings = testLevel >= 2;
    XY const P = Of(p), N = Of(n), Nn = Of(nn), Pp = Of(pp);
    switch (_expansionType)
    {
    // Edge P-N gives way to P-X and X-N. At both ends the new edge must have a strictly larger
    // pseudo-angle than the old one, measured at P from the incoming edge and at N towards the
    // outgoing edge. Equal angles are refused, and so is an incoming edge of zero length, which
    // has no direction to measure from.
    case eExpandNewPoint: {
        double px = static_cast<double>(x->GetX()), py = static_cast<double>(x->GetY()),
               pz = static_cast<double>(x->GetZ());
        _projector->Project(px, py, pz);
        XY const X{px, py};
        if (!(Length(Sub(P, Pp)) > 0.0))
            return false;
        if (!(A(Sub(P, Pp), Sub(X, P)) > A(Sub(P, Pp), Sub(N, P))))
            return false;
        if (!(A(Sub(N, X), Sub(Nn, N)) > A(Sub(N, P), Sub(Nn, N))))
            return false;
        return !crossings || (!INTERSECTS_WITH(p->data.meshPoint, x) && !INTERSECTS_WITH(x, n->data.meshPoint));
    }
    // Only one edge is new, from P to Nn, so the angles are checked at those two points and a
    // single crossing test is enough.
    case eExpandNextPoint: {
        XY const Nnn = Of(nn->next);
        if (!(A(Sub(P, Pp), Sub(Nn, P)) > A(Sub(P, Pp), Sub(N, P))))
            return false;
        if (!(A(Sub(Nn, P), Sub(Nnn, Nn)) > A(Sub(Nn, N), Sub(Nnn, Nn))))
            return false;
        return !crossings || !INTERSECTS_WITH(p->data.meshPoint, nn->data.meshPoint);
    }
    case eExpandPreviousPoint: {
        XY const Ppp = Of(pp->prev);
        if (!(A(Sub(Pp, Ppp), Sub(N, Pp)) > A(Sub(Pp, Ppp), Sub(P, Pp))))
            return false;
        if (!(A(Sub(N, Pp), Sub(Nn, N)) > A(Sub(N, P), Sub(Nn, N))))
            return false;
        return !crossings || !INTERSECTS_WITH(pp->data.meshPoint, n->data.meshPoint);
    }
    case eExpandSplit:
    case eExpandMerge: {
        MStlBorderPoint* const y = _foundPoint;
        // A point that already lies on the border in two places is refused, because the search
        // returns just the first of them.
        if (y == nullptr || GetBorderCount(x) > 1)
            return false;
        XY const Y = Of(y), Yp = Of(y->prev), Yn = Of(y->next);
        if (!(A(Sub(P, Pp), Sub(Y, P)) > A(Sub(P, Pp), Sub(N, P))))
            return false;
        if (!(A(Sub(N, Y), Sub(Nn, N)) > A(Sub(N, P), Sub(Nn, N))))
            return false;
        if (!(Length(Sub(Y, Yp)) > 0.0))
            return false;
        // Both new edges also meet the border at Y, so each must have a larger pseudo-angle there
        // than the edge already leaving Y.
        if (!(A(Sub(Y, Yp), Sub(P, Y)) > A(Sub(Y, Yp), Sub(Yn, Y))))
            return false;
        if (!(A(Sub(Y, Yp), Sub(N, Y)) > A(Sub(Y, Yp), Sub(Yn, Y))))
            return false;
        return !crossings || (!INTERSECTS_WITH(p->data.meshPoint, x) && !INTERSECTS_WITH(x, n->data.meshPoint));
    }
    // Closing adds no new edge, so there is nothing to cross.
    case eExpandClose:
        return true;
    default:
        return false;
    }
}

// Without the queue, the segment is compared in projection with each border edge, so the cost
// grows with the border. Edges that share a mesh point with it are skipped, since they meet it
// there by construction.
bool MStlGrowBorderWithIntersectionTest::INTERSECTS_WITH(MStlPoint* a, MStlPoint* b)
{
    if (useTestQueue)
        return IntersectsNewGrowing(a, b);
    double ax = static_cast<double>(a->GetX()), ay = static_cast<double>(a->GetY()),
           az = static_cast<double>(a->GetZ());
    double bx = static_cast<double>(b->GetX()), by = static_cast<double>(b->GetY()),
           bz = static_cast<double>(b->GetZ());
    _projector->Project(ax, ay, az);
    _projector->Project(bx, by, bz);
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
        {
            MStlPoint const* q0 = q->data.meshPoint;
            MStlPoint const* q1 = q->next->data.meshPoint;
            if (q0 == a || q0 == b || q1 == a || q1 == b)
                continue;
            if (M3dBorderMerging::Crosses(ax, ay, bx, by, q->x, q->y, q->next->x, q->next->y))
                return true;
        }
    }
    return false;
}

// Enters an edge on its first visit and removes it when the neighbouring triangle runs it the
// other way. Going from (0, 0) to (10, 5) finds nothing and stores the edge with forward = false;
// the neighbour going from (10, 5) to (0, 0) also computes forward = false, finds the record and
// erases it. Both sets are searched because the edge may have been parked meanwhile.
void MStlGrowBorderWithIntersectionTest::_ToggleEdge(MStlPoint const* a, MStlPoint const* b)
{
    bool const forward = a->GetX() <= b->GetX();
    MStlPoint const* lo = forward ? a : b;
    MStlPoint const* hi = forward ? b : a;
    MEdge record{lo->GetX(), hi->GetX(), lo->GetY(), hi->GetY(), forward};
    for (std::multiset<MEdge>* set : {&_active, &_parked})
    {
        auto it = set->find(record);
        if (it != set->end())
        {
            set->erase(it);
            return;
        }
    }
    // The neighbour on the other side runs the edge the other way and finds it by that direction.
    record.forward = !forward;
    _active.insert(record);
}

void MStlGrowBorderWithIntersectionTest::AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element)
{
    if (element != nullptr && useTestQueue && testLevel == 2)
        for (int k = 0; k < 3; ++k)
            _ToggleEdge(element->element.GetPoint(k), element->element.GetPoint((k + 1) % 3));
    MStlGrowBorder::AddTriangleElement(element);
}

// Moves the sweep to x. For x = 10, an active edge over 2 to 6 is parked, one over 4 to 12 stays,
// and a parked one over 8 to 11 becomes active again. The first loop stops at the first edge that
// begins beyond x, which relies on the set being ordered by xMin.
void MStlGrowBorderWithIntersectionTest::SetLine(long x)
{
    for (auto it = _active.begin(); it != _active.end() && it->xMin <= x;)
    {
        if (it->xMax < x)
        {
            _parked.insert(*it);
            it = _active.erase(it);
        }
        else
            ++it;
    }
    for (auto it = _parked.begin(); it != _parked.end();)
    {
        if (it->xMin <= x && it->xMax >= x)
        {
            _active.insert(*it);
            it = _parked.erase(it);
        }
        else
            ++it;
    }
}

// Uses the X and Y of the mesh points themselves, not the projector. Active edges are visited in
// order of xMin, so the loop can stop at the first one that begins to the right of the segment. A
// shared end point is not a hit, because SegmentsCross leaves it out.
bool MStlGrowBorderWithIntersectionTest::IntersectsNewGrowing(MStlPoint* a, MStlPoint* b)
{
    long const lo = std::min(a->GetX(), b->GetX());
    long const hi = std::max(a->GetX(), b->GetX());
    SetLine(lo);
    for (auto it = _active.begin(); it != _active.end() && it->xMin <= hi;)
    {
        if (it->xMax < lo)
        {
            _parked.insert(*it);
            it = _active.erase(it);
            continue;
        }
        if (SegmentsCross(a->GetX(), a->GetY(), b->GetX(), b->GetY(), it->xMin, it->yAtMin, it->xMax, it->yAtMax))
            return true;
        ++it;
    }
    return false;
}
