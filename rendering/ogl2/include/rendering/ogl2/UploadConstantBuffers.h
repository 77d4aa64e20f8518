#pragma once

#include "rendering/ogl2/ConstantBufferManager.h"
#include "rendering/ogl2/Ogl2ShaderReflectionInfo.h"
#include "rendering/utilities/GpuResourceConfiguration.h"

namespace TrevSDK::Rendering::Ogl2
{

/// Sends the constant buffers bound in `resources` to the uniforms of the current GL program, as
/// `reflection` lays them out: for the vertex and then the pixel stage, slot by slot, each GL_FLOAT_VEC4
/// and GL_FLOAT_MAT4 uniform reads `count` elements at its offset in the slot's buffer. Other uniform
/// types, unbound or dead slots, and uniforms whose elements would run past their buffer's end are not
/// uploaded. A GL context must be current on the calling thread.
void UploadConstantBuffers(Ogl2ShaderReflectionInfo const& reflection, GpuResourceConfiguration const& resources,
                           ConstantBufferManager const& buffers);

} // namespace TrevSDK::Rendering::Ogl2
