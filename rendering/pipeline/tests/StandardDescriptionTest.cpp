/*
 * Runs the standard pipeline description for one frame on fakes and checks which draws and clears
 * come out, with which textures, blending and depth tests. Each test supplies the external
 * "$color_target", builds a FixedPipeline from the description, processes it into a recording
 * queue and translates image indices back into resource names. The number of peeling iterations
 * varies between tests, because it decides which of the ping and pong textures is read last. The
 * final test also looks at the description itself and at a frame with nothing to draw.
 */
#include "PipelineFakes.h"

#include "rendering/pipeline/FixedPipeline.h"
#include "rendering/pipeline/StandardDescriptions.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

using Testing::FakeFactory;
using Testing::NamedRenderable;
using Testing::RecordingQueue;

// Every draw of one frame of the standard pipeline: its shader and the textures its samplers bind, by
// the names of the pipeline's render textures.
std::vector<std::string> Frame(std::uint32_t iterations)
{
    // The factory, externals and debug configuration are declared before the pipeline that uses
    // them, so they are destroyed after it.
    FakeFactory factory;
    ExternalResourceDictionary externals;
    externals.Add("$color_target", factory.MakeImage({64, 48}, PixelFormats::B8G8R8A8));
    DebugConfiguration const debug{};
    auto const description = CreateStandardDescription(StandardPipelineOptions{iterations});
    FixedPipeline pipeline(*description, factory, externals, debug);
    // The recorded configurations know images only by index, so this map turns an index back into
    // the name used in the expected lists.
    std::map<std::uint32_t, std::string> names;
    for (char const* name : {"front_ping", "front_pong", "back", "depth_ping", "depth_pong"})
        names[pipeline.GetResources().FindRenderTexture(name)->index] = name;
    // Five entries mean five different images. If two names shared one, the map would be smaller
    // and a ping could not be told from a pong.
    EXPECT_EQ(names.size(), 5u);
    NamedRenderable opaque("opaque", "forward_rendering"), transparent("transparent", "dual_depth_peeling");
    // The transparent renderable comes first on purpose. The expected frame still starts with the
    // opaque draw, so the order follows the techniques and not this array.
    IRenderable* renderables[] = {&transparent, &opaque};
    RecordingQueue queue;
    pipeline.Process(queue, GpuContextConfiguration(), renderables, 2);
    std::vector<std::string> draws;
    std::map<StringId, std::string> shaders;
    for (char const* shader : {"forward_rendering", "dual_depth_clear", "dual_depth_initialization", "dual_depth_peel",
                               "dual_depth_blend_back", "dual_depth_final_blend"})
        shaders[StringId(shader)] = shader;
    for (GpuContextConfiguration const& c : queue.configurations)
    {
        // A shader missing from the map gives an empty name, so an unexpected draw shows up as a
        // mismatch and is not lost.
        std::string draw = shaders[c.shaderKey.name];
        // Textures are appended in the order of the sampler mappings, for example "dual_depth_peel
        // front_pong depth_pong". A draw without samplers is just its shader name.
        for (SamplerStateMapping const& sampler : c.pixelShaderMapping.samplers)
            draw += " " + names[sampler.image.index];
        draws.push_back(draw);
    }
    return draws;
}

TEST(StandardDescriptionTest, PassOrdersBindTheTexturesOfTheirIterations)
{
    std::vector<std::string> const start{"forward_rendering", "dual_depth_clear", "dual_depth_clear",
                                         "dual_depth_initialization"};
    // Even iterations, counted from 0, read the pong textures, and odd ones read the ping
    // textures. A peel never samples the pair it is writing to.
    std::vector<std::string> const ping{"dual_depth_clear", "dual_depth_peel front_pong depth_pong",
                                        "dual_depth_blend_back back"};
    std::vector<std::string> const pong{"dual_depth_clear", "dual_depth_peel front_ping depth_ping",
                                        "dual_depth_blend_back back"};
    for (std::uint32_t n : {0u, 1u, 3u, 4u})
    {
        std::vector<std::string> expected = start;
        // Three iterations append ping, pong, ping: 4 starting draws, 9 peeling draws and the
        // final blend make 14. The condition is repeated because begin and end must come from the
        // same vector.
        for (std::uint32_t i = 0; i < n; ++i)
            expected.insert(expected.end(), (i % 2 == 0 ? ping : pong).begin(), (i % 2 == 0 ? ping : pong).end());
        // The front layers are laid over from the accumulation the last peel wrote.
        expected.push_back(n % 2 == 1 ? "dual_depth_final_blend front_ping" : "dual_depth_final_blend front_pong");
        EXPECT_EQ(Frame(n), expected) << n << " iterations";
    }
}

TEST(StandardDescriptionTest, EachDrawBlendsAndTestsDepthItsOwnWay)
{
    FakeFactory factory;
    ExternalResourceDictionary externals;
    externals.Add("$color_target", factory.MakeImage({64, 48}, PixelFormats::B8G8R8A8));
    DebugConfiguration const debug{};
    // One iteration is enough for every shader in the table to be drawn at least once.
    auto const description = CreateStandardDescription(StandardPipelineOptions{1});
    FixedPipeline pipeline(*description, factory, externals, debug);
    NamedRenderable opaque("opaque", "forward_rendering"), transparent("transparent", "dual_depth_peeling");
    IRenderable* renderables[] = {&transparent, &opaque};
    RecordingQueue queue;
    pipeline.Process(queue, GpuContextConfiguration(), renderables, 2);
    // One blending value covers both colour and alpha, which are checked separately against it
    // below.
    struct Row
    {
        char const* shader;
        std::uint32_t blending;
        std::uint32_t depthFunction;
    };
    // Only the shaders whose blending the description chooses; the depth clears' blending is their
    // technique's.
    Row const rows[] = {
        {"forward_rendering", Opaque, LessEqual},          {"dual_depth_initialization", Maximum, LessEqual},
        {"dual_depth_peel", Maximum, LessEqual},           {"dual_depth_blend_back", AlphaOver, Always},
        {"dual_depth_final_blend", Premultiplied, Always},
    };
    for (Row const& row : rows)
    {
        // Adds the shader name to any failure message inside the loop, where the line alone would
        // not tell which row failed.
        SCOPED_TRACE(row.shader);
        // Takes the first draw with that shader; later draws of the same shader are not examined.
        auto const found = std::find_if(
            queue.configurations.begin(), queue.configurations.end(),
            [&](GpuContextConfiguration const& c) { return c.shaderKey.name == StringId(row.shader); });
        // Must stop the test on failure, because the end iterator cannot be dereferenced in the
        // checks that follow.
        ASSERT_NE(found, queue.configurations.end());
        EXPECT_EQ(found->dynamicState.colorBlending, row.blending);
        EXPECT_EQ(found->dynamicState.alphaBlending, row.blending);
        EXPECT_EQ(found->dynamicState.depthFunction, row.depthFunction);
    }
}

TEST(StandardDescriptionTest, ClearsAndTheOpaqueDepthTargetOfOneFrame)
{
    FakeFactory factory;
    ExternalResourceDictionary externals;
    externals.Add("$color_target", factory.MakeImage({64, 48}, PixelFormats::B8G8R8A8));
    DebugConfiguration const debug{};
    auto const description = CreateStandardDescription(StandardPipelineOptions{2});
    FixedPipeline pipeline(*description, factory, externals, debug);
    // The keys are complete call strings, such as "ClearColor 5 0 0 0 0" for image index 5. Only
    // clears of these three textures to all zeros match; clears of other images or to other
    // colours are filtered out below.
    std::map<std::string, std::string> names;
    for (char const* name : {"front_ping", "front_pong", "back"})
        names["ClearColor " + std::to_string(pipeline.GetResources().FindRenderTexture(name)->GetIndex()) +
              " 0 0 0 0"] = name;
    NamedRenderable opaque("opaque", "forward_rendering"), transparent("transparent", "dual_depth_peeling");
    IRenderable* renderables[] = {&transparent, &opaque};
    RecordingQueue queue;
    pipeline.Process(queue, GpuContextConfiguration(), renderables, 2);
    // The initialization clears all three colour textures; each peel its own front and the back.
    std::vector<std::string> clears;
    for (std::string const& call : queue.calls)
        if (names.count(call))
            clears.push_back(names[call]);
    // Seven clears for two iterations: three from the initialization, then front_ping and back for
    // the first peel, front_pong and back for the second.
    EXPECT_EQ(clears, (std::vector<std::string>{"front_ping", "front_pong", "back", "front_ping", "back",
                                                "front_pong", "back"}));
    // The opaque geometry is depth-tested against the shared depth target.
    auto const forward = std::find_if(
        queue.configurations.begin(), queue.configurations.end(),
        [](GpuContextConfiguration const& c) { return c.shaderKey.name == StringId("forward_rendering"); });
    ASSERT_NE(forward, queue.configurations.end());
    auto const depth = pipeline.GetResources().FindRenderTarget("depth_target");
    ASSERT_TRUE(depth.has_value());
    EXPECT_EQ(forward->depthStencilTarget.image, *depth);
}

TEST(StandardDescriptionTest, LevelsTechniquesAndResources)
{
    auto const description = CreateStandardDescription();
    EXPECT_EQ(description->name, "Pipeline");
    EXPECT_EQ(description->state.colorBlending, Opaque);
    EXPECT_EQ(description->state.depthPassFunction, LessEqual);
    EXPECT_EQ(description->resources.size(), 1u);
    ASSERT_EQ(description->techniques.size(), 3u);
    EXPECT_EQ(description->techniques[0]->name, "clear_color_depth");
    // This flag makes the depth clear run even in a frame without renderables, while the peeling
    // technique is skipped in that case.
    EXPECT_TRUE(description->techniques[0]->alwaysProcess);
    EXPECT_EQ(description->techniques[1]->name, "forward_rendering");
    EXPECT_EQ(description->techniques[2]->name, "dual_depth_peeling");
    EXPECT_FALSE(description->techniques[2]->alwaysProcess);
    EXPECT_EQ(description->techniques[2]->resources.size(), 6u);
    EXPECT_EQ(description->techniques[2]->state.depthWriting, false);
    EXPECT_EQ(description->techniques[2]->sequence.size(), 8u);
    // The iteration count changes the length of the sequence: 4 iterations give 10 entries,
    // against 8 with the default options.
    EXPECT_EQ(CreateStandardDescription(StandardPipelineOptions{4})->techniques[2]->sequence.size(), 10u);

    // Without renderables only the depth clear runs, into the target the render queue names.
    FakeFactory factory;
    ExternalResourceDictionary externals;
    ImageResourceId const target = factory.MakeImage({64, 48}, PixelFormats::B8G8R8A8);
    externals.Add("$color_target", target);
    DebugConfiguration const debug{};
    FixedPipeline pipeline(*description, factory, externals, debug);
    ImageResourceId const depth = *pipeline.GetResources().FindRenderTarget("depth_target");
    // The factory refuses nothing here, so the first depth format is taken at once.
    EXPECT_EQ(factory.GetResourceDescription(depth).format, PixelFormats::D32);
    // The depth target takes its size from the external colour target, so the two can be bound
    // together.
    EXPECT_EQ(factory.GetResourceDescription(depth).size, (Size{64, 48}));
    EXPECT_EQ(pipeline.GetResources().FindRenderTarget("resolved_depth"), depth) << "a one-sample depth is its own resolve";
    RecordingQueue queue;
    // A null array is passed along with a count of 0, so there is nothing to read from it.
    pipeline.Process(queue, GpuContextConfiguration(), nullptr, 0);
    // The comparison covers the whole call list, so it also proves that no colour clear,
    // configuration or draw was issued. The final 1 is the depth value, as shortened by
    // RecordingQueue::Number.
    EXPECT_EQ(queue.calls, (std::vector<std::string>{"ClearDepth " + std::to_string(target.GetIndex()) + " " +
                                                     std::to_string(depth.GetIndex()) + " 1"}));
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
