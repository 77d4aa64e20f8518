#pragma once

#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering
{

/// Gathers vertices into chunks of distinct vertices and the 16-bit index lists that draw them: a vertex
/// whose bytes equal those of one already in the chunk is stored once and named again by its number, so
/// drawing a chunk by index gives exactly the vertices that were added, in their order. New vertices are
/// numbered in the order they first come, which keeps the mesh's own order for the vertex cache. Vertices
/// are taken in groups of six, and a group never splits between chunks, so lines and triangles stay whole
/// as long as every added run starts a primitive.
class SharedVertexChunks
{
public:
    /// `stride` bytes per vertex (a multiple of 4); at most `capacity` distinct vertices per chunk (6 to 0xFFFF).
    SharedVertexChunks(std::uint32_t stride, std::uint32_t capacity);

    /// Adds `count` vertices from `data`; `flush` is called with each chunk that is full before the group
    /// that does not fit.
    template <typename Flush> void Add(unsigned char const* data, std::uint32_t count, Flush&& flush)
    {
        while (count != 0)
        {
            std::uint32_t const group = count < 6 ? count : 6;
            if (_vertexCount + group > _capacity)
                HandOver(flush);
            for (std::uint32_t i = 0; i < group; ++i)
                _indices.push_back(Insert(data + std::size_t{i} * _stride));
            data += std::size_t{group} * _stride;
            count -= group;
        }
    }
    /// Hands over the last chunk, if it holds any vertex.
    template <typename Flush> void Finish(Flush&& flush)
    {
        if (_vertexCount != 0)
            HandOver(flush);
    }

    /// The distinct vertices of the chunk being gathered (vertex count x stride bytes).
    unsigned char const* GetVertices() const { return _vertices.data(); }
    std::uint32_t GetVertexCount() const { return _vertexCount; }
    std::vector<std::uint16_t> const& GetIndices() const { return _indices; }

private:
    template <typename Flush> void HandOver(Flush& flush)
    {
        flush(*this);
        Restart();
    }
    std::uint16_t Insert(unsigned char const* vertex);
    void Restart();

    std::uint32_t _stride;
    std::uint32_t _capacity;
    std::uint32_t _vertexCount = 0;
    std::vector<unsigned char> _vertices;
    std::vector<std::uint16_t> _indices;
    std::vector<std::uint16_t> _slots; ///< open-addressed table of vertex numbers, kEmpty where free
};

} // namespace TrevSDK::Rendering
