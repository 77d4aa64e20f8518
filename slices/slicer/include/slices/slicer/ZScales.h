#pragma once

#include "slices/slicedata/M2DSliceRescale.h"

#include <cstdint>

// Maps heights of an unscaled part to heights of the scaled part and back, with a factor that may depend
// on the height. Constant and stateless once set up, so a z scale can be shared between threads.
class IZScale
{
public:
    virtual ~IZScale() = default;
    // The scaled height of z (internal units), truncated toward zero. Throws std::domain_error when the
    // result is not finite or outside the 64-bit range.
    virtual std::int64_t TransformZ(std::int64_t z) const = 0;
    // The unscaled height of a scaled z, truncated toward zero. Throws std::domain_error when the factor
    // there is 0 or not finite, or the result is outside the 64-bit range.
    virtual std::int64_t TransformZInverse(std::int64_t z) const = 0;
    // The factor at z.
    virtual double GetScalingFactor(std::int64_t z) const = 0;
};

// The factor factor + gradient * z (gradient per internal unit of z). TransformZInverse takes the factor
// at the given, scaled z, so with a gradient it is not the exact inverse of TransformZ.
class LinearZScale : public IZScale
{
public:
    LinearZScale() = default;
    LinearZScale(double factor, double gradient) : m_factor(factor), m_gradient(gradient) {}
    void SetScalingZ(double factor, double gradient)
    {
        m_factor = factor;
        m_gradient = gradient;
    }

    std::int64_t TransformZ(std::int64_t z) const override;
    std::int64_t TransformZInverse(std::int64_t z) const override;
    double GetScalingFactor(std::int64_t z) const override;

private:
    double m_factor = 1.0;
    double m_gradient = 0.0;
};

// The factor looked up by z in a table (a copy of the given one).
class LookupTableZScale : public IZScale
{
public:
    LookupTableZScale() = default;
    explicit LookupTableZScale(M2DSliceUtilities::M2DSliceZScale const& table) : m_table(table) {}
    void SetScalingZ(M2DSliceUtilities::M2DSliceZScale const& table) { m_table = table; }

    std::int64_t TransformZ(std::int64_t z) const override;
    std::int64_t TransformZInverse(std::int64_t z) const override;
    double GetScalingFactor(std::int64_t z) const override { return m_table.GetScalingFactor(z); }

private:
    M2DSliceUtilities::M2DSliceZScale m_table;
};

namespace TrevSDK::AM::Slicer
{
// A double truncated toward zero to 64 bits; std::domain_error (naming `what`) when it is not finite
// or outside the range.
std::int64_t CheckedTruncate(double value, char const* what);
// The factor, when it is finite and not 0; std::domain_error (naming `what`) otherwise.
double CheckedDivisor(double factor, char const* what);
} // namespace TrevSDK::AM::Slicer
