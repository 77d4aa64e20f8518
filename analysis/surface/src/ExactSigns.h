#pragma once

// Exact signs of expressions in sqrt 2 and sqrt 3 with integer coefficients, by squaring in wider
// fixed-width integers. Private to the library.
#include <boost/multiprecision/cpp_int.hpp>

namespace SurfaceAnalysis::Exact
{
namespace mp = boost::multiprecision;
template <unsigned Bits>
using Int =
    mp::number<mp::cpp_int_backend<Bits, Bits, mp::signed_magnitude, mp::unchecked, void>, mp::et_off>;
using Int128 = Int<128>;
using Int256 = Int<256>;
using Int512 = Int<512>;
using Int1024 = Int<1024>;

template <class T> int Sign(T const& v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Sign of x + y sqrt 2; Wide holds the squares of |x| and |y| doubled.
template <class Wide, class T> int Sqrt2Sign(T const& x, T const& y)
{
    if (x < 0)
    {
        if (y <= 0)
            return -1;
        Wide const yy = Wide(y) * Wide(y);
        return Sign(Wide(2) * yy - Wide(x) * Wide(x));
    }
    if (x == 0)
        return Sign(y);
    if (y >= 0)
        return 1;
    Wide const yy = Wide(y) * Wide(y);
    return Sign(Wide(x) * Wide(x) - Wide(2) * yy);
}

// Sign of a + b sqrt 2 + c sqrt 3: Mid holds 3c^2 - a^2 - 2b^2 and 2ab exactly, Wide the squares of those.
template <class Mid, class Wide, class T> int Sqrt3Sqrt2Sign(T const& a, T const& b, T const& c)
{
    int const s = Sqrt2Sign<Mid>(Mid(a), Mid(b));
    if (c == 0)
        return s;
    Mid const aa = Mid(a) * Mid(a), bb = Mid(b) * Mid(b), cc = Mid(c) * Mid(c);
    Mid const ab2 = Mid(2) * Mid(a) * Mid(b);
    if (c > 0)
    {
        if (s >= 0)
            return 1;
        return Sqrt2Sign<Wide>(Mid(3) * cc - aa - Mid(2) * bb, Mid(-ab2));
    }
    if (s <= 0)
        return -1;
    return Sqrt2Sign<Wide>(aa + Mid(2) * bb - Mid(3) * cc, ab2);
}
} // namespace SurfaceAnalysis::Exact
