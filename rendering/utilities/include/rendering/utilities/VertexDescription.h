#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

/// What one vertex carries: four byte-wide attribute counts in one word, positions in bits 0 to 7,
/// normals in bits 8 to 15, texture coordinates in bits 16 to 23, colours in bits 24 to 31.
struct VertexDescription
{
    std::uint32_t value = 0; ///< the packed counts

    constexpr unsigned GetPositionCount() const { return value & 0xFFu; }
    constexpr unsigned GetNormalCount() const { return (value >> 8) & 0xFFu; }
    constexpr unsigned GetTextureCoordinateCount() const { return (value >> 16) & 0xFFu; }
    constexpr unsigned GetColorCount() const { return value >> 24; }

    friend bool operator==(VertexDescription const&, VertexDescription const&) = default;
};

/// The size of one vertex in bytes: 12 per position and normal (three floats), 8 per texture coordinate
/// (two floats), 4 per colour (four bytes).
constexpr unsigned GetStride(VertexDescription const& description)
{
    return 12u * (description.GetPositionCount() + description.GetNormalCount()) +
           8u * description.GetTextureCoordinateCount() + 4u * description.GetColorCount();
}

} // namespace TrevSDK::Rendering
