#pragma once

#include "rendering/utilities/GpuConfiguration.h"

#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/utilities/GpuResourceConfiguration.h"
#include "rendering/utilities/IGpu.h"
#include "rendering/utilities/ShaderReflectionInfo.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace TrevSDK::Rendering
{

/// Binds resources by name to the slots of the stage's program: slots are reset, then each present item
/// takes the first slot of its name; a later item of the same name wins.
void UpdateShaderStage(ShaderStageConfiguration& stage, ShaderStageMapping const& mapping,
                       ShaderStageReflection const& stageReflection);

class GpuContext final : public IGpuContext
{
public:
    struct ShaderMapping
    {
        ShaderKey key;
        ShaderResourceId program;
        std::array<StringId, 4> outputNames;
    };

    GpuContext(std::shared_ptr<IGpu> const& device, std::shared_ptr<IShaderSourceManager> const& shaderSourceManager);
    ~GpuContext() override;

    // IVertexBufferFactory
    unsigned GetMaximumNumberOfVerticesPerBuffer() const override { return _device->GetMaximumNumberOfVerticesPerBuffer(); }
    VertexBufferId CreateVertexBuffer(unsigned count, VertexDescription const& d, bool dynamic) override
    {
        return _device->CreateVertexBuffer(count, d, dynamic);
    }
    MappedVertexBuffer Map(VertexBufferId id) override { return _device->Map(id); }
    void Unmap(MappedVertexBuffer mapped) override { _device->Unmap(mapped); }
    void DestroyVertexBuffer(VertexBufferId id) override { _device->DestroyVertexBuffer(id); }
    IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count) override
    {
        return _device->CreateIndexBuffer(indices, count);
    }
    void DestroyIndexBuffer(IndexBufferId id) override { _device->DestroyIndexBuffer(id); }

    // IImageResourceFactory
    TextureCapabilities GetTextureCapabilities() const override { return _device->GetTextureCapabilities(); }
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override
    {
        return _device->GetMaximumNumberOfSimultaneousRenderTargets();
    }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) override
    {
        return _device->GetResourceDescription(id);
    }
    ImageResourceId CreateTextureResource(TextureResourceDescription const& d) override
    {
        return _device->CreateTextureResource(d);
    }
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& d) override
    {
        return _device->CreateRenderTargetResource(d);
    }
    void DestroyImageResource(ImageResourceId id) override;
    ImageDescription Lock(ImageResourceId id) override { return _device->Lock(id); }
    void Unlock(ImageResourceId id) override { _device->Unlock(id); }
    bool ExtractImageData(ImageResourceId id, ImageDescription target) override
    {
        return _device->ExtractImageData(id, target);
    }
    SamplerStateId CreateSamplerState(SamplerStateDescription const& d) override { return _device->CreateSamplerState(d); }
    void DestroySamplerState(SamplerStateId id) override;
    void SetLabel(ImageResourceId id, char const* label) override { _device->SetLabel(id, label); }

    // IConstantBufferFactory
    ConstantBufferId CreateConstantBuffer(unsigned size) override { return _device->CreateConstantBuffer(size); }
    void DestroyConstantBuffer(ConstantBufferId id) override;
    void UpdateConstantBuffer(ConstantBufferId id, void const* data, unsigned size) override
    {
        _device->UpdateConstantBuffer(id, data, size);
    }

    // IDebugInfoFactory
    DebugInfoId CreateDebugInfo(DebugInfo const& info) override { return _device->CreateDebugInfo(info); }
    DebugInfo GetDebugInfo(DebugInfoId id) override { return _device->GetDebugInfo(id); }
    void DestroyDebugInfo(DebugInfoId id) override { _device->DestroyDebugInfo(id); }

    // IDebugEventHandler and ICommandProcessor
    void InsertDebugMarker(DebugInfoId id) override { _device->InsertDebugMarker(id); }
    void BeginDebugEvent(DebugInfoId id) override { _device->BeginDebugEvent(id); }
    void EndDebugEvent() override { _device->EndDebugEvent(); }
    bool Validate() override { return _device->Validate(); }
    void BeginDrawing() override { _device->BeginDrawing(); }
    void EndDrawing() override { _device->EndDrawing(); }
    void Clear(ImageResourceId c, float r, float g, float b, float a) override { _device->Clear(c, r, g, b, a); }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth, std::uint8_t stencil) override
    {
        _device->Clear(c, ds, depth, stencil);
    }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth) override { _device->Clear(c, ds, depth); }
    void Clear(ImageResourceId c, ImageResourceId ds, std::uint8_t stencil) override { _device->Clear(c, ds, stencil); }
    void Copy(ImageResourceId source, ImageResourceId target) override { _device->Copy(source, target); }
    void Draw(VertexBufferId buffer, unsigned first, unsigned count) override { _device->Draw(buffer, first, count); }
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) override
    {
        _device->DrawIndexed(buffer, indices, first, count);
    }

    // IGpuContext
    RenderingApis GetApi() const override { return _device->GetApi(); }
    void SetConfiguration(GpuContextConfiguration const& configuration) override;

private:
    void Clear() noexcept;
    void UpdateDeviceConfiguration(GpuContextConfiguration const& configuration);
    void UpdateResources(GpuContextConfiguration const& configuration);
    void UpdateRenderTargets(GpuContextConfiguration const& configuration);
    ShaderMapping GetShader(ShaderKey const& key);
    ShaderMapping CreateShader(ShaderKey const& key);

    std::shared_ptr<IGpu> _device;
    std::shared_ptr<IShaderSourceManager> _shaderSourceManager;
    GpuContextConfiguration _currentConfiguration;
    GpuConfigurationId _currentDeviceConfiguration;
    ShaderReflectionInfo _reflection;
    std::array<StringId, 4> _outputNames;
    GpuResourceConfiguration _resources;
    // Few distinct combinations per application: compared one by one.
    std::vector<std::pair<GpuConfiguration, GpuConfigurationId>> _deviceConfigurations;
    std::vector<ShaderMapping> _shaders; ///< sorted by key
};

} // namespace TrevSDK::Rendering
