/*
 * Derives the plane a*x + b*y + c*z + d = 0 through three points from the cross product of two
 * successive edges.
 */
#include "triangles/data/mesh/MStlPlane.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

void MStlPlane::Calculate(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2)
{
    double const ux = static_cast<double>(p1->GetX() - p0->GetX());
    double const uy = static_cast<double>(p1->GetY() - p0->GetY());
    double const uz = static_cast<double>(p1->GetZ() - p0->GetZ());
    double const vx = static_cast<double>(p2->GetX() - p1->GetX());
    double const vy = static_cast<double>(p2->GetY() - p1->GetY());
    double const vz = static_cast<double>(p2->GetZ() - p1->GetZ());
    // The normal is not scaled to unit length. Points (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0)
    // and (-1,1,0), hence normal (0,0,1).
    a = uy * vz - uz * vy;
    b = uz * vx - ux * vz;
    c = ux * vy - uy * vx;
    d = -(static_cast<double>(p0->GetX()) * a + static_cast<double>(p0->GetY()) * b +
          static_cast<double>(p0->GetZ()) * c);
}

void MStlPlane::Calculate(MStlTriangle& triangle)
{
    Calculate(triangle.GetPoint(0), triangle.GetPoint(1), triangle.GetPoint(2));
}
