#pragma once
// The G-code writer's two number forms, "%.6f" and "%.6g" of the C locale, written with integer digits for
// the values a toolpath mostly has: doubles that hold a float (coordinates, extrusion, speeds). Such a
// value has a significand of at most 24 bits, and 10^d for d <= 9 is 2^d times 5^d with 5^d below 2^21,
// so the value times 10^d is exact in a double; rounding that product to an integer, halfway cases to
// even, gives the digits of the correctly rounded decimal form, which is what printf and std::to_chars
// write. Other values are left to the caller (nullptr).

#include <cmath>
#include <cstdint>

namespace GCodeNumbers
{
namespace Detail
{
inline constexpr double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// n (a whole number below 2^53, exactly) rounded to an integer, halfway cases to even.
inline std::uint64_t RoundHalfEven(double n)
{
    double const whole = std::floor(n);
    double const rest = n - whole; // exact below 2^53
    auto r = static_cast<std::uint64_t>(whole);
    if (rest > 0.5 || (rest == 0.5 && (r & 1u) != 0))
        ++r;
    return r;
}

// True when value is a float (NaN is not).
inline bool HoldsFloat(double value)
{
    return static_cast<double>(static_cast<float>(value)) == value;
}

// The digits of v (below 10^20), most significant first; returns the end.
inline char* Digits(char* out, std::uint64_t v)
{
    char tmp[20];
    int n = 0;
    do
    {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        *out++ = tmp[--n];
    return out;
}
} // namespace Detail

// "%.6f" of value for a float below 2^33 in magnitude; nullptr for any other value (nothing written).
inline char* Fixed6(char* out, double value)
{
    using namespace Detail;
    double const a = std::fabs(value);
    if (!HoldsFloat(value) || !(a < 8589934592.0))
        return nullptr;
    std::uint64_t const r = RoundHalfEven(a * 1e6); // below 2^53
    if (std::signbit(value))
        *out++ = '-';
    out = Digits(out, r / 1000000);
    *out++ = '.';
    std::uint64_t fraction = r % 1000000;
    for (int i = 5; i >= 0; --i)
    {
        out[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return out + 6;
}

// "%.6g" of value for zero and for a float whose form has no exponent (from 10^-4 up to 999999.5 in
// magnitude); nullptr for any other value (nothing written).
inline char* General6(char* out, double value)
{
    using namespace Detail;
    if (!HoldsFloat(value))
        return nullptr;
    if (value == 0)
    {
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    double const a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e6))
        return nullptr;
    // The decimal exponent x of a: 10^x <= a < 10^(x + 1), from -4 to 5.
    int x = 5;
    if (a >= 1)
        while (a < kPow10[x])
            --x;
    else
    {
        x = -1;
        while (a * kPow10[-x] < 1) // exact
            --x;
    }
    // Six significant digits: a times 10^(5 - x), from 10^5 up to 10^6.
    std::uint64_t r = RoundHalfEven(a * kPow10[5 - x]);
    if (r >= 1000000)
    {
        // Rounded up to the next power of ten.
        r /= 10;
        if (++x > 5)
            return nullptr;
    }
    char digits[6];
    for (int i = 5; i >= 0; --i)
    {
        digits[i] = char('0' + r % 10);
        r /= 10;
    }
    int last = 5; // the last digit written: trailing zeros go
    while (last > 0 && digits[last] == '0')
        --last;
    if (std::signbit(value))
        *out++ = '-';
    if (x >= 0)
    {
        for (int i = 0; i <= x; ++i)
            *out++ = digits[i];
        if (last > x)
        {
            *out++ = '.';
            for (int i = x + 1; i <= last; ++i)
                *out++ = digits[i];
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > x; --i)
        *out++ = '0';
    for (int i = 0; i <= last; ++i)
        *out++ = digits[i];
    return out;
}
} // namespace GCodeNumbers
