#pragma once

#include "rendering/qtquickrenderer/CreationParameters.h"
#include "rendering/primitivesimplementation/IRenderer.h"

#include <memory>

class QQuickWindow;
class QSGTexture;

namespace TrevSDK::Rendering
{

/// A render target for a Qt Quick window with the scene-graph texture that shows it.
struct QtQuickRenderTargetInfo
{
    std::shared_ptr<IRenderTarget> renderTarget;
    std::shared_ptr<QSGTexture> texture;
    /// The texture-coordinate transform of the showing texture node (QSGSimpleTextureNode's mode bits):
    /// always MirrorVertically (2), the texture's rows run bottom-up.
    int textureTransform = 0;
};

/// Renders into the OpenGL context of Qt Quick's render thread. Every call that touches OpenGL comes from
/// that thread while the window's context is current.
class IQtQuickRenderer : public IRenderer
{
public:
    /// A target of `size` pixels; fewer samples than asked where the device cannot make that many. Empty
    /// (null target and texture) when the device or the size is unusable.
    virtual QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const* window, Size const& size,
                                                              AntiAliasing antiAliasing) = 0;
    /// The same with a sample count: below 2 none, then the largest level not above the count.
    virtual QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const* window, Size const& size,
                                                              int sampleCount) = 0;
    /// Takes the GL state over from Qt Quick: clears pending GL errors, makes the device on first use,
    /// saves Qt's state and loads the renderer's.
    virtual void EnterCustomRenderFunction() = 0;
    /// Hands the GL state back: saves the renderer's state and loads Qt's.
    virtual void ExitCustomRenderFunction() = 0;
};

/// A renderer on the OpenGL 2 device; no OpenGL work is done until its first use.
std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer();
std::shared_ptr<IQtQuickRenderer> CreateQtQuickRenderer(CreationParameters const& parameters);

/// The parameters of renderers made later for windows; renderers already made keep theirs.
void InitializeForQt(CreationParameters const& parameters);
/// The renderer shared by the items of a window, made when the window has none alive. The caller's
/// pointer is the only ownership.
std::shared_ptr<IQtQuickRenderer> GetWindowRenderer(QQuickWindow* window);

} // namespace TrevSDK::Rendering
