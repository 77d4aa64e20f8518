#pragma once

#include "rendering/ogl2/Device.h"
#include "rendering/primitivesimplementation/IRenderTarget.h"

#include <memory>

class QQuickWindow;
class QSGTexture;

namespace TrevSDK::Rendering
{
class TileHelpers;

/// A colour texture Qt Quick shows, drawn through a multisampled target (resolved into it) when
/// anti-aliasing is asked for and the device can make one.
class Ogl2QtQuickRenderTarget final : public IRenderTarget
{
public:
    /// With `helpers`, frames drawn single-sampled are drawn in horizontal bands, one a helper.
    Ogl2QtQuickRenderTarget(Size const& size, AntiAliasing antiAliasing, QQuickWindow const* window,
                            std::shared_ptr<Ogl2::Device> const& device,
                            std::shared_ptr<TileHelpers> helpers = nullptr);
    ~Ogl2QtQuickRenderTarget() override;
    Ogl2QtQuickRenderTarget(Ogl2QtQuickRenderTarget const&) = delete;
    Ogl2QtQuickRenderTarget& operator=(Ogl2QtQuickRenderTarget const&) = delete;

    Size GetSize() const override { return _size; }
    /// The level asked for.
    AntiAliasing GetAntiAliasing() const override { return _antiAliasing; }
    void Draw(IRenderQueue& queue, Common::Color const& clearColor) override;
    /// Draws straight into the texture (the queue makes its depth buffer anew for each change of target):
    /// with helpers, each draws a band of it on its own thread, the same pixels as one draw gives.
    void DrawSingleSampled(IRenderQueue& queue, Common::Color const& clearColor) override;

    std::shared_ptr<QSGTexture> GetTexture() const { return _qsgTexture; }
    ImageResourceId GetMultisampleTarget() const { return _multisampleTarget; }
    ImageResourceId GetColourTexture() const { return _texture; }
    /// Whether the last frame drawn single-sampled was drawn in bands by the helpers.
    bool DrewInBands() const { return _drewInBands; }

private:
    bool DrawInBands(IRenderQueue& queue, Common::Color const& clearColor);

    std::shared_ptr<QSGTexture> _qsgTexture;
    Size _size;
    AntiAliasing _antiAliasing;
    std::shared_ptr<Ogl2::Device> _device;
    ImageResourceId _multisampleTarget;
    ImageResourceId _texture;
    std::shared_ptr<TileHelpers> _helpers;
    bool _drewInBands = false;
};

} // namespace TrevSDK::Rendering
