/*
 * Judges one pair of border edges at a time and, depending on the stitcher's mode, records it,
 * joins it or turns it into a vote on shell orientation. The steps share member state:
 * _InitControlPoints fills _e, _dot and the middle axis, _ProjectOnAxis places the four ends along
 * a line, and _CalculateOverlap derives the gaps and the overlap from that. They must run in this
 * order for each pair, since the results of the previous pair are still in the members. Modes up
 * to 1 go through analysis or stitching, and mode 2 goes through the normals class, which reuses
 * the same geometry.
 */
#include "triangles/data/stitching/MStlSurfacePointStitcher.h"

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = MMPoint3d<double>;

P3 ToDouble(MStlPoint const* p)
{
    return P3(static_cast<double>(p->GetX()), static_cast<double>(p->GetY()), static_cast<double>(p->GetZ()));
}

// Unit vector with the scaled length; a zero vector stays zero.
P3 Unit(P3 v)
{
    v.Normalise();
    return v;
}

P3 Mid(P3 const& a, P3 const& b) { return (a + b) * 0.5; }

// Distance from p to the infinite line through s along the unit direction u.
double LineDistance(P3 const& p, P3 const& s, P3 const& u)
{
    // The cross product with a unit vector has the perpendicular distance as its length: p - s =
    // (3,4,0) with u = (1,0,0) gives 4. A zero direction gives 0.
    return (p - s).Cross(u).LengthPrecise();
}

P3 NormalOf(MStlTriangle const* t)
{
    float const* f = t->GetNormal();
    return P3(f[0], f[1], f[2]);
}
} // namespace

// The tolerances and the mesh pointer are read once here, whereas the mode, the weight exponent
// and the bin count are asked of the stitcher when needed.
MStlSurfacePointStitcher::MStlSurfacePointStitcher(MStlSurfaceStitcher* stitcher)
    : _distance(stitcher->GetDistanceTolerance()), _snap(stitcher->GetSnapLength()),
      _cosine(stitcher->GetAngleCosine()), _mesh(stitcher->GetStl()), _stitcher(stitcher)
{
}

bool MStlSurfacePointStitcher::Operate()
{
    if (_stitcher->GetMode() > 1)
        return false;
    return _stitcher->GetAnalyse() ? _DoAnalysis() : _DoStitch();
}

// An edge without a successor, or with both ends on one mesh point, has no length to work with.
bool MStlSurfacePointStitcher::_Collapsed(MStlSurfaceBorderPoint* b)
{
    return b->GetNext() == nullptr || b->GetStlPoint() == b->GetNext()->GetStlPoint();
}

// Besides checking, this fills the start and next of both edges, which _InitControlPoints then
// reads without testing them.
bool MStlSurfacePointStitcher::_EntryChecks()
{
    if (_first == nullptr || _second == nullptr || _first == _second || _first->payload.point == nullptr ||
        _second->payload.point == nullptr)
        return false;
    Element* const es[2] = {_first, _second};
    for (int k = 0; k < 2; ++k)
    {
        MStlSurfaceBorderPoint* b = es[k]->payload.point;
        // An edge that already carries a link edge is left out, as is one that an earlier join has
        // shrunk to a point.
        if (b->GetLinkEdge() != nullptr || _Collapsed(b))
            return false;
        _e[k].start = b;
        _e[k].next = b->GetNext();
        if (_e[k].next == nullptr || b->GetStlPoint() == nullptr || _e[k].next->GetStlPoint() == nullptr)
            return false;
    }
    return true;
}

namespace
{
// The length and unit direction of the edge from a to b.
void LengthAndDirection(P3 const& a, P3 const& b, double& length, P3& direction)
{
    P3 const d = b - a;
    length = d.LengthPrecise();
    direction = Unit(d);
}

// Whether what is kept is of the edge from p to q: its ends are where they were when it was kept.
bool Keeps(MKeptEdge const* edge, MStlPoint const* p, MStlPoint const* q)
{
    if (edge == nullptr || !edge->kept)
        return false;
    // Coordinates are compared, not pointers, because a mesh point can move while staying the same
    // object. The order counts too: values kept for p to q do not serve q to p.
    std::int64_t const* c = edge->ends;
    return c[0] == p->GetX() && c[1] == p->GetY() && c[2] == p->GetZ() && c[3] == q->GetX() &&
           c[4] == q->GetY() && c[5] == q->GetZ();
}
} // namespace

// The ends are stored beside the results so that Keeps can tell when they are out of date. The
// same helper computes kept and fresh values, so using either gives the same answer.
void MStlSurfacePointStitcher::KeepEdge(MKeptEdge& edge, MStlPoint const* a, MStlPoint const* b)
{
    std::int64_t* c = edge.ends;
    c[0] = a->GetX();
    c[1] = a->GetY();
    c[2] = a->GetZ();
    c[3] = b->GetX();
    c[4] = b->GetY();
    c[5] = b->GetZ();
    P3 direction;
    LengthAndDirection(ToDouble(a), ToDouble(b), edge.length, direction);
    edge.direction[0] = direction.x;
    edge.direction[1] = direction.y;
    edge.direction[2] = direction.z;
    edge.kept = true;
}

bool MStlSurfacePointStitcher::_InitControlPoints()
{
    // The sweep's and the overlap search's elements keep their edges' lengths and directions: while an
    // edge's ends stay where they were, the kept values are those worked out here.
    for (int k = 0; k < 2; ++k)
    {
        EdgeData& e = _e[k];
        e.p0 = e.start->GetStlPoint();
        e.p1 = e.next->GetStlPoint();
        e.a = ToDouble(e.p0);
        e.b = ToDouble(e.p1);
        if (Keeps(_kept[k], e.p0, e.p1))
        {
            e.length = _kept[k]->length;
            e.dir = P3(_kept[k]->direction[0], _kept[k]->direction[1], _kept[k]->direction[2]);
        }
        else
            LengthAndDirection(e.a, e.b, e.length, e.dir);
    }
    // Both directions have unit length, so this is the cosine of the angle between the edges. With
    // a limit of 0.5, -0.8 counts as opposing, 0.8 as running alike, and 0.3 is declined.
    _dot = _e[0].dir.Dot(_e[1].dir);
    if (_dot < -_cosine)
    {
        // Opposing edges face each other start to end, so each midpoint pairs a start with an end;
        // edges running alike pair start with start below.
        _m1 = Mid(_e[0].a, _e[1].b);
        _m2 = Mid(_e[0].b, _e[1].a);
    }
    else if (_dot > _cosine)
    {
        _m1 = Mid(_e[0].a, _e[1].a);
        _m2 = Mid(_e[0].b, _e[1].b);
    }
    else
        return false;
    _axis = Unit(_m2 - _m1);
    return true;
}

// Sets the position and the projected point of the four ends, in the order first start, first end,
// second start, second end. The line is either the middle axis or the one where the planes of the
// two triangles meet.
void MStlSurfacePointStitcher::_ProjectOnAxis(bool onIntersectionLine)
{
    P3 const ends[4] = {_e[0].a, _e[0].b, _e[1].a, _e[1].b};
    if (!onIntersectionLine)
    {
        for (int k = 0; k < 4; ++k)
        {
            _proj[k] = (ends[k] - _m1).Dot(_axis);
            _projected[k] = _m1 + _axis * _proj[k];
        }
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            _projected[k] = _linePoint + _lineDir * (ends[k] - _linePoint).Dot(_lineDir);
        // The direction of the intersection line can point either way. Measuring from the first
        // start toward the first end puts the first start at 0 and makes positions grow along the
        // first edge.
        P3 const u = Unit(_projected[1] - _projected[0]);
        for (int k = 0; k < 4; ++k)
            _proj[k] = (_projected[k] - _projected[0]).Dot(u);
        // The midpoints are taken again on the new line. Pairing 0 with 3 and 1 with 2 suits
        // opposing edges only, the one kind for which _DoStitch gets this far.
        _m1 = Mid(_projected[0], _projected[3]);
        _m2 = Mid(_projected[1], _projected[2]);
    }
}

void MStlSurfacePointStitcher::_MeasureEndDistances()
{
    P3 const ends[4] = {_e[0].a, _e[0].b, _e[1].a, _e[1].b};
    for (int k = 0; k < 4; ++k)
    {
        // Ends 0 and 1 belong to the first edge and are measured against the second; ends 2 and 3
        // the other way round.
        EdgeData const& other = _e[k < 2 ? 1 : 0];
        _dist[k] = LineDistance(ends[k], other.a, other.dir);
    }
}

// For opposing edges a negative margin demands an overlap longer than that amount, and a positive
// one admits edges slightly apart, whose overlap then comes out negative. With a from 0 to 100 and
// b1 = 97, a margin of -5 declines the pair and 0 lets it on. Edges running alike ignore the
// margin.
bool MStlSurfacePointStitcher::_CalculateOverlap(double margin)
{
    double const a0 = _proj[0], a1 = _proj[1], b0 = _proj[2], b1 = _proj[3];
    // The ends' distances are measured only for edges whose projections overlap: most pairs fail first.
    if (_dot < -_cosine)
    {
        if (b1 >= a1 + margin || a0 >= b0 + margin)
            return false;
        _MeasureEndDistances();
        // The first gap is taken where the shared stretch begins and the second where it ends,
        // from whichever edge has its end there. If a0 lies beyond b1, the stretch begins at a0
        // and its distance to the other edge counts.
        _gap1 = a0 > b1 ? _dist[0] : _dist[3];
        _gap2 = b0 > a1 ? _dist[1] : _dist[2];
        _overlap = std::min(b0, a1) - std::max(b1, a0);
    }
    else if (_dot > _cosine)
    {
        if (b0 >= a1 || a0 >= b1)
            return false;
        _MeasureEndDistances();
        _gap1 = a0 > b0 ? _dist[0] : _dist[2];
        _gap2 = b1 > a1 ? _dist[1] : _dist[3];
        _overlap = std::min(b1, a1) - std::max(b0, a0);
    }
    else
        return false;
    if (_gap1 > static_cast<double>(_distance) || _gap2 > static_cast<double>(_distance))
        return false;
    // Long overlaps with small gaps weigh most. An overlap of 100 with gaps 2 and 4 gives 100 / 4
    // = 25 for exponent 1 and 6.25 for exponent 2. The added 1 keeps the divisor from reaching
    // zero when the edges touch.
    _weighted = _overlap / std::pow((_gap1 + _gap2) / 2 + 1, _stitcher->GetWeightExponent());
    return true;
}

// Each plane goes through an edge and its triangle's third corner, so _CountTriangles must have
// run first. For the planes x = 5 and y = 7, the result is the point (5,7,0) and a direction along
// z.
bool MStlSurfacePointStitcher::_CalculateIntersectionLine()
{
    P3 n[2];
    double off[2];
    for (int k = 0; k < 2; ++k)
    {
        n[k] = (_e[k].b - _e[k].a).Cross(_e[k].c - _e[k].a);
        n[k].Normalise();
        off[k] = -n[k].Dot(_e[k].a);
    }
    // Parallel planes give a zero direction here, and the pair is declined at the end.
    _lineDir = Unit(n[0].Cross(n[1]));
    _linePointFound = false;
    // Set one coordinate to 0 (z, then y, then x) and solve the two plane equations for the other two.
    int const zeroAxis[3] = {2, 1, 0};
    for (int axis : zeroAxis)
    {
        int const u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
        double const det = n[0][u] * n[1][v] - n[0][v] * n[1][u];
        // The determinant is, up to sign, the part of the normals' cross product along the zeroed
        // axis. When it is tiny, the line hardly crosses that coordinate plane and the next axis
        // is tried.
        if (std::fabs(det) > 1.4901161193847656e-8)
        {
            P3 p(0, 0, 0);
            p[u] = (-off[0] * n[1][v] + off[1] * n[0][v]) / det;
            p[v] = (-n[0][u] * off[1] + n[1][u] * off[0]) / det;
            _linePoint = p;
            _linePointFound = true;
            break;
        }
    }
    bool const hasDirection = _lineDir.x != 0 || _lineDir.y != 0 || _lineDir.z != 0;
    // A line without a solvable point is declined rather than placed at an earlier pair's point.
    return hasDirection && _linePointFound;
}

bool MStlSurfacePointStitcher::_CountTriangles()
{
    for (auto& e : _e)
    {
        e.triangle = nullptr;
        e.third = nullptr;
        e.count = static_cast<long>(NumberOfTrianglesThrough(e.p0, e.p1, e.triangle, e.third, false));
        // Without a third corner the start stands in, which leaves the triangle without area and
        // its normal zero.
        e.c = e.third != nullptr ? ToDouble(e.third) : e.a;
    }
    return true;
}

// Spreads the overlap length over a histogram of gap widths, with separate histograms for opposing
// edges and edges running alike. The gap is taken to change evenly from one end to the other, so a
// bin gets the share of length whose gap falls in it.
void MStlSurfacePointStitcher::_AnalyseGap(AnalysedPair const& pair) const
{
    std::vector<double>& h = _stitcher->_Histogram(pair.dot < 0);
    unsigned long const n = std::min<unsigned long>(_stitcher->GetBinCount(), h.size());
    if (n == 0)
        return;
    // Whole-number division: a tolerance smaller than the number of bins gives a width of 0, and
    // nothing is recorded.
    unsigned long const wi = static_cast<unsigned long>(_stitcher->GetDistanceTolerance()) / n;
    if (wi == 0)
        return;
    double const w = static_cast<double>(wi);
    double const lo = std::min(pair.gap1, pair.gap2), hi = std::max(pair.gap1, pair.gap2), m = pair.overlap;
    double const f = lo / w;
    // Compare as doubles first: a huge ratio must not wrap when it becomes an integer.
    if (!(f < static_cast<double>(n)))
        return;
    unsigned long const i = static_cast<unsigned long>(f);
    // The whole gap range fits in one bin. Equal gaps always end here, so the division by hi - lo
    // below never meets a zero.
    if (hi / w < static_cast<double>(i + 1))
    {
        h[i] += m;
        return;
    }
    // With width 10, gaps 12 to 35 and overlap 46, a full bin gets 10 * 46 / 23 = 20. Bin 1 is
    // covered from 1.2 to 2 and gets 16, bin 2 gets 20, and bin 3 gets the remaining 10.
    double const density = w * m / (hi - lo);
    double const firstShare = (static_cast<double>(i + 1) - f) * density;
    h[i] += firstShare;
    double rest = m - firstShare;
    // Length that would fall past the last bin is dropped.
    for (unsigned long j = i + 1; rest > 0 && j < n; ++j)
    {
        double const add = std::min(density, rest);
        h[j] += add;
        rest -= add;
    }
}

// _Analyse only measures and fills the pair; _Record hands the result to the stitcher. A pair
// without overlap is answered with true but not recorded.
bool MStlSurfacePointStitcher::_DoAnalysis()
{
    AnalysedPair pair;
    Analysis const analysis = _Analyse(pair);
    if (analysis == Analysis::Overlap)
        _Record(pair);
    return analysis != Analysis::Declined;
}

MStlSurfacePointStitcher::Analysis MStlSurfacePointStitcher::_Analyse(AnalysedPair& pair)
{
    if (!_EntryChecks() || !_InitControlPoints())
        return Analysis::Declined;
    if (_stitcher->GetOpposingOnly() && _dot > 0)
        return Analysis::Declined;
    _ProjectOnAxis(false);
    // The geometric tests come before the triangle count: most pairs of nearby edges fail them, and
    // they read nothing the count finds.
    if (_e[0].p0 == _e[1].p1 && _e[0].p1 == _e[1].p0)
        return Analysis::Declined;
    // The negative margin asks opposing edges to overlap by more than the snap length.
    if (!_CalculateOverlap(-static_cast<double>(_snap)))
        return Analysis::Declined;
    _CountTriangles();
    // An even number of triangles, zero included, means that the edge is not open and needs no
    // partner.
    if (_e[0].count % 2 == 0 || _e[1].count % 2 == 0)
        return Analysis::Declined;
    if (_e[0].triangle == nullptr || _e[1].triangle == nullptr || _e[0].triangle == _e[1].triangle)
        return Analysis::Declined;
    if (!(_overlap > 0))
        return Analysis::NoOverlap;
    // The values are copied out because the members are overwritten by the next pair.
    pair.first = _first;
    pair.second = _second;
    pair.contours[0] = _e[0].start->GetContour();
    pair.contours[1] = _e[1].start->GetContour();
    pair.dot = _dot;
    pair.gap1 = _gap1;
    pair.gap2 = _gap2;
    pair.overlap = _overlap;
    return Analysis::Overlap;
}

void MStlSurfacePointStitcher::_Record(AnalysedPair const& pair) const
{
    _stitcher->_AddEdgeWithNeighbour(pair.first);
    _stitcher->_AddEdgeWithNeighbour(pair.second);
    // Contours become partners only through opposing edges; edges running alike still count in the
    // histogram.
    if (pair.dot < -_cosine)
    {
        _stitcher->_SetPartner(pair.contours[0]);
        _stitcher->_SetPartner(pair.contours[1]);
    }
    _AnalyseGap(pair);
}

bool MStlSurfacePointStitcher::_DoStitch()
{
    if (!_EntryChecks() || !_InitControlPoints())
        return false;
    auto at = [&](P3 const& x) {
        return _mesh->AddPoint(static_cast<long>(x.x), static_cast<long>(x.y), static_cast<long>(x.z), false);
    };
    // An edge shorter than the snap length is not matched but collapsed: both ends go to its
    // midpoint. This ends the call, so at most one of the two edges collapses at a time.
    for (auto& e : _e)
        if (static_cast<double>(_snap) > e.length)
        {
            MStlPoint* p = at(Mid(e.a, e.b));
            MStlPoint* const q0 = e.p0;
            MStlPoint* const q1 = e.p1;
            _stitcher->_ReplacePointByPoint(q0, p);
            _stitcher->_ReplacePointByPoint(q1, p);
            return true;
        }
    if (!(_dot < -_cosine))
        return false;
    _CountTriangles();
    if (_e[0].count % 2 == 0 || _e[1].count % 2 == 0 || _e[0].triangle == nullptr || _e[1].triangle == nullptr)
        return false;
    // If the triangles lie within 60 degrees of a common plane, the ends go to the middle axis. At
    // a sharper fold they go to the line where the planes meet, so that the moved ends stay in the
    // planes of both triangles.
    double const nd = NormalOf(&_e[0].triangle->element).Dot(NormalOf(&_e[1].triangle->element));
    if (std::fabs(nd) > 0.5)
        _ProjectOnAxis(false);
    else
    {
        if (_e[0].third == nullptr || _e[1].third == nullptr || !_CalculateIntersectionLine())
            return false;
        _ProjectOnAxis(true);
    }
    if (!_CalculateOverlap(0))
        return false;

    // Ends: 0 first start, 1 first end, 2 second start, 3 second end.
    MStlPoint* ends[4] = {_e[0].p0, _e[0].p1, _e[1].p0, _e[1].p1};
    P3 const raw[4] = {_e[0].a, _e[0].b, _e[1].a, _e[1].b};
    auto replace = [&](std::initializer_list<int> which, MStlPoint* p) {
        for (int k : which)
        {
            // Two ends can share a mesh point. Once it is replaced, the entries that held it
            // follow, so a later step never works on a point that has gone.
            MStlPoint* old = ends[k];
            if (old == p)
                continue;
            _stitcher->_ReplacePointByPoint(old, p);
            for (auto& e : ends)
                if (e == old)
                    e = p;
        }
    };
    auto split = [&](int edge, MStlPoint* p) {
        // The start point keeps the piece up to p. The new border point owns the rest and goes to
        // the temporary list as another edge to match.
        if (MStlSurfaceBorderPoint* nb = _stitcher->_InsertBorderPointAfter(_e[edge].start, p, true))
            _stitcher->_AddToTempList(nb, 0);
    };
    double const L = static_cast<double>(_snap);
    double const a0 = _proj[0], a1 = _proj[1], b0 = _proj[2], b1 = _proj[3];
    if (b0 < a0 - L)
        return false;
    // B places the second edge's start and C its end against the first edge, with bands of half
    // width L. With L = 5, a from 0 to 100, b0 = 60 and b1 = -2, B is 2 and C is 2, which selects
    // case 22.
    int const B = b0 < a0 + L ? 1 : (b0 < a1 - L ? 2 : (b0 < a1 + L ? 3 : 4));
    int const C = b1 < a0 - L ? 1 : (b1 < a0 + L ? 2 : (b1 < a1 - L ? 3 : (b1 < a1 + L ? 4 : 5)));
    auto const& Q = _projected;
    switch (B * 10 + C)
    {
    // The edges only touch at their starts, so the midpoint of the two original ends is used and
    // no projection.
    case 11: replace({0, 2}, at(Mid(raw[0], raw[2]))); break;
    case 12: replace({0, 2, 3}, at(Q[0])); break;
    case 21:
    {
        // Partial overlap: each point is first put in place and then used to split the other edge,
        // so both borders pass through the same mesh point.
        MStlPoint* p = at(Q[0]);
        replace({0}, p);
        split(1, p);
        MStlPoint* g = at(Q[2]);
        replace({2}, g);
        split(0, g);
        break;
    }
    case 22:
    {
        replace({0, 3}, at(_m1));
        MStlPoint* g = at(Q[2]);
        replace({2}, g);
        split(0, g);
        break;
    }
    case 23:
    {
        // The second edge lies inside the first. Its start is nearer the first edge's end, so it
        // splits first; the piece that remains at the start still contains the other end.
        MStlPoint* p = at(Q[2]);
        replace({2}, p);
        split(0, p);
        MStlPoint* g = at(Q[3]);
        replace({3}, g);
        split(0, g);
        break;
    }
    case 31:
    {
        replace({1, 2}, at(_m2));
        MStlPoint* g = at(Q[0]);
        replace({0}, g);
        split(1, g);
        break;
    }
    case 32:
    {
        // Both pairs of ends meet, so the edges close completely without a split.
        replace({1, 2}, at(_m2));
        replace({0, 3}, at(_m1));
        break;
    }
    case 33:
    {
        replace({1, 2}, at(_m2));
        MStlPoint* g = at(Q[3]);
        replace({3}, g);
        split(0, g);
        break;
    }
    // The second edge is so short that it fits in the band around the first edge's end, and it
    // collapses there.
    case 34: replace({1, 2, 3}, at(Q[1])); break;
    case 41:
    {
        // The first edge lies inside the second. Its start goes in first, because the piece left
        // at the second edge's start still contains the first edge's end.
        MStlPoint* p = at(Q[0]);
        replace({0}, p);
        split(1, p);
        MStlPoint* g = at(Q[1]);
        replace({1}, g);
        split(1, g);
        break;
    }
    case 42:
    {
        replace({0, 3}, at(_m1));
        MStlPoint* g = at(Q[1]);
        replace({1}, g);
        split(1, g);
        break;
    }
    case 43:
    {
        MStlPoint* p = at(Q[1]);
        replace({1}, p);
        split(1, p);
        MStlPoint* g = at(Q[3]);
        replace({3}, g);
        split(0, g);
        break;
    }
    case 44: replace({1, 3}, at(Mid(raw[1], raw[3]))); break;
    // Combinations in which the second edge does not run back along the first, such as 13 or 35,
    // are declined before anything has moved.
    default: return false;
    }
    return true;
}

bool MStlSurfacePointStitcherNormals::Operate()
{
    return _stitcher->GetMode() == 2 ? _DoNormals() : false;
}

// The triangles and the border points in _e must be set before the call, since _EntryChecks is not
// used here; the loop below repeats the tests that matter.
bool MStlSurfacePointStitcherNormals::_DoNormals()
{
    if (!_trianglesSet || _t1 == nullptr || _t2 == nullptr || _e[0].start == _e[1].start)
        return false;
    for (auto& e : _e)
        if (e.start->GetLinkEdge() != nullptr || e.next == nullptr || e.start->GetStlPoint() == e.next->GetStlPoint())
            return false;
    if (!_InitControlPoints())
        return false;
    _ProjectOnAxis(false);
    // The positive margin lets opposing edges a little apart through, but their weight is not
    // above zero and they are declined further down.
    if (!_CalculateOverlap(static_cast<double>(_snap)))
        return false;
    // All four ends must be near the other edge's line, which is stricter than the two gaps tested
    // in _CalculateOverlap.
    for (double d : _dist)
        if (d > static_cast<double>(_distance))
            return false;
    double a = _weighted;
    double const nd = NormalOf(_t1).Dot(NormalOf(_t2));
    if (_dot < -_cosine)
    {
        // Opposing edges are what two consistently oriented neighbours show, so the sign turns
        // negative, a vote for leaving them as they are. Triangles facing almost opposite ways
        // contradict that and give no vote.
        if (!(a > 0) || nd < -0.95)
            return false;
        a = -a;
    }
    else if (_dot > _cosine)
    {
        // Edges running alike suggest that one shell is turned over, and the positive sign stands
        // for an inverted vote. Normals that nearly agree contradict this.
        if (!(a > 0) || nd > 0.95)
            return false;
    }
    else
        return false;
    MStlShellManager* manager = _stitcher->GetShellManager();
    if (manager == nullptr)
        return false;
    MMShell* s1 = manager->GetShell(_t1);
    MMShell* s2 = manager->GetShell(_t2);
    // A shell cannot vote on its orientation toward itself.
    if (s1 == nullptr || s2 == nullptr || s1 == s2)
        return false;
    // If just one of the two triangles is marked for flipping, the relation between them reverses.
    // An opposing pair of weight 25 goes from -25 to 25 and becomes an inverted vote; with equal
    // marks it stays as it is.
    if (auto* mask = _stitcher->GetFlipMask(); mask != nullptr && mask->Get(*_t1) != mask->Get(*_t2))
        a = -a;
    unsigned long const i = s1->GetIndex(), j = s2->GetIndex();
    if (a > 0 || a < 0)
    {
        Vote const vote{i, j, a > 0 ? a : -a, a > 0};
        // While a list is set the vote is only collected, and the stitcher's overlap totals stay
        // unchanged until Cast is called with it.
        if (_votes != nullptr)
            _votes->push_back(vote);
        else
            Cast(vote);
    }
    return true;
}

// The weight is entered for both orders of the two shells, which keeps the totals symmetric.
void MStlSurfacePointStitcherNormals::Cast(Vote const& vote) const
{
    if (vote.inverted)
    {
        _stitcher->_IncrementShellOverlapInverted(vote.i, vote.j, vote.weight);
        _stitcher->_IncrementShellOverlapInverted(vote.j, vote.i, vote.weight);
    }
    else
    {
        _stitcher->_IncrementShellOverlap(vote.i, vote.j, vote.weight);
        _stitcher->_IncrementShellOverlap(vote.j, vote.i, vote.weight);
    }
}
