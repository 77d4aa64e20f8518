#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

/// The size of an image or a render target in pixels.
struct Size
{
    std::uint32_t width = 0;  ///< pixels per row
    std::uint32_t height = 0; ///< rows

    friend bool operator==(Size const&, Size const&) = default;
};

} // namespace TrevSDK::Rendering
