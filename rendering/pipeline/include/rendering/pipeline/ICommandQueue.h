#pragma once

#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/VertexSource.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{

/// What pipelines and scene objects draw a frame through: the GPU context's commands, streamed draws of
/// vertex sources and per-frame textures that live until Process ends the frame.
class ICommandQueue
{
public:
    virtual ~ICommandQueue() = default;
    virtual void Clear(ImageResourceId target, float red, float green, float blue, float alpha) = 0;
    virtual void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, float depth,
                       std::uint8_t stencil) = 0;
    virtual void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, float depth) = 0;
    virtual void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, std::uint8_t stencil) = 0;
    virtual void Copy(ImageResourceId source, ImageResourceId destination) = 0;
    /// A texture filled from the source, valid until StopUsingDynamicTexture or the next Process.
    virtual ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const& source) = 0;
    virtual void StopUsingDynamicTexture(ImageResourceId texture) = 0;
    virtual void SetConfiguration(GpuContextConfiguration const& configuration) = 0;
    virtual void Draw(VertexBufferId buffer, unsigned firstVertex, unsigned vertexCount) = 0;
    /// Draws `indexCount` vertices of `buffer` as the index buffer lists them, from its entry `firstIndex`.
    virtual void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned firstIndex,
                             unsigned indexCount) = 0;
    /// Streams the source through one temporary buffer in chunks, drawing each.
    virtual void DrawDynamic(std::shared_ptr<IVertexSource> const& source) = 0;
    virtual void InsertDebugMarker(DebugInfoId id) = 0;
    virtual void BeginDebugEvent(DebugInfoId id) = 0;
    virtual void EndDebugEvent() = 0;
    /// Ends the frame.
    virtual void Process() = 0;
};

} // namespace TrevSDK::Rendering
