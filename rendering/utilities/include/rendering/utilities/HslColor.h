#pragma once

#include "common/shared/Color.h"

namespace TrevSDK::Rendering
{

/// A colour as hue, saturation and lightness.
struct HslColor
{
    float hue = 0.0f;        ///< degrees; ToHsl gives [0, 360), ToRgb takes any value modulo 360
    float saturation = 0.0f; ///< 0 to 1
    float lightness = 0.0f;  ///< 0 to 1
};

/// The HSL form of a colour's red, green and blue (each clamped into [0, 1], NaN read as 0); alpha is
/// ignored. Greys have hue and saturation 0.
HslColor ToHsl(Common::Color const& color);
/// The RGB form of an HSL colour, alpha 1; saturation and lightness are clamped into [0, 1], a hue that
/// is not a number gives black plus the lightness offset.
Common::Color ToRgb(HslColor hsl);

} // namespace TrevSDK::Rendering
