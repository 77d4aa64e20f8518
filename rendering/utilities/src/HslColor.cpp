/*
 * Converts colours between RGB and hue, saturation and lightness, with hue in degrees and the
 * other two from 0 to 1. Both directions bring their input into range first, by clamping or, for
 * hue, by wrapping. The way back sets alpha to 1, so a round trip does not preserve it.
 */
#include "rendering/utilities/HslColor.h"

#include <algorithm>
#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

// Into [0, 1]; NaN becomes 0.
float Clamp01(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

} // namespace

HslColor ToHsl(Common::Color const& color)
{
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    color.Get(red, green, blue);
    red = Clamp01(red);
    green = Clamp01(green);
    blue = Clamp01(blue);

    float const high = std::max({red, green, blue});
    float const low = std::min({red, green, blue});
    float const delta = high - low;
    HslColor hsl;
    hsl.lightness = (high + low) * 0.5f;
    // For greys only the lightness is set, and the division by delta below is avoided.
    if (delta == 0.0f)
        return hsl;

    // Ties go to red before green before blue.
    float sector = 0.0f;
    if (red >= green && red >= blue)
    {
        sector = std::fmod((green - blue) / delta, 6.0f);
        if (sector < 0.0f)
            sector += 6.0f;
        if (sector >= 6.0f) // a tiny negative remainder plus 6 can round to 6
            sector = 0.0f;
    }
    else if (green >= blue)
        sector = (blue - red) / delta + 2.0f;
    else
        sector = (red - green) / delta + 4.0f;
    hsl.hue = 60.0f * sector;

    // The divisor is the largest spread possible at this lightness: (0.5, 0.25, 0.25) has
    // lightness 0.375, divisor 0.75 and saturation 1/3. It can round to 0 for nearly black
    // colours, hence the test.
    float const divisor = 1.0f - std::fabs(2.0f * hsl.lightness - 1.0f);
    hsl.saturation = divisor == 0.0f ? 0.0f : delta / divisor;
    return hsl;
}

Common::Color ToRgb(HslColor hsl)
{
    // fmod keeps the sign, so -30 stays -30 and is then lifted to 330.
    float h = std::fmod(hsl.hue, 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    float const s = Clamp01(hsl.saturation);
    float const l = Clamp01(hsl.lightness);

    // For hue 120, saturation 1 and lightness 0.25, c is 0.5, the sector 2 and x 0; with m = 0 the
    // result is (0, 0.5, 0).
    float const c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    float const sector = h / 60.0f;
    float const x = c * (1.0f - std::fabs(std::fmod(sector, 2.0f) - 1.0f));

    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (sector >= 0.0f && sector < 1.0f)
        r = c, g = x;
    else if (sector >= 1.0f && sector < 2.0f)
        r = x, g = c;
    else if (sector >= 2.0f && sector < 3.0f)
        g = c, b = x;
    else if (sector >= 3.0f && sector < 4.0f)
        g = x, b = c;
    else if (sector >= 4.0f && sector < 5.0f)
        r = x, b = c;
    else if (sector >= 5.0f && sector < 6.0f)
        r = c, b = x;
    // Anything else (NaN, or 6 reached by rounding) stays (0, 0, 0).

    float const m = l - c * 0.5f;
    return Common::Color(r + m, g + m, b + m, 1.0f);
}

} // namespace TrevSDK::Rendering
