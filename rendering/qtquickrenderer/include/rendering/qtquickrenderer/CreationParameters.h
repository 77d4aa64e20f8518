#pragma once

#include <string>

namespace TrevSDK::Rendering
{

/// How a renderer is made.
struct CreationParameters
{
    /// The folder whose "ogl2/" sub-folder holds the shaders, each as <name>.vs.glsl and <name>.ps.glsl.
    std::string shaderRoot = "shaders/";
};

} // namespace TrevSDK::Rendering
