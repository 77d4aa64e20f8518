#include "rendering/primitivesimplementation/StaticGeometry.h"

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

void StaticGeometry::DestroyBuffers()
{
    for (DrawCallData const& call : _drawCalls)
        _factory->DestroyVertexBuffer(call.vertexBuffer);
    _drawCalls.clear();
}

void StaticGeometry::Clear()
{
    DestroyBuffers();
    _boundingBox = MBoundingBox3D<float>();
}

void StaticGeometry::SetSource(IVertexSource& source)
{
    Clear();
    _vertexDescription = source.GetVertexDescription();
    _boundingBox = source.GetBoundingBox();
    source.PrepareForExtraction();
    std::uint64_t const bound = source.GetVertexCountUpperBound();
    if (bound == 0)
    {
        source.CleanUpAfterExtraction();
        return;
    }
    std::uint64_t const stride = GetStride(_vertexDescription);
    std::uint32_t const capacity = _factory->GetMaximumNumberOfVerticesPerBuffer() / 6 * 6;
    auto const chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, bound));
    // One staging buffer serves every chunk; the next chunk is read while the last buffer is mapped.
    std::vector<unsigned char> staging(static_cast<std::size_t>(chunk * stride), 0);
    auto n = static_cast<std::uint32_t>(source.ExtractVertices(staging.data(), chunk));
    while (n != 0)
    {
        DrawCallData call;
        call.vertexBuffer = _factory->CreateVertexBuffer(n, _vertexDescription, false);
        call.vertexCount = n;
        _drawCalls.push_back(call);
        MappedVertexBuffer const mapped = _factory->Map(call.vertexBuffer);
        if (mapped.data != nullptr)
            std::memcpy(mapped.data, staging.data(), static_cast<std::size_t>(n * stride));
        n = static_cast<std::uint32_t>(source.ExtractVertices(staging.data(), chunk));
        if (mapped.data != nullptr)
            _factory->Unmap(mapped);
    }
    source.CleanUpAfterExtraction();
}

GpuContextConfiguration StaticGeometry::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    GpuContextConfiguration copy = configuration;
    copy.vertexDescription = _vertexDescription;
    queue.SetConfiguration(copy);
    for (DrawCallData const& call : _drawCalls)
        queue.Draw(call.vertexBuffer, 0, call.vertexCount);
    return copy;
}

} // namespace TrevSDK::Rendering
