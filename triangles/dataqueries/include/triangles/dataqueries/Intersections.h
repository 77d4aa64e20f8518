#pragma once

// Double-precision segment, box and triangle tests shared by the tree queries. A segment is
// origin + t * direction for t in [tMin, tMax].
#include "math/mathcore/MMPoint3d.h"

#include <algorithm>
#include <cmath>

namespace Intersections
{

inline constexpr double Epsilon = 1.4901161193847656e-8; // 2^-26

// Clips the segment by the box's three slabs. `count` receives 0 (no contact), 1 (one parameter: the
// segment touches or ends in the box) or 2 (an interval, written to parameters[0..1] when given). A
// segment wholly inside a box that is not `solid` counts as no contact. False for a box with a negative
// extent or an empty parameter range.
template <class P>
bool LineSegment_Box_Intersection(double tMin, double tMax, P const& origin, P const& direction,
                                  P const& boxMin, P const& boxMax, bool solid, int& count,
                                  double* parameters)
{
    count = 0;
    if (tMin >= tMax)
        return false;
    double const h[3] = {(boxMax.x - boxMin.x) / 2, (boxMax.y - boxMin.y) / 2, (boxMax.z - boxMin.z) / 2};
    if (h[0] < 0 || h[1] < 0 || h[2] < 0)
        return false;
    double const o[3] = {origin.x - (boxMin.x + boxMax.x) / 2, origin.y - (boxMin.y + boxMax.y) / 2,
                         origin.z - (boxMin.z + boxMax.z) / 2};
    double const d[3] = {direction.x, direction.y, direction.z};
    double t0 = tMin, t1 = tMax;
    auto clip = [&](double den, double num) {
        if (den > 0)
        {
            if (num - Epsilon > den * t1)
                return false;
            if (num > den * t0)
                t0 = num / den;
        }
        else if (den < 0)
        {
            if (num - Epsilon > den * t0)
                return false;
            if (num > den * t1)
                t1 = num / den;
        }
        else if (num - Epsilon > 0)
            return false;
        return true;
    };
    for (int a = 0; a < 3; ++a)
        if (!clip(d[a], -o[a] - h[a]) || !clip(-d[a], o[a] - h[a]))
            return false;
    if (t0 == tMin && t1 == tMax && !solid)
        return false;
    if (t1 > t0)
    {
        count = 2;
        if (parameters != nullptr)
        {
            parameters[0] = t0;
            parameters[1] = t1;
        }
    }
    else
    {
        count = 1;
        if (parameters != nullptr)
            parameters[0] = t0;
    }
    return true;
}

// Whether the segment meets the closed triangle (edges and corners included); `parameter` receives t.
// A direction parallel to the plane (within 2^-26 on the unnormalised normal) never meets it.
template <class P>
bool LineSegment_Triangle_Intersection(double tMin, double tMax, P const& origin, P const& direction,
                                       P const& c0, P const& c1, P const& c2, double* parameter)
{
    P const diff = origin - c0;
    P const e1 = c1 - c0;
    P const e2 = c2 - c0;
    P const n = e1.Cross(e2);
    double ddn = direction.Dot(n);
    double sign;
    if (ddn > Epsilon)
        sign = 1.0;
    else if (ddn < -Epsilon)
    {
        sign = -1.0;
        ddn = -ddn;
    }
    else
        return false;
    // The division last: most triangles of a leaf fail the cheaper edge tests.
    double const b1 = sign * direction.Dot(diff.Cross(e2));
    if (b1 < 0)
        return false;
    double const b2 = sign * direction.Dot(e1.Cross(diff));
    if (b2 < 0 || b1 + b2 > ddn)
        return false;
    double const t = -diff.Dot(n) / (sign * ddn);
    if (t < tMin || t > tMax)
        return false;
    if (parameter != nullptr)
        *parameter = t;
    return true;
}

} // namespace Intersections
