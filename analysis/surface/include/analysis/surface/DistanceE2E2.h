/*
 * Treats each segment as a start point plus a parameter from 0 to 1 times a direction and looks
 * for the parameters of the closest pair. Parallel or point-like segments are settled by comparing
 * projected end points, the rest by solving for the two infinite lines and clamping where a
 * parameter leaves its range. Each path fills one point per segment, and the result is computed
 * from those two points.
 */
#pragma once

// Squared distance between two line segments in space, with a closest point on each.
#include "math/mathcore/MMPoint3d.h"

namespace SurfaceAnalysis::Detail
{
template <class T> T Dot(MMPoint3d<T> const& a, MMPoint3d<T> const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T> MMPoint3d<T> Cross(MMPoint3d<T> const& a, MMPoint3d<T> const& b)
{
    return MMPoint3d<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
template <class T> MMPoint3d<T> Sub(MMPoint3d<T> const& a, MMPoint3d<T> const& b)
{
    return MMPoint3d<T>(a.x - b.x, a.y - b.y, a.z - b.z);
}
template <class T> MMPoint3d<T> AddScaled(MMPoint3d<T> const& a, T s, MMPoint3d<T> const& d)
{
    return MMPoint3d<T>(a.x + s * d.x, a.y + s * d.y, a.z + s * d.z);
}
template <class T> T Epsilon()
{
    // Compared with squared quantities: against a squared length it means a length of 2^-13, about
    // 0.000122.
    return T(1.4901161193847656e-8); // 2^-26
}
// The point of segment (a, a + d) nearest to x, clamped to the ends; a for a segment shorter than eps.
template <class T>
MMPoint3d<T> ClampedProjection(MMPoint3d<T> const& x, MMPoint3d<T> const& a, MMPoint3d<T> const& d)
{
    T const dd = Dot(d, d);
    // Also keeps the division below from dividing by zero.
    if (dd < Epsilon<T>())
        return a;
    T const u = Dot(Sub(x, a), d) / dd;
    if (u <= 0)
        return a;
    if (u >= 1)
        return AddScaled(a, T(1), d);
    return AddScaled(a, u, d);
}
} // namespace SurfaceAnalysis::Detail

// Squared distance between segments p0-p1 and q0-q1; writes a closest point of each segment to the
// pointers that are not null (no square root is taken). Segments shorter than 2^-26 act as points.
template <class T>
T DistanceE2E2(MMPoint3d<T> const& p0, MMPoint3d<T> const& p1, MMPoint3d<T> const& q0, MMPoint3d<T> const& q1,
               MMPoint3d<T>* closestOnFirst, MMPoint3d<T>* closestOnSecond)
{
    using namespace SurfaceAnalysis::Detail;
    T const eps = Epsilon<T>();
    MMPoint3d<T> const d1 = Sub(p1, p0), d2 = Sub(q1, q0);
    auto const sq = [](MMPoint3d<T> const& a, MMPoint3d<T> const& b) {
        MMPoint3d<T> const d = Sub(a, b);
        return Dot(d, d);
    };
    MMPoint3d<T> onFirst, onSecond;
    MMPoint3d<T> const c12 = Cross(d1, d2);
    // A point-like segment lands here too, since its cross product vanishes. For two segments of
    // length 1 the limit is an angle of about 0.00012 radians.
    if (Dot(c12, c12) < eps)
    {
        MMPoint3d<T> const m = ClampedProjection(p0, q0, d2);
        MMPoint3d<T> const g = ClampedProjection(p1, q0, d2);
        MMPoint3d<T> const e = ClampedProjection(q0, p0, d1);
        // The other end, q1, needs no test: if it lies alongside the first segment and q0 does
        // not, p0 or p1 projects into the second. On ties p0 wins, then p1.
        T const dist0 = sq(m, p0), dist1 = sq(g, p1), dist2 = sq(e, q0);
        if (dist1 < dist0 || dist2 < dist0)
        {
            if (dist2 < dist1)
                onFirst = e, onSecond = q0;
            else
                onFirst = p1, onSecond = g;
        }
        else
            onFirst = p0, onSecond = m;
    }
    else
    {
        T const a = Dot(d1, d1), b = Dot(d1, d2), c = Dot(d2, d2);
        // Equals the squared length of c12 in exact arithmetic, but rounding can still push it
        // below eps, hence the fallbacks that fix one parameter at 0 and project onto the longer
        // segment.
        T const den = a * c - b * b;
        MMPoint3d<T> const r = Sub(p0, q0);
        T const e1 = Dot(r, d1), e2 = Dot(r, d2);
        T s, t;
        if (den >= eps)
        {
            // Zeroes both derivatives of the squared distance. For (0,0,0)-(2,0,0) and
            // (1,1,1)-(1,-1,1), a = c = 4, b = 0, e1 = -2 and e2 = 2, so s = t = 8/16 = 0.5 and
            // the squared distance is 1.
            s = (e2 * b - e1 * c) / den;
            t = (a * e2 - e1 * b) / den;
        }
        else if (a <= c)
        {
            s = 0;
            t = c >= eps ? e2 / c : T(0.5);
        }
        else
        {
            t = 0;
            s = a >= eps ? Dot(Sub(q0, p0), d1) / a : T(0.5);
        }
        bool const sIn = s >= 0 && s <= 1, tIn = t >= 0 && t <= 1;
        if (sIn && tIn)
        {
            onFirst = AddScaled(p0, s, d1);
            onSecond = AddScaled(q0, t, d2);
        }
        else
        {
            // Starts at the largest double so that the second candidate wins when only t is out of
            // range.
            T dFirst = T(1.7976931348623157e308);
            MMPoint3d<T> f1, f2;
            if (!sIn)
            {
                // With (0,0,0)-(1,0,0) and (3,-1,0)-(3,1,0), s = 3 and t = 0.5: p1 is taken and
                // projected to (3,0,0), squared distance 4.
                f1 = s < 0 ? p0 : p1;
                f2 = ClampedProjection(f1, q0, d2);
                dFirst = sq(f1, f2);
            }
            if (tIn)
                onFirst = f1, onSecond = f2;
            else
            {
                MMPoint3d<T> const g2 = t < 0 ? q0 : q1;
                MMPoint3d<T> const g1 = ClampedProjection(g2, p0, d1);
                // With both parameters out of range either end may be the right one to fix, so the
                // nearer candidate is kept.
                if (dFirst > sq(g1, g2))
                    onFirst = g1, onSecond = g2;
                else
                    onFirst = f1, onSecond = f2;
            }
        }
    }
    // Written only after the inputs have been read, so an output may be one of the input points.
    if (closestOnFirst != nullptr)
        *closestOnFirst = onFirst;
    if (closestOnSecond != nullptr)
        *closestOnSecond = onSecond;
    return sq(onFirst, onSecond);
}
