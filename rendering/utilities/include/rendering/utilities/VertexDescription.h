#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

/// What one vertex carries: four byte-wide attribute counts. Read as one little-endian word, positions
/// are bits 0 to 7, normals bits 8 to 15, texture coordinates bits 16 to 23 and colours bits 24 to 31.
struct VertexDescription
{
    std::uint8_t numberOfPositions = 0;          ///< three floats each
    std::uint8_t numberOfNormals = 0;            ///< three floats each
    std::uint8_t numberOfTextureCoordinates = 0; ///< two floats each
    std::uint8_t numberOfColors = 0;             ///< four bytes each (red, green, blue, alpha)

    constexpr VertexDescription() = default;
    constexpr VertexDescription(std::uint8_t positions, std::uint8_t normals, std::uint8_t textureCoordinates,
                                std::uint8_t colors)
        : numberOfPositions(positions), numberOfNormals(normals), numberOfTextureCoordinates(textureCoordinates),
          numberOfColors(colors)
    {
    }
    /// From the packed word.
    constexpr explicit VertexDescription(std::uint32_t packed)
        : numberOfPositions(static_cast<std::uint8_t>(packed & 0xFFu)),
          numberOfNormals(static_cast<std::uint8_t>((packed >> 8) & 0xFFu)),
          numberOfTextureCoordinates(static_cast<std::uint8_t>((packed >> 16) & 0xFFu)),
          numberOfColors(static_cast<std::uint8_t>(packed >> 24))
    {
    }

    /// The packed word.
    constexpr std::uint32_t Value() const
    {
        return std::uint32_t{numberOfPositions} | (std::uint32_t{numberOfNormals} << 8) |
               (std::uint32_t{numberOfTextureCoordinates} << 16) | (std::uint32_t{numberOfColors} << 24);
    }

    constexpr unsigned GetPositionCount() const { return numberOfPositions; }
    constexpr unsigned GetNormalCount() const { return numberOfNormals; }
    constexpr unsigned GetTextureCoordinateCount() const { return numberOfTextureCoordinates; }
    constexpr unsigned GetColorCount() const { return numberOfColors; }

    friend constexpr bool operator==(VertexDescription const&, VertexDescription const&) = default;
};
static_assert(sizeof(VertexDescription) == 4);

/// The size of one vertex in bytes: 12 per position and normal (three floats), 8 per texture coordinate
/// (two floats), 4 per colour (four bytes).
constexpr std::uint64_t GetStride(VertexDescription const& description)
{
    return 12u * (description.GetPositionCount() + description.GetNormalCount()) +
           8u * description.GetTextureCoordinateCount() + 4u * description.GetColorCount();
}

/// The number of attributes of all kinds.
constexpr unsigned GetNumberOfAttributes(VertexDescription const& d)
{
    return d.GetPositionCount() + d.GetNormalCount() + d.GetTextureCoordinateCount() + d.GetColorCount();
}

/// True when every count of `a` is at most the same count of `b`: what needs `a` can draw vertices of `b`.
constexpr bool IsSubSet(VertexDescription const& a, VertexDescription const& b)
{
    return a.numberOfPositions <= b.numberOfPositions && a.numberOfNormals <= b.numberOfNormals &&
           a.numberOfTextureCoordinates <= b.numberOfTextureCoordinates && a.numberOfColors <= b.numberOfColors;
}

constexpr VertexDescription GetVertexPDescription() { return VertexDescription{0x00000001u}; }
constexpr VertexDescription GetVertexPCDescription() { return VertexDescription{0x01000001u}; }
constexpr VertexDescription GetVertexPNDescription() { return VertexDescription{0x00000101u}; }
constexpr VertexDescription GetVertexPNCDescription() { return VertexDescription{0x01000101u}; }
constexpr VertexDescription GetVertexPNTDescription() { return VertexDescription{0x00010101u}; }
constexpr VertexDescription GetVertexPNTCDescription() { return VertexDescription{0x01010101u}; }
constexpr VertexDescription GetVertexPTDescription() { return VertexDescription{0x00010001u}; }
constexpr VertexDescription GetVertexPTCDescription() { return VertexDescription{0x01010001u}; }

} // namespace TrevSDK::Rendering
