#pragma once

#include <cstdint>

#include "slices/boolean/M2dGraph.h"

// Two lines cross at n0/d along the first and n1/d along the second. Moves the sign into the
// numerators so that d > 0 and tells whether both fractions lie within their lines (ends included).
template <class I> bool CrossingWithinBothLines(I& n0, I& n1, I& d)
{
    if (d < 0)
    {
        n0 = -n0;
        n1 = -n1;
        d = -d;
    }
    return !(n0 < 0 || n0 > d || n1 < 0 || n1 > d);
}

// What NearCrossing tells of two lines.
enum class MNearCrossing : int
{
    None = 0,     // they do not cross
    Crosses = 1,  // they cross at n0/d along the first and n1/d along the second (d > 0)
    Parallel = 2, // they are parallel (d = 0): the general test looks at collinear overlaps
    Wide = 3,     // an end difference lies beyond +-2^30: left to the general test
};

// The crossing test for lines whose end differences all lie within +-2^30 (all lines of a sane
// graph), where every product fits 64 bits and the fractions need no fitting. Lines sharing an end
// do not cross here. That and the range follow no pattern: both are decided without branches
// (every value lies within +-2^62).
inline MNearCrossing NearCrossing(const M2dGraphLine& a, const M2dGraphLine& b, int64_t& n0, int64_t& n1,
                                  int64_t& d)
{
    const int64_t x1 = a.start->x, y1 = a.start->y, x2 = b.start->x, y2 = b.start->y;
    const int64_t ax = a.end->x - x1, ay = a.end->y - y1;
    const int64_t bx = b.end->x - x2, by = b.end->y - y2;
    const int64_t wx = x2 - x1, wy = y2 - y1;
    constexpr uint64_t half = uint64_t(1) << 30;
    if (((uint64_t(ax) + half) | (uint64_t(ay) + half) | (uint64_t(bx) + half) | (uint64_t(by) + half) |
         (uint64_t(wx) + half) | (uint64_t(wy) + half)) >> 31 !=
        0)
        return MNearCrossing::Wide;
    d = bx * ay - by * ax;
    if (d == 0)
        return MNearCrossing::Parallel;
    const int64_t sharedEnd =
        int64_t(a.start == b.start) | int64_t(a.start == b.end) | int64_t(a.end == b.start) | int64_t(a.end == b.end);
    n0 = bx * wy - by * wx;
    n1 = ax * wy - ay * wx;
    // As CrossingWithinBothLines without branches: d's sign moves into the
    // numerators, and a fraction is within its line when neither it nor d
    // minus it is negative. A shared end counts as one more negative value,
    // so that the outcome is one sign bit, which the caller tests once.
    const int64_t sign = d >> 63;
    n0 = (n0 ^ sign) - sign;
    n1 = (n1 ^ sign) - sign;
    d = (d ^ sign) - sign;
    const uint64_t negative = uint64_t(n0 | n1 | (d - n0) | (d - n1) | -sharedEnd);
    return MNearCrossing(int((~negative) >> 63));
}
