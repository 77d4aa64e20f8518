#pragma once

#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/IPipeline.h"
#include "rendering/pipeline/description/StateDescription.h"
#include "rendering/utilities/DebugConfiguration.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Rendering::Pipeline
{

/// The state, samplers and targets one level of a built pipeline applies.
struct PipelineStage
{
    std::string name; ///< the level's name and debug label
    StateDescription state;
    FixedSizeVector<SamplerStateMapping, 4u> vertexShaderSamplers;
    FixedSizeVector<SamplerStateMapping, 4u> pixelShaderSamplers;
    FixedSizeVector<ColorRenderTargetMapping, 4u> renderTargets; ///< only resolved images
    DepthStencilMapping depthStencilTarget;                      ///< invalid image: keeps the incoming one

    /// The configuration with this stage applied: state members it sets overwrite, samplers and colour
    /// targets are appended (up to four each), a valid depth-stencil target replaces the incoming one.
    GpuContextConfiguration Process(GpuContextConfiguration configuration) const;
};

/// Each member the description sets overwrites the matching member of the state.
DynamicState AddOptionalState(DynamicState state, StateDescription const& description);
/// Appends the samplers in order while the mapping holds fewer than four.
void AddSamplers(ShaderStageMapping& mapping, FixedSizeVector<SamplerStateMapping, 4u> const& samplers);

/// One command of a pass.
class ICommand
{
public:
    virtual ~ICommand() = default;
    virtual void Execute(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                         GpuContextConfiguration const& configuration) = 0;
};

struct Pass
{
    PipelineStage stage;
    std::vector<std::shared_ptr<ICommand>> commands; ///< in description order
    DebugInfoId debugInfo;                           ///< invalid when none

    void Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                 GpuContextConfiguration const& configuration, DebugConfiguration const& debug) const;
};

struct Technique
{
    PipelineStage stage; ///< named after the technique
    std::vector<Pass> passes;
    std::vector<std::size_t> sequence; ///< indices into passes: the order they run in, repeats allowed
    bool alwaysProcess = false;        ///< run even when no renderable names the technique

    /// Nothing without renderables unless alwaysProcess. The technique stage is applied to the caller's
    /// configuration, so it stays in force for the techniques after it.
    void Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                 GpuContextConfiguration& configuration, DebugConfiguration const& debug) const;
};

} // namespace TrevSDK::Rendering::Pipeline
