#pragma once

#include "rendering/utilities/GpuResourceConfiguration.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// The cache of framebuffer objects by render-target configuration, kept sorted.
class FBOManager
{
public:
    struct FBOData
    {
        RenderTargetConfiguration targets;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t samples = 1;
        unsigned framebuffer = 0; ///< 0: none (the default framebuffer)
    };

    /// One image to attach.
    struct Attachment
    {
        unsigned name = 0;       ///< 0: an empty slot
        unsigned target = 0;     ///< GL_RENDERBUFFER or GL_TEXTURE_2D
        unsigned attachment = 0; ///< the attachment point (colour slots add their index)
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t samples = 1;
    };
    /// The four colour slots, then the depth-stencil slot.
    using OglRenderTargetLayout = std::array<Attachment, 5>;

    FBOManager() = default;
    ~FBOManager();
    FBOManager(FBOManager const&) = delete;
    FBOManager& operator=(FBOManager const&) = delete;

    /// The cached entry of the configuration, or the empty entry.
    FBOData GetFBO(RenderTargetConfiguration const& configuration) const;
    /// Builds, caches and leaves bound the framebuffer of the layout; the empty entry (nothing cached,
    /// nothing bound) when it is incomplete.
    FBOData AddFBO(RenderTargetConfiguration const& configuration, OglRenderTargetLayout const& layout);
    /// Drops and deletes every cached framebuffer that uses `id`.
    void OnDestroyRenderTarget(ImageResourceId const& id);
    void Clear();
    std::size_t GetCount() const { return _entries.size(); }

private:
    std::vector<FBOData>::const_iterator LowerBound(RenderTargetConfiguration const& configuration) const;
    std::vector<FBOData> _entries;
};

/// Lexicographic over colour slots 0 to 3 and the depth-stencil slot, by index word then generation.
bool operator<(RenderTargetConfiguration const& a, RenderTargetConfiguration const& b);

} // namespace TrevSDK::Rendering::Ogl2
