/*
 * Measures distances between points, segments and triangles in 3D, and decides whether two
 * triangles meet. Two independent point-to-triangle routines exist: one classifies the nearest
 * feature and supplies a direction, the other returns barycentric weights and feeds the
 * triangle-to-triangle distance. That distance tries crossings first, then vertices against the
 * opposite triangle, then edge pairs, and each stage relies on the earlier ones having covered its
 * skipped cases. The robust intersection test stands apart and works from the signs of orient3d
 * alone. Distances are squared throughout.
 */
#include "math/mathcore/MMTriangle.h"

#include "RobustPredicates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

// Follows the right-hand rule for the corner order 0, 1, 2, so swapping two corners flips the
// normal.
MMPoint3d<double> MMTriangle::GetNormal() const
{
    MMPoint3d<double> n((_p[1] - _p[0]).Cross(_p[2] - _p[0]));
    n.Normalise();
    return n;
}

// Any index other than 1 or 2 yields corner 0; there is no range check.
MMPoint3d<double> const& MMTriangle::GetPoint(char i) const
{
    return i == 1 ? _p[1] : (i == 2 ? _p[2] : _p[0]);
}

namespace
{

// The best boundary point so far; found stays false until one is stored, which lets the first
// comparison succeed whatever d2 holds.
struct Candidate
{
    bool found = false;
    MMPoint3d<double> point;
    MMPoint3d<double> direction;
    double d2 = 0;
    MTriangle3dUtilities::MPosition position = MTriangle3dUtilities::Inside;
};

} // namespace

// Returns the squared distance from p to triangle v and reports the nearest point, its feature and
// a direction. It needs a unit n perpendicular to the triangle, and a triangle with non-zero area,
// because the in-plane coordinates are divided by a component of the edge cross product.
double MTriangle3dUtilities::ProjectPoint2(MMPoint3d<double>& nearest, MMPoint3d<double>& direction,
                                           MPosition& position, MMPoint3d<double> const& p,
                                           MMPoint3d<double> const* v, MMPoint3d<double> const& n)
{
    direction = n;
    MMPoint3d<double> const f = v[1] - v[0], h = v[2] - v[0];
    MMPoint3d<double> const k(f.Cross(h));
    MMPoint3d<double> const pv = p - v[0];
    double const u = pv.Dot(n);
    MMPoint3d<double> const a = pv - n * u;

    // Solves a = alpha f + beta h for the in-plane offset a. Since a x h = alpha k and f x a =
    // beta k, one component is enough, and the largest one of k gives the best conditioned
    // division. With v = (0,0,0), (1,0,0), (0,1,0) and p = (0.25, 0.5, 2), a is (0.25, 0.5, 0), so
    // alpha = 0.25, beta = 0.5 and the squared distance is 4.
    double alpha, beta;
    double const kx = std::fabs(k.x), ky = std::fabs(k.y), kz = std::fabs(k.z);
    if (kx > ky && kx > kz)
    {
        alpha = (a.y * h.z - a.z * h.y) / k.x;
        beta = (f.y * a.z - f.z * a.y) / k.x;
    }
    else if (ky <= kz)
    {
        alpha = (a.x * h.y - a.y * h.x) / k.z;
        beta = (f.x * a.y - f.y * a.x) / k.z;
    }
    else
    {
        alpha = (a.z * h.x - a.x * h.z) / k.y;
        beta = (f.z * a.x - f.x * a.z) / k.y;
    }
    if (alpha >= 0.0 && beta >= 0.0 && alpha + beta <= 1.0)
    {
        nearest = v[0] + a;
        position = Inside;
        return u * u;
    }

    Candidate best;
    auto make = [&](MMPoint3d<double> const& q, MPosition pos) {
        Candidate c;
        c.found = true;
        c.point = q;
        c.position = pos;
        MMPoint3d<double> const g = p - q;
        c.d2 = g.Dot(g);
        c.direction = n;
        // Beyond a distance of 0.2 (0.04 squared) the direction is the unnormalised offset, turned
        // so that it never points against n. Closer points keep n, since a very short offset gives
        // an unreliable direction.
        if (c.d2 > 0.04)
            c.direction = g.Dot(n) <= 0.0 ? MMPoint3d<double>(-g) : g;
        return c;
    };
    auto finish = [&](Candidate const& c) {
        nearest = c.point;
        direction = c.direction;
        position = c.position;
        return c.d2;
    };
    // A tie keeps the stored candidate.
    auto nearer = [&](Candidate const& c) { return !best.found || c.d2 < best.d2; };

    // p lies on or beyond the line of edge 0-1. The candidate is kept rather than returned,
    // because with an obtuse corner another edge can be nearer. For t1 >= 1 nothing is stored; the
    // edge 1-2 step below covers vertex 1.
    if (beta <= 0.0)
    {
        double const t1 = pv.Dot(f) / f.Dot(f);
        if (t1 > 0.0 && t1 < 1.0)
            best = make(v[0] + f * t1, OnEdge01);
        else if (t1 <= 0.0)
            best = make(v[0], AtVertex0);
    }
    if (alpha <= 0.0)
    {
        double const t2 = pv.Dot(h) / h.Dot(h);
        // Returning without comparing to best is correct: when alpha and beta are both
        // non-positive, the projections on f and h cannot both be positive, so best can at most be
        // vertex 0, which is no nearer than this edge point.
        if (t2 > 0.0 && t2 < 1.0)
            return finish(make(v[0] + h * t2, OnEdge02));
        if (t2 <= 0.0)
        {
            if (best.found)
                return finish(best);
            best = make(v[0], AtVertex0);
        }
    }
    MMPoint3d<double> const e = v[2] - v[1];
    double const t3 = (p - v[1]).Dot(e) / e.Dot(e);
    if (t3 > 0.0 && t3 < 1.0)
    {
        Candidate const c = make(v[1] + e * t3, OnEdge12);
        if (nearer(c))
            return finish(c);
    }
    if (t3 <= 0.0)
    {
        Candidate const c = make(v[1], AtVertex1);
        if (nearer(c))
            return finish(c);
    }
    else
    {
        // Also reached when t3 is between 0 and 1 but the edge point lost to best. Vertex 2 is no
        // nearer than that edge point, so best is then returned below.
        Candidate const c = make(v[2], AtVertex2);
        if (nearer(c))
            return finish(c);
    }
    return finish(best);
}

namespace Distances
{

namespace
{

// Nearest point of segment a-b to p: squared distance and the parameter (0.5 for a very short segment).
double _SegmentDistance(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& b,
                        double& t)
{
    MMPoint3d<double> const d = b - a;
    double const l2 = d.Dot(d);
    t = l2 < 1.4901161193847656e-8 ? 0.5 : std::clamp((p - a).Dot(d) / l2, 0.0, 1.0);
    MMPoint3d<double> const g = a + d * t - p;
    return g.Dot(g);
}

} // namespace

// Minimises the squared distance over v0 + s (v2 - v0) + t (v1 - v0) with s, t >= 0 and s + t <=
// 1. The weights go to bary in the order v0, v1, v2 and sum to 1 up to rounding; bary may be null.
template <typename P>
double Get3DSquaredPoint2Triangle(P const& p, P const& v0, P const& v1, P const& v2, double* bary)
{
    MMPoint3d<double> const e0 = v2 - v0, e1 = v1 - v0; // s along v0-v2, t along v0-v1
    MMPoint3d<double> const cross(e0.Cross(e1));
    double w0, w1, w2, result;
    // The squared cross product is four times the squared area. Below the limit the triangle
    // counts as a line or a point, where det would be useless as a divisor, so its three edges are
    // measured as segments.
    if (cross.Dot(cross) < DBL_EPSILON)
    {
        double t02, t01, t12;
        double const d02 = _SegmentDistance(p, v0, v2, t02);
        double const d01 = _SegmentDistance(p, v0, v1, t01);
        double const d12 = _SegmentDistance(p, v1, v2, t12);
        if (d02 < d01 && d02 < d12)
        {
            result = d02;
            w0 = 1 - t02;
            w1 = 0;
            w2 = t02;
        }
        else if (d01 < d12)
        {
            result = d01;
            w0 = 1 - t01;
            w1 = t01;
            w2 = 0;
        }
        else
        {
            result = d12;
            w0 = 0;
            w1 = 1 - t12;
            w2 = t12;
        }
    }
    else
    {
        MMPoint3d<double> const diff = v0 - p;
        double const a00 = e0.Dot(e0), a01 = e0.Dot(e1), a11 = e1.Dot(e1);
        double const b0 = diff.Dot(e0), b1 = diff.Dot(e1), c = diff.Dot(diff);
        double const det = std::fabs(a00 * a11 - a01 * a01);
        // s and t are still multiplied by det, so the region is chosen without dividing. Their
        // signs and the comparison of s + t with det tell which edges the unconstrained minimum
        // lies beyond.
        double s = a01 * b1 - a11 * b0;
        double t = a01 * b0 - a00 * b1;
        auto quadratic = [&]() {
            return s * (a00 * s + a01 * t + 2 * b0) + t * (a01 * s + a11 * t + 2 * b1) + c;
        };
        // Squared distances at the corners s = 1 and t = 1.
        double const cornerS = a00 + 2 * b0 + c;
        double const cornerT = a11 + 2 * b1 + c;
        // The minimum on the edge v = 0 with u in [0, 1]; bU and aUU are u's coefficients.
        auto edgeAxis = [&](double& u, double& v, double bU, double aUU, double cornerU) {
            v = 0;
            if (bU >= 0)
            {
                u = 0;
                return c;
            }
            if (-bU >= aUU)
            {
                u = 1;
                return cornerU;
            }
            // At u = -bU / aUU the quadratic aUU u^2 + 2 bU u + c reduces to bU u + c: aUU = 4, bU
            // = -2, c = 5 gives u = 0.5 and the value 4.
            u = -bU / aUU;
            return bU * u + c;
        };
        auto edgeS0 = [&]() { return edgeAxis(t, s, b1, a11, cornerT); };
        auto edgeT0 = [&]() { return edgeAxis(s, t, b0, a00, cornerS); };
        // The minimum on the edge s + t = 1 for a positive numerator of u (v = 1 - u).
        auto edgeST1 = [&](double numer, double& u, double& v, double cornerU) {
            // The squared length of the edge between v1 and v2.
            double const denom = a00 - 2 * a01 + a11;
            if (numer >= denom)
            {
                u = 1;
                v = 0;
                return cornerU;
            }
            // u and v refer to s and t, which quadratic reads, so both must be set before the
            // call.
            u = numer / denom;
            v = 1 - u;
            return quadratic();
        };
        // The regions beyond a corner of the hypotenuse: the minimum lies on the edge s + t = 1 or on
        // the edge v = 0, u running along the hypotenuse towards that corner.
        auto corner = [&](double& u, double& v, double tmp0, double tmp1, double cornerU, double cornerV,
                          auto const& edgeV) {
            if (tmp1 > tmp0)
                return edgeST1(tmp1 - tmp0, u, v, cornerU);
            // tmp1 is half the slope of the squared distance along the axis edge, taken at its far
            // corner. Zero or less means it still falls there, so the minimum is that corner;
            // otherwise it lies further back on that edge, where u = 0.
            if (tmp1 <= 0)
            {
                u = 0;
                v = 1;
                return cornerV;
            }
            return edgeV();
        };
        double sqrDist;
        if (s + t <= det)
        {
            // With both negative, b0 < 0 means the distance drops when leaving v0 along the t = 0
            // edge, so the minimum is there; otherwise the s = 0 edge holds it, possibly at v0
            // itself.
            if (s < 0)
                sqrDist = (t < 0 && b0 < 0) ? edgeT0() : edgeS0(); // regions 4 and 3
            else if (t < 0)
                sqrDist = edgeT0(); // region 5
            else
            {
                s /= det; // region 0
                t /= det;
                sqrDist = quadratic();
            }
        }
        else if (s < 0) // region 2
            sqrDist = corner(s, t, a01 + b0, a11 + b1, cornerS, cornerT, edgeS0);
        else if (t < 0) // region 6
            sqrDist = corner(t, s, a01 + b1, a00 + b0, cornerT, cornerS, edgeT0);
        else // region 1
        {
            // The numerator of s along s + t = 1; zero or less clamps to the corner t = 1, which
            // is v1.
            double const numer = a11 + b1 - a01 - b0;
            if (numer <= 0)
            {
                s = 0;
                t = 1;
                sqrDist = cornerT;
            }
            else
                sqrDist = edgeST1(numer, s, t, cornerS);
        }
        result = sqrDist;
        // s belongs to v2 and t to v1, so the weights are crossed over. For v0 = (0,0,0), v1 =
        // (0,1,0), v2 = (1,0,0) and p = (0.25, 0.5, 2), s = 0.25 and t = 0.5 give the weights
        // 0.25, 0.5, 0.25.
        w0 = 1 - s - t;
        w1 = t;
        w2 = s;
    }
    if (bary)
    {
        bary[0] = w0;
        bary[1] = w1;
        bary[2] = w2;
    }
    // Rounding can push the quadratic slightly below zero when p lies on the triangle.
    return result < 0.0 ? 0.0 : result;
}

template double Get3DSquaredPoint2Triangle<MMPoint3d<double>>(MMPoint3d<double> const&,
                                                              MMPoint3d<double> const&,
                                                              MMPoint3d<double> const&,
                                                              MMPoint3d<double> const&, double*);

} // namespace Distances

// Lowers best with the distances from the corners of a to triangle b; the caller must initialise
// best. Returning true means the minimum over both triangles is proven, so the remaining stages
// can be skipped.
template <typename T>
bool MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(T& best, MMPoint3d<double> const* a,
                                                              MMPoint3d<double> const* b,
                                                              MMPoint3d<double>* onA, MMPoint3d<double>* onB)
{
    for (int i = 0; i < 3; ++i)
    {
        double w[3];
        double const d2 = Distances::Get3DSquaredPoint2Triangle(a[i], b[0], b[1], b[2], w);
        MMPoint3d<double> const q = b[0] * w[0] + b[1] * w[1] + b[2] * w[2];
        if (d2 < best)
        {
            best = static_cast<T>(d2);
            if (onA)
                *onA = a[i];
            if (onB)
                *onB = q;
        }
        MMPoint3d<double> const g = q - a[i];
        // g points from this corner to its nearest point on b. If neither other corner lies
        // further along g, the planes through a[i] and q perpendicular to g separate the
        // triangles, and no pair of points can be closer.
        if (g.Dot(a[(i + 1) % 3] - a[i]) <= 0.0 && g.Dot(a[(i + 2) % 3] - a[i]) <= 0.0)
            return true;
    }
    return false;
}

template bool MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle<double>(
    double&, MMPoint3d<double> const*, MMPoint3d<double> const*, MMPoint3d<double>*, MMPoint3d<double>*);

// Finds where segment a-b passes through the interior of triangle t. Hits on the triangle's border
// are rejected, while the segment's end points count. With n = (0,0,1), the plane z = 0 and a
// segment from z = 1 to z = -3, s is -1 / -4 = 0.25.
template <class T>
bool MTriangle3dUtilities::_GetIntersectionT2E(MMPoint3d<T> const* t, MMPoint3d<T> const& n,
                                               MMPoint3d<T> const& a, MMPoint3d<T> const& b,
                                               MMPoint3d<T>* out)
{
    MMPoint3d<T> const d = b - a;
    T const nd = n.Dot(d);
    if (std::fabs(nd) <= Tolerance)
        return false;
    T const s = n.Dot(t[0] - a) / nd;
    if (s < 0 || s > 1)
        return false;
    MMPoint3d<T> const p = a + d * s;
    T const s0 = n.Dot((t[1] - t[0]).Cross(p - t[0]));
    T const s1 = n.Dot((t[2] - t[1]).Cross(p - t[1]));
    T const s2 = n.Dot((t[0] - t[2]).Cross(p - t[2]));
    // Accepting all positive or all negative makes the test independent of the corner order
    // relative to n.
    if (!((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)))
        return false;
    if (out != nullptr)
        *out = p;
    return true;
}

// Returns the squared distance and, where the pointers are non-null, a nearest point on each
// triangle; crossing triangles give 0 and the same point for both.
template <class T>
T MTriangle3dUtilities::DistanceT2T2(MMPoint3d<T> const* A, MMPoint3d<T> const& nA, MMPoint3d<T> const* B,
                                     MMPoint3d<T> const& nB, MMPoint3d<T>* onA, MMPoint3d<T>* onB)
{
    // Crossings must be sought first: the later stages compare corners and edges, which can stay a
    // positive distance apart while the triangles pass through each other.
    for (int k = 0; k < 3; ++k)
    {
        MMPoint3d<T> p;
        if (_GetIntersectionT2E(A, nA, B[k], B[(k + 1) % 3], &p) ||
            _GetIntersectionT2E(B, nB, A[k], A[(k + 1) % 3], &p))
        {
            if (onA != nullptr)
                *onA = p;
            if (onB != nullptr)
                *onB = p;
            return 0;
        }
    }
    T best = std::numeric_limits<T>::max();
    if (_UpdatedDistanceVerticesToTriangle(best, A, B, onA, onB))
        return best;
    // The roles are swapped, so the output pointers must be swapped as well.
    if (_UpdatedDistanceVerticesToTriangle(best, B, A, onB, onA))
        return best;
    for (int i = 0; i < 3; ++i)
    {
        MMPoint3d<T> const& P0 = A[i];
        MMPoint3d<T> const d1 = A[(i + 1) % 3] - P0;
        for (int k = 0; k < 3; ++k)
        {
            MMPoint3d<T> const& Q0 = B[k];
            MMPoint3d<T> const d2 = B[(k + 1) % 3] - Q0;
            MMPoint3d<T> const r = P0 - Q0;
            T const a = d1.Dot(d1), c = d2.Dot(d2), b = d1.Dot(d2), e1 = d1.Dot(r), e2 = d2.Dot(r);
            T const den = a * c - b * b;
            // Parallel lines have no single closest pair. For parallel edges the minimum is also
            // reached at an end point, which the corner passes have already measured; the same
            // holds for s or t outside the open range below.
            if (den < Tolerance)
                continue;
            T const s = (e2 * b - e1 * c) / den;
            T const t = (a * e2 - e1 * b) / den;
            if (!(s > 0 && s < 1 && t > 0 && t < 1))
                continue;
            MMPoint3d<T> const p = P0 + d1 * s;
            MMPoint3d<T> const q = Q0 + d2 * t;
            MMPoint3d<T> const g = p - q;
            T const dd = g.Dot(g);
            if (dd < best)
            {
                best = dd;
                if (onA != nullptr)
                    *onA = p;
                if (onB != nullptr)
                    *onB = q;
            }
        }
    }
    return best;
}

template bool MTriangle3dUtilities::_GetIntersectionT2E<double>(MMPoint3d<double> const*,
                                                                MMPoint3d<double> const&,
                                                                MMPoint3d<double> const&,
                                                                MMPoint3d<double> const&, MMPoint3d<double>*);
template double MTriangle3dUtilities::DistanceT2T2<double>(MMPoint3d<double> const*, MMPoint3d<double> const&,
                                                           MMPoint3d<double> const*, MMPoint3d<double> const&,
                                                           MMPoint3d<double>*, MMPoint3d<double>*);

// Area from three side lengths, sorted so that x >= y >= z. The sides 3, 4, 5 give the factors 6,
// 4, 2, 12, the product 576 and the area 0.25 * 24 = 6.
template <typename T> T MTriangle3dUtilities::AreaHeron(T a, T b, T c)
{
    T x = a, y = b, z = c;
    if (x < y)
        std::swap(x, y);
    if (y < z)
        std::swap(y, z);
    if (x < y)
        std::swap(x, y);
    if (z == T(0))
        return T(0);
    // Keep the parentheses: subtracting the sorted lengths first preserves accuracy for
    // needle-shaped triangles, where the textbook form loses it.
    T const product = (x + (y - z)) * ((z + (x - y)) * ((z - (x - y)) * (x + (y + z))));
    // A negative product means the sides cannot close, as with 5, 1, 1.
    if (product < T(0))
        return T(0);
    return static_cast<T>(0.25 * std::sqrt(static_cast<double>(product)));
}

template float MTriangle3dUtilities::AreaHeron<float>(float, float, float);
template double MTriangle3dUtilities::AreaHeron<double>(double, double, double);

namespace
{

int _OrientationSign(double v)
{
    return v < 0.0 ? 1 : (v > 0.0 ? -1 : 0);
}

// The lone vertex: the first whose sign is non-zero and differs from both others, else the first zero.
int _Lone(int const s[3])
{
    for (int i = 0; i < 3; ++i)
        if (s[i] != 0 && s[i] != s[(i + 1) % 3] && s[i] != s[(i + 2) % 3])
            return i;
    for (int i = 0; i < 3; ++i)
        if (s[i] == 0)
            return i;
    return 0;
}

} // namespace

// Decides from orientation signs whether the triangles share a point; touching counts. First each
// triangle is checked against the plane of the other, then the stretches they cut from the common
// line of both planes are compared.
bool DoTrianglesIntersectRobust(double (*t1)[3], double (*t2)[3])
{
    int s2[3], s1[3];
    for (int k = 0; k < 3; ++k)
        s2[k] = _OrientationSign(orient3d(t1[0], t1[1], t1[2], t2[k]));
    // Equal non-zero signs put t2 wholly on one side of t1's plane. All zeros mean the triangles
    // are coplanar, which is reported as intersecting without a further overlap test.
    if (s2[0] == s2[1] && s2[1] == s2[2])
        return s2[0] == 0;
    for (int k = 0; k < 3; ++k)
        s1[k] = _OrientationSign(orient3d(t2[0], t2[1], t2[2], t1[k]));
    if (s1[0] == s1[1] && s1[1] == s1[2])
        return s1[0] == 0;

    // The signs are not all equal from here on, so each triangle has a vertex whose two edges
    // reach the other's plane. For (1, 1, -1) it is index 2, for (0, 1, 1) index 0.
    int const l = _Lone(s1), m = _Lone(s2);
    int f2 = (m + 2) % 3, g2 = (m + 1) % 3;
    // Each triangle's remaining corners are ordered by the side on which the other's lone vertex
    // lies, so that the two final predicates keep one sign convention. A lone vertex with sign 0
    // has both neighbours on the same side, so either neighbour can decide.
    if (s1[l] < 0 || (s1[l] == 0 && s1[(l + 1) % 3] > 0))
        std::swap(f2, g2);
    int f1 = (l + 2) % 3, g1 = (l + 1) % 3;
    if (s2[m] < 0 || (s2[m] == 0 && s2[g2] > 0))
        std::swap(f1, g1);
    return orient3d(t1[l], t1[g1], t2[m], t2[g2]) >= 0.0 && orient3d(t1[l], t1[f1], t2[f2], t2[m]) >= 0.0;
}
