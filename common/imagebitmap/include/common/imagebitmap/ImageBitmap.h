#pragma once

#include <cstdint>
#include <memory>

namespace TrevSDK::Common
{

/// An in-memory picture: width x height pixels, row by row. Each pixel is a
/// 64-bit word whose low 32 bits hold the colour: alpha in bits 24..31 and the
/// three colour bytes below it, in the order the producer gives them.
/// A plain value: copies are deep. Not shared between threads while written.
class ImageBitmap
{
public:
    /// An empty bitmap: no pixels, 0 x 0, aspect 1.0.
    ImageBitmap() = default;
    /// Deep copy of pixels, size and aspect.
    ImageBitmap(ImageBitmap const& other);
    /// Deep copy; the new pixel array is built before the old one is freed.
    ImageBitmap& operator=(ImageBitmap const& other);
    /// Frees the pixels.
    ~ImageBitmap() = default;

    /// Exchanges pixels, size and aspect with `other`.
    void swap(ImageBitmap& other) noexcept;

    /// Resizes to width x height. Does nothing when the size is unchanged
    /// (the content stays); otherwise the pixels are replaced by an
    /// uninitialised array and the aspect becomes width / height. A size of
    /// 0 in either direction gives an empty bitmap. Throws std::length_error
    /// when width x height does not fit in memory sizes, std::bad_alloc when
    /// the array cannot be allocated (the bitmap is then unchanged).
    void Create(unsigned long width, unsigned long height);

    /// ORs the low byte of `alpha`, shifted to bits 24..31, into every pixel.
    void SetAlphaForAllPixels(unsigned long alpha);

    /// Makes the bitmap 128 x 128 and fills it with diagonal stripes of blue,
    /// green and red 4 x 4 cells, with an alpha that grows along x.
    void FillTestBitmap();

    /// Makes the bitmap size x size and paints a checkerboard of two greys
    /// with cells of cellWidth x cellHeight pixels, a red first row and a
    /// yellow first column (the corner pixel is blue). Throws
    /// std::invalid_argument when a cell size or the size is 0.
    void CreateGridBitmap(unsigned long cellWidth, unsigned long cellHeight, unsigned long size);

    /// The pixel array (width x height words, row by row), null when empty.
    std::uint64_t* GetPixels() { return _pixels.get(); }
    std::uint64_t const* GetPixels() const { return _pixels.get(); }
    /// The pixel at column x, row y; both must be inside the bitmap.
    std::uint64_t GetPixel(std::uint64_t x, std::uint64_t y) const { return _pixels[x + y * _width]; }
    /// Sets the pixel at column x, row y; both must be inside the bitmap.
    void SetPixel(std::uint64_t x, std::uint64_t y, std::uint64_t value) { _pixels[x + y * _width] = value; }
    /// Width in pixels.
    std::uint64_t GetWidth() const { return _width; }
    /// Height in pixels.
    std::uint64_t GetHeight() const { return _height; }
    /// Width / height as set by the last size change; 1.0 for a new bitmap.
    float GetAspect() const { return _aspect; }
    /// Sets the aspect that a stored image carries (its pixels may be non-square).
    void SetAspect(float aspect) { _aspect = aspect; }

private:
    std::unique_ptr<std::uint64_t[]> _pixels;
    std::uint64_t _width = 0;
    std::uint64_t _height = 0;
    float _aspect = 1.0f;
};

/// Exchanges the contents of two bitmaps.
void swap(ImageBitmap& a, ImageBitmap& b) noexcept;

} // namespace TrevSDK::Common
