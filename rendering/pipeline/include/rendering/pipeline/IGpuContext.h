#pragma once

#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/utilities/IGpu.h"
#include "rendering/utilities/RenderingApis.h"

namespace TrevSDK::Rendering
{

/// The one door to the graphics device: resources are created through it, and a draw is a
/// SetConfiguration followed by Draw calls. Clears and copies ignore the current configuration.
class IGpuContext : public IResourceFactory, public ICommandProcessor
{
public:
    virtual RenderingApis GetApi() const = 0;
    /// Makes the configuration current for the following draws.
    virtual void SetConfiguration(GpuContextConfiguration const& configuration) = 0;
};

} // namespace TrevSDK::Rendering
