/*
 * Decides whether two mesh triangles lie on top of each other: their normals agree or oppose
 * within a cosine limit, their outlines overlap in a common projection, and their surfaces are
 * close there. The call operator filters by angle, projects both triangles along their combined
 * normal and gathers integer coordinates and planes in one Projected record. Narrow then picks the
 * integer width for Outlines, where exact side tests find containment and edge crossings while
 * heights are compared in floating point.
 */
#include "analysis/surface/MTriangleOverlappingChecker.h"

#include "ExactSigns.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cmath>

namespace
{
using SurfaceAnalysis::Exact::Int256;
using SurfaceAnalysis::Exact::Sign;

struct Projected
{
    long p[2][3][3];    ///< [triangle][vertex][x, y, z] in the projected frame
    double plane[2][4]; ///< a, b, c, d of each projected triangle, normalised
};

// Left unnormalised: the length is twice the triangle's area, so the direction the caller builds
// from two normals leans towards the larger triangle.
MMPoint3d<double> Normal(MStlTriangle const& t)
{
    MMPoint3d<double> const p0 = t.GetVertex(0), p1 = t.GetVertex(1), p2 = t.GetVertex(2);
    MMPoint3d<double> const u(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z),
        v(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
    return MMPoint3d<double>(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    double const len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0)
        return MMPoint3d<double>(v.x / len, v.y / len, v.z / len);
    return v;
}

// Divides by the length computed without overflow; a zero vector stays zero.
MMPoint3d<double> SafeUnit(MMPoint3d<double> v)
{
    double a[3] = {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
    int big = 0;
    for (int k = 1; k < 3; ++k)
        if (a[k] > a[big])
            big = k;
    if (!(a[big] > 0))
        return v;
    double sum = 1;
    for (int k = 0; k < 3; ++k)
        if (k != big)
            sum += (a[k] / a[big]) * (a[k] / a[big]);
    double const len = a[big] * std::sqrt(sum);
    return MMPoint3d<double>(v.x / len, v.y / len, v.z / len);
}

// Dividing d together with the normal makes the plane expression a signed distance. Points (0, 0,
// 5), (2, 0, 5) and (0, 2, 5) give n = (0, 0, 4) and d = -20, stored as 0, 0, 1, -5.
void Plane(long const (&p)[3][3], double* out)
{
    double const u[3] = {double(p[1][0]) - double(p[0][0]), double(p[1][1]) - double(p[0][1]),
                         double(p[1][2]) - double(p[0][2])};
    double const v[3] = {double(p[2][0]) - double(p[0][0]), double(p[2][1]) - double(p[0][1]),
                         double(p[2][2]) - double(p[0][2])};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double d = -(n[0] * double(p[0][0]) + n[1] * double(p[0][1]) + n[2] * double(p[0][2]));
    double const len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len != 0)
    {
        for (double& c : n)
            c /= len;
        d /= len;
    }
    out[0] = n[0];
    out[1] = n[1];
    out[2] = n[2];
    out[3] = d;
}

// The comparison is strict, whereas the edge test also accepts a gap equal to the tolerance.
bool OnePointNearPlane(long const (&p)[3][3], double const* plane, double tolerance)
{
    for (auto const& q : p)
        if (std::abs(plane[0] * double(q[0]) + plane[1] * double(q[1]) + plane[2] * double(q[2]) + plane[3]) <
            tolerance)
            return true;
    return false;
}

// The outline comparison with 2-D cross products in V: 64-bit while the projected coordinate differences
// stay below 2^31, 256-bit otherwise.
template <class V> struct Outlines
{
    static V Cross(long const* o, long const* e, long const* q)
    {
        V const ux = V(e[0]) - V(o[0]), uy = V(e[1]) - V(o[1]);
        V const wx = V(q[0]) - V(o[0]), wy = V(q[1]) - V(o[1]);
        return ux * wy - uy * wx;
    }

    static bool Overlap(Projected const& pr, double tolerance)
    {
        // value[m][v][e] is vertex v of triangle m against edge e of the other triangle. The first
        // pass fills triangle 1 and the second triangle 0, so the edge loop may run only after
        // both.
        V value[2][3][3];
        int sign[2][3][3];
        for (int k = 0; k < 2; ++k)
        {
            int const m = 1 - k;
            // Multiplying by the orientation of outline k makes the side tests independent of its
            // winding. An outline that collapses to a line has no inside and ends the test with
            // false.
            int const o = Sign(Cross(pr.p[k][0], pr.p[k][1], pr.p[k][2]));
            if (o == 0)
                return false;
            bool inside = true;
            for (int e = 0; e < 3; ++e)
                for (int v = 0; v < 3; ++v)
                {
                    value[m][v][e] = Cross(pr.p[k][e], pr.p[k][(e + 1) % 3], pr.p[m][v]);
                    sign[m][v][e] = Sign(value[m][v][e]);
                    // A zero sign passes, so a vertex on the border counts as inside and identical
                    // outlines contain each other.
                    if (sign[m][v][e] * o < 0)
                        inside = false;
                }
            if (inside)
                return OnePointNearPlane(pr.p[m], pr.plane[k], tolerance);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (EdgesCross(pr, sign, value, i, j, tolerance))
                    return true;
        return false;
    }

    static bool EdgesCross(Projected const& pr, int const (&sign)[2][3][3], V const (&value)[2][3][3], int i,
                           int j, double tolerance)
    {
        int const i1 = (i + 1) % 3, j1 = (j + 1) % 3;
        // Each edge must have its ends strictly on opposite sides of the other's line; touching at
        // a vertex or running along the same line gives a zero sign and is no crossing.
        if (sign[0][i1][j] * sign[0][i][j] != -1 || sign[1][j1][i] * sign[1][j][i] != -1)
            return false;
        double const va = static_cast<double>(value[0][i][j]), va1 = static_cast<double>(value[0][i1][j]);
        double const vb = static_cast<double>(value[1][j][i]), vb1 = static_cast<double>(value[1][j1][i]);
        // Side values change linearly along an edge, so their ratio locates the crossing. With va
        // = 6, va1 = -2 and heights 10 and 14 the fraction is 6 / 8 and za is 13. The opposite
        // signs required above keep the divisor from being zero.
        double const za =
            double(pr.p[0][i][2]) + va / (va - va1) * (double(pr.p[0][i1][2]) - double(pr.p[0][i][2]));
        double const zb =
            double(pr.p[1][j][2]) + vb / (vb - vb1) * (double(pr.p[1][j1][2]) - double(pr.p[1][j][2]));
        return std::abs(za - zb) <= tolerance;
    }
};

// Measures both triangles together because Cross mixes their vertices, and only x and y because z
// never enters it. Extents below 2^31 keep each product under 2^62 and the difference of two
// products under 2^63.
bool Narrow(Projected const& pr)
{
    constexpr __int128 limit = __int128(1) << 31;
    for (int a = 0; a < 2; ++a)
    {
        long lo = pr.p[0][0][a], hi = lo;
        for (auto const& t : pr.p)
            for (auto const& q : t)
            {
                lo = std::min(lo, q[a]);
                hi = std::max(hi, q[a]);
            }
        if (__int128(hi) - lo >= limit)
            return false;
    }
    return true;
}
} // namespace

void MTriangleOverlappingChecker::SetTolerances(double distance, double cosine)
{
    // A distance that is NaN, infinite or not positive becomes 0.
    _distance = std::isfinite(distance) && distance > 0 ? distance : 0.0;
    _cosine = cosine;
}

bool MTriangleOverlappingChecker::operator()(MStlTriangle const& a, MStlTriangle const& b) const
{
    MMPoint3d<double> const na = Normal(a), nb = Normal(b);
    MMPoint3d<double> const ua = Unit(na), ub = Unit(nb);
    double const d = ua.x * ub.x + ua.y * ub.y + ua.z * ub.z;
    MMPoint3d<double> v;
    if (d < 0)
    {
        if (!_handleOpposite || !(d <= -_cosine))
            return false;
        // Subtracting flips the second normal, since a plain sum of opposed normals would largely
        // cancel: (0, 0, 4) and (0, 0, -2) give (0, 0, 6) here.
        v = MMPoint3d<double>(na.x - nb.x, na.y - nb.y, na.z - nb.z);
    }
    else
    {
        // A NaN cosine fails d < 0 and arrives here, where the negated comparison rejects it.
        if (!_handleSame || !(d >= _cosine))
            return false;
        v = MMPoint3d<double>(na.x + nb.x, na.y + nb.y, na.z + nb.z);
    }
    v = SafeUnit(v);
    MProjector projector;
    projector.SET_NORMAL_PROJECTION(v.x, v.y, v.z);
    Projected pr;
    MStlTriangle const* t[2] = {&a, &b};
    for (int k = 0; k < 2; ++k)
    {
        for (int j = 0; j < 3; ++j)
        {
            MStlPoint const* p = t[k]->GetPoint(j);
            long x = p->GetX(), y = p->GetY(), z = p->GetZ();
            projector.Project(x, y, z);
            pr.p[k][j][0] = x;
            pr.p[k][j][1] = y;
            pr.p[k][j][2] = z;
        }
        Plane(pr.p[k], pr.plane[k]);
    }
    return Narrow(pr) ? Outlines<long long>::Overlap(pr, _distance)
                      : Outlines<Int256>::Overlap(pr, _distance);
}
