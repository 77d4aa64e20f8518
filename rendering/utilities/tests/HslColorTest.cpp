/*
 * Checks the conversions between RGB and HSL, with hue in degrees from 0 up to but not including
 * 360 and saturation and lightness from 0 to 1. Hand-picked rows cover ties, clamping, NaN and
 * rounding at the edges. A larger seeded set is then compared with python3's colorsys, each
 * direction on its own.
 */
#include "rendering/utilities/HslColor.h"

#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

using TrevSDK::Common::Color;
using TrevSDK::Rendering::HslColor;
using TrevSDK::Rendering::ToHsl;
using TrevSDK::Rendering::ToRgb;

namespace
{

// One colour and the HSL values expected for it; `what` describes the case.
struct HslRow
{
    char const* what;
    float r, g, b;
    float hue, saturation, lightness;
};

class ToHslTest : public testing::TestWithParam<HslRow>
{
};

TEST_P(ToHslTest, GivesHueSaturationLightness)
{
    auto const& row = GetParam();
    HslColor const hsl = ToHsl(Color(row.r, row.g, row.b));
    // Hue is in degrees, hence the wider tolerance: 1e-4 degrees is about 3e-7 of a turn, no
    // looser than the 1e-6 for the other two.
    EXPECT_NEAR(hsl.hue, row.hue, 1e-4);
    EXPECT_NEAR(hsl.saturation, row.saturation, 1e-6);
    EXPECT_NEAR(hsl.lightness, row.lightness, 1e-6);
}

float const kNaN = std::numeric_limits<float>::quiet_NaN();

// For "rose" the largest channel is red and the spread is 1, so the hue is 60 * (0 - 0.5) / 1 =
// -30, which wraps to 330. Magenta has red and blue both largest; taken from red it is 60 * (0 -
// 1) = -60, so 300. Colours without spread have no hue and are expected to give 0.
INSTANTIATE_TEST_SUITE_P(Colors, ToHslTest,
                         testing::Values(HslRow{"black", 0, 0, 0, 0, 0, 0}, HslRow{"white", 1, 1, 1, 0, 0, 1},
                                         HslRow{"grey", 0.3f, 0.3f, 0.3f, 0, 0, 0.3f},
                                         HslRow{"red", 1, 0, 0, 0, 1, 0.5f}, HslRow{"yellow", 1, 1, 0, 60, 1, 0.5f},
                                         HslRow{"cyan", 0, 1, 1, 180, 1, 0.5f},
                                         HslRow{"rose", 1, 0, 0.5f, 330, 1, 0.5f},
                                         HslRow{"magenta ties to red", 1, 0, 1, 300, 1, 0.5f},
                                         HslRow{"above one clamps", 2, 0, 0, 0, 1, 0.5f},
                                         HslRow{"below zero clamps", 1, -3, 0, 0, 1, 0.5f},
                                         HslRow{"NaN reads as zero", 1, kNaN, 0, 0, 1, 0.5f},
                                         // (green - blue) / delta is -2^-23 here, and 6 - 2^-23 rounds to 6.
                                         HslRow{"hue just below 360", 1, 0.5f, 0.50000006f, 0, 1, 0.75f},
                                         // max + min rounds to 2: the saturation divisor is 0.
                                         HslRow{"lightness rounds to 1", 1, 0.99999994f, 0.99999994f, 0, 0, 1}),
                         TrevTest::RowName());

void ExpectRgb(Color const& color, float r, float g, float b)
{
    float cr, cg, cb, ca;
    color.Get(cr, cg, cb, ca);
    EXPECT_NEAR(cr, r, 1e-6);
    EXPECT_NEAR(cg, g, 1e-6);
    EXPECT_NEAR(cb, b, 1e-6);
    // Alpha is compared exactly, since a converted colour has to be fully opaque.
    EXPECT_EQ(ca, 1.0f);
}

// Hue is taken modulo 360, so -30 equals 330 and 720 equals 0, while saturation and lightness are
// cut to 0..1. At hue 330 with full saturation and lightness 0.5, 330 / 60 = 5.5 lies halfway
// through the last sector, which gives red 1 and blue 0.5. A NaN hue gives black.
TEST(ToRgbTest, HueWrapsAndSaturationAndLightnessClamp)
{
    ExpectRgb(ToRgb({-30, 1, 0.5f}), 1, 0, 0.5f);
    ExpectRgb(ToRgb({330, 1, 0.5f}), 1, 0, 0.5f);
    ExpectRgb(ToRgb({720, 1, 0.5f}), 1, 0, 0);
    ExpectRgb(ToRgb({120, 2, 0.5f}), 0, 1, 0);
    ExpectRgb(ToRgb({200, 0.7f, 1}), 1, 1, 1);
    ExpectRgb(ToRgb({200, 0.7f, 0}), 0, 0, 0);
    ExpectRgb(ToRgb({200, 0.7f, 2}), 1, 1, 1);
    ExpectRgb(ToRgb({200, 0.7f, -1}), 0, 0, 0);
    ExpectRgb(ToRgb({kNaN, 1, 0.5f}), 0, 0, 0);
}

// A seeded table of colours, converted both ways by python3's colorsys (hue in turns, here times 360):
// the same within 1e-6 in colorsys's units.
TEST(HslColorTest, AgreesWithPythonColorsysBothWays)
{
    if (!TrevTest::HaveTool(TREV_PYTHON3))
        GTEST_SKIP() << "python3 is not installed";
    // The colours go to python and into the checks from the same vector, so it does not matter if
    // another standard library draws different floats from this seed.
    std::mt19937 generator(8115);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::array<float, 3>> colors;
    for (int i = 0; i < 500; ++i)
        colors.push_back({unit(generator), unit(generator), unit(generator)});
    // Two cases random draws would hardly hit: red and green tied as the smallest channel, with
    // hue 240 and saturation 0.5 / 1 = 0.5, and a grey without spread.
    colors.push_back({0.25f, 0.25f, 0.75f});
    colors.push_back({0.5f, 0.5f, 0.5f});

    std::string const input = TrevTest::ScratchPath("colors.txt");
    {
        std::ofstream out(input);
        // Nine significant digits are enough for a float to survive the way through text
        // unchanged, so both sides convert the same colour.
        out.precision(9);
        for (auto const& c : colors)
            out << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    }
    // colorsys orders its values hue, lightness, saturation; the script prints hue, saturation,
    // lightness and then the colour converted back, the order in which the loop below reads them.
    std::string const script = TrevTest::ScratchPath("colorsys.py");
    TrevTest::WriteBytes(script, R"(
import colorsys, sys
for line in open(sys.argv[1]):
    r, g, b = map(float, line.split())
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    print('%.12f %.12f %.12f %.12f %.12f %.12f' % ((h, s, l) + colorsys.hls_to_rgb(h, l, s)))
)");
    std::string output;
    ASSERT_EQ(TrevTest::RunCommand(std::string(TREV_PYTHON3) + " " + script + " " + input, &output), 0);
    std::istringstream lines(output);
    for (auto const& c : colors)
    {
        double h, s, l, r, g, b;
        // Output lines pair with `colors` by position, so a missing or unreadable one ends the
        // test.
        ASSERT_TRUE(lines >> h >> s >> l >> r >> g >> b);
        HslColor const hsl = ToHsl(Color(c[0], c[1], c[2]));
        // Hue is periodic: compare on the circle.
        double hueDifference = std::fabs(hsl.hue / 360.0 - h);
        // With hues of 0.9999999 and 0 the plain difference is 0.9999999, but the way round the
        // circle is only 0.0000001.
        hueDifference = std::min(hueDifference, 1.0 - hueDifference);
        EXPECT_LE(hueDifference, 1e-6) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(hsl.saturation, s, 1e-6);
        EXPECT_NEAR(hsl.lightness, l, 1e-6);
        // ToRgb starts from python's HSL values and not from `hsl`, so an error in ToHsl cannot be
        // cancelled out by a matching one in ToRgb.
        HslColor const theirs{static_cast<float>(h * 360.0), static_cast<float>(s), static_cast<float>(l)};
        ExpectRgb(ToRgb(theirs), static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    }
}

} // namespace
