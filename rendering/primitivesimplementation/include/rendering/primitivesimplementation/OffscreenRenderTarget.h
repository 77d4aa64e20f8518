#pragma once

#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IRenderTarget.h"
#include "rendering/utilities/DebugConfiguration.h"

namespace TrevSDK::Rendering
{

/// An offscreen target: drawn through a multisampled target (resolved into the texture) when
/// anti-aliasing is asked for and the device can make one, else straight into the texture.
class OffscreenRenderTarget : public IOffscreenRenderTarget
{
public:
    OffscreenRenderTarget(std::shared_ptr<IGpuContext> const& context, Size const& size, AntiAliasing antiAliasing,
                          DebugConfiguration const& debug);
    ~OffscreenRenderTarget() override;
    OffscreenRenderTarget(OffscreenRenderTarget const&) = delete;
    OffscreenRenderTarget& operator=(OffscreenRenderTarget const&) = delete;

    Size GetSize() const override { return _size; }
    AntiAliasing GetAntiAliasing() const override;
    void Draw(IRenderQueue& queue, Common::Color const& clearColor) override;
    void SetAlphaChannel(bool on) override;
    bool HasAlphaChannel() const override { return _hasAlphaChannel; }
    bool ExtractImageData(ImageDescription description) override;
    /// Binds the texture under the name unless four textures are bound already.
    ShaderStageMapping AddCommands(ICommandQueue& queue, ShaderStageMapping const& mapping, StringId name,
                                   SamplerStateId sampler) override;

    ImageResourceId GetTexture() const { return _texture; }
    ImageResourceId GetMultisampleTarget() const { return _multisampleTarget; }
    /// Releases the images early; the target must not be drawn afterwards.
    void Destroy();

private:
    void Recreate();

    std::shared_ptr<IGpuContext> _gpuContext;
    ImageResourceId _texture;
    ImageResourceId _multisampleTarget;
    Size _size;
    std::uint32_t _sampleCount = 1;
    bool _hasAlphaChannel = false;
};

/// Lays an offscreen target over the viewport as an alpha-blended quad, without depth test.
class OffscreenRenderTargetLayer : public IOffscreenRenderTargetLayer
{
public:
    OffscreenRenderTargetLayer(VertexBufferId unitSquare, std::shared_ptr<IResourceFactory> const& factory,
                               IShaderFlagRepository const& flags, DebugConfiguration const& debug);
    ~OffscreenRenderTargetLayer() override;
    OffscreenRenderTargetLayer(OffscreenRenderTargetLayer const&) = delete;
    OffscreenRenderTargetLayer& operator=(OffscreenRenderTargetLayer const&) = delete;

    std::uint32_t GetSortingKey() const override { return _sortingKey; }
    void SetSortingKey(unsigned int key) override { _sortingKey = key; }
    StringId GetTechnique() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    void SetRenderTarget(std::shared_ptr<IOffscreenRenderTarget> const& target) override { _renderTarget = target; }
    std::shared_ptr<IOffscreenRenderTarget> GetRenderTarget() override { return _renderTarget; }

private:
    std::shared_ptr<IResourceFactory> _resourceFactory;
    std::uint32_t _sortingKey = 0;
    std::uint64_t _shaderFlags = 0;
    SamplerStateId _sampler;
    VertexBufferId _unitSquare;
    ConstantBufferId _constantBuffer;
    std::shared_ptr<IOffscreenRenderTarget> _renderTarget;
};

} // namespace TrevSDK::Rendering
