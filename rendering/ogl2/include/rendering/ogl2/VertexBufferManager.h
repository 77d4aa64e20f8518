#pragma once

#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/MappedVertexBuffer.h"
#include "rendering/utilities/VertexDescription.h"

#include <cstdint>

namespace TrevSDK::Rendering::Ogl2
{

/// The vertex buffers of the device: one GL array buffer each, filled by mapping, vertices interleaved
/// as positions (3 floats per set), normals (3 floats), texture coordinates (2 floats), colours (4
/// normalised bytes), read at locations 4 x set + kind. Where vertex-array objects exist, a buffer's
/// attribute setup is recorded once in one; otherwise it is redone whenever the buffer is selected.
/// Index buffers (GL element array buffers of 16-bit vertex numbers) are kept here too, as selecting one
/// for a draw goes with selecting its vertex buffer. Needs the context current at construction and for every call. Device thread only.
class VertexBufferManager
{
public:
    struct VertexBufferData
    {
        unsigned buffer = 0;
        unsigned vertexArray = 0; ///< 0 until the first Unmap (and always without vertex-array objects)
        unsigned vertexCount = 0;
        VertexDescription description;
        bool dynamic = false;
    };

    VertexBufferManager();
    /// A manager on another context that shares objects with the context of `source`: it selects the
    /// buffers of `source` by their ids and makes, fills and destroys none (those calls do nothing, Create
    /// gives the invalid id). Vertex-array objects are not shared between contexts, so it sets the
    /// attributes up at every selection. `source` must outlive it and stay unchanged while it draws.
    explicit VertexBufferManager(VertexBufferManager const& source);
    ~VertexBufferManager();
    VertexBufferManager& operator=(VertexBufferManager const&) = delete;

    /// What callers split large geometry at; not enforced here.
    static unsigned GetMaximumNumberOfVerticesPerBuffer() { return 0xFFFC; }
    VertexBufferId CreateVertexBuffer(unsigned vertexCount, VertexDescription const& description, bool dynamic);
    /// Fresh write-only storage for every vertex (earlier contents are dropped); null and the invalid
    /// id for an id that names no live buffer or storage GL cannot give.
    MappedVertexBuffer Map(VertexBufferId id);
    void Unmap(MappedVertexBuffer const& mapped);
    /// Makes the buffer the one the next draw reads.
    void SetVertexBuffer(VertexBufferId id);
    void DestroyVertexBuffer(VertexBufferId id);
    /// A static element array buffer holding the `count` numbers; the invalid id when the table is full.
    IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count);
    /// Makes the vertex buffer and the index buffer the ones the next indexed draw reads; false, nothing
    /// selected, when either id names no live buffer.
    bool SetIndexedBuffers(VertexBufferId vertices, IndexBufferId indices);
    void DestroyIndexBuffer(IndexBufferId id);
    void Clear();

    /// Whether vertex-array objects are used; tests may switch them off before the first buffer.
    bool UsesVertexArrays() const { return _hasArb || _hasApple; }
    void DisableVertexArraysForTesting() { _hasArb = _hasApple = false; }

private:
    VertexBufferData const* FindBuffer(VertexBufferId id) const;
    unsigned const* FindIndexBuffer(IndexBufferId id) const;
    void EnableAttributes(VertexBufferData const& data);
    unsigned EnablePositionAttributes(VertexDescription description, int stride);
    unsigned EnableNormalAttributes(VertexDescription description, int stride, unsigned offset);
    unsigned EnableTextureCoordinateAttributes(VertexDescription description, int stride, unsigned offset);
    unsigned EnableColorAttributes(VertexDescription description, int stride, unsigned offset);
    void BindVertexArray(unsigned name);
    unsigned CreateVertexArray();
    void DestroyObjects(VertexBufferData const& data);

    IdLookupTable<VertexBufferData, VertexBufferId, 0> _buffers;
    IdLookupTable<unsigned, IndexBufferId, 0> _indexBuffers; ///< the GL buffer names
    VertexBufferManager const* _source = nullptr; ///< the manager whose buffers this one selects
    VertexDescription _enabled; ///< the counts enabled in GL, without vertex-array objects
    bool _hasArb;
    bool _hasApple;
};

} // namespace TrevSDK::Rendering::Ogl2
