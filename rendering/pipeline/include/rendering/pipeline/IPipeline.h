#pragma once

#include "common/shared/Color.h"
#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/StringId.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// Anything a pipeline draws (meshes, offscreen layers).
class IRenderable
{
public:
    virtual ~IRenderable() = default;
    /// Renderables of one technique are drawn in ascending key order.
    virtual std::uint32_t GetSortingKey() const = 0;
    virtual void SetSortingKey(unsigned int key) = 0;
    /// The name of the pipeline technique that draws it.
    virtual StringId GetTechnique() const = 0;
    /// Records the renderable's draws under the configuration; returns the configuration it drew with.
    virtual GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) = 0;
};

/// A pipeline the render queue drives: named external resources, a starting configuration, and one
/// frame's renderables per Process.
class IPipeline
{
public:
    virtual ~IPipeline() = default;
    /// A named colour the description may refer to.
    virtual void Set(char const* name, Common::Color const& color) = 0;
    /// A named image (a render target or texture of the GPU context) the description may refer to.
    virtual void Set(char const* name, ImageResourceId image) = 0;
    /// The configuration every frame starts from.
    virtual void SetDefaultPipelineConfiguration(GpuContextConfiguration configuration) = 0;
    /// Draws the renderables (in any order) through the pipeline into the queue.
    virtual void Process(ICommandQueue& queue, IRenderable** renderables, unsigned int count) = 0;
};

} // namespace TrevSDK::Rendering
