#pragma once

#include "rendering/utilities/Size.h"

#include <array>
#include <cstddef>
#include <memory>

namespace TrevSDK::Rendering
{

/// An owned RGBA image: rows of `width` pixels, the top row first, four bytes per pixel in the order
/// red, green, blue, alpha. Movable, not copyable.
class Bitmap
{
public:
    /// Size 0 x 0, no pixels.
    Bitmap() = default;
    /// The given size, width x height x 4 zero bytes (the count taken in 64 bits). Throws std::bad_alloc
    /// when the memory cannot be had.
    explicit Bitmap(Size const& size);
    /// Takes over size and pixels; the source keeps its size value but loses its pixels.
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(Bitmap const&) = delete;
    Bitmap& operator=(Bitmap const&) = delete;

    /// True when the bitmap holds no pixel bytes.
    bool empty() const { return _pixels == nullptr; }
    Size const& GetSize() const { return _size; }
    /// The first byte of the top row; null when empty.
    unsigned char* GetPixels() { return _pixels.get(); }
    unsigned char const* GetPixels() const { return _pixels.get(); }

    /// The four bytes of the pixel at `row` and `column`. Unchecked: row below the height, column below
    /// the width.
    std::array<unsigned char, 4> GetPixel(unsigned row, unsigned column) const;
    /// Writes the four bytes, in the order given, at `row` and `column`. Unchecked, as GetPixel.
    void SetPixel(unsigned row, unsigned column, std::array<unsigned char, 4> const& rgba);

private:
    std::size_t _Offset(unsigned row, unsigned column) const
    {
        return (static_cast<std::size_t>(row) * _size.width + column) * 4;
    }

    Size _size;
    std::unique_ptr<unsigned char[]> _pixels;
};

} // namespace TrevSDK::Rendering
