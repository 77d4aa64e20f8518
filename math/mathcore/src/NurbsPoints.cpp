/*
 * Provides componentwise arithmetic on Cartesian and homogeneous points, with variants that act on
 * the projected point instead.
 */
#include "math/mathcore/NurbsRecords.h"

namespace Nurbs
{

Point MakeP(double x, double y, double z)
{
    return Point{x, y, z};
}

Point MakeOrigin()
{
    return Point{0.0, 0.0, 0.0};
}

Point PCOPY(Point p)
{
    return p;
}

Point AddP(Point a, Point b)
{
    return Point{a.x + b.x, a.y + b.y, a.z + b.z};
}

// The result is b - a, the second argument minus the first.
Point SubP(Point a, Point b)
{
    return Point{b.x - a.x, b.y - a.y, b.z - a.z};
}

Point PScale(Point p, double s)
{
    return Point{s * p.x, s * p.y, s * p.z};
}

Point4D MakeP4D(Point p, double w)
{
    return Point4D{p.x, p.y, p.z, w};
}

Point P4DtoP(Point4D q)
{
    // Drops the weight without dividing by it.
    return Point{q.x, q.y, q.z};
}

Point4D MakeZero()
{
    return Point4D{0.0, 0.0, 0.0, 0.0};
}

Point4D P4DCOPY(Point4D q)
{
    return q;
}

Point4D AddP4D(Point4D a, Point4D b)
{
    return Point4D{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Adds the projected points and the weights, so both weights must be nonzero. Projected x values 1
// and 3 with weights 2 and 1 give x = 12, w = 3, which projects to 4.
Point4D AddP4DB(Point4D a, Point4D b)
{
    double const h = a.w + b.w;
    return Point4D{h * (a.x / a.w + b.x / b.w), h * (a.y / a.w + b.y / b.w), h * (a.z / a.w + b.z / b.w), h};
}

Point4D SubP4D(Point4D a, Point4D b)
{
    return Point4D{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w};
}

Point4D P4DScale(Point4D q, double s)
{
    return Point4D{s * q.x, s * q.y, s * q.z, s * q.w};
}

Point4D P4DScaleB(Point4D q, double s)
{
    // Squaring s for the coordinates leaves the projected point scaled by s after division by the
    // scaled weight.
    double const s2 = s * s;
    return Point4D{s2 * q.x, s2 * q.y, s2 * q.z, s * q.w};
}

} // namespace Nurbs
