#pragma once

#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/primitivesimplementation/IGeometry.h"
#include "rendering/utilities/VertexSource.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// A 2D texture a material samples.
class IImage2d
{
public:
    virtual ~IImage2d() = default;
    /// The mapping with the image bound under `samplerName` with the sampler state; unchanged when the
    /// image has nothing to bind or the mapping already holds four samplers.
    virtual ShaderStageMapping AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId samplerName,
                                           SamplerStateId samplerState) = 0;
};

/// An image over a shared pixel source, uploaded lazily or streamed.
class IPixelSourceImage2d : public IImage2d, public IStreamableResource
{
public:
    /// The source's pixels changed: they are uploaded again at the next draw.
    virtual void Invalidate() = 0;
    virtual void SetSource(std::shared_ptr<IPixelRgbaSource2d> const& source) = 0;
    virtual std::shared_ptr<IPixelRgbaSource2d> GetSource() = 0;
};

} // namespace TrevSDK::Rendering
