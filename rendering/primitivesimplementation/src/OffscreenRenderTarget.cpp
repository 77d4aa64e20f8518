/*
 * Keeps a texture that can be drawn into and later sampled, with an optional multisampled surface
 * in front of it. Draw renders a queue into the multisampled surface and copies the result into
 * the texture, or renders straight into the texture when there is no such surface. Whatever reads
 * the picture afterwards, ExtractImageData or the layer, uses the texture. The layer blends that
 * texture onto the current target as a quad, with a sampler and constant buffer it owns and a
 * vertex buffer it is lent.
 */
#include "rendering/primitivesimplementation/OffscreenRenderTarget.h"

namespace TrevSDK::Rendering
{
namespace
{

// The enumeration value is the exponent of the sample count: 0 gives 1, 3 gives 1 << 3 = 8. Values
// above 4 fall back to a single sample.
std::uint32_t SampleCount(AntiAliasing a)
{
    auto const level = static_cast<std::uint32_t>(a);
    return level <= 4 ? 1u << level : 1u;
}

} // namespace

OffscreenRenderTarget::OffscreenRenderTarget(std::shared_ptr<IGpuContext> const& context, Size const& size,
                                             AntiAliasing antiAliasing, DebugConfiguration const&)
    : _gpuContext(context), _size(size), _sampleCount(SampleCount(antiAliasing))
{
    Recreate();
}

OffscreenRenderTarget::~OffscreenRenderTarget()
{
    Destroy();
}

void OffscreenRenderTarget::Destroy()
{
    if (!_texture.IsAbsent())
        _gpuContext->DestroyImageResource(_texture);
    if (!_multisampleTarget.IsAbsent())
        _gpuContext->DestroyImageResource(_multisampleTarget);
    _texture = ImageResourceId();
    _multisampleTarget = ImageResourceId();
}

// Also runs when the alpha channel is switched. The texture then gets a new id, and mappings
// filled earlier by AddCommands still name the destroyed one.
void OffscreenRenderTarget::Recreate()
{
    Destroy();
    PixelFormats const format = _hasAlphaChannel ? PixelFormats::B8G8R8A8 : PixelFormats::B8G8R8X8;
    if (_sampleCount >= 2)
    {
        // Halves the count until the context grants a target: if 8 is refused and 4 works,
        // _sampleCount stays 4 and later calls start from 4. If even one sample is refused the
        // count ends at 0, which GetAntiAliasing reports as None and Draw treats as no
        // multisampling.
        while (_sampleCount > 0)
        {
            _multisampleTarget = _gpuContext->CreateRenderTargetResource({_size, format, _sampleCount});
            if (!_multisampleTarget.IsAbsent())
                break;
            _sampleCount /= 2;
        }
        // At one sample the texture itself is the target: a one-sample render target would only be copied.
        if (_sampleCount < 2 && !_multisampleTarget.IsAbsent())
        {
            _gpuContext->DestroyImageResource(_multisampleTarget);
            _multisampleTarget = ImageResourceId();
        }
    }
    _texture = _gpuContext->CreateTextureResource({_size, format, static_cast<TextureResourceUsage>(3)});
}

AntiAliasing OffscreenRenderTarget::GetAntiAliasing() const
{
    switch (_sampleCount)
    {
    case 2: return AntiAliasing::Samples2;
    case 4: return AntiAliasing::Samples4;
    case 8: return AntiAliasing::Samples8;
    case 16: return AntiAliasing::Samples16;
    default: return AntiAliasing::None;
    }
}

void OffscreenRenderTarget::Draw(IRenderQueue& queue, Common::Color const& clearColor)
{
    if (_sampleCount < 2 || _multisampleTarget.IsAbsent())
    {
        queue.RenderTo(_texture, clearColor);
        return;
    }
    queue.RenderTo(_multisampleTarget, clearColor);
    _gpuContext->Copy(_multisampleTarget, _texture);
}

void OffscreenRenderTarget::SetAlphaChannel(bool on)
{
    if (on == _hasAlphaChannel)
        return;
    _hasAlphaChannel = on;
    Recreate();
}

bool OffscreenRenderTarget::ExtractImageData(ImageDescription description)
{
    return _gpuContext->ExtractImageData(_texture, description);
}

ShaderStageMapping OffscreenRenderTarget::AddCommands(ICommandQueue&, ShaderStageMapping const& mapping, StringId name,
                                                      SamplerStateId sampler)
{
    ShaderStageMapping result = mapping;
    result.samplers.push_back({name, _texture, sampler}); // dropped when four are bound
    return result;
}

OffscreenRenderTargetLayer::OffscreenRenderTargetLayer(VertexBufferId unitSquare,
                                                       std::shared_ptr<IResourceFactory> const& factory,
                                                       IShaderFlagRepository const& flags, DebugConfiguration const&)
    : _resourceFactory(factory)
{
    SamplerStateDescription sampler;
    sampler.addressMode = 2;
    sampler.filter = 0;
    sampler.borderColor = Common::Color();
    _sampler = _resourceFactory->CreateSamplerState(sampler);
    _unitSquare = unitSquare;
    // 304 bytes are the 76 floats filled in below; the two sizes must change together.
    _constantBuffer = _resourceFactory->CreateConstantBuffer(304);
    _shaderFlags = flags.FindFlag(StringId("USE_FRONT_AMBIENT_TEXTURE")).second |
                   flags.FindFlag(StringId("FULLSCREEN_QUAD")).second;
    float data[76] = {};
    // Sets the fourth component of the first 18 groups of four, indices 3 to 71; the last group
    // stays zero.
    for (int i = 0; i < 18; ++i)
        data[4 * i + 3] = 1.0f;
    data[4] = data[5] = data[6] = 1.0f; // the colour that goes with the texture: white
    _resourceFactory->UpdateConstantBuffer(_constantBuffer, data, sizeof data);
}

// The vertex buffer is not destroyed here, because SceneDataFactory owns it and lends it to its
// layers.
OffscreenRenderTargetLayer::~OffscreenRenderTargetLayer()
{
    if (!_sampler.IsAbsent())
        _resourceFactory->DestroySamplerState(_sampler);
    if (!_constantBuffer.IsAbsent())
        _resourceFactory->DestroyConstantBuffer(_constantBuffer);
}

StringId OffscreenRenderTargetLayer::GetTechnique() const
{
    static StringId const forward("forward_rendering");
    return forward;
}

GpuContextConfiguration OffscreenRenderTargetLayer::AddCommands(ICommandQueue& queue,
                                                                GpuContextConfiguration const& configuration)
{
    // Without a target nothing is drawn and the caller's configuration comes back unchanged.
    if (!_renderTarget)
        return configuration;
    GpuContextConfiguration copy = configuration;
    // The quad is drawn over what is already there whatever its depth, and leaves the depth values
    // untouched for later drawing.
    copy.dynamicState.depthFunction = Always;
    copy.dynamicState.depthWriting = false;
    copy.dynamicState.colorBlending = copy.dynamicState.alphaBlending = AlphaOver;
    copy.shaderKey.flags |= _shaderFlags;
    copy.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), _constantBuffer});
    copy.pixelShaderMapping =
        _renderTarget->AddCommands(queue, copy.pixelShaderMapping, StringId("FrontTexture"), _sampler);
    copy.vertexDescription = GetVertexPDescription();
    queue.SetConfiguration(copy);
    queue.Draw(_unitSquare, 0, 6);
    return copy;
}

} // namespace TrevSDK::Rendering
