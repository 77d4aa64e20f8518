/*
 * Measures distances, projections and angles of points against lines, segments and planes in
 * double precision. The projection functions work with a parameter t along a direction that need
 * not be unit length, where 0 is the start point and 1 the end, and the edge tests report whether
 * t lies in that range. A direction or normal no longer than kEps is degenerate and gets a
 * fallback instead of a division. The in-plane angle functions flatten both vectors against a
 * normal before comparing them.
 */
#include "math/mathcore/TrevMathUtility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr double kEps = DBL_EPSILON;
constexpr double kTiny = 3.140185e-16;

double _Len(MMPoint2d<double> const& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double _Len(MMPoint3d<double> const& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double _Cross(MMPoint2d<double> const& a, MMPoint2d<double> const& b)
{
    return a.x * b.y - a.y * b.x;
}

MMPoint3d<double> _Cross(MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double _Dot(MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

namespace TrevMathUtility
{

// Measures to the endless line through the origin along v: the cross product is a parallelogram
// area, and dividing by the base length leaves its height. For v (3, 4) and p (5, 0) that is |0 -
// 20| / 5 = 4.
double DistanceToVector(MMPoint2d<double> const& p, MMPoint2d<double> const& v)
{
    double const l = _Len(v);
    // The negated comparison also catches a NaN length. With v practically zero the result is the
    // distance from p to the origin.
    if (!(l > kEps))
        return _Len(v - p);
    return std::fabs(v.x * p.y - v.y * p.x) / l;
}

double DistanceToEdgePointDirection(MMPoint2d<double> const& p, MMPoint2d<double> const& q,
                                    MMPoint2d<double> const& dir)
{
    double const l = _Len(dir);
    if (!(l > kEps))
        return _Len(q - p);
    return std::fabs(_Cross(p - q, dir)) / l;
}

double DistanceToEdgePointDirection(MMPoint3d<double> const& p, MMPoint3d<double> const& q,
                                    MMPoint3d<double> const& dir)
{
    double const l = _Len(dir);
    if (!(l > kEps))
        return _Len(q - p);
    return _Len(_Cross(p - q, dir)) / l;
}

// Takes a and b as two points on an endless line, so a foot beyond either end still counts. For p
// (5, 3), a (0, 0) and b (2, 0) the result is 3, although b is about 4.24 away.
double DistanceToEdge(MMPoint2d<double> const& p, MMPoint2d<double> const& a, MMPoint2d<double> const& b)
{
    return DistanceToEdgePointDirection(p, a, b - a);
}

double DistanceToEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    return DistanceToEdgePointDirection(p, a, b - a);
}

double DistanceToSegment(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    MMPoint3d<double> const e = b - a;
    double const l2 = _Dot(e, e);
    // The square root puts this test on the same length scale as the other kEps tests. A
    // degenerate segment gets t = 0 and therefore the distance to a.
    double const t = std::sqrt(l2) > kEps ? _Dot(p - a, e) / l2 : 0.0;
    if (t < 0.0)
        return _Len(a - p);
    if (t > 1.0)
        return _Len(b - p);
    return _Len(a + e * t - p);
}

// The result counts in lengths of dir, not in distance: p - a = (3, 1, 0) with dir (4, 0, 0) gives
// 12 / 16 = 0.75. A degenerate dir gives 0, which the boolean functions built on this one report
// as inside.
double ProjectOnEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& dir)
{
    double const l2 = _Dot(dir, dir);
    if (!(std::sqrt(l2) > kEps))
        return 0.0;
    return _Dot(p - a, dir) / l2;
}

bool ProjectsOnEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& dir)
{
    double const t = ProjectOnEdge(p, a, dir);
    return t >= 0.0 && t <= 1.0;
}

bool ProjectOnEdge(MMPoint3d<double>& foot, MMPoint3d<double> const& p, MMPoint3d<double> const& a,
                   MMPoint3d<double> const& dir)
{
    double const t = ProjectOnEdge(p, a, dir);
    foot = a + dir * t;
    return t >= 0.0 && t <= 1.0;
}

bool ProjectOnEdge(double& distance, MMPoint3d<double> const& p, MMPoint3d<double> const& a,
                   MMPoint3d<double> const& dir)
{
    MMPoint3d<double> foot;
    bool const inside = ProjectOnEdge(foot, p, a, dir);
    distance = _Len(foot - p);
    return inside;
}

bool ProjectOnEdge(double& distance, double& t, MMPoint3d<double>& foot, MMPoint3d<double> const& p,
                   MMPoint3d<double> const& a, MMPoint3d<double> const& dir)
{
    t = ProjectOnEdge(p, a, dir);
    foot = a + dir * t;
    // Reads p after foot has been written, so foot must not be the same object as p.
    distance = _Len(foot - p);
    return t >= 0.0 && t <= 1.0;
}

// Moves p to its foot on the line even if that foot lies outside the edge. For p (5, 3), a (0, 0)
// and b (4, 0), t is 20 / 16 = 1.25, so p becomes (5, 0) and the result is false. A degenerate
// edge also returns false but leaves p as it was.
bool PlaceOnEdge(MMPoint2d<double>& p, MMPoint2d<double> const& a, MMPoint2d<double> const& b)
{
    MMPoint2d<double> const e = b - a;
    double const l2 = e.x * e.x + e.y * e.y;
    if (!(std::sqrt(l2) > kEps))
        return false;
    double const t = ((p.x - a.x) * e.x + (p.y - a.y) * e.y) / l2;
    p = MMPoint2d<double>(a.x + t * e.x, a.y + t * e.y);
    return t >= 0.0 && t <= 1.0;
}

bool ProjectOnPlaneThroughOrigin(MMPoint3d<double>& out, MMPoint3d<double> const& n,
                                 MMPoint3d<double> const& p)
{
    double const l2 = _Dot(n, n);
    // Without a usable normal out keeps what the caller put there, which is why the in-plane angle
    // functions preload it with the unprojected vector.
    if (!(std::sqrt(l2) > kEps))
        return true;
    out = p - n * (_Dot(n, p) / l2);
    return true;
}

bool ProjectOnPlane(MMPoint3d<double>& out, MMPoint3d<double> const& n, MMPoint3d<double> const& o,
                    MMPoint3d<double> const& p)
{
    double const l2 = _Dot(n, n);
    if (!(std::sqrt(l2) > kEps))
        return true;
    double const t = _Dot(p - o, n) / l2;
    out = (p - o) - n * t;
    return true;
}

double CosAngleInPlane(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& n)
{
    MMPoint3d<double> ap = a, bp = b;
    ProjectOnPlaneThroughOrigin(ap, n, a);
    ProjectOnPlaneThroughOrigin(bp, n, b);
    double const l = std::sqrt(_Dot(ap, ap) * _Dot(bp, bp));
    if (l == 0.0)
        return 0.0;
    // Rounding can carry the quotient slightly past 1 in size, which would be outside the domain
    // of an arc cosine.
    return std::clamp(_Dot(ap, bp) / l, -1.0, 1.0);
}

double AngleInPlane(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& n)
{
    MMPoint3d<double> ap = a, bp = b;
    ProjectOnPlaneThroughOrigin(ap, n, a);
    ProjectOnPlaneThroughOrigin(bp, n, b);
    double const theta = ap.Angle(bp);
    // The cross product of the flattened vectors runs along n, and its sign gives the turning
    // sense about n. From (1, 0, 0) to (0, -1, 0) about (0, 0, 1) it is negative, so a quarter
    // turn is reported as three quarters.
    return _Dot(_Cross(ap, bp), n) >= 0.0 ? theta : 6.283185307179586 - theta;
}

double EdgeAngle(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3,
                 MMPoint2d<double> const& p4)
{
    MMPoint2d<double> const v1 = p2 - p1, v2 = p4 - p3;
    double const l = std::sqrt(v1.LengthSquared() * v2.LengthSquared());
    // The threshold applies to the product of the two lengths, not to each one. The fallback is a
    // right angle, in agreement with the 0 that EdgeCosine returns.
    if (l < kTiny)
        return std::acos(0.0);
    return std::acos(v1.Dot(v2) / l);
}

double EdgeCosine(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3,
                  MMPoint2d<double> const& p4)
{
    MMPoint2d<double> const v1 = p2 - p1, v2 = p4 - p3;
    double const l = std::sqrt(v1.LengthSquared() * v2.LengthSquared());
    if (l < kTiny)
        return 0.0;
    return v1.Dot(v2) / l;
}

double EdgeArea3D(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3,
                  MMPoint3d<double> const& p4)
{
    return 0.5 * _Len(_Cross(p4 - p3, p2 - p1));
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
void Round(MMPoint3d<double>& p)
{
    p.x = std::round(p.x);
    p.y = std::round(p.y);
    p.z = std::round(p.z);
}

} // namespace TrevMathUtility
