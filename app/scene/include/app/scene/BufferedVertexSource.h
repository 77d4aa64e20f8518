#pragma once

#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering::detail
{

/// The layout of a vertex record.
template <typename T> constexpr VertexDescription DescriptionOf();
template <> constexpr VertexDescription DescriptionOf<VertexP>() { return {1, 0, 0, 0}; }
template <> constexpr VertexDescription DescriptionOf<VertexPNC>() { return {1, 1, 0, 1}; }
template <> constexpr VertexDescription DescriptionOf<VertexPNT>() { return {1, 1, 1, 0}; }

/// A vertex source over its own copy of a vertex array.
template <typename T> class BufferedVertexSource final : public IVertexSource
{
public:
    /// Replaces the vertices with a copy of `count` records, resets the cursor and recomputes the box.
    void CopyIn(T const* vertices, std::size_t count)
    {
        _vertices.assign(vertices, vertices + count);
        _cursor = 0;
        _box = MBoundingBox3D<float>();
        for (T const& v : _vertices)
            _box.AddPoint(v.x, v.y, v.z);
    }

    /// Replaces the vertices with `vertices`, taken over, and the box with `box` (which holds them all).
    void TakeIn(std::vector<T> vertices, MBoundingBox3D<float> const& box)
    {
        _vertices = std::move(vertices);
        _cursor = 0;
        _box = box;
    }

    VertexDescription GetVertexDescription() const override { return DescriptionOf<T>(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return _box; }
    std::uint64_t GetVertexCountUpperBound() const override { return _vertices.size(); }
    void PrepareForExtraction() override { _cursor = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        std::size_t const n = std::min<std::size_t>(maxCount, _vertices.size() - _cursor);
        if (n != 0)
            std::memcpy(buffer, _vertices.data() + _cursor, n * sizeof(T));
        _cursor += n;
        return n;
    }
    void CleanUpAfterExtraction() override {}

private:
    std::vector<T> _vertices;
    MBoundingBox3D<float> _box;
    std::size_t _cursor = 0;
};

} // namespace TrevSDK::Rendering::detail
