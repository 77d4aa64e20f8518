/*
 * Works out the byte layout of image rows and sets GL's pixel-store state to match before pixels
 * move between GL and client memory. The setters return the former alignment, so a caller can
 * restore it by passing that value back to the same setter. ReadDirect relies on this to leave the
 * pack state as it found it.
 */
#include "rendering/ogl2/PixelTransfer.h"

#include <GL/glew.h>

namespace TrevSDK::Rendering::Ogl2
{

// The table is indexed by the numeric value of the format, so its order must follow the
// enumeration. A value of 10 or more gives 0, which ReadDirect takes as a refusal.
std::uint32_t GetBytesPerPixel(PixelFormats format)
{
    static constexpr std::uint32_t kBytes[10] = {3, 4, 4, 4, 8, 8, 4, 4, 4, 2};
    auto const index = static_cast<std::uint32_t>(format);
    return index < 10 ? kBytes[index] : 0;
}

std::uint32_t GetRowBytes(ImageFormatDescription const& description)
{
    // A pitch of 0 stands for tightly packed rows.
    return description.rowPitch != 0 ? description.rowPitch
                                     : description.size.width * GetBytesPerPixel(description.format);
}

// Picks the largest GL alignment that divides the row, so that GL adds no padding of its own. A
// row of 5 three-byte pixels has 15 bytes and gives 1; 4 such pixels have 12 bytes and give 4.
int GetAlignment(ImageFormatDescription const& description)
{
    std::uint32_t const bytes = GetRowBytes(description);
    if (bytes % 8 == 0)
        return 8;
    if (bytes % 4 == 0)
        return 4;
    if (bytes % 2 == 0)
        return 2;
    return 1;
}

namespace
{

int Swap(GLenum name, int value)
{
    // 4 is GL's initial alignment and remains the answer if the query writes nothing.
    GLint previous = 4;
    glGetIntegerv(name, &previous);
    glPixelStorei(name, value);
    return previous;
}

} // namespace

int SetUploadPixelStore(ImageFormatDescription const& description)
{
    return SetUploadPixelStore(GetAlignment(description));
}

int SetDownloadPixelStore(ImageFormatDescription const& description)
{
    return SetDownloadPixelStore(GetAlignment(description));
}

int SetUploadPixelStore(int alignment)
{
    return Swap(GL_UNPACK_ALIGNMENT, alignment);
}

int SetDownloadPixelStore(int alignment)
{
    return Swap(GL_PACK_ALIGNMENT, alignment);
}

bool NeedsIntermediateCopy(PixelFormats format, ImageFormatDescription const& target)
{
    std::uint32_t const bytes = GetBytesPerPixel(target.format);
    std::uint32_t const spare = GetRowBytes(target) - target.size.width * bytes;
    return !(target.rowOrder != 0 && target.format == format && spare >= bytes);
}

bool FitsReadBack(Size const& size, ImageDescription const& target)
{
    // Computed in 64 bits, so a very wide row cannot wrap around and pass the pitch test.
    std::uint64_t const row = static_cast<std::uint64_t>(target.size.width) * GetBytesPerPixel(target.format);
    return target.data != nullptr && target.size == size && (target.rowPitch == 0 || target.rowPitch >= row);
}

bool ReadDirect(unsigned texture, Size const& size, unsigned glFormat, unsigned glType, ImageDescription const& target)
{
    // GL places rows at the row length in pixels, rounded up to the alignment: the pitch must be both.
    std::uint32_t const bytes = GetBytesPerPixel(target.format);
    // With 3-byte pixels a pitch of 18 gives a row length of 6, while 16 leaves a remainder of 1
    // and is refused. The refusal comes before any GL state changes, so the caller can take
    // another way.
    std::uint32_t const pitch = GetRowBytes(target);
    if (bytes == 0 || pitch % bytes != 0)
        return false;
    int const previousAlignment = SetDownloadPixelStore(target);
    GLint previousLength = 0;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &previousLength);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
    // The texture number only selects the source: level 0 of the texture bound to GL_TEXTURE_2D,
    // or else the current read framebuffer. The caller has to bind either one beforehand.
    if (texture != 0)
        glGetTexImage(GL_TEXTURE_2D, 0, glFormat, glType, target.data);
    else
        glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), glFormat, glType,
                     target.data);
    glPixelStorei(GL_PACK_ROW_LENGTH, previousLength);
    SetDownloadPixelStore(previousAlignment);
    return true;
}

} // namespace TrevSDK::Rendering::Ogl2
