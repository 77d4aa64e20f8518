#pragma once

#include <array>
#include <string>

namespace TrevSDK::Rendering
{

/// The texts of one shader program and the names of its colour outputs.
struct ShaderSources
{
    std::string vertexSource;                     ///< GLSL text of the vertex stage
    std::string pixelSource;                      ///< GLSL text of the pixel stage
    std::array<std::string, 4> renderTargetNames; ///< colour outputs in output order; empty past the last
};

} // namespace TrevSDK::Rendering
