/*
 * Converts colours between hue, lightness and saturation, a packed 24-bit value with red in the
 * lowest byte, and a 16-bit form with five bits per channel. Random colours are drawn in hue,
 * lightness and saturation and go through the same conversion.
 */
#include "triangles/data/attributes/MStlColor.h"

#include <cstdlib>

float _RGBValue(float m1, float m2, float hue)
{
    // One turn is added or taken off at most, which is enough for a hue of 0 to 360 shifted by 120
    // either way.
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue > 360.0f)
        hue -= 360.0f;
    if (hue < 60.0f)
        return m1 + (m2 - m1) * hue / 60.0f;
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    return m1;
}

// All inputs are fractions, hue included. Hue 0, lightness 0.5, saturation 1 gives m2 = 1 and m1 =
// 0, then red 1, green 0, blue 0, stored as 0x0000FF.
void MStlColor::SetHLS(float hue, float lightness, float saturation)
{
    float const m2 =
        lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    float const m1 = 2.0f * lightness - m2;
    float red, green, blue;
    if (saturation == 0.0f)
    {
        red = green = blue = lightness;
    }
    else
    {
        float const h = hue * 360.0f;
        red = _RGBValue(m1, m2, h + 120.0f);
        green = _RGBValue(m1, m2, h);
        blue = _RGBValue(m1, m2, h - 120.0f);
    }
    unsigned const r = static_cast<unsigned>(static_cast<int>(red * 255.0f));
    unsigned const g = static_cast<unsigned>(static_cast<int>(green * 255.0f));
    unsigned const b = static_cast<unsigned>(static_cast<int>(blue * 255.0f));
    m_value = (r + g * 256u + b * 65536u) & 0xFFFFFFu;
}

void MStlColor::MakeRandomColor()
{
    constexpr float scale = 1.0f / 2147483648.0f;
    float const r1 = static_cast<float>(std::rand()) * scale;
    float const r2 = static_cast<float>(std::rand()) * scale;
    float const r3 = static_cast<float>(std::rand()) * scale;
    // Lightness and saturation both stay between 0.5 and 0.75, so no random colour is near black,
    // white or grey.
    SetHLS(r1, 0.5f + 0.25f * r2, 0.5f + 0.25f * r3);
}

MStlColor MStlColor::GetRandomColor()
{
    MStlColor color;
    color.MakeRandomColor();
    return color;
}

unsigned short ConvertTo16BitValue(MStlColor color)
{
    unsigned const v = color.GetValue();
    // Dropping three bits per channel loses detail: 255 becomes 31 and comes back as 248.
    unsigned const red = (v & 0xFFu) >> 3;
    unsigned const green = ((v >> 8) & 0xFFu) >> 3;
    unsigned const blue = ((v >> 16) & 0xFFu) >> 3;
    unsigned result = red | (green << 5) | (blue << 10);
    if (!color.IsDefined())
        result |= 0x8000u;
    return static_cast<unsigned short>(result);
}

MStlColor ConvertFrom16BitValue(unsigned short value)
{
    unsigned const red = (value & 0x1Fu) << 3;
    unsigned const green = ((value >> 5) & 0x1Fu) << 3;
    unsigned const blue = ((value >> 10) & 0x1Fu) << 3;
    MStlColor color;
    unsigned v = red | (green << 8) | (blue << 16);
    // Bit 15 marks an undefined colour and returns as bit 31 of the full value.
    if (value & 0x8000u)
        v |= 0x80000000u;
    color.SetValue(v);
    return color;
}
