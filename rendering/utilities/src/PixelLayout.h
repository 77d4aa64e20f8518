#pragma once

// Private: row addressing of image descriptions and the dispatch from a format value to its pixel
// structure, shared by comparison, conversion and resampling.

#include "rendering/utilities/ImageDescription.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace TrevSDK::Rendering::detail
{

template <typename Pixel> constexpr bool kHasAlpha = std::is_same_v<Pixel, PixelBGRA> || std::is_same_v<Pixel, PixelRGBA>;

/// Bytes per pixel of the four colour formats; 0 for every other value.
inline std::uint32_t BytesPerPixel(PixelFormats format)
{
    switch (format)
    {
    case PixelFormats::B8G8R8:
        return 3;
    case PixelFormats::B8G8R8A8:
    case PixelFormats::R8G8B8A8:
    case PixelFormats::B8G8R8X8:
        return 4;
    default:
        return 0;
    }
}

/// The distance of two stored rows in bytes.
inline std::size_t RowPitch(ImageFormatDescription const& image)
{
    return image.rowPitch != 0 ? image.rowPitch
                               : static_cast<std::size_t>(image.size.width) * BytesPerPixel(image.format);
}

/// Whether the operations can walk the image: one of the four colour formats, a pitch of 0 or at least
/// one row, and memory wherever there are pixels.
inline bool IsWalkable(ImageFormatDescription const& image, void const* data)
{
    std::uint32_t const bytes = BytesPerPixel(image.format);
    if (bytes == 0)
        return false;
    if (image.rowPitch != 0 && image.rowPitch < static_cast<std::uint64_t>(image.size.width) * bytes)
        return false;
    return data != nullptr || image.size.width == 0 || image.size.height == 0;
}

/// The stored row of the second image that holds the picture row stored as row `y` of the first.
inline std::uint32_t MatchingRow(std::uint32_t y, std::uint32_t height, bool sameOrder)
{
    return sameOrder ? y : height - 1 - y;
}

/// Calls `f` with a value of the pixel structure of `format` (one of the four colour formats).
template <typename F> decltype(auto) WithPixel(PixelFormats format, F&& f)
{
    switch (format)
    {
    case PixelFormats::B8G8R8:
        return f(PixelBGR{});
    case PixelFormats::B8G8R8A8:
        return f(PixelBGRA{});
    case PixelFormats::R8G8B8A8:
        return f(PixelRGBA{});
    default:
        return f(PixelBGRX{});
    }
}

} // namespace TrevSDK::Rendering::detail
