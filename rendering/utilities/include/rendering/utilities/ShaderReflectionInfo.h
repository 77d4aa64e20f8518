#pragma once

#include "rendering/utilities/StringId.h"
#include "rendering/utilities/VertexDescription.h"

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering
{

/// A constant-buffer slot of a shader stage as the program declares it.
struct ConstantBufferReflection
{
    StringId name;          ///< the buffer's name (the id of the empty text when the slot is unused)
    std::uint32_t size = 0; ///< bytes the program reads from the buffer
};

/// What one shader stage reads.
struct ShaderStageReflection
{
    std::array<ConstantBufferReflection, 8> constantBuffers; ///< by slot
    std::array<StringId, 4> samplers;                        ///< sampler names by slot
};

/// The API-neutral reflection of a shader program.
struct ShaderReflectionInfo
{
    VertexDescription vertexDescription; ///< the vertex attributes the program reads
    ShaderStageReflection vertexStage;   ///< the vertex stage's buffers and samplers
    ShaderStageReflection pixelStage;    ///< the pixel stage's buffers and samplers
    std::array<bool, 4> flags{};         ///< set by the shader's supplier; carried along
};

} // namespace TrevSDK::Rendering
