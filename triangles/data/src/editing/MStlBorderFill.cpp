// Filling border contours with triangles by cutting ears in the contour's plane.
#include "triangles/data/editing/MStlBorder.h"

#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstdint>

namespace
{
using P = MStlBorderPoint;

// Pseudo-angle of the direction from c to d against the direction from a to b (0 to 4, 2 straight on).
double Turn(P const* a, P const* b, P const* c, P const* d)
{
    return M3dBorderMerging::PseudoAngle(b->x - a->x, b->y - a->y, d->x - c->x, d->y - c->y);
}

bool SamePlace(P const* a, P const* b) { return a->x == b->x && a->y == b->y; }

// Whether the diagonal a-c crosses an edge of the contour that does not touch a or c in the plane.
bool DiagonalCrosses(MStlBorderContour const& contour, P const* a, P const* c)
{
    P const* q = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, q = q->next)
    {
        P const* qn = q->next;
        if (SamePlace(q, a) || SamePlace(q, c) || SamePlace(qn, a) || SamePlace(qn, c))
            continue;
        if (M3dBorderMerging::Crosses(a->x, a->y, c->x, c->y, q->x, q->y, qn->x, qn->y))
            return true;
    }
    return false;
}

// The point that bends most, the first of equal ones from the head.
P* MostBent(MStlBorderContour const& contour)
{
    P* best = contour.GetFirstPoint();
    P* p = best;
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        if (p->data.deviation > best->data.deviation)
            best = p;
    return best;
}

// Whether the ear at B (between A and C) may be cut after k failed attempts on a contour of n points.
bool EarAllowed(MStlBorderContour const& contour, P* a, std::uint64_t k, std::uint64_t n, bool& cutAtOnce)
{
    P* b = a->next;
    P* c = b->next;
    P* ap = a->prev;
    P* cn = c->next;
    cutAtOnce = SamePlace(a, b) || SamePlace(b, c);
    if (cutAtOnce)
        return true;
    double const g = Turn(a, b, b, c);
    if (g == 0.0)
    {
        cutAtOnce = true; // the contour doubles back at B
        return true;
    }
    bool allowed = g <= 2.0 || k >= 5 * n;
    if (allowed && k < 4 * n)
    {
        double const before = Turn(ap, a, a, b), afterCut = Turn(ap, a, a, c);
        double const next = Turn(b, c, c, cn), nextCut = Turn(a, c, c, cn);
        allowed = 0.0 < afterCut && afterCut < before && 0.0 < nextCut && nextCut < next;
    }
    if (allowed && k < 3 * n)
        allowed = !DiagonalCrosses(contour, a, c);
    if (k < 2 * n && g == 2.0)
        return false;
    return allowed;
}
} // namespace

void STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(MStlBorderContour& contour, MStlBase* mesh, MProjector* projector,
                                            bool markTriangles)
{
    if (projector != nullptr)
        PROJECT_CONTOUR(&contour, projector);
    P* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        STL_BORDER_POINT_VUL_VERLEGD_IN(*p, true);
    std::uint64_t k = 0;
    while (contour.GetNumPoints() >= 3)
    {
        std::uint64_t const n = contour.GetNumPoints();
        if (k < n)
            contour._SetFirstPoint(MostBent(contour)->prev);
        P* a = contour.GetFirstPoint();
        bool cutAtOnce = false;
        if (!EarAllowed(contour, a, k, n, cutAtOnce) && !cutAtOnce)
        {
            ++k;
            contour._SetFirstPoint(a->next);
            continue;
        }
        P* b = a->next;
        P* c = b->next;
        if (mesh != nullptr)
            if (DLIST_ELEMENT<MStlTriangle>* t =
                    mesh->AddTriangle(a->data.meshPoint, b->data.meshPoint, c->data.meshPoint,
                                      static_cast<MStlSurface*>(nullptr));
                t != nullptr && markTriangles)
                t->element.Mark();
        contour.RemovePoint(b);
        STL_BORDER_POINT_VUL_VERLEGD_IN(*a, true);
        STL_BORDER_POINT_VUL_VERLEGD_IN(*c, true);
        k = 0;
    }
}

void MStlBorder::FillWithTriangles(MStlBase* mesh, MProjector* projector)
{
    if (projector != nullptr)
        for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
            PROJECT_CONTOUR(c, projector);
    MergeToOnlyOuterContours();
    for (MStlBorderContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(*c, mesh, nullptr, false);
}
