/*
 * Checks the description model of a pipeline and the dictionary of external values. A pipeline
 * owns techniques, a technique owns passes and passes own commands, and each level is built
 * through interface pointers returned by the one above. The tests build through those interfaces
 * and then look at the concrete objects, which shows that the returned pointer and the stored
 * element are the same object. They also fix the differences in how entries combine: state is
 * overwritten, lists append, and the dictionary keeps the first value.
 */
#include "rendering/pipeline/description/ExternalResourceDictionary.h"
#include "rendering/pipeline/description/PipelineDescription.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

TEST(PipelineDescriptionTest, DefaultsNameEveryLevelAndSetNothing)
{
    PipelineDescription const pipeline;
    EXPECT_EQ(pipeline.name, "Pipeline");
    // Depth writing is optional, so as a condition it tells whether a value was set and not what
    // the value is. A default of false stored there would fail this check.
    EXPECT_FALSE(pipeline.state.colorBlending || pipeline.state.alphaBlending || pipeline.state.culling ||
                 pipeline.state.depthPassFunction || pipeline.state.depthWriting || pipeline.state.fillMode);
    EXPECT_TRUE(pipeline.resources.empty());
    EXPECT_TRUE(pipeline.techniques.empty());
    EXPECT_EQ(TechniqueDescription().name, "Technique");
    EXPECT_FALSE(TechniqueDescription().alwaysProcess);
    EXPECT_EQ(PassDescription().name, "Pass");
    // The cast is to a reference, so an object of another class throws std::bad_cast and fails the
    // test.
    EXPECT_EQ(dynamic_cast<PipelineDescription&>(*CreateEmptyDescription()).name, "Pipeline");
}

TEST(PipelineDescriptionTest, StateSettersOverwriteAndListsAppend)
{
    PipelineDescription pipeline;
    pipeline.SetBlending(Opaque);
    pipeline.SetAlphaBlending(Maximum);
    EXPECT_EQ(pipeline.state.colorBlending, Opaque);
    EXPECT_EQ(pipeline.state.alphaBlending, Maximum);
    // The form with two arguments replaces both modes. SetColorBlending below then changes the
    // colour mode and leaves AlphaOver in place.
    pipeline.SetBlending(Premultiplied, AlphaOver);
    EXPECT_EQ(pipeline.state.colorBlending, Premultiplied);
    EXPECT_EQ(pipeline.state.alphaBlending, AlphaOver);
    pipeline.SetColorBlending(Maximum);
    EXPECT_EQ(pipeline.state.colorBlending, Maximum);
    EXPECT_EQ(pipeline.state.alphaBlending, AlphaOver);

    TargetDescription first, second;
    first.text = "a";
    second.text = "b";
    pipeline.SetRenderTarget(StringId("color"), first);
    // The same name is added twice on purpose: both entries stay, in call order, and no search for
    // an existing name takes place. The depth target is a single value, so there the second call
    // replaces the first.
    pipeline.SetRenderTarget(StringId("color"), second);
    ASSERT_EQ(pipeline.renderTargets.size(), 2u);
    EXPECT_EQ(pipeline.renderTargets[0].target.text, "a");
    EXPECT_EQ(pipeline.renderTargets[1].target.text, "b");
    pipeline.SetDepthStencilTarget(first);
    pipeline.SetDepthStencilTarget(second);
    EXPECT_EQ(pipeline.depthStencilTarget.text, "b");
    pipeline.SetPixelShaderSampler(StringId("s"), {}, {});
    pipeline.SetPixelShaderSampler(StringId("s"), {}, {});
    EXPECT_EQ(pipeline.pixelShaderSamplers.size(), 2u);
    EXPECT_TRUE(pipeline.vertexShaderSamplers.empty());
}

TEST(PipelineDescriptionTest, PassOrderKeepsRepeatsAndDropsNullAndForeignEntries)
{
    PipelineDescription pipeline;
    ITechniqueDescription* technique = pipeline.AppendTechnique("t");
    EXPECT_FALSE(pipeline.techniques[0]->alwaysProcess);
    EXPECT_TRUE(dynamic_cast<TechniqueDescription&>(*pipeline.AppendTechnique("u", true)).alwaysProcess);
    IPassDescription* p = technique->AddPass("p");
    // This pass belongs to the technique but is missing from the sequence, which shows that adding
    // a pass does not schedule it.
    technique->AddPass("never listed");

    // A pass description that is not the model's own class.
    class ForeignPass : public PipelineStageDescription<IPassDescription>
    {
    public:
        // It offers the same interface as a real pass, so the technique can reject it only by
        // looking at its concrete class.
        ForeignPass() : PipelineStageDescription("foreign") {}
        void AppendClear(TargetDescription, ColorDescription) override {}
        void AppendClear(TargetDescription, TargetDescription, float) override {}
        void AppendResolve(TargetDescription, TargetDescription) override {}
        IPipelineStageDescription* AppendDrawQuad(std::string const&) override { return nullptr; }
        IPipelineStageDescription* AppendDrawGeometry(std::string const&) override { return nullptr; }
    } foreign;
    // Of the five entries the null and the foreign pass drop out, which leaves p three times.
    IPassDescription* entries[] = {p, nullptr, p, &foreign, p};
    technique->SetPipeline(entries, 5);
    auto& t = *pipeline.techniques[0];
    // The sequence holds raw pointers to elements of passes. Those elements must therefore keep
    // their address when more passes are added, as happened here after p was created.
    EXPECT_EQ(t.sequence, (std::vector<PassDescription*>(3, &t.passes.front())));
    EXPECT_EQ(t.passes.size(), 2u);
    // A new call replaces the earlier sequence instead of extending it, so a count of 0 leaves it
    // empty whatever the array holds.
    technique->SetPipeline(entries, 0);
    EXPECT_TRUE(t.sequence.empty());
}

TEST(PipelineDescriptionTest, CommandsAndResourcesKeepTheirOrderAndDrawsAreStagesOfTheirOwn)
{
    PipelineDescription pipeline;
    IRenderTarget* target = pipeline.AddRenderTarget("depth", {}, {}, {});
    ITechniqueDescription* technique = pipeline.AppendTechnique("t");
    SizeValueDescription size;
    size.value = Size{5, 6};
    IRenderTexture* texture = technique->AddRenderTexture("texture", {}, size);
    // Refers to the target by pointer instead of by text. The pipeline owns that target, and
    // resources and commands of the technique can still use it.
    TargetDescription byReference;
    byReference.value = target;
    IRenderTarget* resolved = technique->AddResolvedRenderTarget("resolved", byReference);
    auto const& t = *pipeline.techniques[0];
    ASSERT_EQ(t.resources.size(), 2u);
    EXPECT_EQ(dynamic_cast<RenderTexture*>(t.resources[0].get())->name, "texture");
    EXPECT_EQ(dynamic_cast<RenderTexture*>(t.resources[0].get())->size.value, (Size{5, 6}));
    // Casting the stored object back to the interface gives the pointer to compare with, since the
    // interface part may lie at another address than the object itself.
    EXPECT_EQ(static_cast<IRenderTexture*>(dynamic_cast<RenderTexture*>(t.resources[0].get())), texture);
    EXPECT_EQ(dynamic_cast<ResolvedRenderTarget*>(t.resources[1].get())->source.value, target);
    EXPECT_EQ(static_cast<IRenderTarget*>(dynamic_cast<ResolvedRenderTarget*>(t.resources[1].get())), resolved);

    IPassDescription* pass = technique->AddPass("p");
    pass->AppendClear(byReference, {});
    // The third argument selects the overload for depth, so this becomes a depth clear and not a
    // second colour clear.
    pass->AppendClear(byReference, byReference, 0.5f);
    pass->AppendResolve(byReference, byReference);
    IPipelineStageDescription* quad = pass->AppendDrawQuad("quad_shader");
    IPipelineStageDescription* geometry = pass->AppendDrawGeometry("geometry_shader");
    // Set on the quad alone. The geometry command and the enclosing pass must still have no value
    // afterwards, since each draw keeps its own state.
    quad->SetDepthWriting(false);
    auto const& commands = t.passes.front().commands;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_NE(dynamic_cast<ClearColorCommandDescription*>(commands[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<ClearDepthCommandDescription*>(commands[1].get())->depth, 0.5f);
    EXPECT_NE(dynamic_cast<ResolveCommandDescription*>(commands[2].get()), nullptr);
    auto* quadCommand = dynamic_cast<DrawQuadCommandDescription*>(commands[3].get());
    auto* geometryCommand = dynamic_cast<DrawGeometryCommandDescription*>(commands[4].get());
    ASSERT_NE(quadCommand, nullptr);
    ASSERT_NE(geometryCommand, nullptr);
    EXPECT_EQ(quadCommand->name, "DrawQuadCommand");
    EXPECT_EQ(quadCommand->shaderName, "quad_shader");
    EXPECT_EQ(static_cast<IPipelineStageDescription*>(quadCommand), quad);
    // An empty optional does not compare equal to false, so this also proves that the value was
    // set.
    EXPECT_EQ(quadCommand->state.depthWriting, false);
    EXPECT_FALSE(geometryCommand->state.depthWriting.has_value());
    EXPECT_FALSE(t.passes.front().state.depthWriting.has_value());
    EXPECT_EQ(geometryCommand->name, "DrawGeometryCommand");
    EXPECT_EQ(static_cast<IPipelineStageDescription*>(geometryCommand), geometry);
}

// A copy has its own lists, but their elements are shared with the original. Changes inside a
// shared technique show in both, while a later append to one list does not reach the other.
TEST(PipelineDescriptionTest, CopiesShareTechniquesAndResourcesButNotLaterAppends)
{
    PipelineDescription original;
    original.SetCulling(CullBack);
    IRenderTarget* target = original.AddRenderTarget("t", {}, {}, {});
    ITechniqueDescription* technique = original.AppendTechnique("a");
    PipelineDescription copy;
    copy = original;
    copy = copy; // assigning to itself changes nothing
    EXPECT_EQ(copy.state.culling, CullBack);
    ASSERT_EQ(copy.resources.size(), 1u);
    EXPECT_EQ(static_cast<IRenderTarget*>(dynamic_cast<RenderTarget*>(copy.resources[0].get())), target);
    // Added through the pointer from the original after the copy was made, yet the copy sees it
    // because both lists refer to the same technique.
    technique->AddPass("seen by both");
    EXPECT_EQ(copy.techniques[0]->passes.size(), 1u);
    original.AppendTechnique("only in the original");
    EXPECT_EQ(copy.techniques.size(), 1u);
}

TEST(ExternalResourceDictionaryTest, FirstValueWinsAndMapsAreIndependent)
{
    ExternalResourceDictionary externals;
    ImageResourceId const a = ImageResourceId::Make(1, 0, 2), b = ImageResourceId::Make(2, 0, 2);
    externals.Add("x", a);
    externals.Add("x", b);
    // The name already holds an image, but images, colours and matrices are stored separately, so
    // this colour is accepted. The second colour is the one that is ignored.
    externals.Add("x", Common::Color(1, 0, 0, 1));
    externals.Add("x", Common::Color(0, 1, 0, 1));
    EXPECT_EQ(externals.FindImage("x"), a);
    EXPECT_EQ(externals.FindColor("x"), Common::Color(1, 0, 0, 1));
    EXPECT_FALSE(externals.FindMatrix("x"));
    // Names are case-sensitive: "X" does not find the image stored as "x".
    EXPECT_FALSE(externals.FindImage("X"));
    MMTransformMatrix moved;
    float const step[3] = {1, 2, 3};
    moved.AddTranslation(step);
    externals.Add("m", MMTransformMatrix());
    externals.Add("m", moved);
    ASSERT_TRUE(externals.FindMatrix("m"));
    // Starts at -1 so that a call that wrote nothing could not pass for the expected 0. The
    // ignored second matrix would give 1 here.
    float translation[3] = {-1, -1, -1};
    externals.FindMatrix("m")->GetTranslation(translation);
    EXPECT_EQ(translation[0], 0.0f) << "the first matrix stays";
    // One call empties all three kinds, so each is looked up again with a name that was found
    // before.
    externals.Clear();
    EXPECT_FALSE(externals.FindImage("x"));
    EXPECT_FALSE(externals.FindColor("x"));
    EXPECT_FALSE(externals.FindMatrix("m"));
}

} // namespace
} // namespace TrevSDK::Rendering::Pipeline
