/*
 * Copies an image into another one that may differ in pixel format and row order, and hands over
 * to Resample when the sizes differ. Two nested WithPixel calls turn the runtime formats into
 * types, so ConvertRow picks its copying method at compile time for each pair. A description that
 * cannot be walked leaves the target untouched, and the caller gets no report of it.
 */
#include "rendering/utilities/ImageConversion.h"

#include "PixelLayout.h"

#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

// One row from the source structure into the target structure. Alpha is copied between formats that
// carry it, 255 into one that does and dropped otherwise; a B8G8R8X8 target keeps its fourth bytes.
template <typename Source, typename Target>
void ConvertRow(unsigned char const* source, unsigned char* target, std::uint32_t width)
{
    auto const* in = reinterpret_cast<Source const*>(source);
    auto* out = reinterpret_cast<Target*>(target);
    // B8G8R8X8 to itself is kept out of the block copy, which would overwrite the target's fourth
    // bytes; it takes the channel loop at the end.
    if constexpr (std::is_same_v<Source, Target> && !std::is_same_v<Target, PixelBGRX>)
    {
        std::memmove(out, in, static_cast<std::size_t>(width) * sizeof(Target));
    }
    else if constexpr (sizeof(Source) == 4 && sizeof(Target) == 4 && detail::kHasAlpha<Source> &&
                       detail::kHasAlpha<Target>)
    {
        // B8G8R8A8 and R8G8B8A8: red and blue swap places, green and alpha stay.
        for (std::uint32_t x = 0; x < width; ++x)
        {
            std::uint32_t v;
            std::memcpy(&v, in + x, 4);
            // The same swap serves both directions: 0x11223344 keeps 0x11003300, gains 0x22 and
            // 0x440000, and becomes 0x11443322.
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(out + x, &v, 4);
        }
    }
    else
    {
        // Channels are matched by member name, so the differing byte orders need no further
        // handling.
        for (std::uint32_t x = 0; x < width; ++x)
        {
            out[x].r = in[x].r;
            out[x].g = in[x].g;
            out[x].b = in[x].b;
            if constexpr (detail::kHasAlpha<Target>)
            {
                if constexpr (detail::kHasAlpha<Source>)
                    out[x].a = in[x].a;
                else
                    out[x].a = 255;
            }
        }
    }
}

} // namespace

void Convert(ReadOnlyImageDescription source, ImageDescription target)
{
    if (!(source.size == target.size))
    {
        Resample(source, target);
        return;
    }
    if (!detail::IsWalkable(source, source.data) || !detail::IsWalkable(target, target.data))
        return;
    // With opposite row orders the rows are mirrored: for height 3, rows 0, 1, 2 go to 2, 1, 0.
    bool const sameOrder = source.rowOrder == target.rowOrder;
    std::size_t const sourcePitch = detail::RowPitch(source);
    std::size_t const targetPitch = detail::RowPitch(target);
    auto const* in = static_cast<unsigned char const*>(source.data);
    auto* out = static_cast<unsigned char*>(target.data);
    std::uint32_t const height = source.size.height;
    std::uint32_t const width = source.size.width;
    detail::WithPixel(source.format, [&](auto s) {
        detail::WithPixel(target.format, [&](auto t) {
            for (std::uint32_t y = 0; y < height; ++y)
                ConvertRow<decltype(s), decltype(t)>(in + y * sourcePitch,
                                                     out + detail::MatchingRow(y, height, sameOrder) * targetPitch,
                                                     width);
        });
    });
}

} // namespace TrevSDK::Rendering
