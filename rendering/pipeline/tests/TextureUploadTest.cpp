/*
 * Checks texture creation and upload against a factory that keeps its textures in ordinary memory,
 * so no graphics device is needed. A GradientSource makes pixels whose bytes tell their own
 * position, the upload writes them through Lock into MemoryTextures, and the tests read the stored
 * bytes to see which source pixel landed where. The factory can be told beforehand to refuse
 * formats or to report the other row order, and its unlock count shows whether the lock was
 * released. A source that throws at a chosen row serves for failure handling and for proving that
 * a source was not read.
 */
#include "rendering/pipeline/TextureUpload.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

// Textures in CPU memory, bottom row first as the OpenGL device stores them.
class MemoryTextures : public IImageResourceFactory
{
public:
    struct Texture
    {
        TextureResourceDescription description;
        std::vector<unsigned char> pixels;
    };
    std::vector<Texture> textures;
    // Formats that CreateTextureResource turns down with an absent id. Refusing R8G8B8A8 alone
    // forces the fallback to B8G8R8A8; refusing both makes creation fail.
    std::vector<PixelFormats> refused;
    int unlocks = 0;
    // Handed out by Lock: 1 for bottom row first, 0 for top row first. It is read at each Lock, so
    // it must be set before the upload, not before the creation.
    std::uint32_t rowOrder = 1;

    TextureCapabilities GetTextureCapabilities() const override { return {}; }
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override { return 4; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId) override { return {}; }
    ImageResourceId CreateTextureResource(TextureResourceDescription const& d) override
    {
        for (PixelFormats f : refused)
            if (f == d.format)
                return {};
        // The 0xAB fill (171) makes a byte the upload missed differ from the alpha of 255 that the
        // tests look for.
        textures.push_back(
            {d, std::vector<unsigned char>(std::size_t{d.size.width} * d.size.height * 4, 0xAB)});
        // The id's index is the position in the vector, which is how Lock finds the texture again.
        // Entries are not removed, even by DestroyImageResource, so an id keeps pointing at its
        // own texture.
        return ImageResourceId::Make(static_cast<std::uint32_t>(textures.size() - 1), 0, 1);
    }
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const&) override { return {}; }
    void DestroyImageResource(ImageResourceId) override {}
    ImageDescription Lock(ImageResourceId id) override
    {
        ImageDescription d;
        if (id.IsAbsent() || id.GetIndex() >= textures.size())
            return d;
        Texture& t = textures[id.GetIndex()];
        d.size = t.description.size;
        d.format = t.description.format;
        d.rowPitch = t.description.size.width * 4;
        d.rowOrder = rowOrder;
        d.data = t.pixels.data();
        return d;
    }
    void Unlock(ImageResourceId) override { ++unlocks; }
    bool ExtractImageData(ImageResourceId, ImageDescription) override { return false; }
    SamplerStateId CreateSamplerState(SamplerStateDescription const&) override { return {}; }
    void DestroySamplerState(SamplerStateId) override {}
    void SetLabel(ImageResourceId, char const*) override {}
};

// Pixel (x, y) = (x, y, x + y, 255) in bytes; throws at row `failAt`.
class GradientSource : public IPixelRgbaSource2d
{
public:
    GradientSource(std::uint32_t w, std::uint32_t h) : _size{w, h} {}
    // The default lies beyond the last row of any 32-bit height, so a source does not throw unless
    // a test sets this.
    std::uint32_t failAt = ~0u;
    Size GetSize() const override { return _size; }
    std::uint64_t ExtractLine(unsigned long row, PixelRGBA* out) override
    {
        if (row == failAt)
            throw std::runtime_error("source failed");
        // The casts keep the low byte only, so values repeat every 256 pixels: x = 300 is stored
        // as 44. Tests that check exact bytes stay within 256 by 256.
        for (std::uint32_t x = 0; x < _size.width; ++x)
            out[x] = PixelRGBA{static_cast<unsigned char>(x), static_cast<unsigned char>(row),
                               static_cast<unsigned char>(x + row), 255};
        return 0;
    }

private:
    Size _size;
};

TEST(TextureUploadTest, SameSizeCopiesRowsTopRowFirst)
{
    for (PixelFormats const format : {PixelFormats::R8G8B8A8, PixelFormats::B8G8R8A8})
    {
        MemoryTextures factory;
        // With the preferred format refused, the upload has to take the other one and swap red and
        // blue itself.
        if (format == PixelFormats::B8G8R8A8)
            factory.refused.push_back(PixelFormats::R8G8B8A8);
        GradientSource source(256, 256);
        ImageResourceId const id = LoadTextureFromSource(factory, source);
        ASSERT_FALSE(id.IsAbsent());
        ASSERT_EQ(factory.textures.size(), 1u);
        MemoryTextures::Texture const& t = factory.textures[0];
        EXPECT_EQ(t.description.format, format);
        EXPECT_EQ(factory.unlocks, 1);
        // Source row 10 is stored at 255 - 10 because the texture keeps its bottom row first.
        unsigned char const* p = t.pixels.data() + (std::size_t{255 - 10} * 256 + 7) * 4;
        // Pixel (7, 10) of the gradient is (7, 10, 17, 255). In B8G8R8A8 the red 7 moves to byte 2
        // and the blue 17 to byte 0, while green and alpha stay.
        bool const bgra = format == PixelFormats::B8G8R8A8;
        EXPECT_EQ(p[bgra ? 2 : 0], 7);
        EXPECT_EQ(p[1], 10);
        EXPECT_EQ(p[bgra ? 0 : 2], 17);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(TextureUploadTest, ATopDownTextureKeepsTheSourcesRowsInPlaceAndTheUsageAsked)
{
    MemoryTextures factory;
    factory.rowOrder = 0;
    ImageResourceId const id = CreateRgbaTexture(factory, Size{4, 3}, TextureResourceUsage::MipMapped);
    ASSERT_FALSE(id.IsAbsent());
    EXPECT_EQ(factory.textures[0].description.usage, TextureResourceUsage::MipMapped);
    GradientSource source(4, 3);
    UpdateTextureFromSource(factory, id, source);
    // Source row 0 stays the first row in memory, row 2 the last: pixel (1, y) = (1, y, 1 + y, 255).
    for (std::uint32_t y = 0; y < 3; ++y)
    {
        // Four pixels to a row and four bytes to a pixel: for y = 2 this is byte (2 * 4 + 1) * 4 =
        // 36, which holds (1, 2, 3, 255).
        unsigned char const* p = factory.textures[0].pixels.data() + (std::size_t{y} * 4 + 1) * 4;
        EXPECT_EQ(p[0], 1) << y;
        EXPECT_EQ(p[1], y) << y;
        EXPECT_EQ(p[2], 1 + y) << y;
    }
}

TEST(TextureUploadTest, LargeSourcesAreFittedAndResampled)
{
    struct Case
    {
        std::uint32_t w, h, fittedW, fittedH;
    };
    // Only the width shrinks in both cases; the height is kept, so the aspect ratio is not.
    for (Case const c : {Case{5000, 300, 4096, 300}, Case{2000, 100, 1600, 100}})
    {
        MemoryTextures factory;
        GradientSource source(c.w, c.h);
        ImageResourceId const id = LoadTextureFromSource(factory, source);
        ASSERT_FALSE(id.IsAbsent());
        EXPECT_EQ(factory.textures[0].description.size, (Size{c.fittedW, c.fittedH})) << c.w;
        // This is the alpha of the first pixel in memory, which is in the bottom row; it would
        // still be 0xAB had that row been left out.
        EXPECT_EQ(factory.textures[0].pixels[3], 255) << "every pixel written";
        EXPECT_EQ(factory.unlocks, 1);
    }
}

TEST(TextureUploadTest, NothingIsMadeOrWrittenWhenThereIsNothingToHold)
{
    MemoryTextures factory;
    GradientSource empty(0, 10);
    EXPECT_TRUE(LoadTextureFromSource(factory, empty).IsAbsent());
    EXPECT_TRUE(CreateRgbaTexture(factory, Size{10, 0}, TextureResourceUsage::Default).IsAbsent());
    EXPECT_TRUE(factory.textures.empty());

    factory.refused = {PixelFormats::R8G8B8A8, PixelFormats::B8G8R8A8};
    GradientSource source(4, 4);
    // Any read would throw at the first row and fail the test, so an absent id here also shows
    // that creation is tried before the source is touched.
    source.failAt = 0;
    EXPECT_TRUE(LoadTextureFromSource(factory, source).IsAbsent()) << "the source is not read";

    // The same throwing source is passed with an absent id: the update must return without reading
    // it and without an Unlock for a lock it did not get.
    UpdateTextureFromSource(factory, ImageResourceId{}, source);
    EXPECT_EQ(factory.unlocks, 0);
}

TEST(TextureUploadTest, SourceFailurePassesThroughAndUnlocks)
{
    MemoryTextures factory;
    ImageResourceId const id = CreateRgbaTexture(factory, Size{4, 4}, TextureResourceUsage::Default);
    GradientSource source(4, 4);
    // Rows 0 and 1 are delivered before the throw, so the failure happens in the middle of the
    // upload, while the texture is locked.
    source.failAt = 2;
    EXPECT_THROW(UpdateTextureFromSource(factory, id, source), std::runtime_error);
    EXPECT_EQ(factory.unlocks, 1);
}

} // namespace
} // namespace TrevSDK::Rendering
