/*
 * Checks how Color stores, compares, limits and packs its channels. Values that are merely stored
 * are compared exactly, and a channel computed by division with a tolerance. The byte conversion
 * runs as a parameterised test, and the packing test goes both ways, from floats to bytes and
 * back.
 */
#include "common/shared/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using TrevSDK::Common::Color;

namespace
{

TEST(ColorTest, ConstructionAndDefinedness)
{
    // A default colour has -1 in its channels, which is what makes it undefined.
    Color undefined;
    EXPECT_FALSE(undefined.IsDefined());
    float r, g, b, a;
    undefined.Get(r, g, b, a);
    EXPECT_EQ(r, -1.0f);
    EXPECT_EQ(a, -1.0f);

    Color black(0, 0, 0);
    EXPECT_TRUE(black.IsDefined());
    black.Get(r, g, b, a);
    EXPECT_EQ(a, 1.0f);

    // Only red, green and blue decide; alpha is not tested.
    EXPECT_TRUE(Color(0.1f, 0.2f, 0.3f, -1.0f).IsDefined());
    EXPECT_FALSE(Color(0.1f, -0.2f, 0.3f, 1.0f).IsDefined());

    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    // The three-channel Set must leave the alpha of 0.4 alone, as checked below.
    c.Set(0.5f, 0.6f, 0.7f);
    c.Get(r, g, b, a);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(b, 0.7f);
    EXPECT_EQ(a, 0.4f);
    c.Set(0.25f, 0.5f, 0.75f, 0.125f);
    c.Get(r, g, b, a);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);
    EXPECT_EQ(a, 0.125f);
    c.Reset();
    EXPECT_EQ(c, Color());
}

TEST(ColorTest, Equality)
{
    // The three-channel constructor sets alpha to 1, so these two are equal.
    EXPECT_EQ(Color(1, 0.5f, 0, 1), Color(1, 0.5f, 0));
    EXPECT_NE(Color(1, 0.5f, 0, 1), Color(1, 0.5f, 0, 0.5f));
    float const nan = std::numeric_limits<float>::quiet_NaN();
    Color withNan(nan, 0, 0, 1);
    // NaN differs from itself, so a colour holding one is unequal even to the same object.
    EXPECT_FALSE(withNan == withNan);
    EXPECT_TRUE(withNan != withNan);
}

// Each channel on its own: a negative red, green or blue makes the colour undefined (alpha does not), and
// a difference in any one channel makes two colours unequal.
TEST(ColorTest, EachChannelCountsOnItsOwn)
{
    Color const base(0.25f, 0.5f, 0.75f, 1.0f);
    for (int channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE(channel);
        float v[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // Spoils one channel per pass and leaves the others equal to `base`, so a comparison that
        // skipped a channel would be caught. Index 3 is alpha, the one case that stays defined.
        v[channel] = -0.5f;
        Color const negative(v[0], v[1], v[2], v[3]);
        EXPECT_EQ(negative.IsDefined(), channel == 3);
        EXPECT_FALSE(negative == base);
        EXPECT_TRUE(negative != base);
    }
}

// A channel value and the byte it must give.
struct ByteCase
{
    float channel;
    unsigned char byte;
};

// Names the case by its values, so test names never show padding bytes.
void PrintTo(ByteCase const& tc, std::ostream* os)
{
    *os << tc.channel << "->" << int(tc.byte);
}

class ColorByteTest : public ::testing::TestWithParam<ByteCase>
{
};

// The same value goes into all four channels, so each case covers all four byte getters.
TEST_P(ColorByteTest, ChannelToByte)
{
    ByteCase const& tc = GetParam();
    Color c(tc.channel, tc.channel, tc.channel, tc.channel);
    EXPECT_EQ(c.GetRedByte(), tc.byte);
    EXPECT_EQ(c.GetGreenByte(), tc.byte);
    EXPECT_EQ(c.GetBlueByte(), tc.byte);
    EXPECT_EQ(c.GetAlphaByte(), tc.byte);
}

// 0.5 gives 127.5, which rounds up to 128. The case 1/255 must give 1 even if the float lies
// slightly below the exact fraction, which plain truncation could turn into 0.
INSTANTIATE_TEST_SUITE_P(Channels, ColorByteTest,
                         ::testing::Values(ByteCase{1.0f, 255}, ByteCase{0.5f, 128}, ByteCase{-1.0f, 0},
                                           ByteCase{2.0f, 255}, // limited to 1 first
                                           ByteCase{-0.2f, 0}, ByteCase{0.0f, 0}, ByteCase{1.0f / 255.0f, 1},
                                           ByteCase{std::numeric_limits<float>::quiet_NaN(), 0}));

TEST(ColorTest, PackedRgba)
{
    // The whole value is 0xFF0080FF: alpha 255, blue 0, green 128, red 255.
    std::uint32_t const packed = Color(1, 0.5f, 0, 1).GetRGBA();
    EXPECT_EQ(packed & 0xFFu, 255u);
    EXPECT_EQ((packed >> 8) & 0xFFu, 128u);
    EXPECT_EQ((packed >> 16) & 0xFFu, 0u);
    EXPECT_EQ((packed >> 24) & 0xFFu, 255u);

    Color c;
    // Sets only the bytes of blue and alpha, so a wrong shift would show up in red or green.
    c.SetRGBA((255u << 16) | (128u << 24));
    float r, g, b, a;
    c.Get(r, g, b, a);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(a, 128.0f / 255.0f);

    // Every byte survives a round trip through the floats.
    for (unsigned v = 0; v < 256; ++v)
    {
        Color d;
        // Gives the channels different patterns, so swapped bytes are noticed: v = 1 packs 1, 254,
        // 7 and 13. As 7 and 13 are odd, each channel still runs through all 256 values.
        unsigned const value = v | ((255 - v) << 8) | (((v * 7) & 0xFF) << 16) | (((v * 13) & 0xFF) << 24);
        d.SetRGBA(value);
        EXPECT_EQ(d.GetRGBA(), value);
    }
}

TEST(ColorTest, ClipLimitsChannelsAboveOne)
{
    // 2 is lowered to 1 while -1 stays, and the second call finds nothing left to lower.
    Color c(2, 0.5f, -1, 1);
    EXPECT_TRUE(c.Clip());
    EXPECT_EQ(c, Color(1, 0.5f, -1, 1));
    EXPECT_FALSE(c.Clip());
}

} // namespace
