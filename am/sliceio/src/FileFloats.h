#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

struct M2DSliceVector;

namespace LayerFileSupport
{
// Turns internal coordinates into a file's float units exactly as float(double(v) / step) does, several
// times faster. The quotient is taken as a product with the step's reciprocal. That product lies within
// three units of the last place of the correctly rounded quotient, so both round to the same float unless
// the product is near a value halfway between two floats, where the value is divided after all. With a step
// between 2^-60 and 2^100, every 64-bit value lands among the normal floats; other steps are always divided.
// Whole blocks of vectors are converted two values at a time where the processor can; a block with a value
// beyond 2^51 or a product near a halfway point is converted again one value at a time.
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
            if (((bits + Margin) & WindowMask) != Half)
                return static_cast<float>(p);
        }
        return static_cast<float>(d / m_step);
    }

    // Each vector as x1, y1, x2, y2: 4 * n floats.
    void Vectors(M2DSliceVector const* v, std::size_t n, float* out) const;
    // Each vector's end as x2, y2: 2 * n floats (a chain's points after its first).
    void Ends(M2DSliceVector const* v, std::size_t n, float* out) const;

private:
    // A float keeps 24 of a double's 53 significant bits: the lower 29 decide its rounding. A product is
    // divided again when they lie within Margin below to Margin - 1 above the half of the float's last place.
    static constexpr std::uint64_t Half = std::uint64_t(1) << 28;
    static constexpr std::uint64_t Margin = 8;
    static constexpr std::uint64_t WindowMask = ((std::uint64_t(1) << 29) - 1) & ~(2 * Margin - 1);

    template <bool OnlyEnds> bool _Pairs(M2DSliceVector const* v, std::size_t n, float* out) const;

    double m_step;
    double m_inverse;
    bool m_fast;
};
} // namespace LayerFileSupport
