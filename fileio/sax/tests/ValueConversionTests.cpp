#include "fileio/sax/StringValuePair.h"
#include "fileio/sax/ValueConversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using TrevSDK::FileIO::SAX::StringToBoolConversion;
using TrevSDK::FileIO::SAX::StringToFloatingPointNumberConversion;

namespace
{

struct BoolCase
{
    char const* text;
    bool expected;
};

class BoolConversion : public ::testing::TestWithParam<BoolCase>
{
};

TEST_P(BoolConversion, MapsSpellings)
{
    bool value = !GetParam().expected;
    StringToBoolConversion::GetValue(value, GetParam().text);
    EXPECT_EQ(value, GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Spellings, BoolConversion,
                         ::testing::Values(BoolCase{"TRUE", true}, BoolCase{"Yes", true}, BoolCase{"1", true},
                                           BoolCase{"true", true}, BoolCase{"no", false},
                                           BoolCase{"FALSE", false}, BoolCase{"0", false},
                                           BoolCase{"on", false}, BoolCase{"2", false}, BoolCase{"", false}),
                         [](auto const& info) { return "Case" + std::to_string(info.index); });

enum class Expect
{
    Number,
    QuietNaN,
    SignallingNaN,
    PlusInf,
    MinusInf,
    AnyNaN
};

struct FloatCase
{
    char const* text;
    Expect kind;
    double number; // for Expect::Number
};

class FloatConversion : public ::testing::TestWithParam<FloatCase>
{
};

template <class T> void CheckFloat(FloatCase const& c)
{
    T value = 123;
    StringToFloatingPointNumberConversion::GetValue(value, c.text);
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    Bits const bits = std::bit_cast<Bits>(value);
    Bits const quiet = sizeof(T) == 4 ? Bits(0x7FC00000u) : Bits(0x7FF8000000000000ull);
    Bits const signalling = sizeof(T) == 4 ? Bits(0x7FA00000u) : Bits(0x7FF4000000000000ull);
    switch (c.kind)
    {
    case Expect::Number:
        EXPECT_EQ(value, static_cast<T>(c.number)) << c.text;
        break;
    case Expect::QuietNaN:
        EXPECT_EQ(bits, quiet) << c.text;
        break;
    case Expect::SignallingNaN:
        EXPECT_EQ(bits, signalling) << c.text;
        break;
    case Expect::PlusInf:
        EXPECT_EQ(value, std::numeric_limits<T>::infinity()) << c.text;
        break;
    case Expect::MinusInf:
        EXPECT_EQ(value, -std::numeric_limits<T>::infinity()) << c.text;
        break;
    case Expect::AnyNaN:
        EXPECT_TRUE(std::isnan(value)) << c.text;
        break;
    }
}

TEST_P(FloatConversion, Float)
{
    CheckFloat<float>(GetParam());
}

TEST_P(FloatConversion, Double)
{
    CheckFloat<double>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, FloatConversion,
    ::testing::Values(FloatCase{"1.5", Expect::Number, 1.5}, FloatCase{"-2.25e2", Expect::Number, -225.0},
                      FloatCase{"1.5abc", Expect::Number, 1.5}, // leading part
                      FloatCase{"abc", Expect::Number, 0.0}, FloatCase{"", Expect::Number, 0.0},
                      FloatCase{"1.#QNAN", Expect::QuietNaN, 0}, FloatCase{"-1.#IND", Expect::QuietNaN, 0},
                      FloatCase{"+1.#ind", Expect::QuietNaN, 0}, FloatCase{"1.#INF", Expect::PlusInf, 0},
                      FloatCase{"-1.#INF", Expect::MinusInf, 0},
                      FloatCase{"1.#SNAN", Expect::SignallingNaN, 0},
                      FloatCase{"-1.#snan", Expect::SignallingNaN, 0}, FloatCase{"inf", Expect::PlusInf, 0},
                      FloatCase{"-Infinity", Expect::MinusInf, 0}, FloatCase{"NaN", Expect::AnyNaN, 0},
                      // The remaining spellings that the C conversion reads only in part; a minus leaves the
                      // NaN positive.
                      FloatCase{"-1.#QNAN", Expect::QuietNaN, 0}, FloatCase{"+1.#qnan", Expect::QuietNaN, 0},
                      FloatCase{"1.#ind", Expect::QuietNaN, 0}, FloatCase{"+1.#INF", Expect::PlusInf, 0},
                      FloatCase{"+1.#SNAN", Expect::SignallingNaN, 0}),
    [](auto const& info) { return "Case" + std::to_string(info.index); });

} // namespace

TEST(StringValuePair, FromValue)
{
    EXPECT_EQ(StringValuePair<bool>(true).GetText(), "true");
    EXPECT_EQ(StringValuePair<bool>(false).GetText(), "false");
    EXPECT_EQ(StringValuePair<int>(-42).GetText(), "-42");
    EXPECT_EQ(StringValuePair<unsigned int>(4000000000u).GetText(), "4000000000");
    EXPECT_EQ(StringValuePair<float>(1.5f).GetText(), "1.500000");
    EXPECT_EQ(StringValuePair<double>(-0.25).GetText(), "-0.250000");
    EXPECT_EQ(StringValuePair<double>(-0.25).GetValue(), -0.25);
}

TEST(StringValuePair, FromText)
{
    struct
    {
        char const* text;
        bool value;
    } const bools[] = {{"true", true}, {"false", false}, {"TRUE", false},
                       {"7", true},    {"0", false},     {"x", false}};
    for (auto const& c : bools)
    {
        StringValuePair<bool> const pair(c.text);
        EXPECT_EQ(pair.GetValue(), c.value) << c.text;
        EXPECT_EQ(pair.GetText(), c.text);
    }
    EXPECT_EQ(StringValuePair<int>("12").GetValue(), 12);
    EXPECT_EQ(StringValuePair<int>("x").GetValue(), 0);
    EXPECT_EQ(StringValuePair<unsigned int>("17").GetValue(), 17u);
    EXPECT_EQ(StringValuePair<float>("2.5").GetValue(), 2.5f);
    EXPECT_EQ(StringValuePair<double>("nope").GetValue(), 0.0);
    // The special spellings are not recognised here.
    EXPECT_EQ(StringValuePair<double>("1.#INF").GetValue(), 1.0);
}

TEST(StringValuePair, Color)
{
    using TrevSDK::Common::Color;
    EXPECT_EQ(StringValuePair<Color>(Color(1.0f, 0.5f, 0.25f, 0.0f)).GetText(),
              "1.000000 0.500000 0.250000 0.000000");
    EXPECT_TRUE(StringValuePair<Color>("0.1 0.2 0.3 0.4").GetValue() == Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(StringValuePair<Color>("0.1 0.2 0.3").GetValue() == Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(StringValuePair<Color>("a b c d").GetValue() == Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(StringValuePair<Color>("0.1 0.2 0.3").GetText(), "0.1 0.2 0.3");
}
