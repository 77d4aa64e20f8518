#include "Ogl2QtQuickRenderTarget.h"

#include <QQuickWindow>
#include <QSGTexture>

namespace TrevSDK::Rendering
{

Ogl2QtQuickRenderTarget::Ogl2QtQuickRenderTarget(Size const& size, AntiAliasing antiAliasing,
                                                 QQuickWindow const* window,
                                                 std::shared_ptr<Ogl2::Device> const& device)
    : _size(size), _antiAliasing(antiAliasing), _device(device)
{
    _texture = _device->CreateTextureResource({size, PixelFormats::B8G8R8A8, static_cast<TextureResourceUsage>(3)});
    if (antiAliasing != AntiAliasing::None)
    {
        auto const level = static_cast<std::uint32_t>(antiAliasing);
        std::uint32_t samples = level <= 4 ? 1u << level : 1u;
        for (;;)
        {
            _multisampleTarget = _device->CreateRenderTargetResource({size, PixelFormats::B8G8R8A8, samples});
            if (!_multisampleTarget.IsAbsent() || samples <= 1)
                break;
            --samples;
        }
    }
    if (_texture.IsAbsent() || window == nullptr)
        return;
    unsigned const name = _device->GetOglId(_texture);
    QSGTexture* texture = window->createTextureFromNativeObject(
        QQuickWindow::NativeObjectTexture, &name, 0, QSize(static_cast<int>(size.width), static_cast<int>(size.height)),
        QQuickWindow::TextureHasAlphaChannel);
    _qsgTexture.reset(texture);
}

Ogl2QtQuickRenderTarget::~Ogl2QtQuickRenderTarget()
{
    if (!_multisampleTarget.IsAbsent())
        _device->DestroyImageResource(_multisampleTarget);
    if (!_texture.IsAbsent())
        _device->DestroyImageResource(_texture);
}

void Ogl2QtQuickRenderTarget::Draw(IRenderQueue& queue, Common::Color const& clearColor)
{
    if (!_multisampleTarget.IsAbsent())
    {
        queue.RenderTo(_multisampleTarget, clearColor);
        _device->Copy(_multisampleTarget, _texture);
        return;
    }
    queue.RenderTo(_texture, clearColor);
}

void Ogl2QtQuickRenderTarget::DrawSingleSampled(IRenderQueue& queue, Common::Color const& clearColor)
{
    queue.RenderTo(_texture, clearColor);
}

} // namespace TrevSDK::Rendering
