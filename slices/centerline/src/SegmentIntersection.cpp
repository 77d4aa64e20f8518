/*
 * Tests two segments for intersection in floating point and computes a common point.
 * GetSegmentIntersection settles identical end points first, then lets IntersectingSegments
 * decide, and only after that solves for the point, so the solution needs no range check of its
 * own. PeaksFilter uses it to find where to cut an edge.
 */
#include "slices/centerline/CenterLineGraph.h"
#include "slices/centerline/PeaksFilter.h"

#include <algorithm>
#include <cmath>

namespace CenterLine2D
{
namespace
{
int Orientation(double c, double tol)
{
    if (std::fabs(c) <= tol)
        return 0;
    return c < 0.0 ? -1 : 1;
}

// Strict on both sides, so a value equal to an end is not inside.
bool Inside(double v, double a, double b)
{
    return std::min(a, b) < v && v < std::max(a, b);
}
} // namespace

bool IntersectingSegments(MMPoint2d<double> const& a1, MMPoint2d<double> const& a2, MMPoint2d<double> const& b1,
                          MMPoint2d<double> const& b2, double tol)
{
    if (std::max(a1.x, a2.x) + tol < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) + tol < std::min(a1.x, a2.x) ||
        std::max(a1.y, a2.y) + tol < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) + tol < std::min(a1.y, a2.y))
        return false;
    // With unit vectors the cross products are sines of angles, so tol means the same for long and
    // short segments.
    MMPoint2d<double> const u = UnitOf(a2 - a1);
    int const o1 = Orientation(u.Cross(UnitOf(b1 - a1)), tol);
    int const o2 = Orientation(u.Cross(UnitOf(b2 - a1)), tol);
    MMPoint2d<double> const w = UnitOf(b2 - b1);
    int const o3 = Orientation(w.Cross(UnitOf(a1 - b1)), tol);
    int const o4 = Orientation(w.Cross(UnitOf(a2 - b1)), tol);
    // Both ends of one segment lie on the same side of the other's line.
    if (o1 * o2 > 0 || o3 * o4 > 0)
        return false;
    if (o1 * o2 < 0 || o3 * o4 < 0)
        return true;
    // Both products are zero here, so each pair has at least one zero. Exactly two means that the
    // segments meet merely end to end.
    int const zeros = (o1 == 0) + (o2 == 0) + (o3 == 0) + (o4 == 0);
    if (zeros == 2)
        return false;
    // The nearly collinear rest must overlap by more than a point, in x or else in y. Ranges 0 to
    // 5 and 3 to 8 give dx1 = 2 and dx2 = 8.
    double const dx1 = std::fabs(std::max(a1.x, a2.x) - std::min(b1.x, b2.x));
    double const dx2 = std::fabs(std::max(b1.x, b2.x) - std::min(a1.x, a2.x));
    if (dx1 > tol && dx2 >= tol)
        return true;
    double const dy1 = std::fabs(std::max(a1.y, a2.y) - std::min(b1.y, b2.y));
    double const dy2 = std::fabs(std::max(b1.y, b2.y) - std::min(a1.y, a2.y));
    if (dy1 < tol)
        return false;
    return dy2 >= tol;
}

bool GetSegmentIntersection(MMPoint2d<double>& result, MMPoint2d<double> const& a1, MMPoint2d<double> const& a2,
                            MMPoint2d<double> const& b1, MMPoint2d<double> const& b2)
{
    constexpr double tol = 3.140185e-16;
    if (a1 == b1 || a1 == b2)
    {
        result = a1;
        return true;
    }
    if (a2 == b1 || a2 == b2)
    {
        result = a2;
        return true;
    }
    if (!IntersectingSegments(a1, a2, b1, b2, tol))
        return false;
    double const den = (a2 - a1).Cross(b2 - b1);
    if (std::fabs(den) > tol)
    {
        // Position along a1-a2 as a fraction. For (0,0)-(4,0) and (1,-1)-(1,3), den is 16 and t is
        // 4 / 16 = 0.25, which gives (1,0).
        double const t = ((a1.y - b1.y) * (b2.x - b1.x) - (a1.x - b1.x) * (b2.y - b1.y)) / den;
        result = a1 + (a2 - a1) * t;
        return true;
    }
    // For nearly parallel segments an end lying strictly within the other's range stands for the
    // overlap. The y tests serve vertical segments, whose x ranges are empty.
    if (Inside(a1.x, b1.x, b2.x))
        result = a1;
    else if (Inside(a2.x, b1.x, b2.x))
        result = a2;
    else if (Inside(b2.x, a1.x, a2.x))
        result = b2;
    else if (Inside(b1.x, a1.x, a2.x))
        result = b1;
    else if (Inside(a1.y, b1.y, b2.y))
        result = a1;
    else if (Inside(a2.y, b1.y, b2.y))
        result = a2;
    else if (Inside(b2.y, a1.y, a2.y))
        result = b2;
    else if (Inside(b1.y, a1.y, a2.y))
        result = b1;
    else
        return false;
    return true;
}
} // namespace CenterLine2D
