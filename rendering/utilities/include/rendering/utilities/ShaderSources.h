#pragma once

#include <array>
#include <string>

namespace TrevSDK::Rendering
{

/// The texts of one shader: the GLSL source of the vertex stage, that of the pixel stage, then four
/// further texts whose meaning the supplier of the sources settles.
struct ShaderSources
{
    std::array<std::string, 6> texts;
};

} // namespace TrevSDK::Rendering
