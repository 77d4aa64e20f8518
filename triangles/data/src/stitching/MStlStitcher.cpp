/*
 * Joins opposing border edges by a sweep along x: EXECUTE queues the border edges by their
 * smallest x and holds each one it takes against the earlier edges still within reach. Pairs that
 * are also close in y and z go to the helper, which merges their ends or splits a triangle where
 * an end lands inside the other edge. The new edges of a split return to the queue, so the sweep
 * runs until the queue is empty or progress is cancelled. During a run _onPoint maps a mesh point
 * to the border points on it, and every merge, insertion and removal has to keep it current.
 */
#include "triangles/data/stitching/MStlStitcher.h"

#include "common/progress/ProgressReporters.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/editing/MStlFixerOperator.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <algorithm>
#include <cmath>

namespace
{
using V = MMPoint3d<double>;

V Of(MStlPoint const* p) { return V(double(p->GetX()), double(p->GetY()), double(p->GetZ())); }
V Mid(V const& a, V const& b) { return V((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2); }
double Distance(V const& a, V const& b) { return std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z); }

// The deviation field of a border point doubles as the "edge already handled" flag during a run;
// EXECUTE zeroes it for the whole border beforehand.
bool Done(MStlBorderPoint const* p) { return p->data.deviation != 0; }
void SetDone(MStlBorderPoint* p) { p->data.deviation = 1; }

// The single triangle through the edge s -> e (in either direction), with its third corner; null when
// there is not exactly one.
DLIST_ELEMENT<MStlTriangle>* SingleTriangle(MStlPoint* s, MStlPoint* e, MStlPoint*& third)
{
    DLIST_ELEMENT<MStlTriangle>* first = nullptr;
    third = nullptr;
    if (NumberOfTrianglesThrough(s, e, first, third, false) != 1 || first == nullptr)
        return nullptr;
    MStlTriangle const& t = first->element;
    for (int k = 0; k < 3; ++k)
        if (t.GetPoint(k) != s && t.GetPoint(k) != e)
            third = t.GetPoint(k);
    return first;
}
} // namespace

// Joins one pair of opposing edges of the stitcher's border.
class MStlHelpStitcher
{
public:
    // The tolerances are copied here, so a helper keeps the values the stitcher had when the
    // helper was built.
    explicit MStlHelpStitcher(MStlStitcher* stitcher)
        : _stitcher(stitcher), _mesh(stitcher->_mesh), _distance(double(stitcher->_distance)),
          _snap(double(stitcher->_snap)), _cosine(stitcher->_cosine)
    {
    }
    void EXECUTE(MStlStitcher::Element* first, MStlStitcher::Element* second);

private:
    // A border edge runs from start to start->next; the element is kept so that the sweep can be
    // told when the edge has gone.
    struct Edge
    {
        MStlStitcher::Element* element;
        MStlBorderPoint* start;
        MStlBorderContour* contour;
    };
    // Moves the first point to the position and brings the others onto it.
    void _Merge(std::initializer_list<MStlPoint**> points, V const& at);
    // Moves X to its projection and inserts it into edge E after E's start border point, splitting the
    // edge's triangle in two with its state.
    void _Insert(MStlPoint*& x, V const& projection, Edge const& e);

    MStlStitcher* _stitcher;
    MStlBase* _mesh;
    double _distance, _snap, _cosine;
};

// The first point listed survives and the others are replaced by it. The pointers are passed by
// address, so the caller's variables follow: after merging a0 with b0, both name a0's mesh point.
// Coordinates are cut toward zero, so 3.7 becomes 3 and -3.7 becomes -3.
void MStlHelpStitcher::_Merge(std::initializer_list<MStlPoint**> points, V const& at)
{
    MStlPoint** keep = *points.begin();
    (*keep)->Set(long(std::trunc(at.x)), long(std::trunc(at.y)), long(std::trunc(at.z)));
    for (MStlPoint** p : points)
        if (p != keep)
            _stitcher->BRING_POINT_TO_POINT(*p, *keep);
}

void MStlHelpStitcher::_Insert(MStlPoint*& x, V const& projection, Edge const& e)
{
    // The point moves before the checks below, so it ends up on its projection even when no split
    // follows.
    x->Set(long(std::trunc(projection.x)), long(std::trunc(projection.y)), long(std::trunc(projection.z)));
    MStlPoint* s = e.start->data.meshPoint;
    MStlPoint* n = e.start->next->data.meshPoint;
    // After an earlier merge the point can already be an end of this edge; splitting there would
    // give a triangle with two equal corners.
    if (x == s || x == n)
        return;
    MStlPoint* third = nullptr;
    DLIST_ELEMENT<MStlTriangle>* t = SingleTriangle(s, n, third);
    if (t == nullptr || third == nullptr || third == x)
        return;
    MStlTriangle& old = t->element;
    // The halves keep the corner order of the triangle they replace.
    int const j = old.GetPointIndex(s);
    // The triangle may run s to n or n to s. With corners (third, s, n), j is 1 and corner 2 is n,
    // so the halves become (s, x, third) and (x, n, third).
    bool const forward = old.GetPoint((j + 1) % 3) == n;
    MStlSurface* surface = old.GetSurface();
    DLIST_ELEMENT<MStlTriangle>* h1 = forward ? _mesh->AddTriangle(s, x, third, surface) : _mesh->AddTriangle(x, s, third, surface);
    DLIST_ELEMENT<MStlTriangle>* h2 = forward ? _mesh->AddTriangle(x, n, third, surface) : _mesh->AddTriangle(n, x, third, surface);
    for (DLIST_ELEMENT<MStlTriangle>* h : {h1, h2})
        if (h != nullptr)
            h->element.CopyStateFrom(old, true, true, true, true);
    // Removal comes last because old refers into this element, and both halves take their surface
    // and state from it.
    _mesh->RemoveTriangle(t);
    // The start point's edge now ends at x, and the inserted point owns the rest, from x to n.
    // That rest is indexed and queued as an edge of its own, so it can still find another partner.
    MStlBorderPoint* inserted = e.contour->InsertAfter(e.start, 0.0, 0.0, MStlBorderPointData(x));
    _stitcher->_Index(inserted);
    _stitcher->_Queue(_stitcher->NEW_TEMP_ELEMENT(inserted, e.contour));
}

void MStlHelpStitcher::EXECUTE(MStlStitcher::Element* first, MStlStitcher::Element* second)
{
    if (first == second || first->payload.point == nullptr || second->payload.point == nullptr)
        return;
    Edge const a{first, first->payload.point, first->payload.contour};
    Edge const b{second, second->payload.point, second->payload.contour};
    // An edge can meet several active edges in one sweep; once it is marked, the later pairs leave
    // it alone.
    if (Done(a.start) || Done(b.start))
        return;
    MStlPoint* a0 = a.start->data.meshPoint;
    MStlPoint* a1 = a.start->next->data.meshPoint;
    MStlPoint* b0 = b.start->data.meshPoint;
    MStlPoint* b1 = b.start->next->data.meshPoint;
    if (a0 == nullptr || a1 == nullptr || b0 == nullptr || b1 == nullptr)
        return;
    // An edge whose ends coincide in space has no direction to compare, so it is retired, even if
    // its ends are two different mesh points.
    for (auto const& [s, e, start] : {std::tuple{a0, a1, a.start}, std::tuple{b0, b1, b.start}})
        if (s->GetX() == e->GetX() && s->GetY() == e->GetY() && s->GetZ() == e->GetZ())
        {
            SetDone(start);
            return;
        }
    // Only edges running against each other pass. With a cosine of 0.5 their directions must
    // differ by more than 120 degrees.
    if (!(MStlStitcher::CosAngle(a0, a1, b0, b1) < -_cosine))
        return;
    // As the edges oppose, a0 faces b1 and a1 faces b0. The line through the two midpoints runs
    // midway between the edges, and positions on it grow from a0 toward a1.
    V const m1 = Mid(Of(a0), Of(b1)), m2 = Mid(Of(a1), Of(b0));
    V qa0 = Of(a0), qa1 = Of(a1), qb0 = Of(b0), qb1 = Of(b1);
    // Each call overwrites its point with the projection and returns the position along the line.
    // The projections are fixed before anything moves, so an early merge does not shift a later
    // insertion.
    double const pa0 = MStlStitcher::ProjectPointOnLine(&qa0, &m1, &m2);
    double const pa1 = MStlStitcher::ProjectPointOnLine(&qa1, &m1, &m2);
    double const pb0 = MStlStitcher::ProjectPointOnLine(&qb0, &m1, &m2);
    double const pb1 = MStlStitcher::ProjectPointOnLine(&qb1, &m1, &m2);
    // No end may travel further than the distance tolerance to reach the middle line.
    if (Distance(qa0, Of(a0)) > _distance || Distance(qa1, Of(a1)) > _distance ||
        Distance(qb0, Of(b0)) > _distance || Distance(qb1, Of(b1)) > _distance)
        return;
    MStlPoint *ta = nullptr, *tb = nullptr;
    DLIST_ELEMENT<MStlTriangle>* triA = SingleTriangle(a0, a1, ta);
    DLIST_ELEMENT<MStlTriangle>* triB = SingleTriangle(b0, b1, tb);
    if (triA == nullptr || triB == nullptr)
        return;
    // A sliver folded back onto itself: the two edges follow each other through one triangle.
    if (triA == triB && (a.start->next == b.start || b.start->next == a.start))
    {
        // The start of the later edge is the corner between the two. Once the triangle is gone,
        // taking this corner out lets the earlier edge run straight to the far end, and the
        // cleared element is skipped from then on.
        Edge const& gone = a.start->next == b.start ? b : a;
        _mesh->RemoveTriangle(triA);
        _stitcher->_Unindex(gone.start);
        gone.contour->RemovePoint(gone.start);
        gone.element->payload.point = nullptr;
        return;
    }
    // If one triangle's third corner is an end of the other edge, a merge could give that triangle
    // two equal corners.
    for (MStlPoint* t : {ta, tb})
        if (t == a0 || t == a1 || t == b0 || t == b1)
            return;
    double const L = _snap;
    // The second edge runs backwards along the line, so when its start lies before a0 its end lies
    // further away still and nothing overlaps.
    if (pb0 < pa0 - L)
        return;
    // Each end is sorted into bands of half width L around a0 and a1. With L = 5, a from 0 to 100,
    // b0 = 60 and b1 = -2, b0 is inside and b1 is at a0: b1 merges with a0 and b0 splits a. An end
    // beyond a1 sets none of the four flags.
    bool const b1Before = pb1 < pa0 - L, b1AtA0 = pb1 >= pa0 - L && pb1 < pa0 + L,
               b1Inside = pb1 >= pa0 + L && pb1 < pa1 - L, b1AtA1 = pb1 >= pa1 - L && pb1 < pa1 + L;
    bool done = true;
    if (pb0 < pa0 + L)
    {
        if (b1Before)
            _Merge({&a0, &b0}, Mid(Of(a0), Of(b0)));
        else if (b1AtA0)
            _Merge({&a0, &b0, &b1}, qa0);
        else
            done = false;
    }
    else if (pb0 < pa1 - L)
    {
        if (b1Before)
        {
            // The edges overlap in part: a0 cuts b and b0 cuts a, which leaves a0-b0 as the shared
            // piece.
            _Insert(a0, qa0, b);
            _Insert(b0, qb0, a);
        }
        else if (b1AtA0)
        {
            _Merge({&a0, &b1}, m1);
            _Insert(b0, qb0, a);
        }
        else if (b1Inside)
        {
            // b0 must go in first. An insertion cuts the piece that begins at a's start, and b1 is
            // the nearer one: with a from 0 to 100, b0 = 70 and b1 = 30, the first cut leaves 0 to
            // 70, which still contains 30.
            _Insert(b0, qb0, a);
            _Insert(b1, qb1, a);
        }
        else
            done = false;
    }
    else if (pb0 < pa1 + L)
    {
        if (b1Before)
        {
            _Merge({&a1, &b0}, m2);
            _Insert(a0, qa0, b);
        }
        else if (b1AtA0)
        {
            // Both pairs of ends meet, so two merges close the gap over its full length and no
            // triangle is split.
            _Merge({&a1, &b0}, m2);
            _Merge({&a0, &b1}, m1);
        }
        else if (b1Inside)
        {
            _Merge({&a1, &b0}, m2);
            _Insert(b1, qb1, a);
        }
        else if (b1AtA1)
            _Merge({&a1, &b0, &b1}, qa1);
        else
            done = false;
    }
    else
    {
        if (b1Before)
        {
            // The first edge lies inside the second, which starts beyond a1. a0 is inserted first
            // because the piece left at b's start, from b0 to a0, still contains a1.
            _Insert(a0, qa0, b);
            _Insert(a1, qa1, b);
        }
        else if (b1AtA0)
        {
            _Merge({&a0, &b1}, m1);
            _Insert(a1, qa1, b);
        }
        else if (b1Inside)
        {
            _Insert(a1, qa1, b);
            _Insert(b1, qb1, a);
        }
        else if (b1AtA1)
            _Merge({&a1, &b1}, Mid(Of(a1), Of(b1)));
        else
            done = false;
    }
    if (done)
    {
        // Both starting edges are finished; pieces made by a split have their own border points
        // and elements.
        SetDone(a.start);
        SetDone(b.start);
    }
}

// By default the distance is a tenth of a millimetre in internal units and the angle is 60
// degrees, a cosine of 0.5.
MStlStitcher::MStlStitcher(MStlBase* mesh, MStlBorder* border)
    : _mesh(mesh), _border(border),
      _distance(std::int64_t(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.1)),
      _cosine(std::cos(60.0 * 3.141592653589793 / 180.0))
{
    // Without a border from the caller, the bad edges of the mesh's fixer are used. If there is no
    // fixer either, the border stays null and EXECUTE returns at once.
    if (_border == nullptr && _mesh != nullptr)
        if (MStlFixerOperator* fixer = _mesh->GetFixer())
            _border = &fixer->BorderBadEdges(true);
}

MStlStitcher::~MStlStitcher() = default;

void MStlStitcher::SET_TOLERANCES(long distance, long snap, long third, double angleDegrees)
{
    _distance = distance;
    _snap = snap;
    _third = third;
    _cosine = std::cos(angleDegrees * 3.141592653589793 / 180.0);
}

MStlStitcher::Element* MStlStitcher::NEW_TEMP_ELEMENT(MStlBorderPoint* point, MStlBorderContour* contour)
{
    Element* e = _pending.NewElement();
    ADJUST(e, point, contour);
    return e;
}

// Both mesh points must exist, as they are read unchecked. The box has to be filled before the
// element enters a list, because xMin orders the waiting edges and xMax the active ones.
void MStlStitcher::ADJUST(Element* e, MStlBorderPoint* point, MStlBorderContour* contour)
{
    MStlStitchTempElement& t = e->payload;
    t.point = point;
    t.contour = contour;
    MStlPoint const* a = point->data.meshPoint;
    MStlPoint const* b = point->next->data.meshPoint;
    t.xMin = std::min(a->GetX(), b->GetX());
    t.xMax = std::max(a->GetX(), b->GetX());
    t.yMin = std::min(a->GetY(), b->GetY());
    t.yMax = std::max(a->GetY(), b->GetY());
    t.zMin = std::min(a->GetZ(), b->GetZ());
    t.zMax = std::max(a->GetZ(), b->GetZ());
}

void MStlStitcher::_Queue(Element* e)
{
    _pending.AddSorted(e, [](Element const* x) { return x->payload.xMin; });
}

// Replaces the point in the mesh and in the border together, then redirects the caller's pointer
// to the surviving point.
void MStlStitcher::BRING_POINT_TO_POINT(MStlPoint*& from, MStlPoint*& to)
{
    if (from == to)
        return;
    _mesh->ReplacePointByPoint(from, to);
    if (_indexed)
    {
        auto it = _onPoint.find(from);
        if (it != _onPoint.end())
        {
            // The list is taken out and its key erased, so no entry stays behind for the point
            // that was merged away.
            std::vector<MStlBorderPoint*> moved = std::move(it->second);
            _onPoint.erase(it);
            std::vector<MStlBorderPoint*>& target = _onPoint[to];
            for (MStlBorderPoint* p : moved)
            {
                p->data.meshPoint = to;
                target.push_back(p);
            }
        }
    }
    else if (_border != nullptr)
        for (MStlBorderContour* c = _border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            // Outside a run there is no index, so the border is searched in full. The point count
            // ends the walk.
            MStlBorderPoint* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                if (p->data.meshPoint == from)
                    p->data.meshPoint = to;
        }
    from = to;
}

void MStlStitcher::_Index(MStlBorderPoint* point)
{
    if (_indexed)
        _onPoint[point->data.meshPoint].push_back(point);
}

void MStlStitcher::_Unindex(MStlBorderPoint* point)
{
    if (!_indexed)
        return;
    // The lookup uses the current mesh point, so this has to run while the border point still sits
    // on the point it was indexed under.
    auto it = _onPoint.find(point->data.meshPoint);
    if (it != _onPoint.end())
        std::erase(it->second, point);
}

double MStlStitcher::CosAngle(MStlPoint const* a, MStlPoint const* b, MStlPoint const* c, MStlPoint const* d)
{
    V u = Of(b) - Of(a), v = Of(d) - Of(c);
    double const lu = std::hypot(std::hypot(u.x, u.y), u.z), lv = std::hypot(std::hypot(v.x, v.y), v.z);
    // An edge without length counts as perpendicular, which keeps it out of the opposing pairs.
    if (lu == 0 || lv == 0)
        return 0;
    return (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
}

// Moves p onto the line and returns its signed distance from a. For a = (0,0,0), b = (10,0,0) and
// p = (3,4,0), p becomes (3,0,0) and the result is 3. If a and b coincide, p lands on a and the
// result is 0.
double MStlStitcher::ProjectPointOnLine(MMPoint3d<double>* p, MMPoint3d<double> const* a, MMPoint3d<double> const* b)
{
    V const d = *b - *a;
    double const len = std::hypot(std::hypot(d.x, d.y), d.z);
    if (len == 0)
    {
        *p = *a;
        return 0;
    }
    V const u(d.x / len, d.y / len, d.z / len);
    V const w = *p - *a;
    double const s = w.x * u.x + w.y * u.y + w.z * u.z;
    *p = V(a->x + u.x * s, a->y + u.y * s, a->z + u.z * s);
    return s;
}

void MStlStitcher::EXECUTE(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_border == nullptr || _mesh == nullptr)
        return;
    MStlHelpStitcher helper(this);
    _onPoint.clear();
    _indexed = true;
    for (MStlBorderContour* c = _border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MStlBorderPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            // Points are indexed even when their edge is not queued, because a merge must also
            // redirect the border points of unmarked edges.
            _Index(p);
            if (p->data.meshPoint != nullptr && p->next->data.meshPoint != nullptr && (!_onlyMarked || p->data.mark == 1))
                _Queue(NEW_TEMP_ELEMENT(p, c));
            p->data.deviation = 0;
        }
    }
    TrevSDK::Common::IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlStitcher.EXECUTE", 100, true);
    double const t = double(_distance);
    auto within = [t](std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
        // Two intervals match when the space between them is at most t: [0,10] and [13,20] match
        // for t = 5 but not for t = 2.
        return double(lo1) <= double(hi2) + t && double(lo2) <= double(hi1) + t;
    };
    for (unsigned long k = 1; !_pending.IsEmpty(); ++k)
    {
        if (reporter.IsCancelled())
            break;
        // Splits add to the queue, so this is an estimate that can fall back: 50 edges taken with
        // 150 waiting gives 25.
        reporter = k * 100 / (k + _pending.GetCount());
        Element* r = _pending.GetFirst();
        _pending.Unlink(r);
        // Active edges are ordered by xMax, so dropping stops at the first one still in reach.
        // With t = 5 and xMin = 100, an edge ending at 94 goes and one ending at 95 stays.
        while (!_active.IsEmpty() && double(_active.GetFirst()->payload.xMax) < double(r->payload.xMin) - t)
        {
            Element* gone = _active.GetFirst();
            _active.Unlink(gone);
            _active.FreeElement(gone);
        }
        // The helper clears r's point when it removes that edge, which ends the walk. It adds new
        // elements to the waiting list only, so stepping through the active list is not disturbed.
        for (Element* p = _active.GetFirst(); p != nullptr && r->payload.point != nullptr; p = p->next)
            if (within(r->payload.yMin, r->payload.yMax, p->payload.yMin, p->payload.yMax) &&
                within(r->payload.zMin, r->payload.zMax, p->payload.zMin, p->payload.zMax))
                helper.EXECUTE(r, p);
        _active.AddSorted(r, [](Element const* x) { return x->payload.xMax; });
    }
    // After a cancel there are still waiting edges, so both lists are emptied and the index is
    // switched off on this path too.
    _pending.Clear();
    _active.Clear();
    _onPoint.clear();
    _indexed = false;
    _mesh->ResortPointList(true);
}
