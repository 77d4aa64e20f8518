/*
 * Builds the description of the standard pipeline: clearing, forward rendering of geometry, and
 * dual depth peeling for transparent layers, appended in that order. Nothing is created on a
 * device here; the description holds names and pointers that are resolved when it is parsed. The
 * three techniques share one depth target, which the forward pass draws with and the peeling
 * technique resolves and tests against, so their order matters. The colour target is referred to
 * by name and declared by none of them, so the dictionary has to supply it at parse time.
 */
#include "rendering/pipeline/StandardDescriptions.h"

#include <vector>

namespace TrevSDK::Rendering::Pipeline
{
namespace
{

constexpr char kColorTarget[] = "$color_target";

TargetDescription ByName(char const* name)
{
    TargetDescription target;
    target.text = name;
    return target;
}

// Refers to a declared resource by pointer instead of by name. Callers spell out the base type, so
// that render targets and render textures both convert to IRenderTargetDescription and one texture
// can be a target in one pass and a sampler input in another. The pointer is not owned.
template <typename T> TypeDescription<T*> ByReference(T* resource)
{
    TypeDescription<T*> reference;
    reference.value = resource;
    return reference;
}

SamplerStateValueDescription RenderTargetSampling()
{
    SamplerStateValueDescription state;
    state.text = "render_target_sampling";
    return state;
}

PixelFormatValueDescription Format(PixelFormats format)
{
    PixelFormatValueDescription description;
    description.value = format;
    return description;
}

// A size given as a resource name takes that image's size, so the textures match the colour target
// instead of having a fixed size.
SizeValueDescription SizeOfColorTarget()
{
    SizeValueDescription size;
    size.text = kColorTarget;
    return size;
}

ColorDescription Transparent()
{
    ColorDescription color;
    color.value = Common::Color(0, 0, 0, 0);
    return color;
}

void AddClearTechnique(PipelineDescription& description, IRenderTarget* depthTarget)
{
    ITechniqueDescription* technique = description.AppendTechnique("clear_color_depth", true);
    IPassDescription* pass = technique->AddPass("clear_color_depth");
    // Depth is cleared to the far value 1.0, so that the first geometry drawn passes the LessEqual
    // test set for the pipeline.
    pass->AppendClear(ByName(kColorTarget), ByReference<IRenderTargetDescription>(depthTarget), 1.0f);
    technique->SetPipeline(&pass, 1);
}

void AddForwardTechnique(PipelineDescription& description, IRenderTarget* depthTarget)
{
    ITechniqueDescription* technique = description.AppendTechnique("forward_rendering");
    IPassDescription* pass = technique->AddPass("geometry");
    pass->SetRenderTarget(StringId("color"), ByName(kColorTarget));
    pass->SetDepthStencilTarget(ByReference<IRenderTargetDescription>(depthTarget));
    pass->AppendDrawGeometry("forward_rendering");
    technique->SetPipeline(&pass, 1);
}

struct PeelingSet
{
    IRenderTexture* front;
    IRenderTexture* depth;
};

// One peel iteration into `into`, reading the front accumulation and layer depth of `from`.
IPassDescription* AddPeel(ITechniqueDescription& technique, char const* name, PeelingSet into, PeelingSet from,
                          IRenderTexture* back, IRenderTarget* resolvedDepth)
{
    IPassDescription* pass = technique.AddPass(name);
    pass->AppendClear(ByReference<IRenderTargetDescription>(into.front), Transparent());
    // The back colour holds the layers of one iteration and is cleared for each peel, so
    // blend_back has to run before the next peel or those layers are lost.
    pass->AppendClear(ByReference<IRenderTargetDescription>(back), Transparent());
    // Maximum blending keeps the larger value per channel, so depths left from an earlier
    // iteration have to be overwritten before the peel draws.
    IPipelineStageDescription* clear = pass->AppendDrawQuad("dual_depth_clear");
    clear->SetRenderTarget(StringId("dual_depth"), ByReference<IRenderTargetDescription>(into.depth));
    // The quad has to reach each pixel whatever the depth buffer holds, which the pipeline's
    // LessEqual test would not ensure.
    clear->SetDepthPassFunction(Always);
    IPipelineStageDescription* peel = pass->AppendDrawGeometry("dual_depth_peel");
    peel->SetRenderTarget(StringId("color"), ByReference<IRenderTargetDescription>(into.front));
    peel->SetRenderTarget(StringId("back_color"), ByReference<IRenderTargetDescription>(back));
    peel->SetRenderTarget(StringId("dual_depth"), ByReference<IRenderTargetDescription>(into.depth));
    peel->SetDepthStencilTarget(ByReference<IRenderTargetDescription>(resolvedDepth));
    peel->SetBlending(Maximum);
    // A texture should not be sampled while it is being drawn to, so the inputs come from the
    // other set.
    peel->SetPixelShaderSampler(StringId("AccumulatedColorTexture"), ByReference<ITextureDescription>(from.front),
                                RenderTargetSampling());
    peel->SetPixelShaderSampler(StringId("PreviousLayerTexture"), ByReference<ITextureDescription>(from.depth),
                                RenderTargetSampling());
    return pass;
}

void AddDualDepthPeelingTechnique(PipelineDescription& description, IRenderTarget* depthTarget,
                                  std::uint32_t iterations)
{
    ITechniqueDescription* technique = description.AppendTechnique("dual_depth_peeling");
    IRenderTexture* frontPing =
        technique->AddRenderTexture("front_ping", Format(PixelFormats::R16G16B16A16F), SizeOfColorTarget());
    IRenderTexture* frontPong =
        technique->AddRenderTexture("front_pong", Format(PixelFormats::R16G16B16A16F), SizeOfColorTarget());
    IRenderTexture* back = technique->AddRenderTexture("back", Format(PixelFormats::R16G16B16A16F), SizeOfColorTarget());
    IRenderTexture* depthPing = technique->AddRenderTexture("depth_ping", Format(PixelFormats::R32G32F), SizeOfColorTarget());
    IRenderTexture* depthPong = technique->AddRenderTexture("depth_pong", Format(PixelFormats::R32G32F), SizeOfColorTarget());
    IRenderTarget* resolvedDepth =
        technique->AddResolvedRenderTarget("resolved_depth", ByReference<IRenderTargetDescription>(depthTarget));
    // The peels test against the depth of the opaque geometry. If they wrote depth, a near
    // transparent layer would hide the ones behind it in later peels.
    technique->SetDepthWriting(false);
    PeelingSet const pingSet{frontPing, depthPing}, pongSet{frontPong, depthPong};

    IPassDescription* initialization = technique->AddPass("initialization");
    // The depth target takes its sample count from the colour target and may have several samples,
    // while the textures drawn to here count as single-sampled, so the peels use a resolved copy.
    initialization->AppendResolve(ByReference<IRenderTargetDescription>(depthTarget),
                                  ByReference<IRenderTargetDescription>(resolvedDepth));
    for (IRenderTexture* texture : {pingSet.front, pongSet.front, back})
        initialization->AppendClear(ByReference<IRenderTargetDescription>(texture), Transparent());
    for (IRenderTexture* depth : {depthPing, depthPong})
    {
        IPipelineStageDescription* clear = initialization->AppendDrawQuad("dual_depth_clear");
        clear->SetRenderTarget(StringId("dual_depth"), ByReference<IRenderTargetDescription>(depth));
        clear->SetDepthPassFunction(Always);
    }
    IPipelineStageDescription* first = initialization->AppendDrawGeometry("dual_depth_initialization");
    // Goes to depth_pong because the first peel is ping, which reads the pong set. Starting in
    // depth_ping would leave that peel with just the cleared values.
    first->SetRenderTarget(StringId("dual_depth"), ByReference<IRenderTargetDescription>(depthPong));
    first->SetDepthStencilTarget(ByReference<IRenderTargetDescription>(resolvedDepth));
    first->SetBlending(Maximum);

    IPassDescription* pingPass = AddPeel(*technique, "ping", pingSet, pongSet, back, resolvedDepth);
    IPassDescription* pongPass = AddPeel(*technique, "pong", pongSet, pingSet, back, resolvedDepth);

    // This pass is reused after each peel. It can blend straight into the colour target because
    // dual depth peeling delivers the back layers from far to near.
    IPassDescription* blendBack = technique->AddPass("blend_back");
    IPipelineStageDescription* backQuad = blendBack->AppendDrawQuad("dual_depth_blend_back");
    backQuad->SetRenderTarget(StringId("color"), ByName(kColorTarget));
    backQuad->SetBlending(AlphaOver);
    backQuad->SetDepthPassFunction(Always);
    backQuad->SetPixelShaderSampler(StringId("BackColorTexture"), ByReference<ITextureDescription>(back),
                                    RenderTargetSampling());

    // The front layers of every iteration are in the accumulation the last peel wrote: "front_ping"
    // after an odd number of peels, "front_pong" after an even one (none included, as initialised).
    IRenderTexture* lastFront = iterations % 2 == 1 ? pingSet.front : pongSet.front;
    IPassDescription* finalBlend = technique->AddPass("final_blend_front");
    IPipelineStageDescription* frontQuad = finalBlend->AppendDrawQuad("dual_depth_final_blend");
    frontQuad->SetRenderTarget(StringId("color"), ByName(kColorTarget));
    frontQuad->SetBlending(Premultiplied);
    frontQuad->SetDepthPassFunction(Always);
    frontQuad->SetPixelShaderSampler(StringId("ColorTexture"), ByReference<ITextureDescription>(lastFront),
                                     RenderTargetSampling());

    // With 3 iterations the order is initialization, ping, blend_back, pong, blend_back, ping,
    // blend_back, final_blend_front: eight entries from five passes. With 0 it is initialization
    // and final_blend_front, which then blends a fully transparent texture.
    std::vector<IPassDescription*> order{initialization};
    for (std::uint32_t i = 0; i < iterations; ++i)
    {
        order.push_back(i % 2 == 0 ? pingPass : pongPass);
        order.push_back(blendBack);
    }
    order.push_back(finalBlend);
    technique->SetPipeline(order.data(), static_cast<unsigned int>(order.size()));
}

} // namespace

std::unique_ptr<PipelineDescription> CreateStandardDescription()
{
    return CreateStandardDescription(StandardPipelineOptions{});
}

std::unique_ptr<PipelineDescription> CreateStandardDescription(StandardPipelineOptions const& options)
{
    auto description = std::make_unique<PipelineDescription>();
    description->SetBlending(Opaque);
    description->SetCulling(CullNone);
    description->SetDepthPassFunction(LessEqual);
    description->SetDepthWriting(true);
    description->SetFillMode(Solid);
    // The text "depth" stands for a list of formats, tried in the order D32, D24X8, D24S8, D16
    // until one is accepted.
    PixelFormatValueDescription depthFormat;
    depthFormat.text = "depth";
    MultiSamplingValueDescription samples;
    // Asks for the sample count of the colour target, because the forward pass binds both together
    // and their counts have to match.
    samples.text = kColorTarget;
    IRenderTarget* depthTarget = description->AddRenderTarget("depth_target", depthFormat, SizeOfColorTarget(), samples);
    AddClearTechnique(*description, depthTarget);
    AddForwardTechnique(*description, depthTarget);
    AddDualDepthPeelingTechnique(*description, depthTarget, options.numberOfPeelingIterations);
    return description;
}

} // namespace TrevSDK::Rendering::Pipeline
