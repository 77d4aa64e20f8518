#pragma once

// Exact orientation, point, segment and triangle tests on integer points, over one integer width.
// Private to the library.
#include "ExactSigns.h"

#include <array>
#include <cstdint>

namespace SurfaceAnalysis::Exact
{
using Corner = std::array<long, 3>;

// The tests over integers I; exact while I holds the triple products and the dot and cross products of
// two plane normals of the points involved.
template <class I> struct Predicates
{
    using V = std::array<I, 3>;

    static V Diff(Corner const& a, Corner const& b)
    {
        return {I(a[0]) - I(b[0]), I(a[1]) - I(b[1]), I(a[2]) - I(b[2])};
    }
    static V Cross(V const& a, V const& b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    static I Dot(V const& a, V const& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static bool IsZero(V const& a) { return a[0] == 0 && a[1] == 0 && a[2] == 0; }

    // Sign of (q - p) . ((r - p) x (s - p)); 64-bit arithmetic while every difference is within 2^20.
    static int TetrahedronSign(Corner const& p, Corner const& q, Corner const& r, Corner const& s)
    {
        constexpr __int128 limit = __int128(1) << 20;
        bool small = true;
        long d[3][3];
        Corner const* others[3] = {&q, &r, &s};
        for (int k = 0; k < 3 && small; ++k)
            for (int a = 0; a < 3; ++a)
            {
                __int128 const v = __int128((*others[k])[a]) - p[a];
                if (v > limit || v < -limit)
                {
                    small = false;
                    break;
                }
                d[k][a] = static_cast<long>(v);
            }
        if (small)
        {
            long const cx = d[1][1] * d[2][2] - d[1][2] * d[2][1];
            long const cy = d[1][2] * d[2][0] - d[1][0] * d[2][2];
            long const cz = d[1][0] * d[2][1] - d[1][1] * d[2][0];
            long const t = d[0][0] * cx + d[0][1] * cy + d[0][2] * cz;
            return t < 0 ? -1 : (t > 0 ? 1 : 0);
        }
        return Sign(Dot(Diff(q, p), Cross(Diff(r, p), Diff(s, p))));
    }

    static V PlaneNormal(Corner const& a, Corner const& b, Corner const& c)
    {
        return Cross(Diff(b, a), Diff(c, a));
    }

    static bool PointOnSegment(Corner const& p, Corner const& a, Corner const& b)
    {
        if (!IsZero(PlaneNormal(p, a, b)))
            return false;
        return Dot(Diff(a, p), Diff(b, p)) <= 0;
    }

    static bool PointOnTriangle(Corner const& p, Corner const* t)
    {
        if (TetrahedronSign(p, t[0], t[1], t[2]) != 0)
            return false;
        V const n = PlaneNormal(t[0], t[1], t[2]);
        if (IsZero(n))
            return PointOnSegment(p, t[0], t[1]) || PointOnSegment(p, t[1], t[2]);
        for (int k = 0; k < 3; ++k)
            if (Dot(n, PlaneNormal(p, t[k], t[(k + 1) % 3])) < 0)
                return false;
        return true;
    }

    static bool SegmentsParallel(Corner const& a, Corner const& b, Corner const& c, Corner const& d)
    {
        return IsZero(Cross(Diff(a, b), Diff(c, d)));
    }

    // Whether segment (a, b) meets the line through p and q: coplanar and not strictly on one side.
    static bool SegmentMeetsLine(Corner const& a, Corner const& b, Corner const& p, Corner const& q)
    {
        V const n1 = PlaneNormal(a, p, q), n2 = PlaneNormal(b, p, q);
        if (Dot(n1, n2) > 0)
            return false;
        return IsZero(Cross(n1, n2));
    }

    // Collinear segments count only when the first contains the second (ends included).
    static bool SegmentsIntersect(Corner const& a, Corner const& b, Corner const& c, Corner const& d)
    {
        if (!SegmentMeetsLine(a, b, c, d) || !SegmentMeetsLine(c, d, a, b))
            return false;
        if (!SegmentsParallel(a, b, c, d))
            return true;
        V const u = Diff(b, a);
        if (Dot(Diff(c, a), u) < 0 || Dot(Diff(d, a), u) < 0 || Dot(Diff(c, b), u) > 0)
            return false;
        return Dot(Diff(d, b), u) <= 0;
    }

    static bool SegmentMeetsTriangle(Corner const& a, Corner const& b, Corner const* t)
    {
        int const sa = TetrahedronSign(a, t[0], t[1], t[2]);
        int const sb = TetrahedronSign(b, t[0], t[1], t[2]);
        if (sa * sb == 1)
            return false;
        if (sa == 0 && PointOnTriangle(a, t))
            return true;
        if (sb != 0)
        {
            if (sa == 0)
                return false;
            for (int i = 0; i < 3; ++i)
            {
                Corner const &ti = t[i], &tj = t[(i + 1) % 3], &tk = t[(i + 2) % 3];
                int const c = TetrahedronSign(tk, a, ti, tj);
                int const d = TetrahedronSign(b, a, ti, tj);
                if (d != 0 && d != c)
                    return false;
            }
            return true;
        }
        if (PointOnTriangle(b, t))
            return true;
        if (sa != 0)
            return false;
        for (int i = 0; i < 3; ++i)
            if (SegmentsIntersect(a, b, t[i], t[(i + 1) % 3]))
                return true;
        return false;
    }
};

using Predicates128 = Predicates<Int128>;
// Coordinate differences up to 2^65: normals below 2^131, their products below 2^263.
using Predicates512 = Predicates<Int512>;
} // namespace SurfaceAnalysis::Exact
