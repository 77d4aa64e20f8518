#pragma once

#include "rendering/ogl2/Device.h"
#include "rendering/qtquickrenderer/IRenderTarget.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// A multisampled colour buffer of the device and the texture it is resolved into.
class RenderTarget final : public IRenderTarget
{
public:
    /// Takes over both images; they are destroyed with the target.
    RenderTarget(std::shared_ptr<Ogl2::Device> device, ImageResourceId colour, ImageResourceId texture);
    ~RenderTarget() override;
    RenderTarget(RenderTarget const&) = delete;
    RenderTarget& operator=(RenderTarget const&) = delete;

    void Draw(IRenderQueue& queue, std::array<float, 4> const& clearColour) override;

    /// The GL name of the texture.
    unsigned GetTextureName() const { return _device->GetOglId(_texture); }

private:
    std::shared_ptr<Ogl2::Device> _device;
    ImageResourceId _colour;
    ImageResourceId _texture;
};

/// A colour buffer of `size` with 2^antiAliasing samples, or the most the device can make below that, and
/// its texture. Null when the device cannot make them.
std::shared_ptr<RenderTarget> CreateRenderTarget(std::shared_ptr<Ogl2::Device> const& device, Size const& size,
                                                 unsigned antiAliasing);

} // namespace TrevSDK::Rendering
