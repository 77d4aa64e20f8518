#pragma once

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
