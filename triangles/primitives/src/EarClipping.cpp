#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/CStlPrimitiveCreatorContour.h"

#include <cmath>
#include <memory>

// Ear clipping of a ring in its x-y plane. It is robust rather than exact: a ring of n points always
// gives n - 2 triangles, the tests being relaxed step by step while no vertex can be cut (the failure
// counter counts the vertices examined since the last cut).
namespace TrevSDK::Triangles::Primitives
{
namespace
{
using Point = CStlPrimitiveBorderPoint;

bool SamePosition(Point const* a, Point const* b)
{
    return a->x == b->x && a->y == b->y;
}

// The turn at b from a to c: 0 for a full reversal (or a zero-length side), below 2 for a right turn,
// exactly 2 straight on, above 2 (up to 4) for a left turn.
double TurnMeasure(Point const* a, Point const* b, Point const* c)
{
    double const ux = b->x - a->x, uy = b->y - a->y;
    double const wx = c->x - b->x, wy = c->y - b->y;
    double const lu = std::sqrt(ux * ux + uy * uy), lw = std::sqrt(wx * wx + wy * wy);
    if (lu == 0.0 || lw == 0.0)
        return 0.0;
    double const cosine = (ux * wx + uy * wy) / (lu * lw);
    double const k = ux * wy - uy * wx;
    return k > 0.0 ? 3.0 - cosine : 1.0 + cosine;
}

// Whether the diagonal a -> c meets an edge of the ring other than at shared end points.
bool DiagonalCrossesRing(Point const* a, Point const* c, std::uint64_t count)
{
    double const dx = c->x - a->x, dy = c->y - a->y;
    Point const* q = a;
    for (std::uint64_t i = 0; i < count; ++i, q = q->next)
    {
        Point const* r = q->next;
        if (SamePosition(q, a) || SamePosition(q, c) || SamePosition(r, a) || SamePosition(r, c))
            continue;
        double const ex = r->x - q->x, ey = r->y - q->y;
        double const d = dx * ey - dy * ex;
        if (d == 0.0)
            continue;
        double const sign = d > 0.0 ? 1.0 : -1.0, limit = std::fabs(d);
        double const wx = q->x - a->x, wy = q->y - a->y;
        double const t = (wx * ey - wy * ex) * sign; // along the diagonal: 0 at a, limit at c
        double const s = (wx * dy - wy * dx) * sign; // along the edge: 0 at q, limit at r
        if (s < 0.0 || s > limit || t < 0.0 || t > limit)
            continue;
        bool const sEnd = s == 0.0 || s == limit, tEnd = t == 0.0 || t == limit;
        if (sEnd && tEnd)
            continue;
        return true;
    }
    return false;
}

// Whether b, between its neighbours a and c, may be cut at the failure level f of a ring of n points.
bool IsCandidate(Point const* a, Point const* b, Point const* c, std::uint64_t f, std::uint64_t n)
{
    double const turn = TurnMeasure(a, b, c);
    if (turn > 2.0 && f < 4 * n)
        return false;
    if (f < 3 * n)
    {
        double const turnA = TurnMeasure(a->prev, a, b), turnC = TurnMeasure(b, c, c->next);
        double const newA = TurnMeasure(a->prev, a, c), newC = TurnMeasure(a, c, c->next);
        if (!(newC < turnC) || !(newA < turnA) || newA == 0.0 || newC == 0.0)
            return false;
    }
    if (f < 2 * n && DiagonalCrossesRing(a, c, n))
        return false;
    if (f < n && turn == 2.0)
        return false;
    return true;
}
} // namespace

MStlPoint** CStlPrimitiveCreatorContour::FillWithTriangles(std::int64_t& count, MStlPoint** triangles)
{
    count = 0;
    std::uint64_t const n0 = GetNumPoints();
    if (n0 <= 2)
        return triangles;
    if (triangles == nullptr)
        triangles = new MStlPoint*[3 * (n0 - 2)];
    std::uint64_t f = 0;
    while (GetNumPoints() > 2)
    {
        std::uint64_t const n = GetNumPoints();
        Point* a = GetFirstPoint();
        Point* b = a->next;
        Point* c = b->next;
        bool const degenerate = SamePosition(a, b) || SamePosition(b, c) || TurnMeasure(a, b, c) == 0.0;
        if (degenerate || IsCandidate(a, b, c, f, n))
        {
            MStlPoint** t = triangles + 3 * count;
            t[0] = a->data;
            t[1] = b->data;
            t[2] = c->data;
            ++count;
            RemovePoint(b);
            f = 0;
        }
        else
        {
            ++f;
            _SetFirstPoint(b);
        }
    }
    return triangles;
}

void FillContour(CStlPrimitiveCreatorContour const& contour, MStlBase& mesh, bool upward)
{
    CStlPrimitiveCreatorContour copy(contour);
    std::int64_t count = 0;
    std::unique_ptr<MStlPoint*[]> triangles(copy.FillWithTriangles(count, nullptr));
    for (std::int64_t i = 0; i < count; ++i)
    {
        MStlPoint** t = triangles.get() + 3 * i;
        MStlSurface* const main = nullptr;
        if (upward)
            mesh.AddTriangle(t[0], t[2], t[1], main);
        else
            mesh.AddTriangle(t[0], t[1], t[2], main);
    }
}

} // namespace TrevSDK::Triangles::Primitives
