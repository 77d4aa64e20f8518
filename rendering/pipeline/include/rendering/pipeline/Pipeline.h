#pragma once

#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/utilities/IGpu.h"

#include <memory>

namespace TrevSDK::Rendering::Pipeline
{

/// The GPU context over a device: compiles programs once per key, caches device configurations and
/// binds resources by name to the program's slots and outputs.
std::shared_ptr<IGpuContext> CreateGpuContext(std::shared_ptr<IGpu> const& device,
                                              std::shared_ptr<IShaderSourceManager> const& shaderSourceManager);

} // namespace TrevSDK::Rendering::Pipeline
