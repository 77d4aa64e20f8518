#pragma once

#include "app/core/IService.h"

#include <functional>
#include <memory>

namespace TrevSDK::Rendering
{
class IQtQuickRenderer;
class IRenderQueue;
struct Size;
} // namespace TrevSDK::Rendering

class ICameraInteraction;

/// The 3D scene the main window's view shows. It makes its render objects
/// with the renderer it is handed and fills a render queue per frame on Qt
/// Quick's render thread.
class IScene3D : public IService
{
public:
    ~IScene3D() override = default;
    /// Keeps the renderer and the callback it calls whenever it needs a redraw.
    virtual void SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                             std::function<void()> redraw) = 0;
    /// Marks a redraw as pending and calls the redraw callback (when there is one).
    virtual void Invalidate() = 0;
    /// True while a redraw is pending.
    virtual bool IsInvalidated() const = 0;
    /// Fills `queue` for a viewport of `size` pixels and clears the pending redraw.
    virtual void Render(TrevSDK::Rendering::Size const& size,
                        std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue) = 0;
    /// The scene's camera; the scene keeps it.
    virtual ICameraInteraction& GetCameraInteraction() = 0;
};
