/*
 * Checks the colour value type, its 16-bit and HLS conversions, and the saving and loading of a
 * material. The colour tests rest on one layout: the top bit of the 32-bit value marks an
 * undefined colour and red is the lowest byte. The material tests pass elements from a recording
 * writer to a playback reader, so no real file is involved.
 */
#include "SaxFakes.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/attributes/MStlMaterial.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(StlColor, DefaultIsUndefinedWhite)
{
    MStlColor c;
    EXPECT_FALSE(c.IsDefined());
    EXPECT_EQ(c.GetValue(), 0x80FFFFFFu);
    EXPECT_EQ(c.GetRGB(), 0xFFFFFFu);
    c.Set();
    EXPECT_TRUE(c.IsDefined());
    EXPECT_EQ(c.GetValue(), 0x00FFFFFFu);
    c.Reset();
    EXPECT_EQ(c.GetValue(), 0x80FFFFFFu);
}

// Two undefined colours are equal whatever their lower bits hold, here white and 0x123456. A
// defined colour differs from an undefined one with the same RGB, checked from both sides.
TEST(StlColor, UndefinedColoursCompareEqual)
{
    MStlColor a, b, d;
    b.SetValue(0x80123456u);
    EXPECT_EQ(a, b);
    d.SetRGB(0x123456);
    EXPECT_NE(d, b);
    EXPECT_NE(b, d);
    MStlColor e;
    e.SetValue(0x7F123456u);
    EXPECT_NE(d, e); // defined colours compare all 32 bits
    // SetRGB also clears the upper byte, so 0x7F123456 becomes 0x00123456 and equals d.
    e.SetRGB(0x123456);
    EXPECT_EQ(d, e);
}

struct SixteenCase
{
    unsigned int value;  // 32-bit colour
    // Five bits per channel, with bit 15 for undefined. 0x00FF8040 gives 0x1F, 0x10 and 0x08,
    // which pack to 0x7C00 + 0x0200 + 0x08 = 0x7E08.
    unsigned short bits; // its 16-bit facet colour
    // The low three bits of each channel are lost, so 0xFF returns as 0xF8 and 0x07 as 0. Of the
    // top byte only the undefined bit survives.
    unsigned int back;   // what converting back gives
};

class StlColor16 : public ::testing::TestWithParam<SixteenCase>
{
};

TEST_P(StlColor16, ConvertsBothWays)
{
    SixteenCase const c = GetParam();
    MStlColor color;
    color.SetValue(c.value);
    EXPECT_EQ(ConvertTo16BitValue(color), c.bits);
    EXPECT_EQ(ConvertFrom16BitValue(c.bits).GetValue(), c.back);
}

INSTANTIATE_TEST_SUITE_P(Table, StlColor16,
                         ::testing::Values(SixteenCase{0x00FF8040u, 0x7E08, 0x00F88040u},
                                           SixteenCase{0x80000000u, 0x8000, 0x80000000u},
                                           SixteenCase{0x00FFFFFFu, 0x7FFF, 0x00F8F8F8u},
                                           SixteenCase{0x7F070707u, 0x0000, 0x00000000u}));

TEST(StlColor, HlsPrimariesAndGrey)
{
    MStlColor c;
    c.SetHLS(0.0f, 0.5f, 1.0f);
    EXPECT_EQ(c.GetValue(), 0x0000FFu);
    c.SetHLS(1.0f / 3.0f, 0.5f, 1.0f);
    EXPECT_EQ(c.GetValue(), 0x00FF00u);
    // Without saturation the hue has no effect: 0.3 * 255 = 76.5 is cut to 76, which is 0x4C in
    // each channel.
    c.SetHLS(0.7f, 0.3f, 0.0f);
    EXPECT_EQ(c.GetValue(), 0x4C4C4Cu);
    // Above half lightness the upper value is l + s - l * s: red in full, green and blue at half.
    c.SetHLS(0.0f, 0.75f, 1.0f);
    EXPECT_EQ(c.GetValue(), 0x7F7FFFu);
    // Hues outside 0 to 360 wrap around: -330 and 390 both become 30, halfway up the 60 degree
    // rise, and -30 becomes 330, where the lower value holds.
    EXPECT_FLOAT_EQ(_RGBValue(0.0f, 1.0f, -330.0f), 0.5f);
    EXPECT_FLOAT_EQ(_RGBValue(0.0f, 1.0f, -30.0f), 0.0f);
    EXPECT_NEAR(_RGBValue(0.2f, 1.0f, 200.0f), 0.2f + 0.8f * 40.0f / 60.0f, 1e-6);
    EXPECT_FLOAT_EQ(_RGBValue(0.0f, 1.0f, 390.0f), 0.5f);
}

TEST(StlColor, RandomColourIsDefinedAndRepeatable)
{
    std::srand(42);
    MStlColor const a = MStlColor::GetRandomColor();
    // Seeding again restarts the sequence of std::rand, which is what makes the second colour
    // equal the first.
    std::srand(42);
    MStlColor const b = MStlColor::GetRandomColor();
    EXPECT_TRUE(a.IsDefined());
    EXPECT_EQ(a.GetValue(), b.GetValue());
}

TEST(StlMaterial, DefaultsAndRoundTrip)
{
    MStlMaterial m;
    EXPECT_EQ(m.m_ambient, 0xFF808080u);
    EXPECT_EQ(m.m_diffuse, 0xFFC0C0C0u);
    EXPECT_EQ(m.m_specular, 0xFF808080u);
    EXPECT_EQ(m.m_emissive, 0xFF000000u);
    EXPECT_FLOAT_EQ(m.m_shininess, 20.0f);
    // The largest 32-bit value shows that colours are written as unsigned decimals, not as -1.
    m.m_ambient = 4294967295u;
    m.SetRGB(0x123456);
    m.m_specular = 1;
    m.m_emissive = 0x80000000u;
    m.m_shininess = 12.345678f;
    m.SetColorIsReadFromFile(true);

    TestSax::RecordingWriter writer;
    MStlMaterialSax(&m).Write(writer);
    ASSERT_EQ(writer.m_elements.size(), 5u);
    EXPECT_EQ(writer.m_elements[0], (TestSax::Element{"Ambient", "4294967295"}));
    EXPECT_EQ(writer.m_elements[1].first, "Diffuse");
    // 1193046 is 0x123456 in decimal, so SetRGB replaced the 0xFF in the top byte of the default
    // diffuse colour with 0.
    EXPECT_EQ(writer.m_elements[1].second, "1193046");
    EXPECT_EQ(writer.m_elements[4].first, "Shininess");
    EXPECT_EQ(writer.m_elements[4].second, "12.345678"); // eight digits

    MStlMaterial back;
    TestSax::PlaybackReader reader;
    MStlMaterialSax handler(&back);
    EXPECT_EQ(reader.Play(writer.m_elements, handler), 5);
    EXPECT_EQ(back.m_ambient, m.m_ambient);
    EXPECT_EQ(back.m_diffuse, m.m_diffuse);
    EXPECT_EQ(back.m_specular, m.m_specular);
    EXPECT_EQ(back.m_emissive, m.m_emissive);
    EXPECT_FLOAT_EQ(back.m_shininess, m.m_shininess);
    // The flag was set on m but is not among the five elements written, so the loaded material
    // keeps its default.
    EXPECT_FALSE(back.GetColorIsReadFromFile());
}

TEST(StlMaterial, UnknownTagRefusedAndWriteFailureReported)
{
    MStlMaterial m;
    TestSax::PlaybackReader reader;
    MStlMaterialSax handler(&m);
    // Play counts the accepted elements: neither the unknown tag nor the empty value is taken, and
    // the ambient colour keeps its default.
    EXPECT_EQ(reader.Play({{"Colour", "5"}, {"Ambient", ""}}, handler), 0);
    EXPECT_EQ(m.m_ambient, 0xFF808080u);
    TestSax::RecordingWriter writer;
    writer.m_fail = true;
    EXPECT_FALSE(MStlMaterialSax(&m).Write(writer));
}
