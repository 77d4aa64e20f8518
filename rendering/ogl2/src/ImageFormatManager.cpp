/*
 * Maps pixel formats to the GL enums for texture storage and upload, and reports which of them the
 * context can store. Support depends on two extension flags, read from GLEW or passed to the
 * second constructor.
 */
#include "rendering/ogl2/ImageFormatManager.h"

#include <GL/glew.h>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

struct GlFormat
{
    GLenum internalFormat, format, type;
};

// BGRA order exists only in the upload format; storage is GL_RGBA8 either way. Unlisted formats
// get the RGBA8 values, so a usable result does not prove support; SupportsInternalFormat answers
// that.
GlFormat Lookup(PixelFormats format)
{
    switch (format)
    {
    case PixelFormats::B8G8R8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    case PixelFormats::B8G8R8A8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case PixelFormats::R8G8B8A8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormats::B8G8R8X8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    // The upload type is GL_FLOAT, so client data is 32 bits per channel and GL converts it to
    // half floats.
    case PixelFormats::R16G16B16A16F: return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case PixelFormats::R32G32F: return {GL_RG32F, GL_RG, GL_FLOAT};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

} // namespace

ImageFormatManager::ImageFormatManager()
    : ImageFormatManager(glewIsSupported("GL_ARB_texture_rg") == GL_TRUE,
                         glewIsSupported("GL_ARB_texture_float") == GL_TRUE)
{
}

ImageFormatManager::ImageFormatManager(bool hasTextureRg, bool hasTextureFloat)
    : _hasTextureRg(hasTextureRg), _hasTextureFloat(hasTextureFloat)
{
}

bool ImageFormatManager::SupportsInternalFormat(PixelFormats format) const
{
    switch (format)
    {
    case PixelFormats::B8G8R8:
    case PixelFormats::B8G8R8A8:
    case PixelFormats::R8G8B8A8:
    case PixelFormats::B8G8R8X8: return true;
    case PixelFormats::R16G16B16A16F: return _hasTextureFloat;
    // Needs both extensions: one for two-channel storage, the other for float values.
    case PixelFormats::R32G32F: return _hasTextureFloat && _hasTextureRg;
    default: return false;
    }
}

unsigned ImageFormatManager::GetInternalFormat(PixelFormats format) const
{
    return Lookup(format).internalFormat;
}

unsigned ImageFormatManager::GetFormat(PixelFormats format) const
{
    return Lookup(format).format;
}

unsigned ImageFormatManager::GetType(PixelFormats format) const
{
    return Lookup(format).type;
}

// Unlisted formats fall back to 16-bit depth, without stencil.
unsigned GetDepthInternalFormat(PixelFormats format)
{
    switch (format)
    {
    case PixelFormats::D32: return GL_DEPTH_COMPONENT32;
    case PixelFormats::D24S8: return GL_DEPTH24_STENCIL8;
    case PixelFormats::D24X8: return GL_DEPTH_COMPONENT24;
    default: return GL_DEPTH_COMPONENT16;
    }
}

} // namespace TrevSDK::Rendering::Ogl2
