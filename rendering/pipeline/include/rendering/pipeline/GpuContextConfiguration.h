#pragma once

#include "rendering/utilities/DynamicState.h"
#include "rendering/pipeline/FixedSizeVector.h"
#include "rendering/pipeline/ShaderKey.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/StringId.h"
#include "rendering/utilities/VertexDescription.h"
#include "rendering/utilities/ViewPort.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// A constant buffer bound to the shader's buffer of that name.
struct ConstantBufferMapping
{
    StringId name;
    ConstantBufferId buffer;

    friend bool operator==(ConstantBufferMapping const&, ConstantBufferMapping const&) = default;
};

/// A texture and its sampler state bound to the shader's sampler of that name.
struct SamplerStateMapping
{
    StringId name;
    ImageResourceId image;
    SamplerStateId samplerState;

    friend bool operator==(SamplerStateMapping const&, SamplerStateMapping const&) = default;
};

/// The resources one shader stage wants, by name.
struct ShaderStageMapping
{
    FixedSizeVector<ConstantBufferMapping, 8u> constantBuffers;
    FixedSizeVector<SamplerStateMapping, 4u> samplers;

    /// Used items only; leftovers beyond the sizes are ignored.
    friend bool operator==(ShaderStageMapping const&, ShaderStageMapping const&) = default;
};

/// A colour target receiving the shader output of that name; an invalid image writes nowhere.
struct ColorRenderTargetMapping
{
    StringId name;
    ImageResourceId image;
    std::uint32_t format = 0;

    friend bool operator==(ColorRenderTargetMapping const&, ColorRenderTargetMapping const&) = default;
};

struct DepthStencilMapping
{
    ImageResourceId image; ///< invalid: no depth-stencil target
    std::uint32_t format = 0;

    friend bool operator==(DepthStencilMapping const&, DepthStencilMapping const&) = default;
};

/// Everything one draw needs; a plain value that stages, materials and geometries copy and extend.
struct GpuContextConfiguration
{
    VertexDescription vertexDescription;
    ShaderKey shaderKey;
    ShaderStageMapping vertexShaderMapping;
    ShaderStageMapping pixelShaderMapping;
    DynamicState dynamicState;
    FixedSizeVector<ColorRenderTargetMapping, 4u> renderTargets;
    DepthStencilMapping depthStencilTarget;
    ViewPort viewPort;
};

} // namespace TrevSDK::Rendering
