#pragma once

#include "rendering/pipeline/PipelineStage.h"
#include "rendering/utilities/IGpu.h"

namespace TrevSDK::Rendering::Pipeline
{

class PassDescription;
class ResourceDictionary;

struct ClearColorCommand : ICommand
{
    ImageResourceId target;
    Common::Color color;
    void Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&) override;
};

struct ClearDepthCommand : ICommand
{
    ImageResourceId colorTarget; ///< the colour target the depth target is used with
    ImageResourceId depthTarget;
    float depth = 1.0f;
    void Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&) override;
};

struct ResolveCommand : ICommand
{
    ImageResourceId source;
    ImageResourceId destination;
    void Execute(ICommandQueue& queue, IRenderable**, unsigned int, GpuContextConfiguration const&) override;
};

/// Draws the unit square with the stage applied, position-only vertices and the shader.
struct DrawQuadCommand : ICommand
{
    PipelineStage stage;
    StringId shaderName;
    VertexBufferId vertexBuffer;
    void Execute(ICommandQueue& queue, IRenderable**, unsigned int,
                 GpuContextConfiguration const& configuration) override;
};

/// Has every renderable record its draws under the stage and the shader; nothing without renderables.
struct DrawGeometryCommand : ICommand
{
    PipelineStage stage;
    StringId shaderName;
    void Execute(ICommandQueue& queue, IRenderable** renderables, unsigned int count,
                 GpuContextConfiguration const& configuration) override;
};

/// The commands of a pass, in order; a resolve whose two ends are the same image makes none.
std::vector<std::shared_ptr<ICommand>> ParseCommands(PassDescription const& pass, ResourceDictionary& resources,
                                                     IResourceFactory& factory);

} // namespace TrevSDK::Rendering::Pipeline
