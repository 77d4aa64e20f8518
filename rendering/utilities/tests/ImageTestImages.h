/*
 * Supplies an image that owns its pixel bytes and hands out descriptions pointing into them. Tests
 * pass those descriptions to the code being checked and then read the bytes directly. A
 * description is valid only while the image lives and its vector is not reallocated.
 */
#pragma once

// Small images for the comparison and conversion tests: pixel memory of a format with its description.

#include "rendering/utilities/ImageDescription.h"

#include <cstdint>
#include <random>
#include <vector>

namespace TrevRenderingTest
{

inline std::uint32_t PixelBytes(TrevSDK::Rendering::PixelFormats format)
{
    // Other formats count as 4 bytes, D16 included.
    return format == TrevSDK::Rendering::PixelFormats::B8G8R8 ? 3 : 4;
}

/// Owned pixel memory with its description.
struct TestImage
{
    TrevSDK::Rendering::ImageFormatDescription format;
    std::vector<unsigned char> bytes;

    TestImage(TrevSDK::Rendering::PixelFormats pixelFormat, std::uint32_t width, std::uint32_t height,
              std::uint32_t rowOrder = 0, std::uint32_t rowPitch = 0, unsigned char fill = 0)
    {
        format.size = {width, height};
        format.format = pixelFormat;
        format.rowPitch = rowPitch;
        format.rowOrder = rowOrder;
        // A 3x2 B8G8R8 image gets 9 bytes a row and 18 in all; with pitch 16 it gets 32, the last
        // row padded too.
        std::size_t const pitch = rowPitch != 0 ? rowPitch : width * PixelBytes(pixelFormat);
        bytes.assign(pitch * height, fill);
    }

    std::size_t Pitch() const
    {
        return format.rowPitch != 0 ? format.rowPitch : format.size.width * PixelBytes(format.format);
    }
    // y counts rows in memory; the row order is not applied.
    unsigned char* Pixel(std::uint32_t x, std::uint32_t y) { return bytes.data() + y * Pitch() + x * PixelBytes(format.format); }

    TrevSDK::Rendering::ImageDescription Writable()
    {
        TrevSDK::Rendering::ImageDescription d;
        static_cast<TrevSDK::Rendering::ImageFormatDescription&>(d) = format;
        d.data = bytes.data();
        return d;
    }
    TrevSDK::Rendering::ReadOnlyImageDescription ReadOnly() const { return {format, bytes.data()}; }

    void Randomize(std::uint32_t seed)
    {
        // A fixed seed repeats the same bytes on each run. Padding is filled as well.
        std::mt19937 generator(seed);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(generator());
    }
};

} // namespace TrevRenderingTest
