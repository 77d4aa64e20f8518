#pragma once

// Row alignment of pixel transfers, and whether a read-back can go straight into the caller's memory.

#include "rendering/utilities/ImageDescription.h"

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{

/// 3, 4, 4, 4, 8, 8, 4, 4, 4, 2 for the formats 0 to 9; 0 for any other value.
std::uint32_t GetBytesPerPixel(PixelFormats format);
/// The pitch when it is not 0, else width x bytes per pixel.
std::uint32_t GetRowBytes(ImageFormatDescription const& description);
/// 8, 4, 2 or 1: the largest that divides the row bytes.
int GetAlignment(ImageFormatDescription const& description);

/// Set GL_UNPACK_ALIGNMENT (upload) or GL_PACK_ALIGNMENT (download) and return the value before.
int SetUploadPixelStore(ImageFormatDescription const& description);
int SetDownloadPixelStore(ImageFormatDescription const& description);
int SetUploadPixelStore(int alignment);
int SetDownloadPixelStore(int alignment);

/// Whether reading a resource of `format` into `target` must go through a temporary copy: a direct
/// read needs row order 1, the same format, and rows wider than the picture by at least one pixel.
bool NeedsIntermediateCopy(PixelFormats format, ImageFormatDescription const& target);

/// True when `target` can take a read-back of a `size` picture: the same size, memory, and a pitch
/// that is 0 or at least one row.
bool FitsReadBack(Size const& size, ImageDescription const& target);

/// Reads the pixels of the bound read framebuffer (or, with `texture` not 0, level 0 of that 2D
/// texture on the active unit) of `size` straight into `target`, whose format `glFormat` and
/// `glType` name: the pack alignment and row length follow the target's pitch, and both are restored.
/// False, nothing read, when GL cannot express the pitch.
bool ReadDirect(unsigned texture, Size const& size, unsigned glFormat, unsigned glType, ImageDescription const& target);

} // namespace TrevSDK::Rendering::Ogl2
