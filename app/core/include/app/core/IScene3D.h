#pragma once

#include "app/core/ISceneItem.h"
#include "app/core/IService.h"
#include "app/core/SceneTypes.h"

#include <functional>
#include <memory>

namespace TrevSDK::Rendering
{
class IQtQuickRenderer;
class IRenderQueue;
struct Size;
} // namespace TrevSDK::Rendering

class ICameraInteraction;
struct CameraInfo;

/// The 3D scene the main window's view shows: its items, the orthographic camera and picking. It makes
/// its render objects with the renderer it is handed and fills a render queue per frame on Qt Quick's
/// render thread; items and camera are changed on the UI thread.
class IScene3D : public IService
{
public:
    ~IScene3D() override = default;
    /// Keeps the renderer and the callback it calls whenever it needs a redraw (render thread).
    virtual void SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                             std::function<void()> redraw) = 0;
    /// Requests a redraw: marks one as pending and calls the redraw callback (when there is one).
    virtual void RequestRedraw() = 0;
    /// True while a redraw is pending.
    virtual bool IsRedrawRequested() const = 0;
    /// Requests a redraw for one of a quick run of changes (layers stepped with a held key, a slider
    /// dragged). A view may draw the frames of such a run faster, with one sample per pixel, and draws a
    /// full frame again once the run pauses. A scene that does not tell such redraws apart redraws.
    virtual void InvalidateInterim() { RequestRedraw(); }
    /// Render thread: whether `InvalidateInterim` was called since the last call; clears the request.
    virtual bool TakeInterimRedraw() { return false; }
    /// Fills `queue` with one frame and clears the pending redraw. The size is not used: the camera's
    /// viewport comes from the camera interaction.
    virtual void Render(TrevSDK::Rendering::Size const& size,
                        std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue) = 0;
    /// The scene's camera interaction; the scene keeps it.
    virtual ICameraInteraction& GetCameraInteraction() = 0;

    /// Takes the item and returns its identifier (1 for the first item of the process, never reused).
    /// Marks a camera fit as pending; with `fitCamera` fits at once from the isometric direction.
    virtual unsigned long AddItem(std::unique_ptr<ISceneItem> item, bool fitCamera) = 0;
    /// Destroys the item of that identifier (an unknown one changes nothing); marks a fit as pending.
    virtual void RemoveItem(unsigned long id) = 0;
    /// Fits the camera to the scene box when a fit is pending or `force` is set; with `resetOrientation`
    /// from the isometric direction.
    virtual void FitCamera(bool resetOrientation, bool force) = 0;
    /// Turns the camera to a preset and fits it to the scene box.
    virtual void SetCameraPosition(ECameraPosition position) = 0;
    /// Fits the camera to `box` without turning it.
    virtual void ZoomToBox(BoundingBox const& box) = 0;
    /// A snapshot of the camera.
    virtual CameraInfo GetCameraInfo() const = 0;
    /// What lies under the view position (pixels, origin top left); null when nothing is hit. The hit
    /// point becomes the camera's rotation centre.
    virtual std::unique_ptr<IPickResult> Pick(double x, double y) = 0;
    /// The nearest hit of the ray over all items; null when nothing is hit.
    virtual std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) = 0;
};
