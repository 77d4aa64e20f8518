#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace LayerFileSupport
{
// Turns internal coordinates into a file's float units exactly as float(double(v) / step) does, several
// times faster. The quotient is taken as a product with the step's reciprocal. That product lies within
// three units of the last place of the correctly rounded quotient, so both round to the same float unless
// the product is near a value halfway between two floats, where the value is divided after all. With a step
// between 2^-60 and 2^100, every 64-bit value lands among the normal floats; other steps are always divided.
class FileFloats
{
public:
    explicit FileFloats(double step)
        : m_step(step), m_inverse(1.0 / step),
          m_fast(std::fabs(step) > std::ldexp(1.0, -60) && std::fabs(step) < std::ldexp(1.0, 100))
    {
    }

    float operator()(std::int64_t v) const
    {
        double const d = static_cast<double>(v);
        if (m_fast)
        {
            double const p = d * m_inverse;
            std::uint64_t const bits = std::bit_cast<std::uint64_t>(p);
            if ((bits & DroppedMask) - (Half - Margin) > 2 * Margin)
                return static_cast<float>(p);
        }
        return static_cast<float>(d / m_step);
    }

private:
    // A float keeps 24 of a double's 53 significant bits: the lower 29 decide its rounding.
    static constexpr std::uint64_t DroppedMask = (std::uint64_t(1) << 29) - 1;
    static constexpr std::uint64_t Half = std::uint64_t(1) << 28;
    static constexpr std::uint64_t Margin = 8;

    double m_step;
    double m_inverse;
    bool m_fast;
};
} // namespace LayerFileSupport
