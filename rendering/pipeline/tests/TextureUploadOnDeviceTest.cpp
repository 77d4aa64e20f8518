// Texture upload on the OpenGL 2 device (Mesa's llvmpipe in CI), checked against Pillow's pixels.

#include "BytesSource.h"
#include "OnDeviceTest.h"
#include "PillowPicture.h"
#include "ReadRgba.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/TextureUpload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using TrevOgl2Test::BytesSource;

class TextureUploadOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
};

// Pillow writes a PNG of seeded random RGBA pixels and its own decoded bytes; the PNG, decoded here and
// uploaded, reads back as Pillow's bytes, top row first.
TEST_F(TextureUploadOnDeviceTest, PillowPngReadsBackAsPillowsPixels)
{
    if (!TrevOgl2Test::HavePillow())
        GTEST_SKIP() << "python3 with Pillow is not installed";
    TrevOgl2Test::PillowPicture picture;
    ASSERT_NO_FATAL_FAILURE(TrevOgl2Test::MakePillowPicture(R"(random.seed(83)
w, h = 37, 23
im = Image.frombytes('RGBA', (w, h), bytes(random.randrange(256) for _ in range(w * h * 4)))
)",
                                                            picture));
    auto const& [decoded, width, height, pillow] = picture;
    ASSERT_EQ(width, 37u);
    ASSERT_EQ(height, 23u);
    ASSERT_EQ(pillow.size(), decoded.size());

    BytesSource source(decoded, Size{width, height});
    ImageResourceId const texture = LoadTextureFromSource(*_device, source);
    ASSERT_FALSE(texture.IsAbsent());
    std::vector<unsigned char> read;
    // the texture's top row at the lowest address
    ASSERT_TRUE(TrevOgl2Test::ReadRgba(*_device, texture, Size{width, height}, read, 0));
    EXPECT_EQ(std::string(read.begin(), read.end()), pillow);
    _device->DestroyImageResource(texture);
}

TEST_F(TextureUploadOnDeviceTest, LargeSourcesAreFittedToTheDevice)
{
    struct Case { Size source, texture; };
    for (Case const& c : {Case{{2000, 100}, {1600, 100}}, Case{{5000, 300}, {4096, 300}}})
    {
        BytesSource source(std::vector<unsigned char>(std::size_t{c.source.width} * c.source.height * 4, 7), c.source);
        ImageResourceId const texture = LoadTextureFromSource(*_device, source);
        ASSERT_FALSE(texture.IsAbsent());
        EXPECT_EQ(_device->GetResourceDescription(texture).size, c.texture);
        // Every texel of a uniform source is that value after resampling.
        std::vector<unsigned char> read;
        ASSERT_TRUE(TrevOgl2Test::ReadRgba(*_device, texture, c.texture, read, 0));
        EXPECT_EQ(std::count(read.begin(), read.end(), 7), static_cast<long>(read.size()));
        _device->DestroyImageResource(texture);
    }
}

} // namespace
} // namespace TrevSDK::Rendering
