/*
 * Tests when Image2d and StaticImage2d create, bind and release their textures. AddCommands takes
 * a shader stage mapping and returns it with one more sampler binding; Image2d uploads on the
 * first such call after a source is set, while StaticImage2d uploads in SetSource. The fake
 * factory keeps the attempted, live and destroyed textures, which lets the tests tell a reused
 * texture from a new one. In streaming mode the texture comes from the queue, on each draw.
 */
#include "PipelineFakes.h"

#include "rendering/primitivesimplementation/Image2d.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeFactory;
using Testing::RecordingQueue;

class Pixels : public IPixelRgbaSource2d
{
public:
    Size GetSize() const override { return {2, 2}; }
    std::uint64_t ExtractLine(unsigned long, PixelRGBA* out) override
    {
        // Writes two pixels, the width GetSize reports, so the caller's line must have room for
        // both.
        out[0] = out[1] = PixelRGBA{1, 2, 3, 4};
        return 0;
    }
};

// A queue whose dynamic textures are numbered from 9000.
class DynamicQueue : public RecordingQueue
{
public:
    ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const&) override
    {
        // The number grows with each call, so the textures of two draws can be told apart.
        return ImageResourceId::Make(9000 + updates++, 0, 1);
    }
    std::uint32_t updates = 0;
};

class ImageTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeFactory> _factory = std::make_shared<FakeFactory>();
    DebugConfiguration const _debug{};
    DynamicQueue _queue;
    // An arbitrary id, looked for again in the binding that AddCommands returns.
    SamplerStateId const _state = SamplerStateId::Make(3, 0);
};

TEST_F(ImageTest, LazyImagesUploadAtTheFirstDrawAndKeepTheirTexture)
{
    Image2d image(_factory, _debug);
    image.SetSource(nullptr);
    EXPECT_EQ(image.AddCommands(_queue, {}, StringId("s"), _state).samplers.size, 0u)
        << "no source binds nothing";
    image.SetSource(std::make_shared<Pixels>());
    EXPECT_TRUE(_factory->textureAttempts.empty()) << "SetSource uploads nothing";
    ShaderStageMapping const first = image.AddCommands(_queue, {}, StringId("s"), _state);
    ASSERT_EQ(first.samplers.size, 1u);
    EXPECT_EQ(first.samplers.items[0].name, StringId("s"));
    EXPECT_EQ(first.samplers.items[0].image, image.GetTexture());
    EXPECT_EQ(first.samplers.items[0].samplerState, _state);
    EXPECT_EQ(image.AddCommands(_queue, {}, StringId("s"), _state).samplers.items[0].image,
              image.GetTexture());
    EXPECT_EQ(_factory->textureAttempts.size(), 1u);
    // Forgetting the source destroys the texture.
    image.SetSource(nullptr);
    EXPECT_TRUE(image.GetTexture().IsAbsent());
    EXPECT_TRUE(_factory->images.empty());
    EXPECT_EQ(image.GetSource(), nullptr);
}

TEST_F(ImageTest, TheSameStreamingModeKeepsTheTextureAndInvalidatingUploadsAgain)
{
    Image2d image(_factory, _debug);
    image.SetSource(std::make_shared<Pixels>());
    image.AddCommands(_queue, {}, StringId("s"), _state);
    // Copied before Invalidate, since GetTexture is absent afterwards and the destroyed index
    // could no longer be compared.
    ImageResourceId const uploaded = image.GetTexture();
    ASSERT_FALSE(uploaded.IsAbsent());
    image.SetStreaming(false);
    EXPECT_EQ(image.GetTexture(), uploaded) << "not streaming already: nothing happens";
    EXPECT_TRUE(_factory->destroyedImages.empty());
    image.AddCommands(_queue, {}, StringId("s"), _state);
    EXPECT_EQ(_factory->textureAttempts.size(), 1u);

    image.Invalidate();
    EXPECT_TRUE(image.GetTexture().IsAbsent());
    // The old texture is destroyed by Invalidate itself and not by the next draw.
    EXPECT_EQ(_factory->destroyedImages, (std::vector<std::uint32_t>{uploaded.GetIndex()}));
    image.AddCommands(_queue, {}, StringId("s"), _state);
    EXPECT_EQ(_factory->textureAttempts.size(), 2u) << "the next draw uploads again";
    EXPECT_FALSE(image.GetTexture().IsAbsent());
}

TEST_F(ImageTest, StreamingImagesTakeAFreshQueueTextureOnEveryDraw)
{
    Image2d image(_factory, _debug);
    image.SetSource(std::make_shared<Pixels>());
    image.AddCommands(_queue, {}, StringId("s"), _state);
    image.SetStreaming(true);
    EXPECT_TRUE(_factory->images.empty()) << "streaming drops the own texture";
    // The two draws get 9000 and 9001: a streaming image does not hold on to the texture of the
    // draw before.
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(image.AddCommands(_queue, {}, StringId("s"), _state).samplers.items[0].image.GetIndex(),
                  9000 + i);
    // The single attempt is the upload made before streaming began; streaming draws do not go
    // through the factory.
    EXPECT_EQ(_factory->textureAttempts.size(), 1u);
    EXPECT_TRUE(image.GetTexture().IsAbsent());
}

TEST_F(ImageTest, AFifthBindingIsDroppedAndAFailedUploadIsRetried)
{
    // Four bindings fill the mapping, so adding a fifth must return it unchanged.
    ShaderStageMapping full;
    for (int i = 0; i < 4; ++i)
        full.samplers.push_back({StringId("s" + std::to_string(i)), ImageResourceId::Make(i, 0, 1), _state});
    StaticImage2d still(_factory, _debug);
    Pixels pixels;
    still.SetSource(pixels);
    EXPECT_EQ(still.AddCommands(_queue, full, StringId("fifth"), _state), full);

    // With both formats refused no upload can succeed, and each draw tries the two again: two
    // draws add 2 x 2 = 4 attempts.
    _factory->refusedFormats = {PixelFormats::R8G8B8A8, PixelFormats::B8G8R8A8};
    Image2d image(_factory, _debug);
    image.SetSource(std::make_shared<Pixels>());
    // Read after SetSource, which attempts nothing here; it leaves out the attempt made earlier
    // for the static image.
    std::size_t const before = _factory->textureAttempts.size();
    // After a failed upload Image2d still adds the binding, with an absent image; StaticImage2d,
    // checked last, adds none.
    EXPECT_TRUE(image.AddCommands(_queue, {}, StringId("s"), _state).samplers.items[0].image.IsAbsent());
    image.AddCommands(_queue, {}, StringId("s"), _state);
    EXPECT_EQ(_factory->textureAttempts.size(), before + 4) << "two formats tried on each draw";
    StaticImage2d failed(_factory, _debug);
    failed.SetSource(pixels);
    EXPECT_EQ(failed.AddCommands(_queue, {}, StringId("s"), _state).samplers.size, 0u);
}

TEST_F(ImageTest, DestructionReleasesTheTextures)
{
    {
        Image2d image(_factory, _debug);
        image.SetSource(std::make_shared<Pixels>());
        image.AddCommands(_queue, {}, StringId("s"), _state);
        StaticImage2d still(_factory, _debug);
        Pixels pixels;
        still.SetSource(pixels);
        // The second upload replaces the first, so the two images together own two textures and
        // not three.
        still.SetSource(pixels);
        EXPECT_EQ(_factory->images.size(), 2u);
    }
    EXPECT_TRUE(_factory->images.empty());
}

} // namespace
} // namespace TrevSDK::Rendering
