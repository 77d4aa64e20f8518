#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

/// The pixel format of an image. The values are stored and exchanged; a value outside the list may reach
/// the operations that take a format, which then answer as they document. 6 to 9 are the depth formats.
enum class PixelFormats : std::uint32_t
{
    B8G8R8 = 0,
    B8G8R8A8 = 1,
    R8G8B8A8 = 2,
    B8G8R8X8 = 3,
    R16G16B16A16F = 4,
    R32G32F = 5,
    D32 = 6,
    D24S8 = 7,
    D24X8 = 8,
    D16 = 9,
};

} // namespace TrevSDK::Rendering
