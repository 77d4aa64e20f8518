/*
 * Scales z heights by a factor that depends on z, and back, in double arithmetic between 64-bit
 * integers. Both scales take the factor at the z passed in; the inverse checks it before dividing,
 * and each result is range-checked before it is cast, so one that does not fit throws.
 */
#include "slices/slicer/ZScales.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace TrevSDK::AM::Slicer
{
std::int64_t CheckedTruncate(double value, char const* what)
{
    // 2^63 is exactly representable; every double below it in magnitude truncates into the range.
    constexpr double limit = 9223372036854775808.0;
    // The cast below is undefined outside the 64-bit range. -2^63 itself fits and 2^63 does not,
    // hence the unequal comparisons; NaN compares false with both limits, so isfinite has to catch
    // it.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        throw std::domain_error(std::string(what) + ": the result " + std::to_string(value) +
                                " is not a finite 64-bit length");
    return static_cast<std::int64_t>(value);
}

double CheckedDivisor(double factor, char const* what)
{
    // Negative and tiny factors pass; a quotient that a tiny one pushes out of range is refused by
    // CheckedTruncate.
    if (!std::isfinite(factor) || factor == 0.0)
        throw std::domain_error(std::string(what) + ": the z factor " + std::to_string(factor) +
                                " cannot be divided by");
    return factor;
}
} // namespace TrevSDK::AM::Slicer

double LinearZScale::GetScalingFactor(std::int64_t z) const
{
    // With factor 1 and gradient 0.5, z 4 gets the factor 3 and is scaled to 12.
    return m_factor + m_gradient * static_cast<double>(z);
}

std::int64_t LinearZScale::TransformZ(std::int64_t z) const
{
    return TrevSDK::AM::Slicer::CheckedTruncate(GetScalingFactor(z) * static_cast<double>(z), "Z scale");
}

std::int64_t LinearZScale::TransformZInverse(std::int64_t z) const
{
    double const factor = TrevSDK::AM::Slicer::CheckedDivisor(GetScalingFactor(z), "Inverse z scale");
    return TrevSDK::AM::Slicer::CheckedTruncate(static_cast<double>(z) / factor, "Inverse z scale");
}

std::int64_t LookupTableZScale::TransformZ(std::int64_t z) const
{
    return TrevSDK::AM::Slicer::CheckedTruncate(static_cast<double>(z) * GetScalingFactor(z), "Z scale");
}

std::int64_t LookupTableZScale::TransformZInverse(std::int64_t z) const
{
    double const factor = TrevSDK::AM::Slicer::CheckedDivisor(GetScalingFactor(z), "Inverse z scale");
    return TrevSDK::AM::Slicer::CheckedTruncate(static_cast<double>(z) / factor, "Inverse z scale");
}
