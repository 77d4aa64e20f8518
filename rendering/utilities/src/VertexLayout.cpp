/*
 * Reads and writes single attributes inside raw vertex memory whose make-up is known only at run
 * time, from a VertexDescription. GetVertexAt finds the start of a vertex, and the getters and
 * setters add the offset of one attribute to it. Within a vertex, positions come first, then
 * normals, texture coordinates and colours, taking 12, 12, 8 and 4 bytes apiece. Nothing is
 * checked against the counts or the buffer size, so indices and pointers must be valid on entry.
 */
#include "rendering/utilities/VertexLayout.h"

#include <cstddef>
#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

std::size_t PositionOffset(unsigned i) { return 12u * i; }
std::size_t NormalOffset(unsigned i, VertexDescription const& d) { return 12u * (d.GetPositionCount() + i); }
std::size_t TextureCoordinateOffset(unsigned i, VertexDescription const& d)
{
    return 12u * (d.GetPositionCount() + d.GetNormalCount()) + 8u * i;
}
// With one position, one normal and one texture coordinate, colour 0 starts at 12 * (1 + 1) + 8 *
// 1 = 32 and colour 1 at 36.
std::size_t ColorOffset(unsigned i, VertexDescription const& d)
{
    return 12u * (d.GetPositionCount() + d.GetNormalCount()) + 8u * d.GetTextureCoordinateCount() + 4u * i;
}

// The bytes are copied with memcpy because `vertex` plus an offset need not be aligned for float.
MMPoint3d<float> ReadPoint(void const* vertex, std::size_t offset)
{
    float f[3];
    std::memcpy(f, static_cast<unsigned char const*>(vertex) + offset, sizeof f);
    return {f[0], f[1], f[2]};
}

void WritePoint(void* vertex, std::size_t offset, MMPoint3d<float> const& p)
{
    float const f[3] = {p.x, p.y, p.z};
    std::memcpy(static_cast<unsigned char*>(vertex) + offset, f, sizeof f);
}

} // namespace

void* GetVertexAt(unsigned int index, void* data, VertexDescription const& description)
{
    // Widening the index first makes the product a std::size_t, so on a 64-bit platform a large
    // buffer does not wrap at 32 bits.
    return static_cast<unsigned char*>(data) + std::size_t{index} * GetStride(description);
}

void const* GetVertexAt(unsigned int index, void const* data, VertexDescription const& description)
{
    return static_cast<unsigned char const*>(data) + std::size_t{index} * GetStride(description);
}

MMPoint3d<float> GetPosition(unsigned char i, void const* vertex, VertexDescription const&)
{
    return ReadPoint(vertex, PositionOffset(i));
}

void SetPosition(unsigned char i, void* vertex, VertexDescription const&, MMPoint3d<float> const& p)
{
    WritePoint(vertex, PositionOffset(i), p);
}

// An `i` at or past the normal count reads the next attribute: with one position and one normal,
// normal 1 would be at byte 24, where the texture coordinates begin.
MMPoint3d<float> GetNormal(unsigned char i, void const* vertex, VertexDescription const& description)
{
    return ReadPoint(vertex, NormalOffset(i, description));
}

void SetNormal(unsigned char i, void* vertex, VertexDescription const& description, MMPoint3d<float> const& n)
{
    WritePoint(vertex, NormalOffset(i, description), n);
}

std::pair<float, float> GetTextureCoordinate(unsigned char i, void const* vertex, VertexDescription const& description)
{
    float f[2];
    std::memcpy(f, static_cast<unsigned char const*>(vertex) + TextureCoordinateOffset(i, description), sizeof f);
    return {f[0], f[1]};
}

void SetTextureCoordinate(unsigned char i, void* vertex, VertexDescription const& description,
                          std::pair<float, float> const& uv)
{
    float const f[2] = {uv.first, uv.second};
    std::memcpy(static_cast<unsigned char*>(vertex) + TextureCoordinateOffset(i, description), f, sizeof f);
}

std::array<unsigned char, 4> GetRgba(unsigned char i, void const* vertex, VertexDescription const& description)
{
    std::array<unsigned char, 4> rgba{};
    std::memcpy(rgba.data(), static_cast<unsigned char const*>(vertex) + ColorOffset(i, description), 4);
    return rgba;
}

void SetRgba(unsigned char i, void* vertex, VertexDescription const& description,
             std::array<unsigned char, 4> const& rgba)
{
    std::memcpy(static_cast<unsigned char*>(vertex) + ColorOffset(i, description), rgba.data(), 4);
}

} // namespace TrevSDK::Rendering
