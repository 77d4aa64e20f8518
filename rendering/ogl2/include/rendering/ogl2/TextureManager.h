#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/ogl2/ImageFormatManager.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/ImageDescription.h"
#include "rendering/utilities/ResourceDescriptions.h"

#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering::Ogl2
{

/// The 2D textures of the device, with ids of kind 1. Texture unit 0 is the working unit of every
/// upload, read and sampling change, and is left active. Device thread only.
class TextureManager
{
public:
    struct TextureData
    {
        unsigned texture = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        PixelFormats format = PixelFormats::B8G8R8A8;
        std::vector<unsigned char> lockBuffer; ///< empty while not locked
        bool mipMapped = false;
    };

    TextureManager();
    /// With a format manager of given capabilities.
    explicit TextureManager(ImageFormatManager const& formats);
    ~TextureManager();
    TextureManager(TextureManager const&) = delete;
    TextureManager& operator=(TextureManager const&) = delete;

    TextureCapabilities GetTextureCapabilities() const { return TextureCapabilities(); }
    /// The invalid id for an unsupported format or an empty size.
    ImageResourceId CreateTextureResource(TextureResourceDescription const& description);
    void DestroyTexture(ImageResourceId id);
    /// True for ids of the texture kind (liveness is not tested).
    static bool HasCreated(ImageResourceId id) { return id.GetKind() == 1; }
    /// Size, format and sample count 1 of a live texture; 256 x 256 B8G8R8A8 otherwise.
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) const;
    /// Zeroed memory of the whole texture to write (bottom row first); the empty R8G8B8A8 description for
    /// ids that name no live texture.
    ImageDescription Lock(ImageResourceId id);
    /// Uploads what was written since `Lock`; without a lock, nothing.
    void Unlock(ImageResourceId id);
    /// Reads the texture into `target`, converting as needed; false (nothing read) when the id names no
    /// texture or the target is not of the texture's size, has no memory or has a pitch below one row.
    bool ExtractImageData(ImageResourceId id, ImageDescription const& target);
    TextureData GetData(ImageResourceId id) const;
    void SetLabel(ImageResourceId id, char const* label);
    void Clear();

private:
    IdLookupTable<TextureData, ImageResourceId, 1> _textures;
    ImageFormatManager _formats;
};

/// Sampling settings, written into the texture on the active unit when applied (GL 2 has no sampler
/// objects).
class SamplerStateManager
{
public:
    struct SamplerStateData
    {
        unsigned minification = 0;
        unsigned magnification = 0;
        unsigned wrap = 0;
        float border[4] = {0, 0, 0, 0}; ///< the border colour, written with clamp-to-border only
    };

    SamplerStateId CreateSamplerState(SamplerStateDescription const& description);
    void SetSamplerStateOnActiveTexture(SamplerStateId id) const;
    void DestroySamplerState(SamplerStateId id);
    SamplerStateData const* Find(SamplerStateId id) const { return _states.Find(id); }
    void Clear() { _states.Clear(); }

private:
    IdLookupTable<SamplerStateData, SamplerStateId, 0> _states;
};

} // namespace TrevSDK::Rendering::Ogl2
