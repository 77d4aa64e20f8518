/*
 * Lets a test drive the GPU context without a graphics device and then check which device calls it
 * made, how often and in what order. RecordingGpu logs calls as text, keeps the configurations it
 * is given, and takes new handle indices from a single counter. Switches make compiles, maps and
 * textures fail, and the reflection answers can be set per program. FakeShaderSources supplies the
 * other input, shader text derived from the key, so the flags of a key can be recognised in the
 * logged CreateShader call.
 */
#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/utilities/IGpu.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace TrevSDK::Rendering::Testing
{

// A device that records the calls the GPU context makes and answers with made-up handles.
class RecordingGpu : public IGpu
{
public:
    std::vector<std::string> calls;
    std::vector<GpuConfiguration> createdConfigurations;
    // One entry per SetConfiguration, in order, pairing the configuration id with the resources
    // bound along with it.
    std::vector<std::pair<GpuConfigurationId, GpuResourceConfiguration>> applied;
    // The key is the index of the id that CreateShader returns. It comes from the shared counter,
    // so it depends on everything created before the shader; programs without an entry get
    // defaultReflection.
    std::map<std::uint32_t, ShaderReflectionInfo> reflections; ///< by program index
    ShaderReflectionInfo defaultReflection;
    bool failCompiles = false;
    // Shared by all kinds of handle, so an index is unique across kinds. A failed creation does
    // not use one up.
    std::uint32_t next = 0;

    unsigned GetMaximumNumberOfVerticesPerBuffer() const override { return 65532; }
    std::vector<unsigned char> vertexMemory;
    bool failMaps = false;
    VertexBufferId CreateVertexBuffer(unsigned count, VertexDescription const& d, bool) override
    {
        calls.push_back("CreateVertexBuffer " + std::to_string(count));
        // There is one block of memory for all vertex buffers. Each creation resizes and zeroes
        // it, which discards the bytes of the buffer made before and may invalidate pointers
        // obtained from Map.
        vertexMemory.assign(count * GetStride(d), 0);
        return VertexBufferId::Make(next++, 0);
    }
    MappedVertexBuffer Map(VertexBufferId id) override
    {
        calls.push_back("Map");
        // Whatever id is passed, the pointer leads to the block of the latest buffer. On failure
        // the whole result is default-constructed, so unlike FakeFactory::Map it does not return
        // the requested id.
        return failMaps ? MappedVertexBuffer{} : MappedVertexBuffer{vertexMemory.data(), id};
    }
    void Unmap(MappedVertexBuffer) override { calls.push_back("Unmap"); }
    void DestroyVertexBuffer(VertexBufferId) override { calls.push_back("DestroyVertexBuffer"); }
    IndexBufferId CreateIndexBuffer(std::uint16_t const*, unsigned count) override
    {
        // Only the number of indices is logged; the index data itself is never read.
        calls.push_back("CreateIndexBuffer " + std::to_string(count));
        return IndexBufferId::Make(next++, 0);
    }
    void DestroyIndexBuffer(IndexBufferId) override { calls.push_back("DestroyIndexBuffer"); }
    TextureCapabilities GetTextureCapabilities() const override { return {}; }
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override { return 4; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId) override { return {}; }
    bool failTextures = false;
    ImageResourceId CreateTextureResource(TextureResourceDescription const&) override
    {
        calls.push_back("CreateTextureResource");
        return failTextures ? ImageResourceId{} : ImageResourceId::Make(next++, 0, 1);
    }
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const&) override
    {
        return ImageResourceId::Make(next++, 0, 2);
    }
    void DestroyImageResource(ImageResourceId) override { calls.push_back("DestroyImageResource"); }
    ImageDescription Lock(ImageResourceId) override
    {
        calls.push_back("Lock");
        return {};
    }
    void Unlock(ImageResourceId) override {}
    bool ExtractImageData(ImageResourceId, ImageDescription) override { return false; }
    SamplerStateId CreateSamplerState(SamplerStateDescription const&) override { return SamplerStateId::Make(next++, 0); }
    void DestroySamplerState(SamplerStateId) override { calls.push_back("DestroySamplerState"); }
    void SetLabel(ImageResourceId, char const*) override {}
    ConstantBufferId CreateConstantBuffer(unsigned) override { return ConstantBufferId::Make(next++, 0); }
    void DestroyConstantBuffer(ConstantBufferId) override { calls.push_back("DestroyConstantBuffer"); }
    void UpdateConstantBuffer(ConstantBufferId, void const*, unsigned) override {}
    DebugInfoId CreateDebugInfo(DebugInfo const&) override { return DebugInfoId::Make(next++, 0); }
    DebugInfo GetDebugInfo(DebugInfoId) override { return {}; }
    void DestroyDebugInfo(DebugInfoId) override {}
    ShaderResourceId CreateShader(ShaderSources const& sources) override
    {
        // Logged before the failure check, so failed compiles count as well. With
        // FakeShaderSources the vertex text is the flags in decimal, so a key with flags 5 gives
        // "CreateShader 5".
        calls.push_back("CreateShader " + sources.vertexSource);
        return failCompiles ? ShaderResourceId{} : ShaderResourceId::Make(next++, 0);
    }
    void DestroyShader(ShaderResourceId) override { calls.push_back("DestroyShader"); }
    ShaderReflectionInfo GetShaderReflectionInfo(ShaderResourceId id) override
    {
        calls.push_back("GetShaderReflectionInfo");
        auto const it = reflections.find(id.index);
        return it == reflections.end() ? defaultReflection : it->second;
    }
    void InsertDebugMarker(DebugInfoId) override {}
    void BeginDebugEvent(DebugInfoId) override {}
    void EndDebugEvent() override {}
    bool Validate() override { return true; }
    void BeginDrawing() override {}
    void EndDrawing() override {}
    void Clear(ImageResourceId, float, float, float, float) override { calls.push_back("Clear"); }
    void Clear(ImageResourceId, ImageResourceId, float, std::uint8_t) override {}
    void Clear(ImageResourceId, ImageResourceId, float) override {}
    void Clear(ImageResourceId, ImageResourceId, std::uint8_t) override {}
    void Copy(ImageResourceId, ImageResourceId) override {}
    // Keeps just the vertex count; the buffer and the first vertex are dropped, whereas
    // DrawIndexed logs all four arguments.
    void Draw(VertexBufferId, unsigned, unsigned count) override { calls.push_back("Draw " + std::to_string(count)); }
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) override
    {
        calls.push_back("DrawIndexed " + std::to_string(buffer.index) + " " + std::to_string(indices.index) + " " +
                        std::to_string(first) + " " + std::to_string(count));
    }
    RenderingApis GetApi() const override { return RenderingApis::OpenGL; }
    void Dispose() override {}
    GpuInfo GetInfo() const override { return {}; }
    GpuConfigurationId CreateConfiguration(GpuConfiguration const& c) override
    {
        calls.push_back("CreateConfiguration");
        createdConfigurations.push_back(c);
        return GpuConfigurationId::Make(next++, 0);
    }
    void DestroyConfiguration(GpuConfigurationId) override { calls.push_back("DestroyConfiguration"); }
    void SetConfiguration(GpuConfigurationId id, GpuResourceConfiguration const& r) override
    {
        calls.push_back("SetConfiguration");
        applied.emplace_back(id, r);
    }

    // Counts the entries that start with the prefix. "Draw" matches both "Draw 3" and "DrawIndexed
    // 1 2 0 6", while "Draw " with the space leaves out the indexed draws. An empty prefix counts
    // every entry.
    int Count(std::string const& prefix) const
    {
        int n = 0;
        for (std::string const& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// Gives "<flags>" as the vertex text and fixed output names; throws for the name "bad".
class FakeShaderSources : public IShaderSourceManager
{
public:
    // Copied into each answer by position, so a test can change the names between requests. Four
    // entries match the loop bound below; empty strings stand for unused outputs.
    std::array<std::string, 4> outputs{"color", "normal", "", ""};
    int requests = 0;
    ShaderSources GetShaderSources(ShaderKey const& key) override
    {
        // Counted before the throw, so a request for "bad" is included and a test can tell whether
        // a failed shader is asked for again.
        ++requests;
        if (key.name == StringId("bad"))
            throw std::runtime_error("no shader named bad");
        ShaderSources s;
        s.vertexSource = std::to_string(key.flags);
        s.pixelSource = "ps";
        for (std::size_t k = 0; k < 4; ++k)
            s.renderTargetNames[k] = outputs[k];
        return s;
    }
};

} // namespace TrevSDK::Rendering::Testing
