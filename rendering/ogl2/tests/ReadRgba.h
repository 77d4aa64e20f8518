#pragma once

// Reads an image of the device, a GPU context or anything else that hands out image data by id, back as
// RGBA bytes for the tests to check.

#include "rendering/utilities/Id.h"
#include "rendering/utilities/ImageDescription.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TrevOgl2Test
{

/// Fills `pixels` (resized to fit; one element a byte or a whole RGBA pixel) with `image` of `size`,
/// bottom row first when `rowOrder` is 1 and top row first when it is 0; returns what `images` reported.
template <class Images, class Pixel>
bool ReadRgba(Images& images, TrevSDK::Rendering::ImageResourceId image, TrevSDK::Rendering::Size size,
              std::vector<Pixel>& pixels, std::uint32_t rowOrder = 1)
{
    static_assert(sizeof(Pixel) == 1 || sizeof(Pixel) == 4, "a byte or an RGBA pixel per element");
    pixels.assign(std::size_t{size.width} * size.height * (4 / sizeof(Pixel)), Pixel{});
    TrevSDK::Rendering::ImageDescription out;
    out.size = size;
    out.format = TrevSDK::Rendering::PixelFormats::R8G8B8A8;
    out.rowOrder = rowOrder;
    out.data = pixels.data();
    return images.ExtractImageData(image, out);
}

} // namespace TrevOgl2Test
