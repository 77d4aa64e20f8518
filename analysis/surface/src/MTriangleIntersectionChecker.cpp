/*
 * Decides whether two triangles intersect beyond the vertices or the edge they share.
 * DoTrianglesIntersect first looks for common vertices, then tries quick separation tests that can
 * only prove a pair apart, and leaves the rest to exact integer predicates. Decide picks the exact
 * test for no common vertex, one or two, and the spread of the coordinates picks the integer
 * width. Floating point merely proposes separating directions; the projections that confirm them
 * are integers.
 */
#include "analysis/surface/MTriangleIntersectionChecker.h"

#include "TrianglePredicates.h"
#include "analysis/surface/DistanceE2E2.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cmath>
#include <utility>

namespace
{
using SurfaceAnalysis::Exact::Corner;
using CornerPair = std::pair<int, int>;

constexpr double QuickLimit = 1073741824.0; // 2^30: beyond it the quick tests give up

Corner Read(MStlPoint const* p)
{
    return {p->GetX(), p->GetY(), p->GetZ()};
}

struct Triangle
{
    MStlTriangle const* source;
    Corner c[3];
    explicit Triangle(MStlTriangle const& t) : source(&t)
    {
        for (int k = 0; k < 3; ++k)
            c[k] = Read(t.GetPoint(k));
    }
    MMPoint3d<double> D(int k) const
    {
        return MMPoint3d<double>(double(c[k][0]), double(c[k][1]), double(c[k][2]));
    }
    MMPoint3d<double> StoredNormal() const
    {
        float const* n = source->GetNormal();
        return MMPoint3d<double>(n[0], n[1], n[2]);
    }
};

bool Beyond(Corner const& c)
{
    for (long v : c)
        if (std::abs(double(v)) > QuickLimit)
            return true;
    return false;
}

// The vector divided by its length computed without overflow; a zero vector stays zero.
MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    double a[3] = {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
    int big = 0;
    for (int k = 1; k < 3; ++k)
        if (a[k] > a[big])
            big = k;
    double const m = a[big];
    if (!(m > 0))
        return v;
    // The largest component contributes the 1, and the others enter as ratios of at most 1, so no
    // square overflows. For (3, 4, 0), m is 4, the sum 1.5625 and the length 4 * 1.25 = 5.
    double sum = 1;
    for (int k = 0; k < 3; ++k)
        if (k != big)
            sum += (a[k] / m) * (a[k] / m);
    double const len = m * std::sqrt(sum);
    return MMPoint3d<double>(v.x / len, v.y / len, v.z / len);
}

// The direction as integers (scaled, truncated); false when it is not finite or too large for the 64-bit
// projections of corners within 2^30.
bool IntegerDirection(MMPoint3d<double> const& v, double scale, long* k)
{
    double const c[3] = {v.x * scale, v.y * scale, v.z * scale};
    for (int a = 0; a < 3; ++a)
    {
        // Written as a negated comparison so that NaN fails too.
        if (!(std::abs(c[a]) <= QuickLimit))
            return false;
        k[a] = static_cast<long>(c[a]);
    }
    return true;
}

long Project(long const* k, Corner const& c)
{
    // With direction and corners both within 2^30, each product is at most 2^60 and the sum at
    // most 3 * 2^60, below 2^63. Callers have to run Beyond on the corners first.
    return k[0] * c[0] + k[1] * c[1] + k[2] * c[2];
}

bool SeparableByPlane(Triangle const& t, Triangle const& u, MMPoint3d<double> const& v)
{
    long k[3];
    // Truncating the direction tilts the plane slightly but cannot produce a false separation,
    // because the projections on the tilted direction are exact.
    if (!IntegerDirection(v, 100000.0, k))
        return false;
    long tMin = Project(k, t.c[0]), tMax = tMin, uMin = Project(k, u.c[0]), uMax = uMin;
    for (int i = 1; i < 3; ++i)
    {
        long const a = Project(k, t.c[i]), b = Project(k, u.c[i]);
        tMin = std::min(tMin, a);
        tMax = std::max(tMax, a);
        uMin = std::min(uMin, b);
        uMax = std::max(uMax, b);
    }
    // Only a real gap counts; touching ranges are left to the exact test. A zero direction
    // projects everything to 0 and so separates nothing.
    return tMax < uMin || uMax < tMin;
}

bool SeparableWithoutCommonVertices(Triangle const& t, Triangle const& u)
{
    for (int k = 0; k < 3; ++k)
        if (Beyond(t.c[k]) || Beyond(u.c[k]))
            return false;
    if (SeparableByPlane(t, u, t.StoredNormal()) || SeparableByPlane(t, u, u.StoredNormal()))
        return true;
    MMPoint3d<double> const a[3] = {t.D(0), t.D(1), t.D(2)}, b[3] = {u.D(0), u.D(1), u.D(2)};
    MMPoint3d<double> ct(0, 0, 0), cu(0, 0, 0);
    // If neither stored normal separates the pair, the line between the closest points is the next
    // candidate. Errors in ct and cu do no harm, since SeparableByPlane checks the direction
    // itself.
    MTriangle3dUtilities::DistanceT2T2<double>(a, t.StoredNormal(), b, u.StoredNormal(), &ct, &cu);
    return SeparableByPlane(t, u, Unit(MMPoint3d<double>(cu.x - ct.x, cu.y - ct.y, cu.z - ct.z)));
}

bool SeparableWithCommonVertex(Triangle const& t, Triangle const& u, CornerPair c)
{
    Corner const& s = t.c[c.first];
    Corner const& p1 = t.c[(c.first + 1) % 3];
    Corner const& p2 = t.c[(c.first + 2) % 3];
    Corner const& q1 = u.c[(c.second + 1) % 3];
    Corner const& q2 = u.c[(c.second + 2) % 3];
    // An axis plane through the shared vertex separates the pair if the other corners lie strictly
    // on opposite sides: with s at 0, p at -2 and -5, q at 1 and 3. Plain comparisons cannot
    // overflow, so this runs ahead of the Beyond check.
    for (int a = 0; a < 3; ++a)
    {
        if (p1[a] < s[a] && p2[a] < s[a] && q1[a] > s[a] && q2[a] > s[a])
            return true;
        if (p1[a] > s[a] && p2[a] > s[a] && q1[a] < s[a] && q2[a] < s[a])
            return true;
    }
    auto dir = [&](Corner const& x) {
        return Unit(MMPoint3d<double>(double(x[0]) - double(s[0]), double(x[1]) - double(s[1]),
                                      double(x[2]) - double(s[2])));
    };
    MMPoint3d<double> e, f;
    DistanceE2E2<double>(dir(p1), dir(p2), dir(q1), dir(q2), &e, &f);
    // The scale keeps about four decimals through the truncation to integers: a difference of 0.25
    // becomes 2500.
    MMPoint3d<double> const g((f.x - e.x) * 10000, (f.y - e.y) * 10000, (f.z - e.z) * 10000);
    for (Corner const* x : {&s, &p1, &p2, &q1, &q2})
        if (Beyond(*x))
            return false;
    long k[3];
    if (!IntegerDirection(g, 1.0, k))
        return false;
    long const sp = Project(k, s);
    // The direction points from t's side to u's, so only this one order is tested. Strict signs
    // leave the shared vertex as the sole contact.
    return Project(k, p1) < sp && Project(k, p2) < sp && Project(k, q1) > sp && Project(k, q2) > sp;
}

// The exact tests over one integer width.
template <class P> struct Exact
{
    static bool WithoutCommonVertices(Triangle const& t, Triangle const& u)
    {
        for (Triangle const* x : {&t, &u})
        {
            Triangle const& other = x == &t ? u : t;
            // If two triangles cross, an edge of one meets the other, so three edges from each
            // side are enough.
            for (int i = 0; i < 3; ++i)
                if (P::SegmentMeetsTriangle(x->c[i], x->c[(i + 1) % 3], other.c))
                    return true;
        }
        return false;
    }

    static bool WithSharedVertex(Triangle const& t, Triangle const& u, CornerPair c)
    {
        // Edges through the shared vertex would touch the other triangle there every time. A
        // longer contact starting at that vertex must end on an opposite edge, so only those two
        // are tested.
        return P::SegmentMeetsTriangle(t.c[(c.first + 1) % 3], t.c[(c.first + 2) % 3], u.c) ||
               P::SegmentMeetsTriangle(u.c[(c.second + 1) % 3], u.c[(c.second + 2) % 3], t.c);
    }

    static bool WithSharedEdge(Triangle const& t, Triangle const& u, CornerPair c1, CornerPair c2)
    {
        // Corner indices add up to 3, so shared corners 0 and 2 leave corner 1.
        int const third = 3 - c1.first - c2.first;
        // With its third corner off the other plane, t meets u in the common edge alone.
        if (P::TetrahedronSign(t.c[third], u.c[0], u.c[1], u.c[2]) != 0)
            return false;
        auto const nt = P::PlaneNormal(t.c[0], t.c[1], t.c[2]);
        // A triangle without area has no usable normal and counts as intersecting here.
        if (P::IsZero(nt))
            return true;
        auto const nu = P::PlaneNormal(u.c[0], u.c[1], u.c[2]);
        if (P::IsZero(nu))
            return true;
        auto const d = P::Dot(nt, nu);
        // In one plane, the question is whether both triangles lie on the same side of the edge.
        // Shared corners 0, 1 in t and 1, 0 in u run the edge in opposite directions; then
        // agreeing normals mean a flat continuation and opposed normals a fold onto each other.
        // With equal directions the signs swap.
        bool const opposite = (((c1.first + 1) % 3 == c2.first) != ((c1.second + 1) % 3 == c2.second));
        return opposite ? d < 0 : d > 0;
    }
};

// Whether every coordinate difference among the six corners stays below 2^31 (the 128-bit range).
bool Narrow(Triangle const& t, Triangle const& u)
{
    constexpr __int128 limit = __int128(1) << 31;
    for (int a = 0; a < 3; ++a)
    {
        long lo = t.c[0][a], hi = lo;
        for (int k = 0; k < 3; ++k)
            for (long v : {t.c[k][a], u.c[k][a]})
            {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // The subtraction is done in 128 bits because the difference of two 64-bit values can
        // overflow.
        if (__int128(hi) - lo >= limit)
            return false;
    }
    return true;
}

template <class P> bool Decide(Triangle const& t, Triangle const& u, CornerPair c1)
{
    using E = Exact<P>;
    if (c1.first < 0)
        return E::WithoutCommonVertices(t, u);
    CornerPair const c2 = TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(
        *t.source, *u.source, t.source->GetPoint(c1.first));
    if (c2.first >= 0)
        return E::WithSharedEdge(t, u, c1, c2);
    return E::WithSharedVertex(t, u, c1);
}
} // namespace

bool MTriangleIntersectionChecker::DoTrianglesIntersect(MStlTriangle const& t, MStlTriangle const& u)
{
    Triangle const a(t), b(u);
    CornerPair const c1 = TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(t, u, nullptr);
    if (c1.first < 0 && SeparableWithoutCommonVertices(a, b))
        return false;
    if (c1.first >= 0)
    {
        CornerPair const c2 =
            TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(t, u, t.GetPoint(c1.first));
        // A pair with a second common vertex skips the quick test, as a shared edge can never lie
        // strictly on both sides of a plane.
        if (c2.first < 0 && SeparableWithCommonVertex(a, b, c1))
            return false;
    }
    return Narrow(a, b) ? Decide<SurfaceAnalysis::Exact::Predicates128>(a, b, c1)
                        : Decide<SurfaceAnalysis::Exact::Predicates512>(a, b, c1);
}
