#pragma once

#include "math/mathcore/MBoundingBox.h"
#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/utilities/VertexDescription.h"
#include "rendering/utilities/VertexSource.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// The vertex data a mesh draws.
class IGeometry
{
public:
    virtual ~IGeometry() = default;
    /// The box of all positions; the empty box when there are none.
    virtual MBoundingBox3D<float> GetBoundingBox() const = 0;
    /// The layout of the drawn vertices; all counts 0 when there are none.
    virtual VertexDescription GetVertexDescription() const = 0;
    /// Records the draws of the geometry under the configuration; returns the configuration it drew with.
    virtual GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) = 0;
};

/// A resource that can be pulled anew on every draw instead of being kept on the GPU.
class IStreamableResource
{
public:
    virtual ~IStreamableResource() = default;
    virtual bool IsStreaming() const = 0;
    virtual void SetStreaming(bool on) = 0;
};

/// A geometry over a shared vertex source, uploaded lazily or streamed.
class IVertexSourceGeometry : public IGeometry, public IStreamableResource
{
public:
    virtual std::shared_ptr<IVertexSource> GetSource() = 0;
    virtual void SetSource(std::shared_ptr<IVertexSource> const& source) = 0;
    /// The source's content changed: it is read again at the next draw.
    virtual void Invalidate() = 0;
};

} // namespace TrevSDK::Rendering
