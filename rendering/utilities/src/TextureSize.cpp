#include "rendering/utilities/TextureSize.h"

#include <algorithm>
#include <bit>

namespace TrevSDK::Rendering
{

namespace detail
{

bool IsPowerOfTwo(unsigned value)
{
    return std::has_single_bit(value);
}

unsigned MakePowerOfTwo(unsigned value)
{
    return value < 2 ? 1u : std::bit_floor(value);
}

} // namespace detail

namespace
{

void RoundToPowersOfTwo(Size& size)
{
    if (detail::IsPowerOfTwo(size.width) && detail::IsPowerOfTwo(size.height))
        return;
    size.width = detail::MakePowerOfTwo(size.width);
    size.height = detail::MakePowerOfTwo(size.height);
}

} // namespace

Size AdjustSize(Size size, Size const& maximum, unsigned maximumAspectRatio, bool powerOfTwo)
{
    size.width = std::min(size.width, maximum.width);
    size.height = std::min(size.height, maximum.height);
    if (powerOfTwo)
        RoundToPowersOfTwo(size);
    // Without the power-of-two rule a side can be 0 here: the quotients are undefined, so the clamped
    // size is returned as it is.
    if (size.width == 0 || size.height == 0)
        return size;
    if (size.width / size.height > maximumAspectRatio)
        size.width = maximumAspectRatio * size.height;
    else if (size.height / size.width > maximumAspectRatio)
        size.height = maximumAspectRatio * size.width;
    if (powerOfTwo)
        RoundToPowersOfTwo(size);
    return size;
}

} // namespace TrevSDK::Rendering
