/*
 * Turns three corner points into a single shape score, with no mesh involved.
 * GetTriangleShapeQuality measures the sides into an Edges value and picks a formula by type,
 * while the angle scores go back to the points through CornerCosines or LargestCosine. Many scores
 * are scaled so that an equilateral triangle gives 1 and a flat one gives 0, but others are raw
 * lengths, degrees or an unbounded ratio, so scores of different types cannot be compared with
 * each other.
 */
#include "triangles/dataqueries/M3DTriangleQualityCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P3 = MMPoint3d<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1.4901161193847656e-8;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Clamp11(double v) { return std::clamp(v, -1.0, 1.0); }

// The side lengths and what follows from them: half the perimeter, the squared area by Heron's
// formula, the longest and the shortest side. Sides 3, 4 and 5 give s = 6, heron = 6 * 3 * 2 * 1 =
// 36 and an area of 6. Members are initialised in the order they are declared, so a, b and c must
// stay ahead of s, and s ahead of heron.
struct Edges
{
    double a, b, c, s, heron, L, mn;
    explicit Edges(P3 const* p)
        : a((p[1] - p[0]).Length()), b((p[2] - p[0]).Length()), c((p[2] - p[1]).Length()), s((a + b + c) / 2),
          heron(s * (s - a) * (s - b) * (s - c)), L(std::max({a, b, c})), mn(std::min({a, b, c}))
    {
    }
    bool ShorterThan(double limit) const { return mn < limit; }
    // Rounding can push heron just below zero for a sliver, and its square root would then be NaN.
    double Area() const { return heron > 0 ? std::sqrt(heron) : 0; }
};

// The three corner cosines; false when an edge is shorter than the tolerance.
bool CornerCosines(P3 const* p, double* cosines)
{
    for (int i = 0; i < 3; ++i)
    {
        P3 const u = p[(i + 1) % 3] - p[i];
        P3 const v = p[(i + 2) % 3] - p[i];
        double const lu = u.Length(), lv = v.Length();
        if (lu < kTolerance || lv < kTolerance)
            return false;
        // Rounding can carry the quotient slightly past 1 or -1, where acos gives NaN.
        cosines[i] = Clamp11(u.Dot(v) / (lu * lv));
    }
    return true;
}

// The largest cosine belongs to the smallest angle: sides 3, 4 and 5 give 0.8, about 36.9 degrees.
double LargestCosine(P3 const* p)
{
    double cs[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i)
    {
        P3 const u = p[(i + 1) % 3] - p[i];
        P3 const v = p[(i + 2) % 3] - p[i];
        cs[i] = u.Dot(v) / (u.Length() * v.Length());
    }
    return std::max({cs[0], cs[1], cs[2], -1.0});
}

P3 ScaledNormalised(P3 v)
{
    v.Normalise();
    return v;
}

// The factor is 4 / sqrt(3), which makes an equilateral triangle score 1: side 1 has area 0.433,
// and 2.309 * 0.433 = 1.
double AreaToLongestEdgeUnclamped(Edges const& e) { return 2.3094010767585034 * e.Area() / (e.L * e.L); }

// Distance from p[2] to the nearest point that would make the triangle equilateral over the edge
// p[0]-p[1]. Those points form a circle of radius h around the edge's midpoint M; t is the offset
// along the edge and r the distance from its line. For (0,0,0), (2,0,0), (1,3,0): h = 1.732, t =
// 0, r = 3, so the result is 1.268. Here 0 is the best value.
double DistanceToIdealApex(P3 const* p)
{
    double const h = (p[0] - p[1]).Length() * 1.7320508075688772 * 0.5;
    P3 const M((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2, (p[0].z + p[1].z) / 2);
    P3 const d = ScaledNormalised(p[0] - p[1]);
    double const t = d.Dot(p[2] - M);
    double const r = (p[2] - d * t - M).Length();
    return std::sqrt((r - h) * (r - h) + t * t);
}
} // namespace

double M3DTriangleQualityCalculator::GetTriangleShapeQualityEquiAngleSkewness(P3 const* p)
{
    double cs[3];
    if (!CornerCosines(p, cs))
        return 0;
    double const thetaMax = std::acos(std::min({cs[0], cs[1], cs[2]}));
    double const thetaMin = std::acos(std::max({cs[0], cs[1], cs[2]}));
    // Both deviations from 60 degrees are scaled to their largest possible value, 120 upwards and
    // 60 downwards, and the worse one counts. Angles of 30, 60 and 90 give max(0.25, 0.5), so a
    // score of 0.5.
    return Clamp01(1 - std::max((thetaMax - 1.0471975511965976) / 2.0943951023931957,
                                (1.0471975511965976 - thetaMin) / 1.0471975511965976));
}

double M3DTriangleQualityCalculator::GetTriangleShapeQualityFluentOrthogonalQuality(P3 const* p)
{
    P3 const n = ScaledNormalised((p[1] - p[0]).Cross(p[2] - p[0]));
    P3 const C = (p[0] + p[1] + p[2]) * 0.3333333333333333;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        P3 const& a = p[i];
        P3 const& b = p[(i + 1) % 3];
        P3 const f = P3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2) - C;
        // Lies in the triangle's plane, perpendicular to the edge and pointing outwards, so the
        // quotient below is the cosine between it and the line from centroid to edge midpoint. The
        // lowest of the three is returned; a right isosceles triangle gives about 0.894.
        P3 const e = n.Cross(a - b);
        best = std::min(best, f.Dot(e) / (e.LengthPrecise() * f.LengthPrecise()));
    }
    return best;
}

double M3DTriangleQualityCalculator::GetTriangleShapeQuality(P3 const* p, ETriangleQualityType type)
{
    Edges const e(p);
    switch (type)
    {
    case eRadiusRatio:
        // Twice the inradius over the circumradius: sides 3, 4 and 5 give 8 * 3 * 2 * 1 / 60 =
        // 0.8.
        return e.ShorterThan(1.0) ? 0 : Clamp01(8 * (e.s - e.a) * (e.s - e.b) * (e.s - e.c) / (e.a * e.b * e.c));
    case eEdgeRatio:
        return e.L == 0 ? 0 : e.mn / e.L;
    case eAreaToLongestEdge:
        return e.ShorterThan(1.0) ? 0 : Clamp01(AreaToLongestEdgeUnclamped(e));
    case eScaledAreaToLongestEdge:
        return std::max(0.0, std::min(1.0, AreaToLongestEdgeUnclamped(e)) * 0.8660254037844386);
    case eDistanceToIdealApex:
        return DistanceToIdealApex(p);
    case eAreaOverCircumscribedEquilateral:
    {
        if (e.ShorterThan(1.0) || e.heron <= 0)
            return 0;
        double const A = std::sqrt(e.heron);
        double const R = e.a * e.b * e.c / (4 * A);
        // Compares the area with that of the equilateral triangle in the same circumcircle. Sides
        // 3, 4 and 5 have R = 2.5, so 6 / 8.119 = 0.739.
        return Clamp01(A / (5.196152422706632 * R * R * 0.25));
    }
    case eMinAngleOver60:
        return Clamp01(std::acos(Clamp11(LargestCosine(p))) / 1.0471975511965976);
    case eMaxAngleComplement:
    {
        double cs[3];
        if (!CornerCosines(p, cs))
            return 0;
        return Clamp01((kPi - std::acos(std::min({cs[0], cs[1], cs[2]}))) / 2.0943951023931953);
    }
    case eMinAngleDegrees:
        return 57.29577951308232 * std::acos(Clamp11(LargestCosine(p)));
    case eMaxAngleDegrees:
    {
        double cs[3];
        if (!CornerCosines(p, cs))
            return 0;
        double const angle = std::acos(std::min({cs[0], cs[1], cs[2]}));
        return angle > kPi ? 180 : 57.29577951308232 * angle;
    }
    case eMinAltitude:
        // The smallest altitude stands on the longest side: 2 * 6 / 5 = 2.4 for sides 3, 4 and 5.
        return e.ShorterThan(1.0) ? 0 : std::max(0.0, 2 * e.Area() / e.L);
    case eMinEdge:
        return e.mn;
    case eMinOverMaxAngle:
    {
        double cs[3];
        if (!CornerCosines(p, cs))
            return 0;
        return Clamp01(std::acos(std::max({cs[0], cs[1], cs[2]})) / std::acos(std::min({cs[0], cs[1], cs[2]})));
    }
    case eEdgeRatio2:
        return e.L > 0 ? e.mn / e.L : 0;
    case eEquiAngle:
        return GetTriangleShapeQualityEquiAngleSkewness(p);
    case eMaxEdge:
        return e.L;
    case eInradiusToLongestEdge:
        return 3.4641016151377544 * std::sqrt((e.s - e.a) * (e.s - e.b) * (e.s - e.c) / e.s) / e.L;
    case eAreaOverCircumscribedEquilateral2:
    {
        double const A = 0.5 * (p[1] - p[0]).Cross(p[2] - p[0]).Length();
        double const R = e.a * e.b * e.c / (4 * A);
        return A / ((1.5 * R) * (1.5 * R) / 1.7320508075688772);
    }
    case eAreaOverSquaredEdges:
    {
        double const A = 0.5 * (p[1] - p[0]).Cross(p[2] - p[0]).Length();
        return 6.92820323 * A / (e.a * e.a + e.b * e.b + e.c * e.c);
    }
    case eOrthogonalQuality:
        return GetTriangleShapeQualityFluentOrthogonalQuality(p);
    case eEdgeAspectRatio:
        // This ratio is 1 at best and grows as the triangle gets worse.
        return e.L / e.mn;
    default:
        return 0;
    }
}
