/*
 * Describes pixel memory as an image and compares two images channel by channel. A description
 * holds only a pointer to the pixels, so it must not be used after they are gone. Plain pixel
 * arrays are given row order 1 and bitmaps row order 0, and comparison pairs the rows accordingly.
 * IsEqual and IsVerySimilar share Compare, which checks both images and then selects a CompareRows
 * for their two formats.
 */
#include "rendering/utilities/ImageDescription.h"

#include "PixelLayout.h"

#include <cstdlib>

namespace TrevSDK::Rendering
{
namespace
{

// One template serves the writable and the read-only description, so that const pixels end up only
// in the read-only kind.
template <typename Description, typename Pointer>
Description Describe(Pointer pixels, Size const& size, PixelFormats format, std::uint32_t rowOrder)
{
    Description description;
    description.size = size;
    description.format = format;
    // Rows are taken as tightly packed: five B8G8R8 pixels give a pitch of 15, with no rounding up
    // to a multiple of four.
    description.rowPitch = size.width * detail::BytesPerPixel(format);
    description.rowOrder = rowOrder;
    description.data = pixels;
    return description;
}

// Compares every picture row of two walkable images of equal sizes, channel by channel, with the
// given tolerance per channel.
template <typename First, typename Second>
bool CompareRows(ReadOnlyImageDescription const& first, ReadOnlyImageDescription const& second, int tolerance)
{
    bool const sameOrder = first.rowOrder == second.rowOrder;
    std::size_t const firstPitch = detail::RowPitch(first);
    std::size_t const secondPitch = detail::RowPitch(second);
    auto const* firstBytes = static_cast<unsigned char const*>(first.data);
    auto const* secondBytes = static_cast<unsigned char const*>(second.data);
    // The bytes are promoted to int before subtracting, so 0 - 255 is -255 and not a wrapped
    // value.
    auto const differs = [tolerance](unsigned char a, unsigned char b) { return std::abs(a - b) > tolerance; };
    for (std::uint32_t y = 0; y < first.size.height; ++y)
    {
        auto const* a = reinterpret_cast<First const*>(firstBytes + y * firstPitch);
        // With opposite row orders and height 4, row 0 is compared with row 3.
        auto const* b = reinterpret_cast<Second const*>(
            secondBytes + detail::MatchingRow(y, first.size.height, sameOrder) * secondPitch);
        for (std::uint32_t x = 0; x < first.size.width; ++x)
        {
            if (differs(a[x].r, b[x].r) || differs(a[x].g, b[x].g) || differs(a[x].b, b[x].b))
                return false;
            // Alpha counts only if both formats carry it, so an R8G8B8A8 image can equal a B8G8R8
            // one whatever its alpha. The fourth byte of B8G8R8X8 is not compared.
            if constexpr (detail::kHasAlpha<First> && detail::kHasAlpha<Second>)
                if (differs(a[x].a, b[x].a))
                    return false;
        }
    }
    return true;
}

bool Compare(ReadOnlyImageDescription const& first, ReadOnlyImageDescription const& second, int tolerance)
{
    // An image that cannot be walked is unequal even to itself. Two empty images of the same size
    // and of supported formats are equal, even with null data.
    if (!detail::IsWalkable(first, first.data) || !detail::IsWalkable(second, second.data))
        return false;
    if (!(first.size == second.size))
        return false;
    // The lambda arguments serve only to carry the pixel types into CompareRows.
    return detail::WithPixel(first.format, [&](auto a) {
        return detail::WithPixel(second.format, [&](auto b) {
            return CompareRows<decltype(a), decltype(b)>(first, second, tolerance);
        });
    });
}

} // namespace

ImageDescription CreateImageDescription(PixelRGBA* pixels, Size const& size)
{
    return Describe<ImageDescription>(pixels, size, PixelFormats::R8G8B8A8, 1);
}

ReadOnlyImageDescription CreateImageDescription(PixelRGBA const* pixels, Size const& size)
{
    return Describe<ReadOnlyImageDescription>(pixels, size, PixelFormats::R8G8B8A8, 1);
}

ImageDescription CreateImageDescription(PixelBGR* pixels, Size const& size)
{
    return Describe<ImageDescription>(pixels, size, PixelFormats::B8G8R8, 1);
}

ReadOnlyImageDescription CreateImageDescription(PixelBGR const* pixels, Size const& size)
{
    return Describe<ReadOnlyImageDescription>(pixels, size, PixelFormats::B8G8R8, 1);
}

ImageDescription CreateImageDescription(Bitmap& bitmap)
{
    // Row order 0 here against 1 for plain arrays means that comparing a bitmap with an array
    // flips one of them vertically.
    return Describe<ImageDescription>(bitmap.GetPixels(), bitmap.GetSize(), PixelFormats::R8G8B8A8, 0);
}

ReadOnlyImageDescription CreateImageDescription(Bitmap const& bitmap)
{
    return Describe<ReadOnlyImageDescription>(bitmap.GetPixels(), bitmap.GetSize(), PixelFormats::R8G8B8A8, 0);
}

bool IsEqual(ReadOnlyImageDescription first, ReadOnlyImageDescription second)
{
    return Compare(first, second, 0);
}

// Each channel may be off by one: 100 matches 101 but not 102.
bool IsVerySimilar(ReadOnlyImageDescription first, ReadOnlyImageDescription second)
{
    return Compare(first, second, 1);
}

} // namespace TrevSDK::Rendering
