/*
 * Supplies the single-point operations that the contour functions apply around a ring: the angle
 * at a point, its bend as a percentage, its mark and its projected position. Marks travel both
 * ways between a border point and the triangle on its outgoing edge, provided that edge has
 * exactly one triangle. Projection writes x and y of the border point and leaves the mesh point as
 * it is.
 */
#include "triangles/data/editing/MStlBorder.h"

#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <cmath>

// The measures and marks of single mesh border points.

namespace
{
struct XY
{
    double x, y;
};

XY At(MStlBorderPoint const& p, bool useBorderCoordinates)
{
    if (useBorderCoordinates || p.data.meshPoint == nullptr)
        return {p.x, p.y};
    return {static_cast<double>(p.data.meshPoint->GetX()), static_cast<double>(p.data.meshPoint->GetY())};
}

// The single triangle on the edge from the point to its successor, or null.
DLIST_ELEMENT<MStlTriangle>* OnlyTriangleOfOutgoingEdge(MStlBorderPoint const& point)
{
    if (point.next == nullptr || point.data.meshPoint == nullptr || point.next->data.meshPoint == nullptr)
        return nullptr;
    DLIST_ELEMENT<MStlTriangle>* first = nullptr;
    MStlPoint* third = nullptr;
    unsigned long const n =
        NumberOfTrianglesThrough(point.data.meshPoint, point.next->data.meshPoint, first, third, false);
    // An edge with no triangle, or shared by two or more, has no single owner and yields null.
    return n == 1 ? first : nullptr;
}
} // namespace

void STL_BORDER_POINT_MARKEER(MStlBorderPoint& point)
{
    point.data.mark = 1;
}

void STL_BORDER_POINT_DEMARKEER(MStlBorderPoint& point)
{
    point.data.mark = 0;
}

bool STL_BORDER_POINT_IS_GEMARKEERD(MStlBorderPoint const& point)
{
    return point.data.mark == 1;
}

// Returns 0 to 360 degrees: 180 is straight on, 0 doubles back, below 180 bends right and above it
// left, with y pointing up. From (0,0) by (0,1) to (1,1) k is 1 and the result is 90; ending at
// (-1,1) gives 270.
double STL_BORDER_POINT_HOEK(MStlBorderPoint const& point, bool useBorderCoordinates)
{
    if (point.prev == nullptr || point.next == nullptr)
        return 180.0;
    XY const p = At(*point.prev, useBorderCoordinates);
    XY const c = At(point, useBorderCoordinates);
    XY const n = At(*point.next, useBorderCoordinates);
    // Coinciding neighbours have no direction and would divide by zero below; 180 makes them add
    // nothing to a turn sum.
    if ((p.x == c.x && p.y == c.y) || (c.x == n.x && c.y == n.y))
        return 180.0;
    double const ax = c.x - p.x, ay = c.y - p.y, bx = n.x - c.x, by = n.y - c.y;
    double cosine = (ax * bx + ay * by) / (std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by));
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
    double const k = (n.x - p.x) * (c.y - p.y) - (n.y - p.y) * (c.x - p.x);
    if (k == 0.0)
        return cosine > 0.0 ? 180.0 : 0.0;
    double const t = std::acos(cosine) * 180.0 / M_PI;
    if (k < 0.0)
        return cosine == 0.0 ? 270.0 : 180.0 + t;
    return cosine == 0.0 ? 90.0 : 180.0 - t;
}

// Scales the bend to 0 to 100 and cuts off the fraction: an angle of 90 or 270 gives 50, a
// reversal gives 100, and a bend of 1 degree gives 0.
void STL_BORDER_POINT_VUL_VERLEGD_IN(MStlBorderPoint& point, bool useBorderCoordinates)
{
    double const bend = std::fabs(180.0 - STL_BORDER_POINT_HOEK(point, useBorderCoordinates)) * 100.0 / 180.0;
    point.data.deviation = static_cast<unsigned char>(bend);
}

void STL_BORDER_POINT_MARKEER_AANGRENZENDE_DRIEHOEK(MStlBorderPoint& point)
{
    if (DLIST_ELEMENT<MStlTriangle>* t = OnlyTriangleOfOutgoingEdge(point))
        t->element.Mark();
}

void STL_BORDER_POINT_UPDATE_MARK(MStlBorderPoint& point)
{
    // Clearing first means that a point whose edge has no single triangle, or an unmarked one,
    // ends up unmarked.
    point.data.mark = 0;
    if (DLIST_ELEMENT<MStlTriangle>* t = OnlyTriangleOfOutgoingEdge(point))
        if (t->element.IsMarked())
            point.data.mark = 1;
}

void PROJECT_POINT(MStlBorderPoint* point, MProjector* projector)
{
    if (point == nullptr || projector == nullptr || point->data.meshPoint == nullptr)
        return;
    double x = static_cast<double>(point->data.meshPoint->GetX());
    double y = static_cast<double>(point->data.meshPoint->GetY());
    double z = static_cast<double>(point->data.meshPoint->GetZ());
    projector->Project(x, y, z);
    point->x = x;
    point->y = y;
}
