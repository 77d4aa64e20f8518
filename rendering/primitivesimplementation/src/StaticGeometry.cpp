/*
 * Drains a vertex source once into GPU buffers and replays them as draw calls. Each Set method
 * first goes through BeginUpload, which drops the previous buffers and stores the source's layout
 * and bounding box. It then reads the source in chunks and adds one `_drawCalls` entry per buffer
 * or buffer pair. Plain upload copies the vertices as they come, while indexed upload sends them
 * through SharedVertexChunks first. AddCommands only walks `_drawCalls`, so the source is not
 * needed after upload.
 */
#include "rendering/primitivesimplementation/StaticGeometry.h"

#include "SharedVertexChunks.h"

#include <algorithm>
#include <cstring>

namespace TrevSDK::Rendering
{

StaticGeometry::StaticGeometry(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const&)
    : _factory(factory)
{
}

StaticGeometry::~StaticGeometry()
{
    DestroyBuffers();
}

// Releases what `_drawCalls` owns and empties the list, so a second call, such as the destructor
// after Clear, destroys nothing twice.
void StaticGeometry::DestroyBuffers()
{
    for (DrawCallData const& call : _drawCalls)
    {
        _factory->DestroyVertexBuffer(call.vertexBuffer);
        // Plain draw calls have no index buffer, only those from the indexed path do.
        if (call.indexBuffer.IsValid())
            _factory->DestroyIndexBuffer(call.indexBuffer);
    }
    _drawCalls.clear();
}

void StaticGeometry::Clear()
{
    DestroyBuffers();
    _boundingBox = MBoundingBox3D<float>();
}

// Returns the most vertices the source can give. On 0 the source has already been cleaned up and
// the caller just returns; otherwise the caller must call CleanUpAfterExtraction when it has
// finished reading.
std::uint64_t StaticGeometry::BeginUpload(IVertexSource& source)
{
    Clear();
    _vertexDescription = source.GetVertexDescription();
    _boundingBox = source.GetBoundingBox();
    source.PrepareForExtraction();
    std::uint64_t const bound = source.GetVertexCountUpperBound();
    if (bound == 0)
        source.CleanUpAfterExtraction();
    return bound;
}

// Creates the buffer and stores its id in `call`, so the caller must push `call` to `_drawCalls`
// afterwards, or the buffer is never destroyed. `call.vertexCount` has to be set beforehand.
void StaticGeometry::UploadVertices(DrawCallData& call, unsigned char const* vertices)
{
    call.vertexBuffer = _factory->CreateVertexBuffer(call.vertexCount, _vertexDescription, false);
    MappedVertexBuffer const mapped = _factory->Map(call.vertexBuffer);
    if (mapped.data == nullptr)
        return;
    std::memcpy(mapped.data, vertices, static_cast<std::size_t>(call.vertexCount * GetStride(_vertexDescription)));
    _factory->Unmap(mapped);
}

void StaticGeometry::SetSource(IVertexSource& source)
{
    std::uint64_t const bound = BeginUpload(source);
    if (bound == 0)
        return;
    std::uint64_t const stride = GetStride(_vertexDescription);
    // Rounded down to a multiple of six so that a full buffer ends on a whole line and a whole
    // triangle: a limit of 100 gives 96.
    std::uint32_t const capacity = _factory->GetMaximumNumberOfVerticesPerBuffer() / 6 * 6;
    // A small source needs no full-size staging buffer: a bound of 36 under a capacity of 65532
    // allocates 36 vertices.
    auto const chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, bound));
    // One staging buffer serves every chunk; the next chunk is read while the last buffer is mapped.
    std::vector<unsigned char> staging(static_cast<std::size_t>(chunk * stride), 0);
    auto n = static_cast<std::uint32_t>(source.ExtractVertices(staging.data(), chunk));
    while (n != 0)
    {
        DrawCallData call;
        call.vertexBuffer = _factory->CreateVertexBuffer(n, _vertexDescription, false);
        call.vertexCount = n;
        // Recorded before mapping, so the buffer is released later even if Map gives no data.
        _drawCalls.push_back(call);
        MappedVertexBuffer const mapped = _factory->Map(call.vertexBuffer);
        if (mapped.data != nullptr)
            std::memcpy(mapped.data, staging.data(), static_cast<std::size_t>(n * stride));
        // Reuses `staging`, which is possible because the memcpy above has already emptied it. A
        // result of 0 ends the loop.
        n = static_cast<std::uint32_t>(source.ExtractVertices(staging.data(), chunk));
        if (mapped.data != nullptr)
            _factory->Unmap(mapped);
    }
    source.CleanUpAfterExtraction();
}

void StaticGeometry::SetIndexedSource(IVertexSource& source)
{
    UploadIndexed(source, true);
}

void StaticGeometry::SetIndexedSourceWhereShared(IVertexSource& source)
{
    UploadIndexed(source, false);
}

// With `always` each chunk is drawn by index; without it, a chunk is indexed only if sharing at
// least halves its vertices.
void StaticGeometry::UploadIndexed(IVertexSource& source, bool always)
{
    std::uint64_t const bound = BeginUpload(source);
    if (bound == 0)
        return;
    auto const stride = static_cast<std::uint32_t>(GetStride(_vertexDescription));
    // 16-bit indices address at most 0xFFFF vertices, whatever the device takes per buffer.
    std::uint32_t const capacity = std::min(_factory->GetMaximumNumberOfVerticesPerBuffer(), 0xFFFFu) / 6 * 6;
    auto const chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, bound));
    std::vector<unsigned char> staging(std::size_t{chunk} * stride, 0);
    SharedVertexChunks shared(stride, capacity);
    std::vector<unsigned char> expanded;
    auto upload = [this, always, stride, capacity, &expanded](SharedVertexChunks const& full) {
        std::vector<std::uint16_t> const& indices = full.GetIndices();
        // Four distinct vertices for six indices give 8 > 6, so the chunk is expanded; 500 for
        // 3000 give 1000 and stay indexed.
        if (!always && std::size_t{full.GetVertexCount()} * 2 > indices.size())
        {
            // The drained order again, read through the indices, in buffers of at most `capacity` vertices
            // (a multiple of six, so no primitive splits).
            expanded.resize(std::size_t{capacity} * stride);
            for (std::size_t first = 0; first < indices.size(); first += capacity)
            {
                std::size_t const count = std::min<std::size_t>(capacity, indices.size() - first);
                for (std::size_t i = 0; i < count; ++i)
                    std::memcpy(expanded.data() + i * stride,
                                full.GetVertices() + std::size_t{indices[first + i]} * stride, stride);
                DrawCallData piece;
                piece.vertexCount = static_cast<std::uint32_t>(count);
                UploadVertices(piece, expanded.data());
                _drawCalls.push_back(piece);
            }
            return;
        }
        DrawCallData call;
        call.vertexCount = full.GetVertexCount();
        call.indexCount = static_cast<std::uint32_t>(indices.size());
        UploadVertices(call, full.GetVertices());
        call.indexBuffer = _factory->CreateIndexBuffer(indices.data(), call.indexCount);
        _drawCalls.push_back(call);
    };
    while (auto const n = static_cast<std::uint32_t>(source.ExtractVertices(staging.data(), chunk)))
        shared.Add(staging.data(), n, upload);
    // Add hands over a chunk only when the next group does not fit, so the last one is still
    // waiting here.
    shared.Finish(upload);
    source.CleanUpAfterExtraction();
}

GpuContextConfiguration StaticGeometry::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    GpuContextConfiguration copy = configuration;
    // The buffers can only be read with the layout they were written in, so the caller's vertex
    // description is replaced. The returned copy carries it too.
    copy.vertexDescription = _vertexDescription;
    queue.SetConfiguration(copy);
    for (DrawCallData const& call : _drawCalls)
    {
        if (call.indexCount != 0)
            queue.DrawIndexed(call.vertexBuffer, call.indexBuffer, 0, call.indexCount);
        else
            queue.Draw(call.vertexBuffer, 0, call.vertexCount);
    }
    return copy;
}

} // namespace TrevSDK::Rendering
