#pragma once

#include "rendering/utilities/IGpu.h"
#include "rendering/utilities/ResourceDescriptions.h"
#include "rendering/utilities/VertexSource.h"

namespace TrevSDK::Rendering
{

/// An empty texture of `size` fitted to the factory's capabilities, "r8g8b8a8" if the device makes it,
/// else "b8g8r8a8"; the invalid handle for a zero side or when neither format is made.
ImageResourceId CreateRgbaTexture(IImageResourceFactory& factory, Size size, TextureResourceUsage usage);

/// Writes the whole source into the texture (the source's first row becomes the top row), converted to
/// the texture's format and resampled when the sizes differ. A handle that names no texture is left alone.
void UpdateTextureFromSource(IImageResourceFactory& factory, ImageResourceId texture, IPixelRgbaSource2d& source);

/// A new texture holding the source, or the invalid handle; the caller destroys it through the factory.
ImageResourceId LoadTextureFromSource(IImageResourceFactory& factory, IPixelRgbaSource2d& source);

} // namespace TrevSDK::Rendering
