#include "GpuContext.h"

#include "rendering/pipeline/Pipeline.h"

#include <algorithm>

namespace TrevSDK::Rendering
{
namespace
{

bool SameDevicePart(GpuContextConfiguration const& a, GpuContextConfiguration const& b)
{
    if (a.shaderKey != b.shaderKey || !(a.vertexDescription == b.vertexDescription) || !(a.dynamicState == b.dynamicState))
        return false;
    if (a.depthStencilTarget.image.IsAbsent() != b.depthStencilTarget.image.IsAbsent() ||
        a.depthStencilTarget.format != b.depthStencilTarget.format)
        return false;
    if (a.renderTargets.size != b.renderTargets.size)
        return false;
    for (std::uint32_t i = 0; i < a.renderTargets.size; ++i)
    {
        ColorRenderTargetMapping const &x = a.renderTargets.items[i], &y = b.renderTargets.items[i];
        if (x.image.IsAbsent() != y.image.IsAbsent() || x.name != y.name || x.format != y.format)
            return false;
    }
    return true;
}

bool SameTargets(GpuContextConfiguration const& a, GpuContextConfiguration const& b)
{
    return a.renderTargets == b.renderTargets && a.depthStencilTarget == b.depthStencilTarget && a.viewPort == b.viewPort;
}

void ResetTextures(ShaderStageConfiguration& stage)
{
    for (TextureSlotConfiguration& t : stage.textures)
        t = TextureSlotConfiguration{};
}

void ResetConstantBuffers(ShaderStageConfiguration& stage) { stage.constantBuffers.fill(ConstantBufferId{}); }

} // namespace

void UpdateShaderStage(ShaderStageConfiguration& stage, ShaderStageMapping const& mapping,
                       ShaderStageReflection const& stageReflection)
{
    stage.constantBuffers.fill(ConstantBufferId{});
    for (TextureSlotConfiguration& t : stage.textures)
        t.image = ImageResourceId{};
    for (ConstantBufferMapping const& m : mapping.constantBuffers)
    {
        if (m.buffer.IsAbsent())
            continue;
        for (std::size_t s = 0; s < 8; ++s)
            if (stageReflection.constantBuffers[s].name == m.name)
            {
                stage.constantBuffers[s] = m.buffer;
                break;
            }
    }
    for (SamplerStateMapping const& m : mapping.samplers)
    {
        if (m.image.IsAbsent() && m.samplerState.IsAbsent())
            continue;
        for (std::size_t t = 0; t < 4; ++t)
            if (stageReflection.samplers[t] == m.name)
            {
                stage.textures[t].image = m.image;
                stage.textures[t].samplerState = m.samplerState;
                break;
            }
    }
}

GpuContext::GpuContext(std::shared_ptr<IGpu> const& device, std::shared_ptr<IShaderSourceManager> const& shaderSourceManager)
    : _device(device), _shaderSourceManager(shaderSourceManager)
{
}

GpuContext::~GpuContext() { Clear(); }

void GpuContext::Clear() noexcept
{
    try
    {
        if (_device)
        {
            for (auto const& [key, id] : _deviceConfigurations)
                _device->DestroyConfiguration(id);
            for (ShaderMapping const& shader : _shaders)
                _device->DestroyShader(shader.program);
        }
    }
    catch (...)
    {
        // Releasing must not throw from a destructor; what the device failed to release is its own.
    }
    _deviceConfigurations.clear();
    _shaders.clear();
    _device.reset();
    _shaderSourceManager.reset();
    _currentConfiguration = GpuContextConfiguration{};
    _currentDeviceConfiguration = GpuConfigurationId{};
    _reflection = ShaderReflectionInfo{};
    _outputNames = {};
    _resources = GpuResourceConfiguration{};
}

void GpuContext::SetConfiguration(GpuContextConfiguration const& configuration)
{
    if (!SameDevicePart(configuration, _currentConfiguration))
    {
        UpdateDeviceConfiguration(configuration);
        UpdateResources(configuration);
        UpdateRenderTargets(configuration);
        _device->SetConfiguration(_currentDeviceConfiguration, _resources);
        _currentConfiguration = configuration;
        return;
    }
    bool const stagesChanged = configuration.vertexShaderMapping != _currentConfiguration.vertexShaderMapping ||
                               configuration.pixelShaderMapping != _currentConfiguration.pixelShaderMapping;
    if (stagesChanged)
        UpdateResources(configuration);
    bool const targetsChanged = !SameTargets(configuration, _currentConfiguration);
    if (targetsChanged)
        UpdateRenderTargets(configuration);
    if (!targetsChanged && !stagesChanged)
        return;
    _device->SetConfiguration(_currentDeviceConfiguration, _resources);
    _currentConfiguration = configuration;
}

void GpuContext::UpdateDeviceConfiguration(GpuContextConfiguration const& configuration)
{
    GpuConfiguration key;
    key.vertexDescription = configuration.vertexDescription;
    key.dynamicState = configuration.dynamicState;
    key.depthTargetBound = !configuration.depthStencilTarget.image.IsAbsent();
    key.depthTargetFormat = configuration.depthStencilTarget.format;
    ShaderMapping const shader = GetShader(configuration.shaderKey);
    key.shader = shader.program;
    _reflection = _device->GetShaderReflectionInfo(shader.program);
    _outputNames = shader.outputNames;
    for (ColorRenderTargetMapping const& target : configuration.renderTargets)
        for (std::size_t k = 0; k < 4; ++k)
            if (_outputNames[k] == target.name)
            {
                key.colorTargetBound[k] = !target.image.IsAbsent();
                key.colorTargetFormat[k] = target.image.IsAbsent() ? 2u : target.format;
            }
    auto const found = std::find_if(_deviceConfigurations.begin(), _deviceConfigurations.end(),
                                    [&](auto const& entry) { return entry.first == key; });
    if (found != _deviceConfigurations.end())
    {
        _currentDeviceConfiguration = found->second;
        return;
    }
    GpuConfigurationId const id = _device->CreateConfiguration(key);
    _deviceConfigurations.emplace_back(key, id);
    _currentDeviceConfiguration = id;
}

void GpuContext::UpdateResources(GpuContextConfiguration const& configuration)
{
    UpdateShaderStage(_resources.vertexStage, configuration.vertexShaderMapping, _reflection.vertexStage);
    UpdateShaderStage(_resources.pixelStage, configuration.pixelShaderMapping, _reflection.pixelStage);
}

void GpuContext::UpdateRenderTargets(GpuContextConfiguration const& configuration)
{
    _resources.renderTargets.colorTargets.fill(ImageResourceId{});
    _resources.renderTargets.depthStencilTarget = configuration.depthStencilTarget.image;
    for (ColorRenderTargetMapping const& target : configuration.renderTargets)
    {
        if (target.image.IsAbsent())
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (_outputNames[k] == target.name)
            {
                _resources.renderTargets.colorTargets[k] = target.image;
                break;
            }
    }
    _resources.viewPort = configuration.viewPort;
}

GpuContext::ShaderMapping GpuContext::GetShader(ShaderKey const& key)
{
    auto const at = std::lower_bound(_shaders.begin(), _shaders.end(), key,
                                     [](ShaderMapping const& m, ShaderKey const& k) { return m.key < k; });
    if (at != _shaders.end() && at->key == key)
        return *at;
    ShaderMapping const created = CreateShader(key);
    _shaders.insert(at, created);
    return created;
}

GpuContext::ShaderMapping GpuContext::CreateShader(ShaderKey const& key)
{
    ShaderSources const sources = _shaderSourceManager->GetShaderSources(key);
    ShaderMapping mapping;
    mapping.key = key;
    mapping.program = _device->CreateShader(sources);
    for (std::size_t k = 0; k < 4; ++k)
        mapping.outputNames[k] = StringId(sources.renderTargetNames[k]);
    return mapping;
}

void GpuContext::DestroyImageResource(ImageResourceId id)
{
    _device->DestroyImageResource(id);
    _currentConfiguration.renderTargets.clear();
    _currentConfiguration.depthStencilTarget.image = ImageResourceId{};
    _currentConfiguration.vertexShaderMapping.samplers.clear();
    _currentConfiguration.pixelShaderMapping.samplers.clear();
    _resources.renderTargets.colorTargets.fill(ImageResourceId{});
    _resources.renderTargets.depthStencilTarget = ImageResourceId{};
    ResetTextures(_resources.vertexStage);
    ResetTextures(_resources.pixelStage);
}

void GpuContext::DestroySamplerState(SamplerStateId id)
{
    _device->DestroySamplerState(id);
    _currentConfiguration.vertexShaderMapping.samplers.clear();
    _currentConfiguration.pixelShaderMapping.samplers.clear();
    ResetTextures(_resources.vertexStage);
    ResetTextures(_resources.pixelStage);
}

void GpuContext::DestroyConstantBuffer(ConstantBufferId id)
{
    _device->DestroyConstantBuffer(id);
    _currentConfiguration.vertexShaderMapping.constantBuffers.clear();
    _currentConfiguration.pixelShaderMapping.constantBuffers.clear();
    ResetConstantBuffers(_resources.vertexStage);
    ResetConstantBuffers(_resources.pixelStage);
}

std::shared_ptr<IGpuContext> Pipeline::CreateGpuContext(std::shared_ptr<IGpu> const& device,
                                                        std::shared_ptr<IShaderSourceManager> const& shaderSourceManager)
{
    return std::make_shared<GpuContext>(device, shaderSourceManager);
}

} // namespace TrevSDK::Rendering
