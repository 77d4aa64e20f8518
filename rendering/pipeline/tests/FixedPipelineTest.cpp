/*
 * Builds pipeline descriptions in memory, constructs a FixedPipeline from them over a fake
 * factory, and checks what a recording queue was told to do. The fixture owns the description,
 * external images, debug settings, factory and queue, which a test fills in before it builds a
 * pipeline. Drawing tests mostly go through a helper that builds, processes and returns the
 * recorded calls. Tests about names, debug infos or release build the pipeline themselves, because
 * they look at the factory's counts and labels while the pipeline lives or after it has gone.
 */
#include "PipelineFakes.h"

#include "rendering/pipeline/FixedPipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

using Testing::FakeFactory;
using Testing::NamedRenderable;
using Testing::RecordingQueue;

// Only the text is set, so the target is found by name when a pipeline is built or run; a name
// that matches nothing is allowed and used on purpose below.
TargetDescription Named(char const* name)
{
    TargetDescription target;
    target.text = name;
    return target;
}

// The text is handed over unparsed. The first test shows both outcomes: "0 0.5 1" becomes 0 0.5 1
// with alpha 1, and unreadable text becomes 1 0 1 1.
ColorDescription Colour(char const* text)
{
    ColorDescription colour;
    colour.text = text;
    return colour;
}

class FixedPipelineTest : public ::testing::Test
{
protected:
    // Pipelines are locals of the helper or of a test body, so they are destroyed before this
    // factory, which counts what they release.
    FakeFactory _factory;
    ExternalResourceDictionary _externals;
    DebugConfiguration _debug;
    PipelineDescription _description;
    RecordingQueue _queue;

    // Each call builds a fresh pipeline from the description as it stands, so techniques, passes
    // and externals must be complete beforehand. The pipeline is gone when this returns; what
    // remains is the returned copy of the calls and the configurations kept in the queue. Only the
    // calls are cleared here.
    std::vector<std::string> Run(std::vector<IRenderable*> renderables)
    {
        FixedPipeline pipeline(_description, _factory, _externals, _debug);
        _queue.calls.clear();
        pipeline.Process(_queue, GpuContextConfiguration(), renderables.data(),
                         static_cast<unsigned int>(renderables.size()));
        return _queue.calls;
    }
};

// The technique appended with true runs although nothing is passed in, while "other" stays silent;
// had it run, a second SetConfiguration and Draw would follow. The geometry stage adds no call
// either, since there is no renderable to draw.
TEST_F(FixedPipelineTest, WithoutRenderablesOnlyAlwaysProcessedTechniquesRun)
{
    _externals.Add("target", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    ITechniqueDescription* always = _description.AppendTechnique("always", true);
    IPassDescription* pass = always->AddPass("clear");
    pass->AppendClear(Named("target"), Colour("0 0.5 1"));
    // Neither the target nor the colour can be resolved. The clear is still issued, with the
    // fallback index and colour seen in the second expected entry, rather than being skipped.
    pass->AppendClear(Named("missing"), Colour("no such colour"));
    pass->AppendDrawQuad("quad");
    pass->AppendDrawGeometry("geometry");
    // A pass order is a pointer and a count, so the address of a single pass pointer serves as an
    // array of one.
    always->SetPipeline(&pass, 1);
    ITechniqueDescription* other = _description.AppendTechnique("other");
    IPassDescription* otherPass = other->AddPass("p");
    otherPass->AppendDrawQuad("quad");
    other->SetPipeline(&otherPass, 1);
    auto const calls = Run({});
    std::uint32_t const target = _externals.FindImage("target")->GetIndex();
    std::vector<std::string> const expected{"ClearColor " + std::to_string(target) + " 0 0.5 1 1",
                                            "ClearColor 268435455 1 0 1 1", "SetConfiguration",
                                            "Draw 500 0 6"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(_queue.configurations.at(0).shaderKey.name, StringId("quad"));
    EXPECT_EQ(_queue.configurations.at(0).vertexDescription, GetVertexPDescription());
}

// Two techniques share the name "t" and differ only in their shader, so the shader key that
// reaches a renderable tells which of them drew it.
TEST_F(FixedPipelineTest, RenderablesGoToTheFirstTechniqueOfTheirNameInKeyOrder)
{
    for (char const* shader : {"first", "second"})
    {
        ITechniqueDescription* technique = _description.AppendTechnique("t");
        IPassDescription* pass = technique->AddPass("p");
        pass->AppendDrawGeometry(shader);
        technique->SetPipeline(&pass, 1);
    }
    // The number is the sort key. The largest unsigned value is included because a signed 32-bit
    // comparison would read it as -1 and put "max" first instead of last. "lost" asks for a
    // technique that does not exist and must be passed over without a draw.
    NamedRenderable five("5", "t", 5), one("1", "t", 1), three("3", "t", 3), last("max", "t", 4294967295u),
        lost("lost", "elsewhere");
    // The input is deliberately unsorted: 5, max, 1, lost, 3 has to come out as 1, 3, 5, max.
    auto const calls = Run({&five, &last, &one, &lost, &three});
    std::vector<std::string> draws;
    // Keeps only the calls that start with "DrawDynamic"; that word and the space after it are 12
    // characters, so substr(12) leaves the renderable's label.
    for (std::string const& c : calls)
        if (c.rfind("DrawDynamic", 0) == 0)
            draws.push_back(c.substr(12));
    EXPECT_EQ(draws, (std::vector<std::string>{"1", "3", "5", "max"}));
    EXPECT_EQ(one.drawn.at(0).shaderKey.name, StringId("first")) << "the first technique of the name draws";
    EXPECT_TRUE(lost.drawn.empty());
}

// State is set at four levels: culling on the pipeline, depth writing on a technique, fill mode
// and three targets on a pass, two more targets on a draw. The first and last configurations then
// show how far each level reaches.
TEST_F(FixedPipelineTest, TechniqueStagesLastForTheFrameAndPassStagesForTheirPass)
{
    _externals.Add("a", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    _externals.Add("b", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    _description.SetCulling(CullBack);
    ITechniqueDescription* first = _description.AppendTechnique("first", true);
    first->SetDepthWriting(false);
    IPassDescription* pass = first->AddPass("p");
    pass->SetFillMode(Wireframe);
    pass->SetRenderTarget(StringId("color"), Named("a"));
    pass->SetRenderTarget(StringId("x1"), Named("a"));
    pass->SetRenderTarget(StringId("x2"), Named("a"));
    IPipelineStageDescription* draw = pass->AppendDrawQuad("quad");
    // The pass already binds three targets, so "normal" takes the fourth and last place and
    // "dropped", the fifth, is left out without an error.
    draw->SetRenderTarget(StringId("normal"), Named("b"));
    draw->SetRenderTarget(StringId("dropped"), Named("b"));
    // The same pass three times in the order.
    IPassDescription* order[] = {pass, pass, pass};
    // Three entries give three quad draws, hence configurations 0 to 2; the second technique's
    // single draw is configuration 3, which makes the four asserted below.
    first->SetPipeline(order, 3);
    ITechniqueDescription* second = _description.AppendTechnique("second", true);
    IPassDescription* secondPass = second->AddPass("q");
    secondPass->AppendDrawQuad("quad");
    second->SetPipeline(&secondPass, 1);
    Run({});
    // Asserted, not just expected, because the code below indexes up to element 3.
    ASSERT_EQ(_queue.configurations.size(), 4u);
    GpuContextConfiguration const& inPass = _queue.configurations[0];
    EXPECT_EQ(inPass.dynamicState.culling, CullBack);
    EXPECT_FALSE(inPass.dynamicState.depthWriting);
    EXPECT_EQ(inPass.dynamicState.fillMode, Wireframe);
    ASSERT_EQ(inPass.renderTargets.size, 4u);
    EXPECT_EQ(inPass.renderTargets.items[0].name, StringId("color"));
    EXPECT_EQ(inPass.renderTargets.items[3].name, StringId("normal"));
    // The second technique sets no state of its own, so anything other than a default here was
    // carried over from the pipeline or from the first technique.
    GpuContextConfiguration const& later = _queue.configurations[3];
    EXPECT_FALSE(later.dynamicState.depthWriting) << "the first technique's stage stays in force";
    EXPECT_EQ(later.dynamicState.fillMode, Solid) << "the pass stage does not outlive its pass";
    EXPECT_EQ(later.renderTargets.size, 0u);
}

// The expected list is short because most of what is described must vanish: both resolves of the
// first technique and the whole of the technique without passes leave no call.
TEST_F(FixedPipelineTest, ResolvesOfOneImageAreDroppedAndForeignPassOrderEntriesRunTheFirstPass)
{
    _externals.Add("a", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    ITechniqueDescription* first = _description.AppendTechnique("first", true);
    IPassDescription* pass = first->AddPass("p");
    pass->AppendResolve(Named("a"), Named("a"));
    // Two different unknown names count as the same image, since neither is found, so this resolve
    // is dropped like the one from "a" to "a".
    pass->AppendResolve(Named("missing"), Named("also missing"));
    pass->AppendClear(Named("a"), Named("a"), 0.5f);
    ITechniqueDescription* second = _description.AppendTechnique("second", true);
    IPassDescription* own = second->AddPass("own");
    own->AppendDrawQuad("quad");
    IPassDescription* foreign[] = {pass, own};
    // The order {pass, own} therefore runs "own" twice, which accounts for the two
    // SetConfiguration and Draw pairs expected at the end.
    second->SetPipeline(foreign, 2); // the first technique's pass stands for the second's first pass
    IPassDescription* empty[] = {own};
    ITechniqueDescription* withoutPasses = _description.AppendTechnique("without passes", true);
    // The entry is again foreign, but here there is no first pass to fall back on, so the
    // technique must run nothing and must not fail.
    withoutPasses->SetPipeline(empty, 1);
    // Set last on purpose or not, this does not move the technique: ClearDepth is still expected
    // first, as techniques run in the order they were appended.
    first->SetPipeline(&pass, 1);
    std::uint32_t const a = _externals.FindImage("a")->GetIndex();
    EXPECT_EQ(Run({}), (std::vector<std::string>{
                           "ClearDepth " + std::to_string(a) + " " + std::to_string(a) + " 0.5",
                           "SetConfiguration", "Draw 500 0 6", "SetConfiguration", "Draw 500 0 6"}));
}

// The counterpart to the dropped resolves above: with two distinct images exactly one copy is
// recorded, source index first and destination second.
TEST_F(FixedPipelineTest, AResolveBetweenTwoImagesCopiesOneIntoTheOther)
{
    _externals.Add("multi", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8, 4));
    _externals.Add("single", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    ITechniqueDescription* technique = _description.AppendTechnique("t", true);
    IPassDescription* pass = technique->AddPass("p");
    pass->AppendResolve(Named("multi"), Named("single"));
    technique->SetPipeline(&pass, 1);
    EXPECT_EQ(Run({}),
              (std::vector<std::string>{"Copy " + std::to_string(_externals.FindImage("multi")->GetIndex()) +
                                        " " + std::to_string(_externals.FindImage("single")->GetIndex())}));
}

// When a constructor throws, the object's own destructor does not run, so whatever FixedPipeline
// had made by then has to be released on the way out. The counts of the fake factory show whether
// that happened.
TEST_F(FixedPipelineTest, AFailureWhileBuildingReleasesWhatWasBuilt)
{
    // A factory whose n-th debug info fails: the second while the passes are made, the third at the
    // technique's, after both passes' infos.
    class FailingFactory : public FakeFactory
    {
    public:
        // The number of infos that succeed before the failure: with 1 the second creation throws,
        // with 2 the third.
        std::size_t failAt = 0;
        DebugInfoId CreateDebugInfo(DebugInfo const& info) override
        {
            // Throws before the base class is reached, so the failed attempt leaves neither a
            // label nor a live info behind.
            if (debugLabels.size() == failAt)
                throw std::runtime_error("no more debug infos");
            return FakeFactory::CreateDebugInfo(info);
        }
    };
    ITechniqueDescription* technique = _description.AppendTechnique("t");
    // Gives the pipeline an image of its own, so that the check for an empty image list has
    // something to prove.
    technique->AddRenderTexture("texture", {PixelFormats::R8G8B8A8, nullptr, ""}, {Size{4, 4}, nullptr, ""});
    IPassDescription* passes[] = {technique->AddPass("p"), technique->AddPass("q")};
    technique->SetPipeline(passes, 2);
    // Level 1 is needed for the technique to get an info at all; at level 0 only the two passes
    // would, and the third creation would never come.
    _debug.level = 1;
    for (std::size_t failAt : {1u, 2u})
    {
        SCOPED_TRACE(failAt);
        // A new factory for each case, so labels and live counts start from zero.
        FailingFactory factory;
        factory.failAt = failAt;
        EXPECT_THROW(FixedPipeline(_description, factory, _externals, _debug), std::runtime_error);
        // Labels stay after an info is released, so their number is the count of infos ever made.
        // It confirms that building stopped at the intended point.
        EXPECT_EQ(factory.debugLabels.size(), failAt);
        EXPECT_EQ(factory.liveDebugInfos, 0);
        EXPECT_TRUE(factory.images.empty());
        EXPECT_EQ(factory.liveVertexBuffers, 0);
    }
}

// One sampler goes to each shader of the same draw. Each mapping must hold just its own entry, so
// a sampler bound to both shaders or to the wrong one shows up in the sizes or images.
TEST_F(FixedPipelineTest, StageSamplersOfBothShadersAreBound)
{
    _externals.Add("heights", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    _externals.Add("colours", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8));
    ITechniqueDescription* technique = _description.AppendTechnique("t", true);
    IPassDescription* pass = technique->AddPass("p");
    IPipelineStageDescription* draw = pass->AppendDrawQuad("quad");
    TextureDescription heights;
    heights.text = "heights";
    TextureDescription colours;
    colours.text = "colours";
    // Two names are in play: "Heights" is the sampler name in the shader, while the text "heights"
    // names the external image. The configuration must keep the first and resolve the second.
    draw->SetVertexShaderSampler(StringId("Heights"), heights, SamplerStateValueDescription{});
    draw->SetPixelShaderSampler(StringId("Colours"), colours, SamplerStateValueDescription{});
    technique->SetPipeline(&pass, 1);
    Run({});
    ASSERT_EQ(_queue.configurations.size(), 1u);
    GpuContextConfiguration const& c = _queue.configurations[0];
    ASSERT_EQ(c.vertexShaderMapping.samplers.size, 1u);
    EXPECT_EQ(c.vertexShaderMapping.samplers.items[0].name, StringId("Heights"));
    EXPECT_EQ(c.vertexShaderMapping.samplers.items[0].image, *_externals.FindImage("heights"));
    ASSERT_EQ(c.pixelShaderMapping.samplers.size, 1u);
    EXPECT_EQ(c.pixelShaderMapping.samplers.items[0].image, *_externals.FindImage("colours"));
}

// Nothing is processed here, so the labels must be in place once the constructor returns. The
// lookup by image index uses at(), which throws if the image was never labelled.
TEST_F(FixedPipelineTest, ResourcesMadeByThePipelineAreLabelledWithTheirNames)
{
    _externals.Add("multi", _factory.MakeImage({4, 4}, PixelFormats::B8G8R8A8, 4));
    ITechniqueDescription* technique = _description.AppendTechnique("t", true);
    technique->AddRenderTexture("texture", {PixelFormats::R8G8B8A8, nullptr, ""}, {Size{4, 4}, nullptr, ""});
    technique->AddResolvedRenderTarget("single", Named("multi"));
    IPassDescription* pass = technique->AddPass("p");
    technique->SetPipeline(&pass, 1);
    FixedPipeline pipeline(_description, _factory, _externals, _debug);
    EXPECT_EQ(_factory.imageLabels.at(pipeline.GetResources().FindRenderTexture("texture")->index),
              "texture");
    EXPECT_EQ(_factory.imageLabels.at(pipeline.GetResources().FindRenderTarget("single")->index), "single");
}

// Covers two independent settings: the level decides which debug infos are created, the events
// flag decides whether Begin and End are recorded. The last case has infos but no events.
TEST_F(FixedPipelineTest, DebugEventsBracketWhatHasADebugInfo)
{
    ITechniqueDescription* technique = _description.AppendTechnique("t");
    IPassDescription* pass = technique->AddPass("p");
    technique->SetPipeline(&pass, 1);
    // Needed because the technique is not an always-processed one; its pass runs only when a
    // renderable asks for "t".
    NamedRenderable renderable("r", "t");
    struct Case
    {
        std::uint32_t level;
        bool events;
        std::vector<std::string> calls;
        // Infos expected to be alive while the pipeline exists; after the inner scope closes the
        // count must be back at 0.
        int infos;
    };
    Case const cases[] = {
        {0, true, {"Begin", "End"}, 1},                 // pass infos exist, technique infos do not
        {1, true, {"Begin", "Begin", "End", "End"}, 2}, // both
        {1, false, {}, 2},                              // infos, but no events
    };
    for (Case const& c : cases)
    {
        _debug.level = c.level;
        _debug.debugEvents = c.events;
        {
            FixedPipeline pipeline(_description, _factory, _externals, _debug);
            EXPECT_EQ(_factory.liveDebugInfos, c.infos);
            _queue.calls.clear();
            IRenderable* list[] = {&renderable};
            pipeline.Process(_queue, GpuContextConfiguration(), list, 1);
            std::vector<std::string> events;
            for (std::string const& call : _queue.calls)
                if (call.rfind("Begin", 0) == 0 || call == "End")
                    events.push_back(call.substr(0, call.find(' ')));
            EXPECT_EQ(events, c.calls) << c.level << " " << c.events;
        }
        EXPECT_EQ(_factory.liveDebugInfos, 0);
    }
    // A technique without renderables keeps its bracket when debugging is on.
    _debug.level = 1;
    _debug.debugEvents = true;
    // Two calls, not four: the technique's Begin and End remain, but its pass does not run and so
    // adds no pair of its own.
    EXPECT_EQ(Run({}).size(), 2u);
}

// At level 0 only the passes get infos. At level 1 the passes get theirs first, then the
// technique, then the passes once more, which makes five labels for three objects.
TEST_F(FixedPipelineTest, DebugInfosAreLabelledWithTheirTechniqueAndPassNames)
{
    ITechniqueDescription* technique = _description.AppendTechnique("opaque");
    IPassDescription* passes[] = {technique->AddPass("first"), technique->AddPass("second")};
    technique->SetPipeline(passes, 2);
    {
        // Scoped so that its two infos are released before the second pipeline is built; otherwise
        // the live count at the end would be 5.
        FixedPipeline pipeline(_description, _factory, _externals, _debug);
        EXPECT_EQ(_factory.debugLabels, (std::vector<std::string>{"first", "second"}));
    }
    // The recorded labels and colours outlive the pipeline that caused them, so they must be
    // emptied or the indices below would be shifted by two.
    _factory.debugLabels.clear();
    _factory.debugColors.clear();
    _debug.level = 1;
    FixedPipeline pipeline(_description, _factory, _externals, _debug);
    EXPECT_EQ(_factory.debugLabels,
              (std::vector<std::string>{"first", "second", "opaque", "first", "second"}));
    // Techniques are magenta, passes violet.
    Common::Color const magenta(1, 0, 1, 1), violet(0.5f, 0, 1, 1);
    ASSERT_EQ(_factory.debugColors.size(), 5u);
    EXPECT_TRUE(_factory.debugColors[2] == magenta);
    EXPECT_TRUE(_factory.debugColors[3] == violet);
    EXPECT_TRUE(_factory.debugColors[4] == violet);
    EXPECT_EQ(_factory.liveDebugInfos, 3) << "the passes' first infos were replaced";
}

// Resources are counted while the pipeline lives and again after its scope ends, when images,
// vertex buffers and debug infos must all be back at none.
TEST_F(FixedPipelineTest, DestructionReleasesEverythingTheBuildingMade)
{
    ITechniqueDescription* technique = _description.AppendTechnique("t");
    technique->AddRenderTexture("texture", {PixelFormats::R8G8B8A8, nullptr, ""}, {Size{4, 4}, nullptr, ""});
    technique->AddPass("p");
    SamplerStateValueDescription nearest;
    nearest.text = "render_target_sampling";
    // Set on the pipeline as a whole, yet naming a texture that belongs to a technique. That
    // texture does not exist yet when this level is resolved, so no sampler state is created for
    // it.
    _description.SetPixelShaderSampler(StringId("s"), {nullptr, "texture"}, nearest);
    {
        FixedPipeline pipeline(_description, _factory, _externals, _debug);
        EXPECT_EQ(_factory.images.size(), 1u);
        EXPECT_EQ(_factory.liveSamplerStates, 0) << "a pipeline-level name finds no later resource";
    }
    EXPECT_TRUE(_factory.images.empty());
    EXPECT_EQ(_factory.liveVertexBuffers, 0);
    EXPECT_EQ(_factory.liveDebugInfos, 0);
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
