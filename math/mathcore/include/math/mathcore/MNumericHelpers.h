#pragma once

#include "math/mathcore/MMPoint3d.h"

// Number of significant decimal places of f printed with six decimals (0 to 6); '.' and ',' are both
// accepted as the separator.
int GetFractionalDigits(float f);

namespace TrevSDK::Math::Core
{
// The largest offset + k * step not greater than v (0 <= offset < step). v itself for a step <= 0.
long GetFirstMultipleSmallerThan(long v, long step, long offset);
// The smallest offset + k * step not less than v (0 <= offset < step). v itself for a step <= 0.
long GetFirstMultipleGreaterThan(long v, long step, long offset);
// Greatest common divisor of |a| and |b|; GCD(0, 0) = 0.
long GCD(long a, long b);
} // namespace TrevSDK::Math::Core

// Blends from the value A at x0 to the value B at x1 (x0 < x1). Positions within 2^-26 of an end give
// that end's value.
namespace DiminishingFunctions
{

enum DiminishingType : int
{
    Plain = 0,
    Linear = 1,
    Cosine = 2
};

// Linear blend with the weights computed in single precision.
template <typename T> T LinearDiminishing(double x, double x0, double x1, T const& a, T const& b);
// Cosine blend (the cosine argument in single precision).
template <typename T> T QuadraticDiminishing(double x, double x0, double x1, T const& a, T const& b);
// B.
template <typename T> T DumbAddDiminishing(double x, double x0, double x1, T const& a, T const& b);
// The blend of the type (0 plain, 1 linear, 2 cosine); A for any other type.
template <typename T>
T DoDiminishing(double x, double x0, double x1, T const& a, T const& b, DiminishingType type);

// Blend from w at p to u at q with a flat start at p and the end slope given by an angle in radians:
// an elliptic arc when the angle is steep enough, else the cubic below.
double AngledDiminishing(double x, double p, double q, double u, double w, double angle);

namespace detail
{
double EllipticArcAngledDiminishing(double x, double p, double q, double u, double w, double angle);
// The cubic through both end values with slope 0 at p and -tan(angle) at q.
double CubicAngledDiminishing(double x, double p, double q, double u, double w, double angle);
} // namespace detail

} // namespace DiminishingFunctions
