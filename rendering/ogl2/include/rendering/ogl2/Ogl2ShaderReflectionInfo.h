#pragma once

#include "rendering/utilities/ShaderReflectionInfo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// Where one uniform of a program takes its value from a constant buffer.
struct Ogl2ShaderConstantReflectionInfo
{
    std::int32_t location = -1; ///< the GL uniform location
    std::uint32_t type = 0;     ///< the GL uniform type (GL_FLOAT_VEC4, GL_FLOAT_MAT4, ...)
    std::int32_t count = 0;     ///< the array size (1 for a single value)
    std::uint64_t offset = 0;   ///< byte offset of the uniform's first element in its constant buffer
};

/// The uniforms of a program, by stage and constant-buffer slot.
using Ogl2StageConstants = std::array<std::vector<Ogl2ShaderConstantReflectionInfo>, 8>;

/// The reflection of a GL program: the API-neutral part, then per stage and constant-buffer slot the
/// uniforms that read that buffer.
struct Ogl2ShaderReflectionInfo : ShaderReflectionInfo
{
    Ogl2StageConstants vertexStageConstants; ///< vertex-stage uniforms by slot
    Ogl2StageConstants pixelStageConstants;  ///< pixel-stage uniforms by slot
};

} // namespace TrevSDK::Rendering::Ogl2
