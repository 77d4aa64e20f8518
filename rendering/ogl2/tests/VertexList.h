#pragma once

// Vertex sources over a list of vertices held in memory, and the cube the scene checks draw.

#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace TrevOgl2Test
{

/// A fixed list of vertices of one layout, drained in order; the box holds every position.
template <class Vertex> class VertexList : public TrevSDK::Rendering::IVertexSource
{
public:
    VertexList(std::vector<Vertex> v, TrevSDK::Rendering::VertexDescription description)
        : _v(std::move(v)), _description(description)
    {
    }
    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override { return _description; }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        MBoundingBox3D<float> box;
        for (auto const& p : _v)
            box.AddPoint(p.x, p.y, p.z);
        return box;
    }
    std::uint64_t GetVertexCountUpperBound() const override { return _v.size(); }
    void PrepareForExtraction() override { _next = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        std::uint64_t const n = std::min<std::uint64_t>(maxCount, _v.size() - _next);
        std::memcpy(buffer, _v.data() + _next, n * sizeof(Vertex));
        _next += n;
        return n;
    }
    std::vector<Vertex> const& Data() const { return _v; }

private:
    std::vector<Vertex> _v;
    TrevSDK::Rendering::VertexDescription _description;
    std::size_t _next = 0;
};

/// A list of positions.
class PositionList : public VertexList<TrevSDK::Rendering::VertexP>
{
public:
    explicit PositionList(std::vector<TrevSDK::Rendering::VertexP> v)
        : VertexList(std::move(v), TrevSDK::Rendering::GetVertexPDescription())
    {
    }
};

/// A list of positions with normals.
class NormalList : public VertexList<TrevSDK::Rendering::VertexPN>
{
public:
    explicit NormalList(std::vector<TrevSDK::Rendering::VertexPN> v)
        : VertexList(std::move(v), TrevSDK::Rendering::GetVertexPNDescription())
    {
    }
};

/// The twelve triangles of an axis-aligned cube of side `s` around `c`.
inline std::vector<TrevSDK::Rendering::VertexP> Cube(float s, std::array<float, 3> c)
{
    using TrevSDK::Rendering::VertexP;
    float const h = s / 2;
    std::vector<VertexP> out;
    auto corner = [&](int i) {
        return VertexP{c[0] + ((i & 1) ? h : -h), c[1] + ((i & 2) ? h : -h), c[2] + ((i & 4) ? h : -h)};
    };
    int const faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto const& f : faces)
        for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]})
            out.push_back(corner(i));
    return out;
}

/// A torus around the z axis: ring radius `big`, tube radius `small`, `around` x `tube` quads of two
/// triangles each, outward normals.
inline std::vector<TrevSDK::Rendering::VertexPN> Torus(float big, float small, int around, int tube)
{
    using TrevSDK::Rendering::VertexPN;
    auto point = [&](int i, int j) {
        double const u = 2 * M_PI * i / around, v = 2 * M_PI * j / tube;
        double const nx = std::cos(v) * std::cos(u), ny = std::cos(v) * std::sin(u), nz = std::sin(v);
        double const ring = big + small * std::cos(v);
        return VertexPN{float(ring * std::cos(u)), float(ring * std::sin(u)), float(small * nz),
                        float(nx),                 float(ny),                 float(nz)};
    };
    std::vector<VertexPN> out;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            for (auto [a, b] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
                out.push_back(point(i + a, j + b));
    return out;
}

} // namespace TrevOgl2Test
