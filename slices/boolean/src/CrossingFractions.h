#pragma once

#include <cstdint>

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

// As CrossingWithinBothLines for 64-bit values that all lie within +-2^62 (so that d minus a fraction
// cannot overflow), without branches: a fraction is within its line when neither it nor d minus it is
// negative. Whether lines cross follows no pattern, so a branch here would mostly be mispredicted.
inline bool CrossingWithinBothLinesNear(int64_t& n0, int64_t& n1, int64_t& d)
{
    const int64_t sign = d >> 63;
    n0 = (n0 ^ sign) - sign;
    n1 = (n1 ^ sign) - sign;
    d = (d ^ sign) - sign;
    return (uint64_t(n0 | n1 | (d - n0) | (d - n1)) >> 63) == 0;
}
