#pragma once

#include "rendering/ogl2/DepthStencilManager.h"
#include "rendering/ogl2/FBOManager.h"
#include "rendering/ogl2/ImageFormatManager.h"
#include "rendering/ogl2/RenderBufferManager.h"
#include "rendering/ogl2/TextureManager.h"

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{

/// Textures, colour render buffers and depth-stencil buffers under one id space (by the kind bits of
/// the id), the framebuffers that combine them, clears and copies. Device thread only.
class ImageResourceManager
{
public:
    ImageResourceManager();
    /// With a format manager of given capabilities.
    explicit ImageResourceManager(ImageFormatManager const& formats);
    ~ImageResourceManager();
    ImageResourceManager(ImageResourceManager const&) = delete;
    ImageResourceManager& operator=(ImageResourceManager const&) = delete;

    /// GL_ARB_framebuffer_object is there; the device needs it.
    static bool IsSupported();
    TextureCapabilities GetTextureCapabilities() const { return _textures.GetTextureCapabilities(); }
    std::uint32_t GetMaximumNumberOfSimultaneousRenderTargets() const;
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) const;
    ImageResourceId CreateTextureResource(TextureResourceDescription const& description);
    /// A depth format makes a depth-stencil buffer, any other a colour render buffer.
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& description);
    void DestroyImageResource(ImageResourceId id);
    ImageDescription Lock(ImageResourceId id);
    void Unlock(ImageResourceId id);
    /// Reads a texture or colour render buffer back; false when the id names neither or it does not fit.
    bool ExtractImageData(ImageResourceId id, ImageDescription const& target);
    void SetLabel(ImageResourceId id, char const* text);
    /// Binds the texture (or 0) to unit `unit` and leaves that unit active.
    void BindTexture(ImageResourceId id, unsigned unit) const;
    unsigned GetOglId(ImageResourceId id) const;
    /// The cached framebuffer of the configuration, made on first request; framebuffer 0 when GL finds
    /// it incomplete.
    FBOManager::FBOData GetFBO(RenderTargetConfiguration const& configuration);
    unsigned CreateFBO(RenderTargetConfiguration const& configuration);

    void Clear(ImageResourceId colour, float red, float green, float blue, float alpha);
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, bool clearColour, float red, float green,
               float blue, float alpha, bool clearDepth, float depth, bool clearStencil, std::uint8_t stencil);
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth, std::uint8_t stencil);
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, float depth);
    void Clear(ImageResourceId colour, ImageResourceId depthStencil, std::uint8_t stencil);

    /// To the screen when `target` is no image; a render buffer into a texture of its size (resolving
    /// multisampling); between depth-stencil buffers of one size and format; else nothing.
    void Copy(ImageResourceId source, ImageResourceId target);
    void CopyRenderBufferToScreen(ImageResourceId source);
    void CopyRenderBufferToTexture(ImageResourceId source, ImageResourceId target);
    void AssureCopyFBO();
    void DestroyCopyFBO();
    /// Deletes every image and framebuffer.
    void Clear();

    TextureManager& GetTextures() { return _textures; }
    TextureManager const& GetTextures() const { return _textures; }
    RenderBufferManager& GetRenderBuffers() { return _renderBuffers; }
    DepthStencilManager& GetDepthStencils() { return _depthStencils; }
    FBOManager const& GetFramebuffers() const { return _framebuffers; }

private:
    void BindFramebufferOf(ImageResourceId colour, ImageResourceId depthStencil);

    ImageFormatManager _formats;
    RenderBufferManager _renderBuffers;
    DepthStencilManager _depthStencils;
    TextureManager _textures;
    FBOManager _framebuffers;
    std::array<unsigned, 2> _copyFramebuffers{};
    bool _hasKhrDebug;
};

} // namespace TrevSDK::Rendering::Ogl2
