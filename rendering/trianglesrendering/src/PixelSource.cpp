#include "rendering/trianglesrendering/PixelSource.h"

#include "common/imagebitmap/ImageBitmap.h"

#include <cstdint>

namespace TrevSDK::Rendering
{
namespace
{
class PixelSource final : public IPixelRgbaSource2d
{
public:
    explicit PixelSource(Common::ImageBitmap const& bitmap) : _bitmap(&bitmap) {}

    Size GetSize() const override
    {
        Size size;
        size.width = static_cast<std::uint32_t>(_bitmap->GetWidth());
        size.height = static_cast<std::uint32_t>(_bitmap->GetHeight());
        return size;
    }

    std::uint64_t ExtractLine(unsigned long row, PixelRGBA* out) override
    {
        std::uint64_t const width = _bitmap->GetWidth();
        if (width == 0)
            return 0;
        std::uint64_t const* pixels = _bitmap->GetPixels() + row * width;
        for (std::uint64_t i = 0; i < width; ++i)
        {
            std::uint64_t const p = pixels[i];
            out[i].r = static_cast<unsigned char>(p >> 16);
            out[i].g = static_cast<unsigned char>(p >> 8);
            out[i].b = static_cast<unsigned char>(p);
            out[i].a = static_cast<unsigned char>(p >> 24);
        }
        return width;
    }

private:
    Common::ImageBitmap const* _bitmap;
};
} // namespace

std::shared_ptr<IPixelRgbaSource2d> MakePixelSource(Common::ImageBitmap const& bitmap)
{
    return std::make_shared<PixelSource>(bitmap);
}

} // namespace TrevSDK::Rendering
