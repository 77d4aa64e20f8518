/*
 * Answers geometric questions about lines given by two points, treated as infinite unless a method
 * deals with segments. In 3D, intersection goes through the common perpendicular, whose length is
 * the gap between the lines. In 2D it is solved directly with cross products, and the segment and
 * rectangle tests build on that. Tolerances differ in kind between methods: some are lengths,
 * others bound a sine, a cosine or a cross product.
 */
#include "math/mathcore/MMLine.h"

#include "math/mathcore/MMPlaneEq.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

MMPoint2d<double> _Unit(MMPoint2d<double> v)
{
    v.Normalise();
    return v;
}

MMPoint3d<double> _Unit(MMPoint3d<double> v)
{
    v.Normalise();
    return v;
}

// Distance from p to the segment a-b with the projection parameter clamped to the segment.
double _DistanceToSegment(MMPoint2d<double> const& p, MMPoint2d<double> const& a, MMPoint2d<double> const& b)
{
    MMPoint2d<double> const d = b - a;
    double const l2 = d.LengthSquared();
    double t = l2 > 0.0 ? (p - a).Dot(d) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    MMPoint2d<double> const q(a.x + t * d.x - p.x, a.y + t * d.y - p.y);
    return std::sqrt(q.LengthSquared());
}

} // namespace

MMPoint3d<double> MMLine::GetDirection() const
{
    return _Unit(_second - _first);
}

bool MMLine::IsParallel(MMLine const& other, double tolerance) const
{
    MMPoint3d<double> const c(GetDirection().Cross(other.GetDirection()));
    // The cross product of unit vectors has the sine of their angle as its length, so tolerance
    // bounds that sine, and opposite directions count as parallel.
    return c.Length() < tolerance;
}

bool MMLine::IsPointOnLine(MMPoint3d<double> const& p, bool segment, double tolerance) const
{
    MMPoint3d<double> const u = GetDirection();
    MMPoint3d<double> const v = p - _first;
    double const along = v.Dot(u);
    double const d2 = v.Dot(v) - along * along;
    if (!(tolerance * tolerance > d2))
        return false;
    // The dot product is negative between the ends and zero at either one. On a segment from x = 0
    // to 10, x = 4 gives 4 * -6 = -24, and x = 12 gives 24.
    return !segment || (p - _first).Dot(p - _second) <= 0.0;
}

bool MMLine::GetCommonPerpendicularLine(MMLine const& other, MMLine& out, double tolerance) const
{
    if (IsParallel(other, tolerance))
        return false;
    MMPoint3d<double> const u1 = GetDirection(), u2 = other.GetDirection();
    MMPoint3d<double> const n(u1.Cross(u2));
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
        return false;
    // plane1 contains this line and the direction n, so the other line meets it at its foot of the
    // perpendicular; plane2 does the same the other way round. For the x axis and a line through
    // (0, 0, 1) along y, the feet are (0, 0, 1) and (0, 0, 0).
    MMPlaneEq<double> const plane1(_first, _Unit(n.Cross(u1)));
    MMPlaneEq<double> const plane2(other._first, _Unit(n.Cross(u2)));
    double t = 0;
    MMPoint3d<double> onOther, onThis;
    if (!plane1.Intersect(t, onOther, other._first, other._second - other._first))
        return false;
    if (!plane2.Intersect(t, onThis, _first, _second - _first))
        return false;
    out = MMLine(onOther, onThis);
    return true;
}

bool MMLine::GetIntersectionPoint(MMLine const& other, MMPoint3d<double>& out, double tolerance,
                                  bool segments) const
{
    MMLine perpendicular;
    if (!GetCommonPerpendicularLine(other, perpendicular, 0.001))
        return false;
    if ((perpendicular._second - perpendicular._first).Length() > tolerance)
        return false;
    // The point reported lies on the other line, not halfway across the gap, and is written even
    // if the segment test then fails.
    out = perpendicular._first;
    if (!segments)
        return true;
    return IsPointOnLine(out, true, tolerance) && other.IsPointOnLine(out, true, tolerance);
}

MMPoint2d<double> MMLine2D::GetDirection() const
{
    return _Unit(_second - _first);
}

double MMLine2D::GetLength() const
{
    return std::sqrt((_second - _first).LengthSquared());
}

bool MMLine2D::GetIntersectionPoint(MMPoint2d<double>& out, MMLine2D const& other, double tolerance) const
{
    MMPoint2d<double> const d = _second - _first;
    MMPoint2d<double> const e = other._second - other._first;
    double const h = e.y * d.x - d.y * e.x;
    // h is the cross product of the unscaled directions, so it grows with both lengths, and short
    // lines are called parallel at wider angles than long ones.
    if (tolerance > std::fabs(h))
        return false;
    MMPoint2d<double> const& q1 = other._first;
    double const s = (e.x * (_first.y - q1.y) - e.y * (_first.x - q1.x)) / h;
    out = MMPoint2d<double>(_first.x + s * d.x, _first.y + s * d.y);
    return true;
}

bool MMLine2D::GetIntersectionSegmentSegment(MMPoint2d<double>& out, MMLine2D const& other,
                                             double tolerance) const
{
    if (!GetIntersectionPoint(out, other, tolerance))
        return false;
    // out lies on both infinite lines, so its distance to a segment is zero unless it falls past
    // an end. The sum lets the two overshoots share twice the tolerance.
    return _DistanceToSegment(out, _first, _second) + _DistanceToSegment(out, other._first, other._second) <
           2.0 * tolerance;
}

bool MMLine2D::DoesSegmentLieOnRect(double xmin, double ymin, double xmax, double ymax,
                                    double tolerance) const
{
    auto inside = [&](MMPoint2d<double> const& p) {
        return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
    };
    if (inside(_first) || inside(_second))
        return true;
    MMLine2D const edges[4] = {MMLine2D({xmin, ymin}, {xmin, ymax}), MMLine2D({xmax, ymax}, {xmin, ymax}),
                               MMLine2D({xmax, ymax}, {xmax, ymin}), MMLine2D({xmin, ymin}, {xmax, ymin})};
    MMPoint2d<double> point;
    for (auto const& edge : edges)
        if (GetIntersectionSegmentSegment(point, edge, tolerance))
            return true;
    return false;
}

bool MMLine2D::IsParallel(MMLine2D const& other, double tolerance) const
{
    MMPoint2d<double> u1 = GetDirection();
    MMPoint2d<double> const u2 = other.GetDirection();
    if (u1.x * u2.x < 0.0)
        u1 = MMPoint2d<double>(-u1.x, -u1.y);
    return tolerance * tolerance > (u2 - u1).LengthSquared();
}

bool MMLine2D::IsPointOnLine(MMPoint2d<double> const& p, double tolerance) const
{
    MMPoint2d<double> const v = _Unit(p - _first);
    MMPoint2d<double> u = GetDirection();
    if (u.x * v.x < 0.0)
        u = MMPoint2d<double>(-u.x, -u.y);
    // tolerance bounds an angle seen from _first, in radians for small values, not a distance:
    // 0.01 lets a point 100 units away lie about 1 unit off the line.
    return tolerance * tolerance > (v - u).LengthSquared();
}

bool MMLine2D::IsPointOnLineSegment(MMPoint2d<double> const& p, double tolerance) const
{
    MMPoint2d<double> const d = _second - _first;
    if (d.LengthSquared() <= (p - _first).LengthSquared())
        return false;
    // Here the tolerance is on the cosine: 0.005 allows about 0.1 radian. A point behind _first
    // gives a value near -1 and fails.
    return _Unit(p - _first).Dot(GetDirection()) >= 1.0 - tolerance;
}

bool MMLine2D::IsCoincident(MMLine2D const& other, double tolerance) const
{
    return IsParallel(other, tolerance) && IsPointOnLine(other._first, tolerance);
}

void MMLine2D::GetLineEquation(double& a, double& b, double& c, double tolerance) const
{
    MMPoint2d<double> const d = _second - _first;
    if (tolerance > std::fabs(d.x))
    {
        if (tolerance > std::fabs(_first.x))
        {
            a = 1.0;
            b = 0.0;
            c = 0.0;
        }
        else
        {
            // This is x = x0 written as -x / x0 + 1 = 0, which makes the left side positive on the
            // origin's side.
            a = -1.0 / _first.x;
            b = 0.0;
            c = 1.0;
        }
    }
    else if (tolerance > std::fabs(d.y))
    {
        if (tolerance > std::fabs(_first.y))
        {
            a = 0.0;
            b = 1.0;
            c = 0.0;
        }
        else
        {
            a = 0.0;
            b = -1.0 / _first.y;
            c = 1.0;
        }
    }
    else
    {
        a = d.y / d.x;
        b = -1.0;
        c = _first.y - _first.x * d.y / d.x;
    }
}

void MMLine2D::Project(MMPoint2d<double>& out, MMPoint2d<double> const& p) const
{
    MMPoint2d<double> const d = _second - _first;
    MMPoint2d<double> const u = GetDirection();
    MMPoint2d<double> const offset(p.x - u.y, p.y + u.x);
    MMPoint2d<double> const e = offset - p;
    // e is the unit normal of the line, so h equals the line's length. A line of almost no length
    // leaves out untouched, which is why callers have to initialise it.
    double const h = e.y * d.x - d.y * e.x;
    if (h < DBL_EPSILON)
        return;
    double const s = (e.x * (_first.y - p.y) - e.y * (_first.x - p.x)) / h;
    out = MMPoint2d<double>(_first.x + s * d.x, _first.y + s * d.y);
}

double MMLine2D::GetDistance(MMPoint2d<double> const& p) const
{
    MMPoint2d<double> foot(0, 0);
    Project(foot, p);
    return std::sqrt((p - foot).LengthSquared());
}

double MMLine2D::GetSignedDistance(MMPoint2d<double> const& p) const
{
    double a, b, c;
    GetLineEquation(a, b, c, DBL_EPSILON);
    double const distance = GetDistance(p);
    // The sign comes from the form of the equation, not from the order of the two points; for a
    // sloping line it is negative above the line.
    return a * p.x + b * p.y + c < 0.0 ? -distance : distance;
}
