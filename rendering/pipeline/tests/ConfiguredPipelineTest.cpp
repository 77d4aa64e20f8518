/*
 * Checks the life of a configured pipeline: when it is built, when it is rebuilt and what it
 * releases. Tests create it from a description, give values to the names in that description
 * through Set, process a frame and look at what reached the recording queue. The fake factory
 * counts live device objects, which shows whether a frame built anything and whether destruction
 * left anything behind.
 */
#include "PipelineFakes.h"

#include "rendering/pipeline/ConfiguredPipeline.h"
#include "rendering/pipeline/StandardDescriptions.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

using Testing::FakeFactory;
using Testing::RecordingQueue;

// One technique that clears "$color_target" with the colour named "background".
std::unique_ptr<PipelineDescription> ClearingDescription()
{
    auto description = std::make_unique<PipelineDescription>();
    ITechniqueDescription* technique = description->AppendTechnique("clear", true);
    IPassDescription* pass = technique->AddPass("clear");
    TargetDescription target;
    target.text = "$color_target";
    ColorDescription colour;
    colour.text = "background";
    pass->AppendClear(target, colour);
    // AddPass alone leaves the pass out of the sequence. The address of the single pointer serves
    // as an array of one entry.
    technique->SetPipeline(&pass, 1);
    return description;
}

class ConfiguredPipelineTest : public ::testing::Test
{
protected:
    // Tests hold their pipelines as locals, which end before this member does, so a pipeline can
    // still release its objects through the factory.
    FakeFactory _factory;
    DebugConfiguration const _debug{};
    RecordingQueue _queue;

    // Processes one frame without renderables and returns the last call, or an empty text if there
    // was none. Earlier calls of the same frame are not visible in the result.
    std::string Frame(IPipeline& pipeline)
    {
        _queue.calls.clear();
        pipeline.Process(_queue, nullptr, 0);
        return _queue.calls.empty() ? "" : _queue.calls.back();
    }
};

TEST_F(ConfiguredPipelineTest, WithoutADescriptionNothingIsIssued)
{
    ConfiguredPipeline pipeline(_factory, _debug);
    EXPECT_EQ(Frame(pipeline), "");
    // Having nothing to build counts as built.
    EXPECT_TRUE(pipeline.IsBuilt());
    EXPECT_NE(Create(*ClearingDescription(), _factory, _debug), nullptr);
}

TEST_F(ConfiguredPipelineTest, LaterNamesReplaceEarlierOnesAtTheNextBuild)
{
    auto pipeline = Create(*ClearingDescription(), _factory, _debug);
    ImageResourceId const a = _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8);
    ImageResourceId const b = _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8);
    std::string const intoA = "ClearColor " + std::to_string(a.GetIndex());
    std::string const intoB = "ClearColor " + std::to_string(b.GetIndex());
    pipeline->Set("background", Common::Color(0, 0, 1, 1));
    // Both names have to be known before the first frame, which does the first build.
    pipeline->Set("$color_target", a);
    EXPECT_EQ(Frame(*pipeline), intoA + " 0 0 1 1");
    // A colour is read at the next build only; an image forces one, and then the new colour is used too.
    pipeline->Set("background", Common::Color(1, 0, 0, 1));
    EXPECT_EQ(Frame(*pipeline), intoA + " 0 0 1 1");
    pipeline->Set("$color_target", b);
    EXPECT_EQ(Frame(*pipeline), intoB + " 1 0 0 1");
    auto& configured = dynamic_cast<ConfiguredPipeline&>(*pipeline);
    configured.Clear();
    // With its names gone, the target becomes an absent handle, whose index prints as 268435455,
    // and the colour becomes 1 0 1 1, the fall-back for a name that is not found.
    EXPECT_EQ(Frame(*pipeline), "ClearColor 268435455 1 0 1 1") << "nothing named after Clear";
}

TEST_F(ConfiguredPipelineTest, ANewDescriptionIsBuiltAtTheNextProcess)
{
    auto pipeline = Create(*ClearingDescription(), _factory, _debug);
    ImageResourceId const a = _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8);
    pipeline->Set("background", Common::Color(0, 0, 1, 1));
    pipeline->Set("$color_target", a);
    EXPECT_EQ(Frame(*pipeline), "ClearColor " + std::to_string(a.GetIndex()) + " 0 0 1 1");
    // The built pipeline goes with the old description: an empty one issues nothing.
    dynamic_cast<ConfiguredPipeline&>(*pipeline).Set(PipelineDescription());
    EXPECT_EQ(Frame(*pipeline), "");
}

TEST_F(ConfiguredPipelineTest, TheStartingConfigurationChangesWithoutARebuild)
{
    auto const description = CreateStandardDescription();
    auto pipeline = Create(*description, _factory, _debug);
    pipeline->Set("$color_target", _factory.MakeImage({8, 8}, PixelFormats::B8G8R8A8));
    Testing::NamedRenderable opaque("opaque", "forward_rendering");
    IRenderable* list[] = {&opaque};
    pipeline->Process(_queue, list, 1);
    // Counted after the first Process, which builds the pipeline. Equal numbers after the second
    // one prove that the new starting configuration created no images and did not even try to.
    std::size_t const images = _factory.images.size();
    std::size_t const attempts = _factory.attempts.size() + _factory.textureAttempts.size();
    GpuContextConfiguration start;
    start.viewPort = ViewPort::CreateAbsoluteViewPort(0, 0, 4, 4);
    pipeline->SetDefaultPipelineConfiguration(start);
    pipeline->Process(_queue, list, 1);
    EXPECT_EQ(_factory.images.size(), images);
    EXPECT_EQ(_factory.attempts.size() + _factory.textureAttempts.size(), attempts);
    // The new viewport still has to reach the draw, otherwise unchanged counts would only show
    // that the setting was ignored.
    EXPECT_EQ(opaque.drawn.back().viewPort, start.viewPort);
    // Destroying the pipeline must give back whatever the build made. The one image left is the
    // target that the test itself created and named.
    pipeline.reset();
    EXPECT_EQ(_factory.images.size(), 1u) << "only the named target is left";
    EXPECT_EQ(_factory.liveSamplerStates, 0);
    EXPECT_EQ(_factory.liveVertexBuffers, 0);
    EXPECT_EQ(_factory.liveDebugInfos, 0);
}

TEST_F(ConfiguredPipelineTest, OtherDescriptionKindsGiveNoPipeline)
{
    // Implements the same interface on the same bases but is not a PipelineDescription, so Create
    // has to tell the kinds apart by type and return null.
    class OtherDescription : public PipelineStageDescription<ResourceAreaDescription<IPipelineDescription>>
    {
    public:
        OtherDescription() : PipelineStageDescription("other") {}
        ITechniqueDescription* AppendTechnique(std::string const&) override { return nullptr; }
        ITechniqueDescription* AppendTechnique(std::string const&, bool) override { return nullptr; }
    } other;
    EXPECT_EQ(Create(other, _factory, _debug), nullptr);
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
