#pragma once

#include "rendering/utilities/Bitmap.h"
#include "rendering/utilities/PixelFormats.h"
#include "rendering/utilities/Pixels.h"
#include "rendering/utilities/Size.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// How a block of pixel memory is laid out.
struct ImageFormatDescription
{
    Size size;                                   ///< width and height in pixels
    PixelFormats format = PixelFormats::R8G8B8A8; ///< the pixel format
    /// Bytes from the start of one stored row to the next; 0 means packed rows (width x bytes per pixel).
    /// A non-zero pitch is at least one row.
    std::uint32_t rowPitch = 0;
    /// 0: the first stored row is the picture's top row (bitmaps, image files); 1: its bottom row (as
    /// OpenGL stores images). Operations compare row orders only for equality.
    std::uint32_t rowOrder = 0;
};

/// A described block of writable pixel memory that the description does not own.
struct ImageDescription : ImageFormatDescription
{
    void* data = nullptr; ///< the first stored row's first pixel
};

/// A described block of read-only pixel memory that the description does not own.
struct ReadOnlyImageDescription : ImageFormatDescription
{
    ReadOnlyImageDescription() = default;
    ReadOnlyImageDescription(ImageFormatDescription const& format, void const* pixels)
        : ImageFormatDescription(format), data(pixels)
    {
    }
    /// The same memory, read only.
    ReadOnlyImageDescription(ImageDescription const& writable) // NOLINT: converting on purpose
        : ImageFormatDescription(writable), data(writable.data)
    {
    }

    void const* data = nullptr; ///< the first stored row's first pixel
};

/// {size, R8G8B8A8, pitch width x 4, row order 1 (bottom row first), the pointer}.
ImageDescription CreateImageDescription(PixelRGBA* pixels, Size const& size);
ReadOnlyImageDescription CreateImageDescription(PixelRGBA const* pixels, Size const& size);
/// {size, B8G8R8, pitch width x 3, row order 1 (bottom row first), the pointer}.
ImageDescription CreateImageDescription(PixelBGR* pixels, Size const& size);
ReadOnlyImageDescription CreateImageDescription(PixelBGR const* pixels, Size const& size);
/// {the bitmap's size, R8G8B8A8, pitch width x 4, row order 0 (top row first), its pixels}.
ImageDescription CreateImageDescription(Bitmap& bitmap);
ReadOnlyImageDescription CreateImageDescription(Bitmap const& bitmap);

/// True when both describe the same picture (equal sizes, rows matched by their row orders) with equal
/// red, green and blue everywhere, and equal alpha where both formats carry alpha. False for a format
/// other than the four 8-bit colour formats, for a non-zero pitch below one row, and for missing memory.
bool IsEqual(ReadOnlyImageDescription first, ReadOnlyImageDescription second);
/// IsEqual with a tolerance of 1 per compared channel.
bool IsVerySimilar(ReadOnlyImageDescription first, ReadOnlyImageDescription second);

} // namespace TrevSDK::Rendering
