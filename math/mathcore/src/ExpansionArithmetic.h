#pragma once

// Floating-point expansion arithmetic shared by the robust predicates: exact sums and products of
// doubles as non-overlapping components. Private to the math library.
//
// The arithmetic relies on IEEE double rounding of every operation: it must not be compiled with
// contraction into fused multiply-adds (which -march settings with FMA would otherwise allow) or with
// reassociation. Every file that includes this header gets contraction switched off from here on.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "RobustPredicates.h"

namespace expansion
{

constexpr double kSplitter = 134217729.0; // 2^27 + 1
constexpr double kResultErrBound = 3.330669073875471e-16;
constexpr double kCcwErrBoundA = 3.330669073875472e-16;
constexpr double kCcwErrBoundB = 2.220446049250315e-16;
constexpr double kCcwErrBoundC = 1.109335647967049e-31;
constexpr double kO3dErrBoundA = 7.771561172376103e-16;
constexpr double kO3dErrBoundB = 3.330669073875473e-16;
constexpr double kO3dErrBoundC = 3.204747427460364e-31;
constexpr double kIspErrBoundA = 1.776356839400253e-15;
constexpr double kIspErrBoundB = 5.551115123125792e-16;
constexpr double kIspErrBoundC = 8.751425667295619e-31;

inline double Abs(double a)
{
    return a >= 0.0 ? a : -a;
}

inline void FastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    double const bvirt = x - a;
    y = b - bvirt;
}

inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    double const bvirt = x - a;
    double const avirt = x - bvirt;
    double const bround = b - bvirt;
    double const around = a - avirt;
    y = around + bround;
}

inline void TwoDiffTail(double a, double b, double x, double& y)
{
    double const bvirt = a - x;
    double const avirt = x + bvirt;
    double const bround = bvirt - b;
    double const around = a - avirt;
    y = around + bround;
}

inline void TwoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    TwoDiffTail(a, b, x, y);
}

inline void Split(double a, double& hi, double& lo)
{
    double const c = kSplitter * a;
    double const abig = c - a;
    hi = c - abig;
    lo = a - hi;
}

inline void TwoProductPresplit(double a, double b, double bhi, double blo, double& x, double& y)
{
    x = a * b;
    double ahi, alo;
    Split(a, ahi, alo);
    double const err1 = x - (ahi * bhi);
    double const err2 = err1 - (alo * bhi);
    double const err3 = err2 - (ahi * blo);
    y = (alo * blo) - err3;
}

inline void TwoProduct(double a, double b, double& x, double& y)
{
    double bhi, blo;
    Split(b, bhi, blo);
    TwoProductPresplit(a, b, bhi, blo, x, y);
}

inline void TwoOneSum(double a1, double a0, double b, double& x2, double& x1, double& x0)
{
    double i;
    TwoSum(a0, b, i, x0);
    TwoSum(a1, i, x2, x1);
}

inline void TwoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0)
{
    double i;
    TwoDiff(a0, b, i, x0);
    TwoSum(a1, i, x2, x1);
}

// (a1 + a0) - (b1 + b0) as the four components x[0..3], smallest first.
inline void TwoTwoDiff(double a1, double a0, double b1, double b0, double* x)
{
    double j, z;
    TwoOneDiff(a1, a0, b0, j, z, x[0]);
    TwoOneDiff(j, z, b1, x[3], x[2], x[1]);
}

// (a1 + a0) * b as the four components x[0..3], smallest first.
inline void TwoOneProduct(double a1, double a0, double b, double* x)
{
    double bhi, blo, i, j, z, k;
    Split(b, bhi, blo);
    TwoProductPresplit(a0, b, bhi, blo, i, x[0]);
    TwoProductPresplit(a1, b, bhi, blo, j, z);
    TwoSum(i, z, k, x[1]);
    FastTwoSum(j, k, x[3], x[2]);
}

// The rounded coordinate differences p - origin of a point in space.
struct Offset3
{
    double x, y, z;
};

inline Offset3 Offset(double const* p, double const* origin)
{
    return {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
}

// The round-off tails of Offset(p, origin) = (dx, dy, dz).
inline Offset3 OffsetTail(double const* p, double const* origin, double dx, double dy, double dz)
{
    Offset3 tail;
    TwoDiffTail(p[0], origin[0], dx, tail.x);
    TwoDiffTail(p[1], origin[1], dy, tail.y);
    TwoDiffTail(p[2], origin[2], dz, tail.z);
    return tail;
}

// Exact a*b - c*d as four components.
inline void CrossDiff(double a, double b, double c, double d, double* x)
{
    double p1, p0, q1, q0;
    TwoProduct(a, b, p1, p0);
    TwoProduct(c, d, q1, q0);
    TwoTwoDiff(p1, p0, q1, q0, x);
}

inline double Estimate(int elen, double const* e)
{
    double q = e[0];
    for (int i = 1; i < elen; ++i)
        q += e[i];
    return q;
}

// Adds the expansion v to the running sum held in 'now' and swaps the buffers.
inline void Accumulate(double*& now, double*& other, int& length, int vlen, double const* v)
{
    length = fast_expansion_sum_zeroelim(length, now, vlen, v, other);
    double* const t = now;
    now = other;
    other = t;
}

} // namespace expansion
