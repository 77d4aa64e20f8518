/*
 * Compares the text GCodeLineBuilder makes of a number with the text std::to_chars makes of the
 * same double, in general and in fixed notation. Two helpers build the rival strings, and the
 * tests feed them picked edge values, floats assembled from bit patterns and a NaN. Whole strings
 * are compared, so a differing sign or trailing zero counts too.
 */
#include "GCodeLineBuilder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
std::string ByToChars(double value, std::chars_format format)
{
    // The largest double in fixed form needs a sign, 309 digits, a point and 6 decimals, 317
    // characters, so the buffer holds every result. to_chars writes no terminator; its end pointer
    // sets the length.
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, format, 6).ptr);
}

std::string ByBuilder(double value, bool general)
{
    GCodeLineBuilder line;
    if (general)
        line.General(value);
    else
        line.Fixed(value);
    return std::string(line.Data(), line.Size());
}

double FloatOfBits(std::uint32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
} // namespace

// The G-code's numbers are the characters of std::to_chars with 6 digits, whichever way they are made.
class GCodeNumberForms : public ::testing::TestWithParam<double>
{
};

TEST_P(GCodeNumberForms, AreThoseOfToChars)
{
    // Negating 0.0 gives -0.0, which to_chars prints with its minus sign.
    for (double const value : {GetParam(), -GetParam()})
    {
        EXPECT_EQ(ByBuilder(value, true), ByToChars(value, std::chars_format::general)) << value;
        EXPECT_EQ(ByBuilder(value, false), ByToChars(value, std::chars_format::fixed)) << value;
    }
}

// Ties go to the even digit: 0.0078125 becomes 0.007812 in fixed form, while 0.0234375 becomes
// 0.023438.
INSTANTIATE_TEST_SUITE_P(
    Values, GCodeNumberForms,
    ::testing::Values(0.0, 1.0, 0.5, 2.5, 103.456f, 99.9999f, 0.1f, 0.0078125, 0.0234375, // ties of "%f"
                      100000.5, 100001.5, 123456.5, 999999.5f, 999999.25f, 999999.75f,    // ties of "%g"
                      9.9999952f, 99999.95f, 0.00099999995f,                              // up a power of ten
                      1e-4, 1e-4f, 0.000100001f, 9.99999e-5f, 1e-7f, 1e-30f, 1.4e-45f,    // small ones
                      1e6f, 1234565.0, 8589934591.0, 8589934592.0, 3e12f, 1e38f,          // large ones
                      0.1, 103.456, 1.0 / 3.0, 2.675, 1e-4 * 1.5,                         // doubles
                      std::numeric_limits<double>::infinity(), std::numeric_limits<float>::max(),
                      std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()));

// Floats of every exponent, from their significands' patterns and at random.
TEST(GCodeNumberFloats, AreThoseOfToCharsInEveryBinade)
{
    std::mt19937 random(7);
    std::size_t wrong = 0;
    // Exponent 0 covers zero and the subnormals; 255 is left out because it encodes infinity and
    // NaN.
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
        for (int k = 0; k < 600; ++k)
        {
            std::uint32_t mantissa = k < 100   ? std::uint32_t(k)
                                     : k < 200 ? 0x7FFFFFu - std::uint32_t(k - 100)
                                               : random() & 0x7FFFFFu;
            for (std::uint32_t sign : {0u, 0x80000000u})
            {
                // The shift binds tighter than the |, so exponent 127 with mantissa 0 and no sign
                // gives 1.0.
                double const value = FloatOfBits(sign | exponent << 23 | mantissa);
                wrong += ByBuilder(value, true) != ByToChars(value, std::chars_format::general);
                wrong += ByBuilder(value, false) != ByToChars(value, std::chars_format::fixed);
            }
        }
    EXPECT_EQ(wrong, 0u);
}

// A NaN keeps the form of std::to_chars too.
TEST(GCodeNumberFloats, NotANumberIsLeftToToChars)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ByBuilder(nan, true), ByToChars(nan, std::chars_format::general));
    EXPECT_EQ(ByBuilder(nan, false), ByToChars(nan, std::chars_format::fixed));
}
