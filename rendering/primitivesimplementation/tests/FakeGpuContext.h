/*
 * Stands in for a real context in tests: resource calls go to the public `factory`, and drawing
 * commands become lines of text in `calls` instead of being executed. Creating, mapping or
 * destroying a resource leaves no line there, so `calls` shows just the command sequence, and
 * resources are inspected through `factory`. Full configurations and clear colours are kept in
 * separate lists, in the order they arrive.
 */
#pragma once

// A GPU context over the buffer-keeping fake factory that records its commands and configurations.

#include "SceneFakes.h"

#include "rendering/pipeline/IGpuContext.h"

#include <array>
#include <vector>

namespace TrevSDK::Rendering::Testing
{

class FakeGpuContext : public IGpuContext
{
public:
    BufferFactory factory;
    // One entry per recorded command: its name, then any numbers, separated by spaces. Tests that
    // compare whole strings depend on this exact format.
    std::vector<std::string> calls;
    // The entry at position n belongs to the n-th "SetConfiguration" in `calls`.
    std::vector<GpuContextConfiguration> configurations;
    // Returned by Validate; set it to false to play a context that fails validation.
    bool valid = true;

    // A fixed answer for code that asks which API is in use; no OpenGL call is made.
    RenderingApis GetApi() const override { return RenderingApis::OpenGL; }
    void SetConfiguration(GpuContextConfiguration const& c) override
    {
        calls.push_back("SetConfiguration");
        // Stores a copy, so what the caller later does to its configuration does not change the
        // record.
        configurations.push_back(c);
    }

    // Comes from the factory, so code that splits its buffers sees the same limit through the
    // context as through the factory.
    unsigned GetMaximumNumberOfVerticesPerBuffer() const override { return factory.GetMaximumNumberOfVerticesPerBuffer(); }
    VertexBufferId CreateVertexBuffer(unsigned n, VertexDescription const& d, bool dynamic) override
    {
        return factory.CreateVertexBuffer(n, d, dynamic);
    }
    MappedVertexBuffer Map(VertexBufferId id) override { return factory.Map(id); }
    void Unmap(MappedVertexBuffer m) override { factory.Unmap(m); }
    void DestroyVertexBuffer(VertexBufferId id) override { factory.DestroyVertexBuffer(id); }
    IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count) override
    {
        return factory.CreateIndexBuffer(indices, count);
    }
    void DestroyIndexBuffer(IndexBufferId id) override { factory.DestroyIndexBuffer(id); }
    TextureCapabilities GetTextureCapabilities() const override { return factory.GetTextureCapabilities(); }
    // A constant of this class, unlike the vertex limit and texture capabilities, which the
    // factory supplies.
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override { return 4; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) override
    {
        return factory.GetResourceDescription(id);
    }
    ImageResourceId CreateTextureResource(TextureResourceDescription const& d) override
    {
        return factory.CreateTextureResource(d);
    }
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& d) override
    {
        return factory.CreateRenderTargetResource(d);
    }
    void DestroyImageResource(ImageResourceId id) override { factory.DestroyImageResource(id); }
    ImageDescription Lock(ImageResourceId id) override { return factory.Lock(id); }
    void Unlock(ImageResourceId id) override { factory.Unlock(id); }
    bool ExtractImageData(ImageResourceId id, ImageDescription d) override
    {
        // The one forwarded resource call that is also recorded, which shows whether an image was
        // read before or after the drawing around it.
        calls.push_back("Extract " + std::to_string(id.GetIndex()));
        return factory.ExtractImageData(id, d);
    }
    SamplerStateId CreateSamplerState(SamplerStateDescription const& d) override { return factory.CreateSamplerState(d); }
    void DestroySamplerState(SamplerStateId id) override { factory.DestroySamplerState(id); }
    // Labels are dropped and appear in no list.
    void SetLabel(ImageResourceId, char const*) override {}
    ConstantBufferId CreateConstantBuffer(unsigned size) override { return factory.CreateConstantBuffer(size); }
    void DestroyConstantBuffer(ConstantBufferId id) override { factory.DestroyConstantBuffer(id); }
    void UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size) override
    {
        factory.UpdateConstantBuffer(id, data, size);
    }
    DebugInfoId CreateDebugInfo(DebugInfo const& info) override { return factory.CreateDebugInfo(info); }
    DebugInfo GetDebugInfo(DebugInfoId id) override { return factory.GetDebugInfo(id); }
    void DestroyDebugInfo(DebugInfoId id) override { factory.DestroyDebugInfo(id); }

    // Debug markers and events leave no trace, so the recorded sequence is the same with or
    // without them.
    void InsertDebugMarker(DebugInfoId) override {}
    void BeginDebugEvent(DebugInfoId) override {}
    void EndDebugEvent() override {}
    bool Validate() override { return valid; }
    void BeginDrawing() override { calls.push_back("BeginDrawing"); }
    void EndDrawing() override { calls.push_back("EndDrawing"); }
    // Only this overload stores its colour. Each "Clear n" entry has its colour at the same
    // position in `clearColors`, counting just these entries.
    void Clear(ImageResourceId target, float r, float g, float b, float a) override
    {
        calls.push_back("Clear " + std::to_string(target.GetIndex()));
        clearColors.push_back({r, g, b, a});
    }
    std::vector<std::array<float, 4>> clearColors;
    // The three depth and stencil overloads differ in their parameters and record only a name;
    // targets and clear values are not kept.
    void Clear(ImageResourceId, ImageResourceId, float, std::uint8_t) override { calls.push_back("ClearDepthStencil"); }
    void Clear(ImageResourceId, ImageResourceId, float) override { calls.push_back("ClearDepth"); }
    void Clear(ImageResourceId, ImageResourceId, std::uint8_t) override { calls.push_back("ClearStencil"); }
    // Source first, then destination: copying image 3 to image 7 gives "Copy 3 7".
    void Copy(ImageResourceId s, ImageResourceId d) override
    {
        calls.push_back("Copy " + std::to_string(s.GetIndex()) + " " + std::to_string(d.GetIndex()));
    }
    // Buffer, first vertex, count: 36 vertices from the start of buffer 2 give "Draw 2 0 36".
    void Draw(VertexBufferId buffer, unsigned first, unsigned count) override
    {
        calls.push_back("Draw " + std::to_string(buffer.index) + " " + std::to_string(first) + " " +
                        std::to_string(count));
    }
    // Vertex buffer, index buffer, first index, index count: "DrawIndexed 1 0 0 600" draws 600
    // indices. The last number counts indices, not distinct vertices.
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) override
    {
        calls.push_back("DrawIndexed " + std::to_string(buffer.index) + " " + std::to_string(indices.index) + " " +
                        std::to_string(first) + " " + std::to_string(count));
    }
};

} // namespace TrevSDK::Rendering::Testing
