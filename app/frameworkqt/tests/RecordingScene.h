#pragma once

#include "app/core/ApplicationState.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/CameraInfo.h"
#include "app/core/IScene3D.h"

#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// Everything the recording stand-ins were called with, as texts such as
/// "Rotate(1,10,20)", in call order; shared by the render and UI threads.
class CallRecord
{
public:
    void Add(std::string call);
    std::vector<std::string> Take();
    /// The number of recorded calls equal to `call`.
    int Count(std::string const& call) const;

private:
    mutable std::mutex _lock;
    std::vector<std::string> _calls;
};

/// A camera that enters and leaves its modes as the scene's camera does.
class RecordingCamera final : public ICameraInteraction
{
public:
    explicit RecordingCamera(CallRecord& record) : _record(record) {}
    void Zoom(float x, float y, float delta) override;
    void Pan(bool start, float x, float y) override;
    void Rotate(bool start, float x, float y) override;
    void SetViewportSize(float width, float height) override;
    void SetRotationCenter(Vector3 const&) override {}
    int GetState() const override;
    void EndInteraction() override;

private:
    CallRecord& _record;
    mutable std::mutex _lock;
    int _mode = None;
};

/// A scene with nothing in it that records how the view drives it.
class RecordingScene3D final : public IScene3D
{
public:
    RecordingScene3D() : _camera(calls) {}
    void SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                     std::function<void()> redraw) override;
    void RequestRedraw() override;
    bool IsRedrawRequested() const override;
    void Render(TrevSDK::Rendering::Size const& size,
                std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue) override;
    ICameraInteraction& GetCameraInteraction() override { return _camera; }
    // Items, fits and picks are not what the view drives; these do nothing.
    unsigned long AddItem(std::unique_ptr<ISceneItem>, bool) override { return 0; }
    void RemoveItem(unsigned long) override {}
    void FitCamera(bool, bool) override {}
    void SetCameraPosition(ECameraPosition) override {}
    void ZoomToBox(BoundingBox const&) override {}
    CameraInfo GetCameraInfo() const override { return {}; }
    std::unique_ptr<IPickResult> Pick(double, double) override { return nullptr; }
    std::unique_ptr<IPickResult> Pick(IPickingParameters const&) override { return nullptr; }

    struct Frames
    {
        int renderers = 0;         // SetRenderer calls
        int rendered = 0;          // Render calls
        int renderedOffRender = 0; // Render calls on a thread other than the one recorded as Render
        int renderedOnUI = 0;      // Render calls on the application's thread
        TrevSDK::Rendering::Size lastSize;
    };
    Frames GetFrames() const;

    /// From the next frame on, every frame also draws an opaque red square of `side` pixels into the
    /// lower-left corner of the target (0 draws nothing): a figure of a fixed size in pixels shows
    /// whether the target has the size the scene was rendered for.
    void DrawCornerSquare(unsigned side);

    /// Camera and state calls; not the renders.
    CallRecord calls;

private:
    RecordingCamera _camera;
    mutable std::mutex _lock;
    // Weak: the renderer is released with its node on the render thread, where its GL objects live.
    std::weak_ptr<TrevSDK::Rendering::IQtQuickRenderer> _renderer;
    std::function<void()> _redraw;
    bool _invalidated = false;
    unsigned _cornerSquare = 0;
    Frames _frames;
};

class RecordingStateManager final : public IApplicationStateManager
{
public:
    explicit RecordingStateManager(CallRecord& record) : _record(record) {}
    void OnMouseDown(Vector2 position, EKeyModifiers modifiers) override;
    void OnMouseMove(Vector2 position, EKeyModifiers modifiers) override;
    void OnMouseUp(Vector2 position, EKeyModifiers modifiers) override;
    void OnEscapeReleased() override;
    void SetDefaultState(std::unique_ptr<IApplicationState>&) override {}
    void PushState(std::unique_ptr<IApplicationState>&) override {}
    void PopState() override {}

private:
    CallRecord& _record;
};
