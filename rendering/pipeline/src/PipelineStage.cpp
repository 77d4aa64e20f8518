#include "rendering/pipeline/PipelineStage.h"

namespace TrevSDK::Rendering::Pipeline
{

DynamicState AddOptionalState(DynamicState state, StateDescription const& description)
{
    if (description.colorBlending)
        state.colorBlending = *description.colorBlending;
    if (description.alphaBlending)
        state.alphaBlending = *description.alphaBlending;
    if (description.culling)
        state.culling = *description.culling;
    if (description.depthPassFunction)
        state.depthFunction = *description.depthPassFunction;
    if (description.depthWriting)
        state.depthWriting = *description.depthWriting;
    if (description.fillMode)
        state.fillMode = *description.fillMode;
    return state;
}

void AddSamplers(ShaderStageMapping& mapping, FixedSizeVector<SamplerStateMapping, 4u> const& samplers)
{
    for (SamplerStateMapping const& sampler : samplers)
        mapping.samplers.push_back(sampler);
}

GpuContextConfiguration PipelineStage::Process(GpuContextConfiguration configuration) const
{
    configuration.dynamicState = AddOptionalState(configuration.dynamicState, state);
    AddSamplers(configuration.vertexShaderMapping, vertexShaderSamplers);
    AddSamplers(configuration.pixelShaderMapping, pixelShaderSamplers);
    for (ColorRenderTargetMapping const& target : renderTargets)
        if (!target.image.IsAbsent())
            configuration.renderTargets.push_back(target);
    if (!depthStencilTarget.image.IsAbsent())
        configuration.depthStencilTarget = depthStencilTarget;
    return configuration;
}

void Pass::Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                   GpuContextConfiguration const& configuration, DebugConfiguration const& debug) const
{
    bool const bracket = debug.debugEvents && !debugInfo.IsAbsent();
    if (bracket)
        queue.BeginDebugEvent(debugInfo);
    GpuContextConfiguration const local = stage.Process(configuration);
    for (auto const& command : commands)
        command->Execute(queue, renderables, count, local);
    if (bracket)
        queue.EndDebugEvent();
}

void Technique::Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                        GpuContextConfiguration& configuration, DebugConfiguration const& debug) const
{
    if (count == 0 && !alwaysProcess)
        return;
    configuration = stage.Process(configuration);
    for (std::size_t index : sequence)
        if (index < passes.size())
            passes[index].Process(queue, renderables, count, configuration, debug);
}

} // namespace TrevSDK::Rendering::Pipeline
