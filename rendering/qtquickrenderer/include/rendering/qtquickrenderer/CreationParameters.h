#pragma once

#include "rendering/utilities/DebugConfiguration.h"

#include <string>

namespace TrevSDK::Rendering
{

/// How a renderer is made.
struct CreationParameters
{
    /// The folder of the shader folders, ending in a separator: the shaders are read from this path
    /// followed by "ogl2/", each as <name>.vs.glsl and <name>.ps.glsl.
    std::string shaderRootPath = "shaders/";
    /// Handed to the device, the command queues and every scene object.
    DebugConfiguration debugConfiguration;
};

} // namespace TrevSDK::Rendering
