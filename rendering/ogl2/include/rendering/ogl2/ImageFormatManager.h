#pragma once

#include "rendering/utilities/PixelFormats.h"

namespace TrevSDK::Rendering::Ogl2
{

/// The GL formats of each pixel format for textures and colour render buffers, and whether the context
/// can hold them. GL enums are returned as unsigned integers.
class ImageFormatManager
{
public:
    /// Asks the current context for GL_ARB_texture_rg and GL_ARB_texture_float.
    ImageFormatManager();
    /// With the given capabilities, for drivers whose extensions cannot be hidden.
    ImageFormatManager(bool hasTextureRg, bool hasTextureFloat);

    /// The four 8-bit colour formats always; the float formats with their extensions; never a depth one.
    bool SupportsInternalFormat(PixelFormats format) const;
    unsigned GetInternalFormat(PixelFormats format) const;
    unsigned GetFormat(PixelFormats format) const;
    unsigned GetType(PixelFormats format) const;

private:
    bool _hasTextureRg;
    bool _hasTextureFloat;
};

/// The internal format of a depth-stencil buffer of a depth format; GL_DEPTH_COMPONENT16 for others.
unsigned GetDepthInternalFormat(PixelFormats format);

} // namespace TrevSDK::Rendering::Ogl2
