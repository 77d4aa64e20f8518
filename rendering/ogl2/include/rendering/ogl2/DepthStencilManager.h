#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/ogl2/RenderBufferManager.h"

#include <array>

namespace TrevSDK::Rendering::Ogl2
{

/// Depth-stencil renderbuffers of the depth formats 6 to 9, with ids of kind 3. Device thread only.
class DepthStencilManager
{
public:
    DepthStencilManager();
    explicit DepthStencilManager(RenderBufferMetrics const& metrics);
    ~DepthStencilManager();
    DepthStencilManager(DepthStencilManager const&) = delete;
    DepthStencilManager& operator=(DepthStencilManager const&) = delete;

    static bool HasCreated(ImageResourceId id) { return id.GetKind() == 3; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) const;
    /// The invalid id for dimensions the metrics refuse or storage GL refuses.
    ImageResourceId CreateDepthStencilResource(RenderTargetResourceDescription const& description);
    void DestroyDepthStencilResource(ImageResourceId id);
    /// Blits depth (and stencil for D24S8) between two live buffers of one size and format.
    void Copy(ImageResourceId source, ImageResourceId target);
    /// The entry, or renderbuffer 0, 0 x 0, D16, 1 sample.
    RenderBufferData GetData(ImageResourceId id) const;
    void SetLabel(ImageResourceId id, char const* label);
    void AssureCopyFbos();
    void DestroyCopyFbos();
    void Clear();

private:
    IdLookupTable<RenderBufferData, ImageResourceId, 3> _buffers;
    RenderBufferMetrics _metrics;
    std::array<unsigned, 2> _copyFramebuffers{};
};

/// True when the framebuffer bound to `target` is complete.
bool IsFramebufferComplete(unsigned target);

} // namespace TrevSDK::Rendering::Ogl2
