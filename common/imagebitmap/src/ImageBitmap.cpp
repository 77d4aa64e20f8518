/*
 * Implements the pixel storage of the bitmap and two generated pictures. Size changes go through
 * Create, which gets its element count from one overflow-checked helper that copying and the alpha
 * pass use as well. Assignment is built from the copy constructor and swap, so a failed allocation
 * leaves the target as it was. The picture generators call Create first and then write each pixel,
 * because a new array starts uninitialised.
 */
#include "common/imagebitmap/ImageBitmap.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

namespace TrevSDK::Common
{

namespace
{

std::size_t _PixelCount(std::uint64_t width, std::uint64_t height)
{
    // Dividing instead of multiplying keeps the test itself from overflowing; the width check
    // avoids a division by zero.
    if (width != 0 && height > std::numeric_limits<std::size_t>::max() / sizeof(std::uint64_t) / width)
        throw std::length_error("image bitmap size is too large");
    return static_cast<std::size_t>(width * height);
}

} // namespace

ImageBitmap::ImageBitmap(ImageBitmap const& other)
    : _width(other._width), _height(other._height), _aspect(other._aspect)
{
    if (other._pixels != nullptr)
    {
        std::size_t const count = _PixelCount(_width, _height);
        _pixels = std::make_unique_for_overwrite<std::uint64_t[]>(count);
        std::copy_n(other._pixels.get(), count, _pixels.get());
    }
}

ImageBitmap& ImageBitmap::operator=(ImageBitmap const& other)
{
    if (this != &other)
    {
        ImageBitmap copy(other);
        swap(copy);
    }
    return *this;
}

void ImageBitmap::swap(ImageBitmap& other) noexcept
{
    std::swap(_pixels, other._pixels);
    std::swap(_width, other._width);
    std::swap(_height, other._height);
    std::swap(_aspect, other._aspect);
}

void swap(ImageBitmap& a, ImageBitmap& b) noexcept
{
    a.swap(b);
}

void ImageBitmap::Create(unsigned long width, unsigned long height)
{
    if (width == _width && height == _height)
        return;
    std::size_t const count = _PixelCount(width, height);
    // Count and array are obtained before the size fields change, so an exception leaves the old
    // bitmap intact.
    _pixels = count == 0 ? nullptr : std::make_unique_for_overwrite<std::uint64_t[]>(count);
    _width = width;
    _height = height;
    _aspect = static_cast<float>(width) / static_cast<float>(height);
}

void ImageBitmap::SetAlphaForAllPixels(unsigned long alpha)
{
    std::uint64_t const bits = static_cast<std::uint64_t>(alpha & 0xFFu) << 24;
    std::size_t const count = _PixelCount(_width, _height);
    for (std::size_t i = 0; i < count; ++i)
        _pixels[i] |= bits;
}

void ImageBitmap::FillTestBitmap()
{
    constexpr std::uint64_t size = 128;
    Create(size, size);
    // Create returns early when the size already matches and would then keep an aspect set earlier
    // through SetAspect.
    _aspect = 1.0f;
    static constexpr std::uint64_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (std::uint64_t y = 0; y < size; ++y)
    {
        for (std::uint64_t x = 0; x < size; ++x)
        {
            // Column 126 gives 253 after truncation; column 127 gives exactly 256, which the
            // modulo wraps to 0.
            auto const alpha = static_cast<std::uint64_t>(static_cast<float>(x) * 256.0f / 127.0f) % 256;
            SetPixel(x, y, colours[(x / 4 + y / 4) % 3] | (alpha << 24));
        }
    }
}

void ImageBitmap::CreateGridBitmap(unsigned long cellWidth, unsigned long cellHeight, unsigned long size)
{
    // Checked before Create, so refused arguments leave the bitmap untouched.
    if (cellWidth == 0 || cellHeight == 0 || size == 0)
        throw std::invalid_argument("grid bitmap needs cell sizes and a size of at least 1");
    Create(size, size);
    _aspect = 1.0f;
    SetPixel(0, 0, 0xF00000FF);
    if (size < 2)
        return;
    for (std::uint64_t x = 1; x < size; ++x)
        SetPixel(x, 0, 0xF0FF0000);
    for (std::uint64_t y = 1; y < size; ++y)
    {
        SetPixel(0, y, 0xF0FFFF00);
        for (std::uint64_t x = 1; x < size; ++x)
        {
            // The lowest bit of the XOR tells whether the two cell indices differ in parity. With
            // 2 x 2 cells, pixel (2, 1) has indices 1 and 0 and is odd, while (2, 2) has 1 and 1
            // and is not. Cells are counted from pixel 0, so the coloured border covers part of
            // the first ones.
            bool const odd = (((x / cellWidth) ^ (y / cellHeight)) & 1u) != 0;
            SetPixel(x, y, odd ? 0xF0F0F0F0 : 0xF0818181);
        }
    }
}

} // namespace TrevSDK::Common
