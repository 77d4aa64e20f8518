#pragma once

#include "rendering/primitivesimplementation/IGeometry.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/IGpu.h"

#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

/// Vertices drained once from a source into GPU buffers (each at most the device's per-buffer maximum,
/// rounded down to a multiple of 6, so lines and triangles never split); drawing only issues commands.
/// An indexed upload stores each distinct vertex of a buffer once, with an index buffer that lists the
/// drained vertices in their order: the same primitives from fewer vertices where primitives share corners.
class StaticGeometry : public IGeometry
{
public:
    struct DrawCallData
    {
        VertexBufferId vertexBuffer;
        std::uint32_t vertexCount = 0;  ///< vertices in the buffer
        IndexBufferId indexBuffer;       ///< the invalid id for a buffer drawn in its own order
        std::uint32_t indexCount = 0;   ///< vertices drawn by index
    };

    StaticGeometry(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const& debug);
    ~StaticGeometry() override;
    StaticGeometry(StaticGeometry const&) = delete;
    StaticGeometry& operator=(StaticGeometry const&) = delete;

    /// Replaces every buffer with the source's vertices; the source is used only during the call.
    void SetSource(IVertexSource& source);
    /// SetSource with each distinct vertex of a buffer stored once and drawn by index.
    void SetIndexedSource(IVertexSource& source);
    /// SetIndexedSource for the buffers whose distinct vertices are at most half of those they draw; the
    /// others are stored in the drained order, since on the software renderer a draw by index costs more
    /// than it saves when few vertices repeat.
    void SetIndexedSourceWhereShared(IVertexSource& source);
    /// Destroys every buffer and empties the box; the vertex description stays.
    void Clear();

    MBoundingBox3D<float> GetBoundingBox() const override { return _boundingBox; }
    VertexDescription GetVertexDescription() const override { return _vertexDescription; }
    /// Sets the configuration with the uploaded layout and draws every buffer from its first vertex.
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;

    std::vector<DrawCallData> const& GetDrawCalls() const { return _drawCalls; }

private:
    void DestroyBuffers();
    /// Clears, takes the source's layout and box, and starts the pass; the upper bound, 0 when empty.
    std::uint64_t BeginUpload(IVertexSource& source);
    void UploadVertices(DrawCallData& call, unsigned char const* vertices);
    void UploadIndexed(IVertexSource& source, bool always);

    std::shared_ptr<IResourceFactory> _factory;
    std::vector<DrawCallData> _drawCalls;
    VertexDescription _vertexDescription;
    MBoundingBox3D<float> _boundingBox;
};

} // namespace TrevSDK::Rendering
