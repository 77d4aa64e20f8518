#pragma once

// An image source over RGBA bytes held in memory, for the tests that upload pictures to the device.

#include "rendering/utilities/VertexSource.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace TrevOgl2Test
{

/// RGBA bytes, first row on top, handed out row by row.
class BytesSource : public TrevSDK::Rendering::IPixelRgbaSource2d
{
public:
    BytesSource(std::vector<unsigned char> bytes, TrevSDK::Rendering::Size size)
        : _bytes(std::move(bytes)), _size(size)
    {
    }
    TrevSDK::Rendering::Size GetSize() const override { return _size; }
    std::uint64_t ExtractLine(unsigned long row, TrevSDK::Rendering::PixelRGBA* out) override
    {
        std::memcpy(out, _bytes.data() + std::size_t{row} * _size.width * 4, std::size_t{_size.width} * 4);
        return 0;
    }

private:
    std::vector<unsigned char> _bytes;
    TrevSDK::Rendering::Size _size;
};

} // namespace TrevOgl2Test
