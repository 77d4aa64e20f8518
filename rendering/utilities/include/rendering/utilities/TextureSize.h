#pragma once

#include "rendering/utilities/Size.h"

namespace TrevSDK::Rendering
{

namespace detail
{
/// True when `value` is not 0 and has a single bit set.
bool IsPowerOfTwo(unsigned value);
/// 1 below 2, else the largest power of two not greater than `value` (rounding down).
unsigned MakePowerOfTwo(unsigned value);
} // namespace detail

/// Fits a wanted texture size to what a device accepts: clamped to `maximum`, optionally rounded down to
/// powers of two, and the longer side cut so that the integer quotient of the sides does not exceed
/// `maximumAspectRatio`. A clamped side of 0 without the power-of-two rule skips the aspect step.
Size AdjustSize(Size size, Size const& maximum, unsigned maximumAspectRatio, bool powerOfTwo);

} // namespace TrevSDK::Rendering
