/*
 * Builds the part that techniques and passes have in common, which is why the level's base type is
 * a template parameter. Samplers and targets are resolved to handles at once, so the resources
 * they refer to have to be in the dictionary before the call.
 */
#pragma once

#include "rendering/pipeline/PipelineStage.h"
#include "rendering/pipeline/ResourceParsing.h"

namespace TrevSDK::Rendering::Pipeline
{

/// The built stage of one description level: name, state, resolved samplers and targets.
template <typename Base>
PipelineStage MakeStage(PipelineStageDescription<Base> const& level, ResourceDictionary& dictionary,
                        IResourceFactory& factory)
{
    PipelineStage stage;
    stage.name = level.name;
    stage.state = level.state;
    ParseSamplers(level.vertexShaderSamplers, stage.vertexShaderSamplers, dictionary, factory);
    ParseSamplers(level.pixelShaderSamplers, stage.pixelShaderSamplers, dictionary, factory);
    ParseRenderTargets(level.renderTargets, level.depthStencilTarget, stage.renderTargets, stage.depthStencilTarget,
                       dictionary, factory);
    return stage;
}

} // namespace TrevSDK::Rendering::Pipeline
