/*
 * Checks offscreen targets and the factory that makes scene objects against a fake graphics
 * context that records calls and counts live resources. The target tests follow an image from
 * creation, through drawing and an optional copy out of a multisampled image, to binding as a
 * texture. The factory test walks through one shared factory: its unit square, a layer that draws
 * a target with that square, wide lines, a static image, and finally disposal. Its steps build on
 * each other, so disposal has to stay last.
 */
#include "FakeGpuContext.h"

#include "rendering/primitivesimplementation/OffscreenRenderTarget.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/primitivesimplementation/WideLineGeometry.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeGpuContext;
using Testing::RecordingQueue;
using Testing::SceneFlags;

/// Records which image each draw went to.
class TargetQueue : public IRenderQueue
{
public:
    std::vector<std::uint32_t> targets;
    bool Validate() override { return true; }
    void Append(std::shared_ptr<IRenderable> const&, unsigned int) override {}
    void Append(std::shared_ptr<IRenderable> const&) override {}
    void SetContext(ViewContext const&) override {}
    void SetContext(ViewContext const&, unsigned int) override {}
    // Keeps only the image index, since the tests ask where a draw went and not what colour it was
    // cleared to.
    void RenderTo(ImageResourceId target, Common::Color const&) override { targets.push_back(target.GetIndex()); }
    void Clear() override {}
};

// Asking for 8 samples where the device allows 4 gives 4, and asking for 4 where it allows 1 gives
// none. The raw values 7 and 5 also give none, even on a device that allows 16.
TEST(OffscreenRenderTargetTest, SampleCountsFallBackToWhatTheDeviceMakes)
{
    struct Case
    {
        AntiAliasing asked;
        std::uint32_t deviceMaximum;
        AntiAliasing obtained;
    };
    for (auto const c : {Case{AntiAliasing::Samples8, 4, AntiAliasing::Samples4},
                         Case{AntiAliasing::Samples2, 16, AntiAliasing::Samples2},
                         Case{static_cast<AntiAliasing>(7), 16, AntiAliasing::None},
                         Case{AntiAliasing::None, 16, AntiAliasing::None},
                         Case{AntiAliasing::Samples4, 1, AntiAliasing::None},
                         Case{AntiAliasing::Samples8, 16, AntiAliasing::Samples8},
                         Case{static_cast<AntiAliasing>(5), 16, AntiAliasing::None}})
    {
        // A fresh context for each case keeps the image count and recorded attempts of one case
        // out of the next.
        auto context = std::make_shared<FakeGpuContext>();
        context->factory.maximumSamples = c.deviceMaximum;
        OffscreenRenderTarget target(context, {64, 32}, c.asked, {});
        EXPECT_EQ(target.GetAntiAliasing(), c.obtained) << static_cast<int>(c.asked);
        EXPECT_EQ(context->factory.textureAttempts.back().usage, static_cast<TextureResourceUsage>(3));
        TargetQueue queue;
        // Drops whatever construction recorded, so that the comparison below sees the calls made
        // by Draw alone.
        context->calls.clear();
        target.Draw(queue, Common::Color(0, 0, 0, 1));
        ASSERT_EQ(queue.targets.size(), 1u);
        if (c.obtained == AntiAliasing::None)
        {
            // Without multisampling the draw goes straight into the texture and no copy is needed.
            EXPECT_EQ(queue.targets[0], target.GetTexture().GetIndex());
            EXPECT_TRUE(context->calls.empty());
        }
        else
        {
            // With multisampling the draw goes to the multisample image, and a copy then brings
            // the result into the texture that gets sampled.
            EXPECT_EQ(queue.targets[0], target.GetMultisampleTarget().GetIndex());
            EXPECT_EQ(context->calls, (std::vector<std::string>{
                                          "Copy " + std::to_string(target.GetMultisampleTarget().GetIndex()) + " " +
                                          std::to_string(target.GetTexture().GetIndex())}));
        }
        // Only the images in use stay.
        EXPECT_EQ(context->factory.images.size(), c.obtained == AntiAliasing::None ? 1u : 2u);
    }
}

// The format is part of the image, so turning alpha on means making a new one. Texture ids fetched
// earlier become stale and must be fetched again.
TEST(OffscreenRenderTargetTest, AlphaChannelRemakesTheImagesOnce)
{
    auto context = std::make_shared<FakeGpuContext>();
    {
        OffscreenRenderTarget target(context, {8, 8}, AntiAliasing::None, {});
        EXPECT_EQ(context->factory.textureAttempts.back().format, PixelFormats::B8G8R8X8);
        ImageResourceId const first = target.GetTexture();
        target.SetAlphaChannel(true);
        target.SetAlphaChannel(true);
        // One attempt comes from construction and one from the first switch. The repeated call
        // finds nothing to change and adds none.
        EXPECT_EQ(context->factory.textureAttempts.size(), 2u);
        EXPECT_EQ(context->factory.textureAttempts.back().format, PixelFormats::B8G8R8A8);
        EXPECT_NE(target.GetTexture(), first);
        EXPECT_TRUE(target.HasAlphaChannel());
        target.ExtractImageData({});
        EXPECT_EQ(context->calls.back(), "Extract " + std::to_string(target.GetTexture().GetIndex()));
    }
    EXPECT_TRUE(context->factory.images.empty());
}

// A mapping has room for four samplers. A further request returns it unchanged instead of
// overwriting a slot or failing.
TEST(OffscreenRenderTargetTest, BindsItsTextureUnlessFourAreBound)
{
    auto context = std::make_shared<FakeGpuContext>();
    OffscreenRenderTarget target(context, {8, 8}, AntiAliasing::None, {});
    RecordingQueue queue;
    ShaderStageMapping mapping = target.AddCommands(queue, {}, StringId("T"), SamplerStateId::Make(3, 0));
    ASSERT_EQ(mapping.samplers.size, 1u);
    EXPECT_EQ(mapping.samplers.begin()->image, target.GetTexture());
    // One sampler is bound already, so three more rounds fill the four slots.
    for (int i = 0; i < 3; ++i)
        mapping = target.AddCommands(queue, mapping, StringId("T"), SamplerStateId::Make(3, 0));
    ShaderStageMapping const full = mapping;
    EXPECT_EQ(target.AddCommands(queue, full, StringId("U"), SamplerStateId::Make(3, 0)), full);
}

// The order of steps matters here: the square's id is used by the layer checks, and Dispose at the
// end takes the square away.
TEST(SceneDataFactoryTest, UnitSquareLayersAndDispose)
{
    auto context = std::make_shared<FakeGpuContext>();
    auto flags = std::make_shared<Testing::BitFlags>(SceneFlags());
    SceneDataFactory factory(context, flags, {});
    VertexBufferId const square = factory.GetUnitSquare();
    // Stops the test here if the square is absent, since its index is used as a lookup key below.
    ASSERT_FALSE(square.IsAbsent());
    VertexP expected[6];
    FillUnitSquare(expected, 0.0f);
    auto const& memory = context->factory.vertexMemory.at(square.index);
    // The size must match before the bytes are compared, or the comparison could read past the
    // stored memory.
    ASSERT_EQ(memory.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(memory.data(), expected, sizeof expected), 0);
    EXPECT_EQ(context->factory.vertexBuffersDynamic, (std::vector<bool>{false}));
    // The last vertex call must be the unmap, which shows that the square is not left mapped after
    // it has been filled.
    EXPECT_EQ(context->factory.vertexCalls.back(), "Unmap " + std::to_string(square.index));

    // A layer without a target draws nothing; with one it draws the square once, blended, no depth test.
    auto layer = factory.CreateOffscreenRenderTargetLayer();
    EXPECT_EQ(layer->GetTechnique(), StringId("forward_rendering"));
    RecordingQueue queue;
    GpuContextConfiguration given;
    // An arbitrary bit that the layer does not set itself. It shows that incoming flags survive,
    // both when nothing is drawn and when the layer adds its own.
    given.shaderKey.flags = 1u << 20;
    EXPECT_EQ(layer->AddCommands(queue, given).shaderKey.flags, given.shaderKey.flags);
    EXPECT_TRUE(queue.calls.empty());
    auto target = factory.CreateOffscreenRenderTarget({16, 16}, AntiAliasing::None);
    layer->SetRenderTarget(target);
    GpuContextConfiguration const c = layer->AddCommands(queue, given);
    // Six vertices from offset 0 are the whole square, and the id shows that the layer uses the
    // factory's buffer and not one of its own.
    EXPECT_EQ(queue.calls, (std::vector<std::string>{"SetConfiguration", "Draw " + std::to_string(square.index) + " 0 6"}));
    EXPECT_EQ(c.dynamicState.depthFunction, Always);
    EXPECT_FALSE(c.dynamicState.depthWriting);
    EXPECT_EQ(c.dynamicState.colorBlending, AlphaOver);
    EXPECT_EQ(c.shaderKey.flags,
              given.shaderKey.flags | SceneFlags().Bits({"USE_FRONT_AMBIENT_TEXTURE", "FULLSCREEN_QUAD"}));
    EXPECT_EQ(c.vertexDescription.Value(), GetVertexPDescription().Value());
    auto const& buffer = context->factory.Of(c.pixelShaderMapping.constantBuffers.begin()->buffer);
    // Guards the slices below, which read up to the last of the 76 floats.
    ASSERT_EQ(buffer.data.size(), 76u);
    EXPECT_EQ(std::vector<float>(buffer.data.begin() + 4, buffer.data.begin() + 8), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(buffer.data.begin() + 72, buffer.data.end()), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(context->factory.samplerStates.back().addressMode, 2u);
    EXPECT_EQ(context->factory.samplerStates.back().filter, 0u);
    std::size_t const buffers = context->factory.buffers.size();
    // The returned pointer is dropped at once, so the layer is gone before the buffers are counted
    // again.
    factory.CreateOffscreenRenderTargetLayer().reset();
    EXPECT_EQ(context->factory.buffers.size(), buffers) << "a layer's end destroys its constant buffer";

    // The least a line source can offer: it announces up to two vertices and delivers none, which
    // is enough to check that the width is passed on.
    struct Lines : IVertexSource
    {
        VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
        MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
        std::uint64_t GetVertexCountUpperBound() const override { return 2; }
        void PrepareForExtraction() override {}
        std::uint64_t ExtractVertices(void*, unsigned long) override { return 0; }
    } source;
    // The cast is unchecked, so it relies on the factory returning exactly this geometry type.
    auto const wide = std::static_pointer_cast<StaticWideLineGeometry>(factory.CreateStaticWideLineGeometry(source, 3.5f, true));
    EXPECT_EQ(wide->GetWidth(), 3.5f);

    // A static image is loaded when it is made.
    struct OnePixel : IPixelRgbaSource2d
    {
        Size GetSize() const override { return {1, 1}; }
        // The source is one pixel wide, so writing out[0] fills the whole line.
        std::uint64_t ExtractLine(unsigned long, PixelRGBA* out) override
        {
            out[0] = PixelRGBA{1, 2, 3, 4};
            return 0;
        }
    } pixel;
    auto const image = factory.CreateStaticImage2d(pixel);
    EXPECT_EQ(image->AddCommands(queue, {}, StringId("s"), SamplerStateId::Make(1, 0)).samplers.size, 1u);

    // Counted while the first factory still holds its square. A second factory on the same context
    // adds one of its own and takes only that one away.
    int const before = context->factory.liveVertexBuffers;
    {
        SceneDataFactory other(context, flags, {});
        EXPECT_EQ(context->factory.liveVertexBuffers, before + 1);
    }
    EXPECT_EQ(context->factory.liveVertexBuffers, before) << "the factory's end destroys its unit square";

    factory.Dispose();
    EXPECT_TRUE(factory.GetUnitSquare().IsAbsent());
    // Read after the first Dispose, so that the second can be shown to release nothing more.
    // Calling it twice is allowed.
    int const live = context->factory.liveVertexBuffers;
    factory.Dispose();
    EXPECT_EQ(context->factory.liveVertexBuffers, live);
}

} // namespace
} // namespace TrevSDK::Rendering
