/*
 * Keeps an image as one owned block of four bytes per pixel, which starts zeroed. A size with a
 * zero side allocates nothing, so row and column must lie inside the size before a pixel is read
 * or written.
 */
#include "rendering/utilities/Bitmap.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace TrevSDK::Rendering
{

Bitmap::Bitmap(Size const& size) : _size(size)
{
    // Taken in 64 bits: width x height x 4 wraps in 32 (65536 x 16384 already gives 0).
    std::uint64_t const bytes = static_cast<std::uint64_t>(size.width) * size.height * 4u;
    if (bytes > 0)
        _pixels = std::make_unique<unsigned char[]>(static_cast<std::size_t>(bytes));
}

// The source gives up its buffer but keeps its size values.
Bitmap::Bitmap(Bitmap&& other) noexcept : _size(other._size), _pixels(std::move(other._pixels))
{
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    _size = other._size;
    _pixels = std::move(other._pixels);
    return *this;
}

std::array<unsigned char, 4> Bitmap::GetPixel(unsigned row, unsigned column) const
{
    std::array<unsigned char, 4> rgba;
    std::memcpy(rgba.data(), _pixels.get() + _Offset(row, column), 4);
    return rgba;
}

void Bitmap::SetPixel(unsigned row, unsigned column, std::array<unsigned char, 4> const& rgba)
{
    std::memcpy(_pixels.get() + _Offset(row, column), rgba.data(), 4);
}

} // namespace TrevSDK::Rendering
