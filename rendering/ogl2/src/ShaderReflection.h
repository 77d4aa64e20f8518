#pragma once

// The reflection of a linked program's attributes and uniforms.

#include "rendering/ogl2/Ogl2ShaderReflectionInfo.h"
#include "rendering/utilities/Logger.h"

#include <string>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// One active uniform as GL lists it, with a trailing "[0]" removed from array names.
struct AnyUniformData
{
    std::string name;
    int size = 0;        ///< the array length
    unsigned type = 0;   ///< the GL type
    int location = -1;
};

enum class ShaderTypes : int
{
    Vertex = 1,
    Pixel = 2,
};

/// True when `name` is `base` followed by `index` in decimal.
bool Matches(char const* name, char const* base, unsigned char index);

/// The attribute counts of the active attributes of `program`; names outside the 32 are reported.
VertexDescription ReflectAttributes(unsigned program, ILogger* logger);
/// The active uniforms of `program`.
std::vector<AnyUniformData> ListUniforms(unsigned program);
/// Fills one stage's buffers, constants and samplers, and points the samplers of the current program
/// at their texture units.
void GetUniforms(ShaderStageReflection& stage, Ogl2StageConstants& constants,
                 std::vector<AnyUniformData> const& uniforms, ShaderTypes type);

} // namespace TrevSDK::Rendering::Ogl2
