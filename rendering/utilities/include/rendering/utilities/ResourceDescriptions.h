#pragma once

#include "common/shared/Color.h"
#include "rendering/utilities/PixelFormats.h"
#include "rendering/utilities/Size.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// How a texture is used: 1 means it has mip-maps, every other value that it has none.
enum class TextureResourceUsage : std::uint32_t
{
    Default = 0,
    MipMapped = 1,
};

/// What a texture is made of.
struct TextureResourceDescription
{
    Size size;                                      ///< pixels
    PixelFormats format = PixelFormats::B8G8R8A8;   ///< the pixel format
    TextureResourceUsage usage = TextureResourceUsage::Default;
};

/// What a render target is made of; a depth format (6 to 9) makes a depth-stencil buffer.
struct RenderTargetResourceDescription
{
    Size size;                                    ///< pixels
    PixelFormats format = PixelFormats::B8G8R8A8; ///< the pixel format
    std::uint32_t multiSampling = 1;              ///< samples per pixel; 1 for a plain target
    friend bool operator==(RenderTargetResourceDescription const&, RenderTargetResourceDescription const&) = default;
};

/// What textures may be; the defaults are the OpenGL 2 device's: at most 4096 x 4096, an aspect ratio
/// of at most 16, any size.
struct TextureCapabilities
{
    Size maximumSize{4096, 4096};          ///< largest width and height, pixels
    std::uint32_t maximumAspectRatio = 16; ///< largest ratio of the longer to the shorter side
    bool requiresPowerOfTwo = false;       ///< sides must be powers of two
};

/// How a texture is sampled. Equal when all three members are equal (the colour by its channels).
struct SamplerStateDescription
{
    std::uint32_t addressMode = 0; ///< 0 repeat, 1 mirrored repeat, 2 clamp, 3 clamp to the border colour
    std::uint32_t filter = 0;      ///< 0 nearest, 1 linear, 2 linear with linear blending between mip-maps
    Common::Color borderColor;     ///< the colour outside the texture with address mode 3

    friend bool operator==(SamplerStateDescription const& a, SamplerStateDescription const& b)
    {
        return a.addressMode == b.addressMode && a.filter == b.filter && a.borderColor == b.borderColor;
    }
    friend bool operator!=(SamplerStateDescription const& a, SamplerStateDescription const& b) { return !(a == b); }
};

} // namespace TrevSDK::Rendering
