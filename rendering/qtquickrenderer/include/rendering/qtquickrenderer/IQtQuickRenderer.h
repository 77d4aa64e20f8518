#pragma once

#include "rendering/qtquickrenderer/CreationParameters.h"
#include "rendering/qtquickrenderer/IRenderQueue.h"
#include "rendering/qtquickrenderer/IRenderTarget.h"
#include "rendering/utilities/Size.h"

#include <memory>

class QQuickWindow;
class QSGTexture;

namespace TrevSDK::Rendering
{

/// A render target for a Qt Quick window with the scene-graph texture that shows it.
struct QtQuickRenderTarget
{
    std::shared_ptr<IRenderTarget> target;
    std::shared_ptr<QSGTexture> texture;
    /// The texture-coordinate transform of the showing texture node (QSGSimpleTextureNode's mode bits).
    int textureTransform = 0;
};

/// Renders into the OpenGL context of Qt Quick's render thread. Every call comes from that thread while
/// the window's context is current. The device is made on the first call that needs it.
class IQtQuickRenderer
{
public:
    virtual ~IQtQuickRenderer() = default;
    virtual std::shared_ptr<IRenderQueue> CreateRenderQueue() = 0;
    /// A target of `size` pixels with 2^antiAliasing samples (0 to 4), or fewer samples where the device
    /// cannot make that many. Empty (null target and texture) when the device or the size is unusable.
    virtual QtQuickRenderTarget CreateQtQuickRenderTarget(QQuickWindow& window, Size const& size,
                                                          unsigned antiAliasing) = 0;
    /// Takes the GL state over from Qt Quick: clears pending GL errors, makes the device on first use,
    /// saves Qt's state and loads the renderer's.
    virtual void EnterCustomRenderFunction() = 0;
    /// Hands the GL state back: saves the renderer's state and loads Qt's.
    virtual void ExitCustomRenderFunction() = 0;
};

/// A renderer on the OpenGL 2 device.
std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer(CreationParameters const& parameters);

} // namespace TrevSDK::Rendering
