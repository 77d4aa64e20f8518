/*
 * Drives a GPU context against a recording device and checks which device calls each new
 * configuration causes. The fixture shares one recorder and one shader source object with the
 * context, so a test sets a configuration and then reads the recorder's call list, the created
 * device configurations and the applied resources. The cases tell apart three costs: an unchanged
 * configuration, a change of resources that needs a single SetConfiguration call, and the full
 * path through program, reflection and device configuration. Recorded calls pile up within a test,
 * so the list is cleared right before a step whose exact calls matter.
 */
#include "GpuContext.h"
#include "RecordingGpu.h"

#include "rendering/pipeline/Pipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeShaderSources;
using Testing::RecordingGpu;

// GoogleTest builds a new fixture object for each test, so programs and device configurations
// cached in one test cannot change the call counts of the next.
class GpuContextTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so the recorder and the sources must stay
    // above the context that is created from them. The concrete type is kept here because the
    // tests read its records.
    std::shared_ptr<RecordingGpu> _gpu = std::make_shared<RecordingGpu>();
    std::shared_ptr<FakeShaderSources> _sources = std::make_shared<FakeShaderSources>();
    std::shared_ptr<IGpuContext> _context = Pipeline::CreateGpuContext(_gpu, _sources);
    // The indices 40, 41, 50 and 60 differ from each other and from the ids made inside the tests,
    // so a handle that lands in the wrong slot shows up in a comparison.
    ImageResourceId const _color = ImageResourceId::Make(40, 0, 2);
    ImageResourceId const _other = ImageResourceId::Make(41, 0, 2);
    ConstantBufferId const _buffer = ConstantBufferId::Make(50, 0);
    SamplerStateId const _sampler = SamplerStateId::Make(60, 0);

    // The names set here must match those in Draw(), because bindings find their slot by name. The
    // slots 1 and 2 are deliberately not the position in the mapping, which is 0 for both, so
    // binding by position would fail.
    void SetUp() override
    {
        // Pixel stage: buffer "Mesh" in slot 1, sampler "FrontTexture" in slot 2.
        _gpu->defaultReflection.pixelStage.constantBuffers[1].name = StringId("Mesh");
        _gpu->defaultReflection.pixelStage.samplers[2] = StringId("FrontTexture");
        // Draw() maps nothing to this name; tests that need a vertex stage binding add a buffer
        // for it themselves.
        _gpu->defaultReflection.vertexStage.constantBuffers[0].name = StringId("RenderQueue");
    }

    // Builds the baseline that the tests vary. It returns a new value on each call, so a test can
    // change its copy without touching another one.
    GpuContextConfiguration Draw() const
    {
        GpuContextConfiguration c;
        c.vertexDescription = GetVertexPNDescription();
        c.shaderKey = {StringId("forward_rendering"), 3};
        c.renderTargets.push_back({StringId("color"), _color, 2});
        c.pixelShaderMapping.constantBuffers.push_back({StringId("Mesh"), _buffer});
        c.pixelShaderMapping.samplers.push_back(
            {StringId("FrontTexture"), ImageResourceId::Make(42, 0, 1), _sampler});
        return c;
    }
};

TEST_F(GpuContextTest, FirstDrawTakesTheFullPathAndRepeatsCostNothing)
{
    // The configuration stays const, which proves that the second SetConfiguration below gets
    // exactly the same value as the first.
    GpuContextConfiguration const c = Draw();
    _context->SetConfiguration(c);
    // Comparing the whole list fixes the order as well as the number of calls: the program and its
    // reflection come before the device configuration, which comes before applying it. The 3
    // equals the flags in the shader key of Draw().
    EXPECT_EQ(_gpu->calls, (std::vector<std::string>{"CreateShader 3", "GetShaderReflectionInfo",
                                                     "CreateConfiguration", "SetConfiguration"}));
    ASSERT_EQ(_gpu->applied.size(), 1u);
    GpuResourceConfiguration const& r = _gpu->applied[0].second;
    // "Mesh" is item 0 of the mapping but is reflected in slot 1, so the buffer has to appear in
    // slot 1 while slot 0 stays absent.
    EXPECT_EQ(r.pixelStage.constantBuffers[1], _buffer);
    EXPECT_TRUE(r.pixelStage.constantBuffers[0].IsAbsent());
    EXPECT_EQ(r.pixelStage.textures[2].samplerState, _sampler);
    EXPECT_EQ(r.renderTargets.colorTargets[0], _color);
    EXPECT_TRUE(r.renderTargets.colorTargets[1].IsAbsent());
    ASSERT_EQ(_gpu->createdConfigurations.size(), 1u);
    EXPECT_FALSE(_gpu->createdConfigurations[0].depthTargetBound);

    _gpu->calls.clear();
    _context->SetConfiguration(c);
    EXPECT_TRUE(_gpu->calls.empty());
    // Leftovers beyond the used items never cause device work.
    GpuContextConfiguration leftovers = c;
    // Writing to items directly leaves size at 1, so index 3 lies outside the used range. A
    // comparison of the whole array would see a change here and cause device calls.
    leftovers.renderTargets.items[3] = {StringId("junk"), _other, 9};
    leftovers.vertexShaderMapping.constantBuffers.items[7] = {StringId("junk"), _buffer};
    _context->SetConfiguration(leftovers);
    EXPECT_TRUE(_gpu->calls.empty());
}

// Applies one change after another to the same configuration and expects a single SetConfiguration
// call for each, with the device configuration id of the very first draw.
TEST_F(GpuContextTest, ResourceOnlyChangesSkipTheDeviceConfiguration)
{
    GpuContextConfiguration c = Draw();
    _context->SetConfiguration(c);
    struct Case
    {
        char const* what;
        // A plain function pointer is enough because none of the lambdas captures; the replacement
        // image is passed in as the second argument instead.
        void (*change)(GpuContextConfiguration&, ImageResourceId);
    };
    Case const cases[] = {
        {"view port", [](GpuContextConfiguration& x,
                         ImageResourceId) { x.viewPort = ViewPort::CreateAbsoluteViewPort(0, 0, 8, 8); }},
        {"texture image", [](GpuContextConfiguration& x,
                             ImageResourceId) { x.pixelShaderMapping.samplers.items[0].image.index = 77; }},
        {"colour target image",
         [](GpuContextConfiguration& x, ImageResourceId o) { x.renderTargets.items[0].image = o; }},
    };
    for (Case const& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Changes add up in c: the third case still carries the viewport and the texture image of
        // the first two. The checks after the loop rely on this when they expect both the new
        // target and the new viewport.
        k.change(c, _other);
        _gpu->calls.clear();
        _context->SetConfiguration(c);
        EXPECT_EQ(_gpu->calls, std::vector<std::string>{"SetConfiguration"});
        // Each applied entry pairs a device configuration id with the resources, so equal first
        // parts mean that the id was reused.
        EXPECT_EQ(_gpu->applied.back().first, _gpu->applied.front().first);
    }
    EXPECT_EQ(_gpu->applied.back().second.renderTargets.colorTargets[0], _other);
    EXPECT_EQ(_gpu->applied.back().second.viewPort, ViewPort::CreateAbsoluteViewPort(0, 0, 8, 8));
}

TEST_F(GpuContextTest, DeviceConfigurationsAndProgramsAreCached)
{
    GpuContextConfiguration a = Draw();
    _context->SetConfiguration(a);
    GpuContextConfiguration b = a;
    // Only the format differs from a, with the same image and name, and that alone has to yield a
    // second device configuration.
    b.renderTargets.items[0].format = 4;
    _context->SetConfiguration(b);
    EXPECT_EQ(_gpu->Count("CreateConfiguration"), 2);
    EXPECT_EQ(_gpu->createdConfigurations.size(), 2u);
    _context->SetConfiguration(a);
    EXPECT_EQ(_gpu->Count("CreateConfiguration"), 2) << "a configuration seen before is found";
    // The three full paths are a, b and a again. The third finds its device configuration in the
    // cache, which is why creations stay at 2 while reflection requests reach 3.
    EXPECT_EQ(_gpu->Count("GetShaderReflectionInfo"), 3) << "reflection is asked on every full path";

    GpuContextConfiguration depth = a;
    depth.depthStencilTarget = {ImageResourceId::Make(70, 0, 3), 7};
    _context->SetConfiguration(depth);
    EXPECT_EQ(_gpu->Count("CreateConfiguration"), 3);
    EXPECT_TRUE(_gpu->createdConfigurations.back().depthTargetBound);
    EXPECT_EQ(_gpu->createdConfigurations.back().depthTargetFormat, 7u);

    // The flags are 5 here against 3 in a. Switching between the two keys afterwards must find
    // both programs again, so the counts stay at 2 for compiles and for source requests.
    GpuContextConfiguration flags = a;
    flags.shaderKey.flags = 5;
    _context->SetConfiguration(flags);
    _context->SetConfiguration(a);
    _context->SetConfiguration(flags);
    EXPECT_EQ(_gpu->Count("CreateShader"), 2) << "two keys differing in flags, each compiled once";
    EXPECT_EQ(_sources->requests, 2);
}

// Each part of a configuration the device configuration is made of, changed alone, makes the device
// configuration anew; a new depth image of the same format is a change of the targets only.
TEST_F(GpuContextTest, EveryChangeOfTheDeviceSideMakesANewDeviceConfiguration)
{
    ImageResourceId const depthImage = ImageResourceId::Make(70, 0, 3);
    GpuContextConfiguration const base = Draw();
    GpuContextConfiguration withDepth = base;
    withDepth.depthStencilTarget = {depthImage, 7};
    GpuContextConfiguration twoTargets = base;
    // The culling sets this case apart from the others. Without it, going back to one target would
    // give base again, whose device configuration is already cached, and no new one would be made.
    twoTargets.dynamicState.culling = CullBack;
    twoTargets.renderTargets.push_back({StringId("normal"), _other, 4});
    struct Case
    {
        char const* what;
        GpuContextConfiguration before;
        // These are std::function objects since some of the changes capture the depth image or the
        // fixture, which a function pointer cannot hold.
        std::function<void(GpuContextConfiguration&)> change;
        std::function<void(GpuConfiguration const&)> check;
    };
    Case const cases[] = {
        {"dynamic state", base, [](auto& c) { c.dynamicState.culling = CullFront; },
         [](GpuConfiguration const& made) { EXPECT_EQ(made.dynamicState.culling, CullFront); }},
        {"vertex layout", base, [](auto& c) { c.vertexDescription = GetVertexPDescription(); },
         [](GpuConfiguration const& made) { EXPECT_EQ(made.vertexDescription, GetVertexPDescription()); }},
        {"a depth image of the same format", base, [&](auto& c) { c.depthStencilTarget.image = depthImage; },
         [](GpuConfiguration const& made) { EXPECT_TRUE(made.depthTargetBound); }},
        {"the depth format", withDepth, [](auto& c) { c.depthStencilTarget.format = 9; },
         [](GpuConfiguration const& made) { EXPECT_EQ(made.depthTargetFormat, 9u); }},
        {"one colour target more", base,
         [&](auto& c) {
             c.renderTargets.push_back({StringId("normal"), _other, 4});
         },
         [](GpuConfiguration const& made) { EXPECT_TRUE(made.colorTargetBound[1]); }},
        {"one colour target less", twoTargets, [](auto& c) { c.renderTargets.size = 1; },
         [](GpuConfiguration const& made) { EXPECT_FALSE(made.colorTargetBound[1]); }},
        {"a colour target left out", base,
         [](auto& c) { c.renderTargets.items[0].image = ImageResourceId{}; },
         [](GpuConfiguration const& made) { EXPECT_FALSE(made.colorTargetBound[0]); }},
        {"a colour target renamed", base, [](auto& c) { c.renderTargets.items[0].name = StringId("normal"); },
         [](GpuConfiguration const& made) {
             // The program writes "normal" to output 1, so renaming the one target moves it from
             // output 0 to output 1 although its position in the list is unchanged.
             EXPECT_FALSE(made.colorTargetBound[0]);
             EXPECT_TRUE(made.colorTargetBound[1]);
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        _context->SetConfiguration(c.before);
        // Counted after the starting configuration is set, because that step may create a device
        // configuration or find one cached, depending on the cases before it. The change itself
        // must then add exactly one.
        std::size_t const made = _gpu->createdConfigurations.size();
        GpuContextConfiguration after = c.before;
        c.change(after);
        _context->SetConfiguration(after);
        // This has to be an ASSERT: if nothing was created, back() would return the result of an
        // earlier step and the check below would judge the wrong entry.
        ASSERT_EQ(_gpu->createdConfigurations.size(), made + 1);
        c.check(_gpu->createdConfigurations.back());
    }

    _context->SetConfiguration(withDepth);
    std::size_t const made = _gpu->createdConfigurations.size();
    GpuContextConfiguration otherDepth = withDepth;
    // The index goes from 70 to 71 with the format still 7, so the created count must not move
    // while the applied depth target does.
    otherDepth.depthStencilTarget.image = ImageResourceId::Make(71, 0, 3);
    _context->SetConfiguration(otherDepth);
    EXPECT_EQ(_gpu->createdConfigurations.size(), made);
    EXPECT_EQ(_gpu->applied.back().second.renderTargets.depthStencilTarget, ImageResourceId::Make(71, 0, 3));
}

TEST_F(GpuContextTest, UnknownNamesBindNowhere)
{
    GpuContextConfiguration c = Draw();
    // The name matches no output of the program, so _other must not appear in any colour slot.
    c.renderTargets.push_back({StringId("not an output"), _other, 4});
    // Index 99 is used nowhere else in this test, so the loop over all slots finds the buffer
    // wherever it might have been bound.
    c.pixelShaderMapping.constantBuffers.push_back({StringId("Unknown"), ConstantBufferId::Make(99, 0)});
    // Image and sampler state of one item are bound independently: with the image absent, slot 2
    // still receives the sampler state.
    c.pixelShaderMapping.samplers.items[0].image = ImageResourceId{};
    _context->SetConfiguration(c);
    GpuResourceConfiguration const& r = _gpu->applied.back().second;
    for (ImageResourceId const& t : r.renderTargets.colorTargets)
        EXPECT_NE(t, _other);
    EXPECT_EQ(r.pixelStage.textures[2].samplerState, _sampler) << "a sampler without image still binds";
    EXPECT_TRUE(r.pixelStage.textures[2].image.IsAbsent());
    for (ConstantBufferId const& b : r.pixelStage.constantBuffers)
        EXPECT_NE(b.index, 99u);
}

TEST_F(GpuContextTest, ColourTargetsGoToTheOutputOfTheirNameWithTheirFormat)
{
    // The program writes "color" to output 0 and "normal" to output 1; the mapping lists them the other way.
    GpuContextConfiguration c = Draw();
    // Drops the "color" entry that Draw() added, so the order of the list is entirely the one
    // given below.
    c.renderTargets.clear();
    c.renderTargets.push_back({StringId("normal"), _other, 4});
    c.renderTargets.push_back({StringId("not an output"), ImageResourceId::Make(43, 0, 2), 5});
    c.renderTargets.push_back({StringId("color"), _color, 1});
    _context->SetConfiguration(c);
    ASSERT_EQ(_gpu->createdConfigurations.size(), 1u);
    GpuConfiguration const& made = _gpu->createdConfigurations[0];
    EXPECT_EQ(made.colorTargetBound, (std::array<bool, 4>{true, true, false, false}));
    // Output 0 takes format 1 from "color" and output 1 takes format 4 from "normal". Outputs 2
    // and 3 have no target and report 2, and the 5 of the unmatched entry appears nowhere.
    EXPECT_EQ(made.colorTargetFormat, (std::array<std::uint32_t, 4>{1, 4, 2, 2}));
    GpuResourceConfiguration const& r = _gpu->applied.back().second;
    EXPECT_EQ(r.renderTargets.colorTargets[0], _color);
    EXPECT_EQ(r.renderTargets.colorTargets[1], _other);
    EXPECT_TRUE(r.renderTargets.colorTargets[2].IsAbsent());
}

// Calls UpdateShaderStage directly on a stage that already holds bindings, to show what it
// overwrites, what it resets and what it leaves alone.
TEST(UpdateShaderStageTest, LaterItemOfTheSameNameWins)
{
    ShaderStageReflection reflection;
    reflection.constantBuffers[3].name = StringId("A");
    reflection.samplers[1] = StringId("T");
    ShaderStageMapping mapping;
    mapping.constantBuffers.push_back({StringId("A"), ConstantBufferId::Make(1, 0)});
    mapping.constantBuffers.push_back({StringId("A"), ConstantBufferId::Make(2, 0)});
    ShaderStageConfiguration stage;
    // Slot 0 is filled beforehand for both kinds and neither is named in the reflection.
    // Afterwards the constant buffer is absent, while the sampler state is still there.
    stage.textures[0].samplerState = SamplerStateId::Make(9, 0);
    stage.constantBuffers[0] = ConstantBufferId::Make(8, 0);
    UpdateShaderStage(stage, mapping, reflection);
    EXPECT_EQ(stage.constantBuffers[3], ConstantBufferId::Make(2, 0));
    EXPECT_TRUE(stage.constantBuffers[0].IsAbsent());
    EXPECT_EQ(stage.textures[0].samplerState, SamplerStateId::Make(9, 0))
        << "sampler states are only replaced when bound";
}

TEST_F(GpuContextTest, DestroyingForgetsBindings)
{
    GpuContextConfiguration const c = Draw();
    _context->SetConfiguration(c);
    // The destroyed id has index 1, whereas the bound buffer has index 50. The context therefore
    // sees a change after any such destruction, even of a buffer that the configuration does not
    // use.
    _context->DestroyConstantBuffer(ConstantBufferId::Make(1, 0));
    _gpu->calls.clear();
    _context->SetConfiguration(c);
    EXPECT_EQ(_gpu->calls, std::vector<std::string>{"SetConfiguration"}) << "changed, but not the full path";

    _context->DestroySamplerState(SamplerStateId::Make(1, 0));
    _gpu->calls.clear();
    _context->SetConfiguration(c);
    EXPECT_EQ(_gpu->calls, std::vector<std::string>{"SetConfiguration"});

    // Destroying an image goes further than the two cases above: reflection is asked again.
    // CreateShader and CreateConfiguration are missing from the list because both caches survive.
    _context->DestroyImageResource(ImageResourceId::Make(1, 0, 1));
    _gpu->calls.clear();
    _context->SetConfiguration(c);
    EXPECT_EQ(_gpu->calls, (std::vector<std::string>{"GetShaderReflectionInfo", "SetConfiguration"}))
        << "full path, device configuration found in the cache";
}

TEST_F(GpuContextTest, DestroyingForgetsTheBindingsOfTheVertexStageToo)
{
    // Only the vertex stage binds anything, so a forgotten pixel stage alone would change nothing.
    _gpu->defaultReflection.vertexStage.samplers[0] = StringId("Heights");
    GpuContextConfiguration c = Draw();
    // An empty pixel mapping leaves the vertex stage as the sole source of bindings, so a rebind
    // seen below must come from there.
    c.pixelShaderMapping = ShaderStageMapping{};
    c.vertexShaderMapping.constantBuffers.push_back({StringId("RenderQueue"), _buffer});
    c.vertexShaderMapping.samplers.push_back(
        {StringId("Heights"), ImageResourceId::Make(42, 0, 1), _sampler});
    _context->SetConfiguration(c);
    struct Case
    {
        char const* what;
        void (*destroy)(IGpuContext&);
    };
    Case const cases[] = {
        {"constant buffer", [](IGpuContext& x) { x.DestroyConstantBuffer(ConstantBufferId::Make(1, 0)); }},
        {"sampler state", [](IGpuContext& x) { x.DestroySamplerState(SamplerStateId::Make(1, 0)); }},
    };
    for (Case const& k : cases)
    {
        SCOPED_TRACE(k.what);
        k.destroy(*_context);
        // Cleared after the destruction, so that the list holds what SetConfiguration alone
        // caused.
        _gpu->calls.clear();
        _context->SetConfiguration(c);
        EXPECT_EQ(_gpu->calls, std::vector<std::string>{"SetConfiguration"});
        GpuResourceConfiguration const& r = _gpu->applied.back().second;
        // Equal calls would not be enough: the bindings forgotten by the destruction must also be
        // back in the applied resources.
        EXPECT_EQ(r.vertexStage.constantBuffers[0], _buffer);
        EXPECT_EQ(r.vertexStage.textures[0].samplerState, _sampler);
    }
}

TEST_F(GpuContextTest, ADestroyedConstantBufferLeavesNoBindingBehind)
{
    // After the destruction neither stage maps a buffer any more and only the viewport changes: the
    // resources then reach the device without a new stage mapping, and bind no buffer.
    GpuContextConfiguration c = Draw();
    c.vertexShaderMapping.constantBuffers.push_back({StringId("RenderQueue"), _buffer});
    _context->SetConfiguration(c);
    // Makes sure the buffer really was bound, since otherwise its absence at the end would prove
    // nothing.
    ASSERT_EQ(_gpu->applied.back().second.vertexStage.constantBuffers[0], _buffer);
    _context->DestroyConstantBuffer(ConstantBufferId::Make(1, 0));
    c.vertexShaderMapping.constantBuffers.clear();
    c.pixelShaderMapping.constantBuffers.clear();
    c.viewPort = ViewPort::CreateAbsoluteViewPort(0, 0, 2, 2);
    _gpu->calls.clear();
    _context->SetConfiguration(c);
    EXPECT_EQ(_gpu->calls, std::vector<std::string>{"SetConfiguration"});
    GpuResourceConfiguration const& r = _gpu->applied.back().second;
    EXPECT_TRUE(r.vertexStage.constantBuffers[0].IsAbsent());
    EXPECT_TRUE(r.pixelStage.constantBuffers[1].IsAbsent());
}

// Covers two ways to fail: a compile failure is remembered for its key, while an exception leaves
// nothing behind, so the same key is tried again.
TEST_F(GpuContextTest, FailuresAreCachedAndExceptionsPassThrough)
{
    _gpu->failCompiles = true;
    GpuContextConfiguration c = Draw();
    _context->SetConfiguration(c);
    // The new culling forces a new device configuration with the same shader key, which brings the
    // context back to the failed program without compiling it again.
    c.dynamicState.culling = CullBack;
    _context->SetConfiguration(c);
    EXPECT_EQ(_gpu->Count("CreateShader"), 1) << "a failed compile is not retried";
    EXPECT_TRUE(_gpu->createdConfigurations.back().shader.IsAbsent());

    GpuContextConfiguration bad = Draw();
    bad.shaderKey.name = StringId("bad");
    EXPECT_THROW(_context->SetConfiguration(bad), std::runtime_error);
    EXPECT_THROW(_context->SetConfiguration(bad), std::runtime_error) << "nothing was cached for the key";
    // One request comes from the failed compile and one from each of the two throwing calls.
    EXPECT_EQ(_sources->requests, 3);
}

TEST_F(GpuContextTest, DestructionReleasesWhatWasCreatedAndCommandsGoStraightThrough)
{
    // No configuration has been set yet, and the list shows that neither command triggers one.
    _context->Clear(_color, 0, 0, 0, 1);
    _context->Draw(VertexBufferId::Make(1, 0), 0, 6);
    EXPECT_EQ(_gpu->calls, (std::vector<std::string>{"Clear", "Draw 6"}));
    GpuContextConfiguration a = Draw(), b = Draw();
    // Flags 1 against 3 give two programs and, with them, two device configurations, so each kind
    // has two objects to release.
    b.shaderKey.flags = 1;
    _context->SetConfiguration(a);
    _context->SetConfiguration(b);
    EXPECT_EQ(_context->GetApi(), RenderingApis::OpenGL);
    _gpu->calls.clear();
    // The fixture holds the last reference, so this destroys the context, while the recorder lives
    // on in _gpu and can still be read. Device configurations must go before the programs they
    // were made from.
    _context.reset();
    EXPECT_EQ(_gpu->calls, (std::vector<std::string>{"DestroyConfiguration", "DestroyConfiguration",
                                                     "DestroyShader", "DestroyShader"}));
}

} // namespace
} // namespace TrevSDK::Rendering
