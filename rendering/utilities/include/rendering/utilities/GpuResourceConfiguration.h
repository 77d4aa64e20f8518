#pragma once

#include "rendering/utilities/Id.h"
#include "rendering/utilities/ViewPort.h"

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering
{

/// One texture slot of a shader stage: how it is sampled and which image it reads.
struct TextureSlotConfiguration
{
    Id<detail::SamplerStateTag, 32> samplerState; ///< invalid: no sampler state
    Id<detail::ImageResourceTag, 28> image;       ///< index word 0x0FFFFFFF: no image

    friend bool operator==(TextureSlotConfiguration const&, TextureSlotConfiguration const&) = default;
};

/// The resources one shader stage reads.
struct ShaderStageConfiguration
{
    std::array<Id<detail::ConstantBufferTag, 32>, 8> constantBuffers; ///< by slot; invalid: unbound
    std::array<TextureSlotConfiguration, 4> textures;                ///< by sampler slot

    friend bool operator==(ShaderStageConfiguration const&, ShaderStageConfiguration const&) = default;
};

/// The images a draw writes: four colour targets and one depth-stencil target.
struct RenderTargetConfiguration
{
    std::array<Id<detail::ImageResourceTag, 28>, 4> colorTargets; ///< index word 0x0FFFFFFF: none
    Id<detail::ImageResourceTag, 28> depthStencilTarget;          ///< index word 0x0FFFFFFF: none

    friend bool operator==(RenderTargetConfiguration const&, RenderTargetConfiguration const&) = default;
};

/// Everything a draw binds besides its render state.
struct GpuResourceConfiguration
{
    ShaderStageConfiguration vertexStage;  ///< resources of the vertex stage
    ShaderStageConfiguration pixelStage;   ///< resources of the pixel stage
    std::uint32_t stencilReference = 0;    ///< reference value of the stencil test
    RenderTargetConfiguration renderTargets; ///< where the draw writes
    ViewPort viewPort;                     ///< the part of the targets it writes

    /// Equal stages, stencil reference, render targets and view port.
    friend bool operator==(GpuResourceConfiguration const&, GpuResourceConfiguration const&) = default;
};

} // namespace TrevSDK::Rendering
