#pragma once

#include "rendering/ogl2/Ogl2ShaderReflectionInfo.h"
#include "rendering/utilities/GpuConfiguration.h"

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{

/// The GL form of a GpuConfiguration: program, reflection, and the render-state block that the device
/// caches. GL enums are unsigned integers.
struct Ogl2DeviceConfiguration
{
    unsigned primitiveMode = 0x0004; // GL_TRIANGLES
    unsigned program = 0;
    Ogl2ShaderReflectionInfo reflection;

    bool cullEnabled = false;
    unsigned cullFace = 0x0405;      // GL_BACK
    unsigned polygonMode = 0x1B02;   // GL_FILL
    float depthBiasUnits = 0;
    float depthBiasFactor = 0;
    bool depthTestEnabled = true;
    bool depthWriteEnabled = true;
    unsigned depthFunction = 0x0203; // GL_LEQUAL
    bool stencilEnabled = false;
    bool stencilTwoSided = false;
    unsigned frontStencilFail = 0x1E00, frontStencilDepthFail = 0x1E00, frontStencilPass = 0x1E00; // GL_KEEP
    unsigned backStencilFail = 0x1E00, backStencilDepthFail = 0x1E00, backStencilPass = 0x1E00;
    unsigned frontStencilFunction = 0x0207, backStencilFunction = 0x0207; // GL_ALWAYS
    std::uint32_t stencilReference = 0;
    std::uint32_t stencilMask = 255;
    bool blendEnabled = false;
    bool blendSeparate = false;
    unsigned colorBlendEquation = 0x8006, colorSourceFactor = 1, colorDestinationFactor = 0; // add, one, zero
    unsigned alphaBlendEquation = 0x8006, alphaSourceFactor = 1, alphaDestinationFactor = 0;
};

/// Fills everything but program and reflection from `gpu`.
void SetDynamicState(Ogl2DeviceConfiguration& configuration, GpuConfiguration const& gpu);

} // namespace TrevSDK::Rendering::Ogl2
