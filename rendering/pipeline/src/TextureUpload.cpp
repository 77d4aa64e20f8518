/*
 * Creates RGBA textures and fills them from a pixel source. The requested size is first fitted to
 * the device's limits, so a texture may differ in size from its source; the upload then converts
 * the whole image at once instead of going row by row. An absent id is the sign of failure, and a
 * zero side gives one without asking the device for a texture.
 */
#include "rendering/pipeline/TextureUpload.h"

#include "rendering/utilities/ImageConversion.h"
#include "rendering/utilities/ImageDescription.h"
#include "rendering/utilities/TextureSize.h"

#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

bool HasZeroSide(Size const& size) { return size.width == 0 || size.height == 0; }

Size Fit(IImageResourceFactory const& factory, Size size)
{
    TextureCapabilities const caps = factory.GetTextureCapabilities();
    return AdjustSize(size, caps.maximumSize, caps.maximumAspectRatio, caps.requiresPowerOfTwo);
}

} // namespace

ImageResourceId CreateRgbaTexture(IImageResourceFactory& factory, Size size, TextureResourceUsage usage)
{
    if (HasZeroSide(size))
        return {};
    Size const fitted = Fit(factory, size);
    // R8G8B8A8 is preferred and B8G8R8A8 is the fallback. The caller is not told which was taken,
    // so the upload relies on the locked description when it converts pixels.
    for (PixelFormats const format : {PixelFormats::R8G8B8A8, PixelFormats::B8G8R8A8})
    {
        TextureResourceDescription description;
        description.size = fitted;
        description.format = format;
        description.usage = usage;
        ImageResourceId const id = factory.CreateTextureResource(description);
        if (!id.IsAbsent())
            return id;
    }
    return {};
}

void UpdateTextureFromSource(IImageResourceFactory& factory, ImageResourceId texture, IPixelRgbaSource2d& source)
{
    ImageDescription const locked = factory.Lock(texture);
    // Nothing was locked, so there is nothing to unlock.
    if (locked.data == nullptr)
        return;
    Size const size = source.GetSize();
    try
    {
        // Packed rows (pitch 0) go the whole-image way, which knows the packed pitch of every format.
        if (locked.size == size && locked.rowPitch != 0)
        {
            std::vector<PixelRGBA> row(size.width, PixelRGBA{0, 0, 0, 0});
            std::uint32_t const pitch = locked.rowPitch;
            for (std::uint32_t y = 0; y < size.height; ++y)
            {
                source.ExtractLine(y, row.data());
                // A non-zero rowOrder stores the last row first: with height 4, source row 0 goes
                // to stored row 3. The line description then uses rowOrder 0, since the flip is
                // already in the offset.
                std::uint32_t const stored = locked.rowOrder == 0 ? y : size.height - 1 - y;
                ImageDescription line = locked;
                line.size = Size{size.width, 1};
                line.rowOrder = 0;
                line.data = static_cast<unsigned char*>(locked.data) + std::size_t{stored} * pitch;
                Convert(CreateImageDescription(static_cast<PixelRGBA const*>(row.data()), Size{size.width, 1}), line);
            }
        }
        else
        {
            // The product is formed in std::size_t because two 32-bit sides can exceed 32 bits:
            // 70000 by 70000 is 4.9 billion pixels.
            std::vector<PixelRGBA> pixels(std::size_t{size.width} * size.height, PixelRGBA{0, 0, 0, 0});
            for (std::uint32_t y = 0; y < size.height; ++y)
                source.ExtractLine(y, pixels.data() + std::size_t{y} * size.width);
            Convert(CreateImageDescription(static_cast<PixelRGBA const*>(pixels.data()), size), locked);
        }
    }
    catch (...)
    {
        // The texture is handed back locked memory either way, so the device can free it.
        factory.Unlock(texture);
        throw;
    }
    factory.Unlock(texture);
}

ImageResourceId LoadTextureFromSource(IImageResourceFactory& factory, IPixelRgbaSource2d& source)
{
    Size const size = source.GetSize();
    if (HasZeroSide(size))
        return {};
    ImageResourceId const texture = CreateRgbaTexture(factory, Fit(factory, size), TextureResourceUsage::Default);
    if (!texture.IsAbsent())
        UpdateTextureFromSource(factory, texture, source);
    return texture;
}

} // namespace TrevSDK::Rendering
