/*
 * Supplies small numeric helpers: decimals in a printed float, grid values next to a number, a
 * greatest common divisor, and blends that carry one value into another over an interval. Apart
 * from the plain blend, each blend answers inputs at or beyond the interval ends with an end value
 * and uses a formula only in between. DoDiminishing picks the blend by type, while
 * AngledDiminishing chooses between a cubic and an elliptic arc from the angle.
 */
#include "math/mathcore/MNumericHelpers.h"

#include "math/mathcore/MMatrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int GetFractionalDigits(float f)
{
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", 6);
    int const length = std::snprintf(nullptr, 0, format, static_cast<double>(f));
    if (length <= 0)
        return 0;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, static_cast<double>(f));
    // Drop the terminator snprintf wrote; it is not a '0', so the search below would take it for
    // the last significant digit.
    text.resize(static_cast<std::size_t>(length));
    std::size_t const separator = text.find_first_of(".,");
    if (separator == std::string::npos)
        return 0;
    std::size_t const last = text.find_last_not_of('0');
    if (last == std::string::npos || last <= separator)
        return 0;
    return static_cast<int>(last - separator);
}

namespace TrevSDK::Math::Core
{

// Returns the largest offset + n * step that is not above v, v itself included. Expects 0 <=
// offset < step. With step 5 and offset 2 the grid is -8, -3, 2, 7, so 8 gives 7 and 1 gives -3.
long GetFirstMultipleSmallerThan(long v, long step, long offset)
{
    if (step <= 0)
        return v;
    if (v >= 0 && v < offset)
        return offset - step;
    if (v >= offset)
        return v - (v - offset) % step;
    // Integer division truncates toward zero, so a negative v is rounded as a magnitude. For v =
    // -4, step 5, offset 2: o = 3, w = 4, and the result is -(3 + 5) = -8.
    long const o = (step - offset) % step;
    long const w = -v;
    if (o <= w)
        return -(o + ((w - o) + step - 1) / step * step);
    return -o;
}

long GetFirstMultipleGreaterThan(long v, long step, long offset)
{
    if (step <= 0)
        return v;
    // Mirroring v and the grid about zero turns rounding up into rounding down. For -4, step 5,
    // offset 2 the call gets 4 and offset 3, returns 3, and the result is -3.
    if (v < 0)
        return -GetFirstMultipleSmallerThan(-v, step, (step - offset) % step);
    if (v < offset)
        return offset;
    return offset + ((v - offset) + step - 1) / step * step;
}

long GCD(long a, long b)
{
    // Unsigned subtraction yields the magnitude even of the smallest long, whose plain negation
    // would overflow.
    unsigned long x = a < 0 ? 0ul - static_cast<unsigned long>(a) : static_cast<unsigned long>(a);
    unsigned long y = b < 0 ? 0ul - static_cast<unsigned long>(b) : static_cast<unsigned long>(b);
    if (x < y)
        std::swap(x, y);
    // Euclid's algorithm: 18 and 12 leave 6, then 0, so x ends as 6. With one argument 0 the
    // other's magnitude comes back.
    while (y != 0)
    {
        unsigned long const r = x % y;
        x = y;
        y = r;
    }
    return static_cast<long>(x);
}

} // namespace TrevSDK::Math::Core

namespace DiminishingFunctions
{

namespace
{

constexpr double kEnd = 1.4901161193847656e-8; // 2^-26

// 0 for A, 1 for B, -1 for "blend".
int _EndRule(double x, double x0, double x1)
{
    // This test wins where both apply: with x0 = 0, x = 0 yields a. The x < kEnd condition below
    // can therefore decide only when x0 is negative.
    if (x <= x0 + kEnd)
        return 0;
    if (x >= x1 - kEnd || x < kEnd)
        return 1;
    return -1;
}

// a or b at the ends (see _EndRule), otherwise blend(x, x0, x1) in single precision.
template <typename T, typename Blend>
T _Diminishing(double x, double x0, double x1, T const& a, T const& b, Blend blend)
{
    int const end = _EndRule(x, x0, x1);
    if (end == 0)
        return a;
    if (end == 1)
        return b;
    return blend(static_cast<float>(x), static_cast<float>(x0), static_cast<float>(x1));
}

double _Lerp(float wa, float wb, double a, double b)
{
    return static_cast<double>(wa) * a + static_cast<double>(wb) * b;
}

MMPoint3d<float> _Lerp(float wa, float wb, MMPoint3d<float> const& a, MMPoint3d<float> const& b)
{
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

double _Cosine(double c, double a, double b)
{
    return (b - (b - a) * c + a) / 2.0;
}

MMPoint3d<float> _Cosine(double c, MMPoint3d<float> const& a, MMPoint3d<float> const& b)
{
    float const cf = static_cast<float>(c);
    auto one = [cf](float av, float bv) { return (bv - (bv - av) * cf + av) / 2.0f; };
    return {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z)};
}

} // namespace

template <typename T> T LinearDiminishing(double x, double x0, double x1, T const& a, T const& b)
{
    return _Diminishing(x, x0, x1, a, b, [&](float fx, float f0, float f1) {
        float const span = f1 - f0;
        return _Lerp((f1 - fx) / span, (fx - f0) / span, a, b);
    });
}

template <typename T> T QuadraticDiminishing(double x, double x0, double x1, T const& a, T const& b)
{
    return _Diminishing(x, x0, x1, a, b, [&](float fx, float f0, float f1) {
        // Maps x0..x1 to 0..pi, so the blend starts and ends with zero slope. A quarter of the way
        // from 0 to 1 it gives about 0.146, not 0.25.
        float const argument = 3.1415927f * (fx - f0) / (f1 - f0);
        return _Cosine(std::cos(static_cast<double>(argument)), a, b);
    });
}

template <typename T> T DumbAddDiminishing(double, double, double, T const&, T const& b)
{
    return b;
}

template <typename T>
T DoDiminishing(double x, double x0, double x1, T const& a, T const& b, DiminishingType type)
{
    switch (type)
    {
    case Plain:
        return DumbAddDiminishing(x, x0, x1, a, b);
    case Linear:
        return LinearDiminishing(x, x0, x1, a, b);
    case Cosine:
        return QuadraticDiminishing(x, x0, x1, a, b);
    default:
        return a;
    }
}

// The template bodies live in this source file, so other files can link only to the types
// instantiated here; a further type needs its own lines.
template double LinearDiminishing<double>(double, double, double, double const&, double const&);
template double QuadraticDiminishing<double>(double, double, double, double const&, double const&);
template double DumbAddDiminishing<double>(double, double, double, double const&, double const&);
template double DoDiminishing<double>(double, double, double, double const&, double const&, DiminishingType);
template MMPoint3d<float> LinearDiminishing<MMPoint3d<float>>(double, double, double, MMPoint3d<float> const&,
                                                              MMPoint3d<float> const&);
template MMPoint3d<float> QuadraticDiminishing<MMPoint3d<float>>(double, double, double,
                                                                 MMPoint3d<float> const&,
                                                                 MMPoint3d<float> const&);
template MMPoint3d<float> DumbAddDiminishing<MMPoint3d<float>>(double, double, double,
                                                               MMPoint3d<float> const&,
                                                               MMPoint3d<float> const&);
template MMPoint3d<float> DoDiminishing<MMPoint3d<float>>(double, double, double, MMPoint3d<float> const&,
                                                          MMPoint3d<float> const&, DiminishingType);

namespace detail
{

double EllipticArcAngledDiminishing(double x, double p, double q, double u, double w, double angle)
{
    double const lo = std::min(p, q), hi = std::max(p, q);
    if (x <= lo + kEnd)
        return w;
    if (x >= hi - kEnd)
        return u;
    double const L = std::fabs(u - w), m = std::fabs(q - p);
    double const F = std::tan(angle) * m / L;
    double const o = F + 1.0;
    // The scaling makes 1 - y * y equal 1 / o at hi, where rise becomes L. With F = 3 and o = 4
    // the root there is 0.5, and 0.5 / 0.5 gives the full L.
    double const y = ((x - lo) / m) * std::sqrt(F / o);
    double const start = p < q ? w : u;
    double const other = p < q ? u : w;
    double const rise = L * (1.0 - std::sqrt(1.0 - y * y)) / (1.0 - std::sqrt(1.0 / o));
    return start > other ? start - rise : start + rise;
}

double CubicAngledDiminishing(double x, double p, double q, double u, double w, double angle)
{
    double const lo = std::min(p, q), hi = std::max(p, q);
    if (x <= lo + kEnd)
        return w;
    if (x >= hi - kEnd)
        return u;
    // Solves for the cubic's coefficients, highest power first. Two rows fix the values at p and
    // q, two fix the slopes: 0 at p and -tan(angle) at q.
    MGeneralMatrix a(4, 4);
    double const rows[4][4] = {{p * p * p, p * p, p, 1},
                               {q * q * q, q * q, q, 1},
                               {3 * p * p, 2 * p, 1, 0},
                               {3 * q * q, 2 * q, 1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a.Element(i, j) = rows[i][j];
    double const b[4] = {p < q ? w : u, p < q ? u : w, 0.0, -std::tan(angle)};
    double k[4];
    if (!a.SolveLeastSquare(b, k))
        return p < q ? w : u; // p == q: no interval to blend over
    return ((k[0] * x + k[1]) * x + k[2]) * x + k[3];
}

} // namespace detail

double AngledDiminishing(double x, double p, double q, double u, double w, double angle)
{
    double const L = std::fabs(u - w), m = std::fabs(q - p);
    // For m = 10 and L = 5 the limit is 2, so 45 degrees (tangent 1) takes the cubic. The negated
    // comparison also sends L = 0 there, where m / L is infinite or NaN; the arc divides by L.
    if (!(std::fabs(std::tan(angle)) > m / L))
        return detail::CubicAngledDiminishing(x, p, q, u, w, angle);
    return detail::EllipticArcAngledDiminishing(x, p, q, u, w, angle);
}

} // namespace DiminishingFunctions
