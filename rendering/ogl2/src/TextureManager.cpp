/*
 * Keeps OpenGL 2D textures and sampler states behind ids, each stored as a table record that
 * methods look up, so a dead id leads to an early return or a default. A texture gets
 * uninitialised storage on creation, and pixels arrive through Lock, which hands out a CPU buffer,
 * and Unlock, which uploads it. ExtractImageData goes the other way, reading straight into the
 * caller's image or through a converted copy. Texture work happens on unit 0, which is left active
 * with no 2D texture bound. Sampler states are plain values until they are applied to whichever
 * texture is bound.
 */
#include "rendering/ogl2/TextureManager.h"

#include "rendering/ogl2/PixelTransfer.h"
#include "rendering/utilities/ImageConversion.h"

#include <GL/glew.h>

namespace TrevSDK::Rendering::Ogl2
{
namespace
{

// Describes the texture's pixels as both the upload and the read-back see them. No row pitch is
// set here, so a caller that has to report one, such as Lock, fills it in itself.
ImageFormatDescription Packed(TextureManager::TextureData const& data)
{
    ImageFormatDescription description;
    description.size = Size{data.width, data.height};
    description.format = data.format;
    description.rowOrder = 1;
    return description;
}

// Changes the active unit and does not restore it. Whatever 2D texture the caller had bound on
// unit 0 is replaced.
void BindOnUnitZero(unsigned texture)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace

TextureManager::TextureManager() = default;

TextureManager::TextureManager(ImageFormatManager const& formats) : _formats(formats)
{
}

// Deletes GL objects, so the context that owns the textures must still be current when the manager
// dies.
TextureManager::~TextureManager()
{
    Clear();
}

ImageResourceId TextureManager::CreateTextureResource(TextureResourceDescription const& description)
{
    // Rejecting the format and empty sizes first means no GL name has been generated yet and
    // nothing needs undoing.
    if (!_formats.SupportsInternalFormat(description.format) || description.size.width == 0 ||
        description.size.height == 0)
        return ImageResourceId::Invalid();
    TextureData data;
    glGenTextures(1, &data.texture);
    data.width = description.size.width;
    data.height = description.size.height;
    data.format = description.format;
    data.mipMapped = description.usage == TextureResourceUsage::MipMapped;

    // Storage of level 0, and nearest sampling with repeat until a sampler state says otherwise.
    BindOnUnitZero(data.texture);
    int const previous = SetUploadPixelStore(Packed(data));
    // The null pointer allocates level 0 without filling it, so the contents are undefined until
    // the first Unlock.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_formats.GetInternalFormat(data.format)),
                 static_cast<GLsizei>(data.width), static_cast<GLsizei>(data.height), 0,
                 _formats.GetFormat(data.format), _formats.GetType(data.format), nullptr);
    // A texture without mipmaps has level 0 alone. Capping the maximum level there keeps it
    // complete, so a later sampler state with a mipmap filter can still sample it.
    if (!data.mipMapped)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    SetUploadPixelStore(previous);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The table owns the GL name from here on. If it refuses the record, the name has no other
    // owner and is deleted at once, and the caller receives the invalid id.
    ImageResourceId const id = _textures.Insert(data);
    if (!id.IsValid())
        glDeleteTextures(1, &data.texture);
    return id;
}

void TextureManager::DestroyTexture(ImageResourceId id)
{
    if (TextureData const* data = _textures.Find(id))
    {
        // The record must be read before Remove, because data points into the table.
        glDeleteTextures(1, &data->texture);
        _textures.Remove(id);
    }
}

RenderTargetResourceDescription TextureManager::GetResourceDescription(ImageResourceId id) const
{
    RenderTargetResourceDescription description;
    // An unknown id reports 256 by 256 with the default format instead of an error, so callers
    // cannot detect a dead id from the size.
    description.size = Size{256, 256};
    if (TextureData const* data = _textures.Find(id))
    {
        description.size = Size{data->width, data->height};
        description.format = data->format;
    }
    return description;
}

// Hands out a zeroed CPU buffer for the whole image; the texture's present pixels are not read
// back. Since Unlock uploads everything, pixels the caller leaves alone become zero. A second Lock
// before Unlock discards what was written.
ImageDescription TextureManager::Lock(ImageResourceId id)
{
    ImageDescription description;
    description.rowOrder = 1;
    TextureData* data = _textures.Find(id);
    if (data == nullptr)
        return description;
    // Rows are tightly packed: a texture 4 wide and 2 high at 4 bytes per pixel has a row of 16
    // and a buffer of 32 bytes.
    std::uint32_t const row = data->width * GetBytesPerPixel(data->format);
    data->lockBuffer.assign(static_cast<std::size_t>(row) * data->height, 0);
    // This replaces the whole base part of the description, so the pitch and the data pointer are
    // filled in afterwards.
    static_cast<ImageFormatDescription&>(description) = Packed(*data);
    description.rowPitch = row;
    description.data = data->lockBuffer.data();
    return description;
}

// Uploads the buffer filled since Lock and frees it. An empty buffer means no Lock is pending,
// which makes a second Unlock do nothing.
void TextureManager::Unlock(ImageResourceId id)
{
    TextureData* data = _textures.Find(id);
    if (data == nullptr || data->lockBuffer.empty())
        return;
    BindOnUnitZero(data->texture);
    int const previous = SetUploadPixelStore(Packed(*data));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(data->width), static_cast<GLsizei>(data->height),
                    _formats.GetFormat(data->format), _formats.GetType(data->format), data->lockBuffer.data());
    // The upload changes level 0 alone; the smaller levels have to be rebuilt from it or they
    // would show the old picture.
    if (data->mipMapped)
        glGenerateMipmap(GL_TEXTURE_2D);
    SetUploadPixelStore(previous);
    glBindTexture(GL_TEXTURE_2D, 0);
    data->lockBuffer.clear();
    data->lockBuffer.shrink_to_fit();
}

bool TextureManager::ExtractImageData(ImageResourceId id, ImageDescription const& target)
{
    TextureData const* data = _textures.Find(id);
    // The size check comes before any GL call, so a refused target is left untouched and no
    // binding changes.
    if (data == nullptr || !FitsReadBack(Size{data->width, data->height}, target))
        return false;
    Size const size{data->width, data->height};
    BindOnUnitZero(data->texture);
    bool read = false;
    if (!NeedsIntermediateCopy(data->format, target))
        read = ReadDirect(data->texture, size, _formats.GetFormat(target.format), _formats.GetType(target.format),
                          target);
    // Reached when the formats need conversion and also when the direct read reports failure. The
    // pixels are then read in the texture's own format and converted into the target.
    if (!read)
    {
        std::vector<unsigned char> copy(static_cast<std::size_t>(GetBytesPerPixel(data->format)) * data->width *
                                        data->height);
        ImageDescription intermediate;
        static_cast<ImageFormatDescription&>(intermediate) = Packed(*data);
        intermediate.data = copy.data();
        ReadDirect(data->texture, size, _formats.GetFormat(data->format), _formats.GetType(data->format),
                   intermediate);
        Convert(intermediate, target);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Returns a copy of the record, including any pending lock buffer, so changes to it do not reach
// the table.
TextureManager::TextureData TextureManager::GetData(ImageResourceId id) const
{
    TextureData const* data = _textures.Find(id);
    return data != nullptr ? *data : TextureData();
}

void TextureManager::SetLabel(ImageResourceId id, char const* label)
{
    TextureData const* data = _textures.Find(id);
    // GLEW leaves the function pointer null when the driver lacks the entry point, and labels are
    // then silently dropped. The length of -1 tells GL that the label is null-terminated.
    if (data != nullptr && label != nullptr && glObjectLabel != nullptr)
        glObjectLabel(GL_TEXTURE, data->texture, -1, label);
}

void TextureManager::Clear()
{
    // GL names are deleted while the records still hold them; emptying the table first would leak
    // the textures.
    _textures.ForEachLive([](TextureData const& data) { glDeleteTextures(1, &data.texture); });
    _textures.Clear();
}

// Translates the description into GL enums without making a GL call. Filter and address values not
// listed fall back to nearest sampling and repeat.
SamplerStateId SamplerStateManager::CreateSamplerState(SamplerStateDescription const& description)
{
    SamplerStateData data;
    switch (description.filter)
    {
    case 2: data.minification = GL_LINEAR_MIPMAP_LINEAR; data.magnification = GL_LINEAR; break;
    case 1: data.minification = GL_LINEAR; data.magnification = GL_LINEAR; break;
    default: data.minification = GL_NEAREST; data.magnification = GL_NEAREST; break;
    }
    switch (description.addressMode)
    {
    case 1: data.wrap = GL_MIRRORED_REPEAT; break;
    case 2: data.wrap = GL_CLAMP; break;
    case 3:
        data.wrap = GL_CLAMP_TO_BORDER;
        description.borderColor.Get(data.border[0], data.border[1], data.border[2], data.border[3]);
        break;
    default: data.wrap = GL_REPEAT; break;
    }
    return _states.Insert(data);
}

// Writes to the texture bound on the active unit, so the caller binds it first. These parameters
// belong to the texture object and stay with it after it is unbound. A dead id leaves them as they
// were.
void SamplerStateManager::SetSamplerStateOnActiveTexture(SamplerStateId id) const
{
    if (SamplerStateData const* data = _states.Find(id))
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(data->minification));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(data->magnification));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(data->wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(data->wrap));
        // The border colour was filled in for this wrap mode alone, and GL ignores it for the
        // others.
        if (data->wrap == GL_CLAMP_TO_BORDER)
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, data->border);
    }
}

void SamplerStateManager::DestroySamplerState(SamplerStateId id)
{
    _states.Remove(id);
}

} // namespace TrevSDK::Rendering::Ogl2
