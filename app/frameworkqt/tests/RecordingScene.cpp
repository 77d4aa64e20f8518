#include "RecordingScene.h"

#include "app/frameworkqt/ThreadManager.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{
std::string Call(char const* name, double a, double b, double c)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s(%g,%g,%g)", name, a, b, c);
    return text;
}
} // namespace

void CallRecord::Add(std::string call)
{
    std::lock_guard<std::mutex> guard(_lock);
    _calls.push_back(std::move(call));
}

std::vector<std::string> CallRecord::Take()
{
    std::lock_guard<std::mutex> guard(_lock);
    return std::exchange(_calls, {});
}

int CallRecord::Count(std::string const& call) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return static_cast<int>(std::count(_calls.begin(), _calls.end(), call));
}

void RecordingCamera::Zoom(float x, float y, float delta)
{
    _record.Add(Call("Zoom", x, y, delta));
}

void RecordingCamera::Pan(bool start, float x, float y)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (start)
        _mode = Panning;
    _record.Add(Call("Pan", start, x, y));
}

void RecordingCamera::Rotate(bool start, float x, float y)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (start)
        _mode = Rotating;
    _record.Add(Call("Rotate", start, x, y));
}

void RecordingCamera::SetViewportSize(float width, float height)
{
    char text[64];
    std::snprintf(text, sizeof text, "SetViewportSize(%g,%g)", width, height);
    _record.Add(text);
}

int RecordingCamera::GetState() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _mode;
}

void RecordingCamera::EndInteraction()
{
    std::lock_guard<std::mutex> guard(_lock);
    _mode = None;
    _record.Add("EndInteraction");
}

void RecordingScene3D::SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                                   std::function<void()> redraw)
{
    std::lock_guard<std::mutex> guard(_lock);
    _renderer = renderer;
    _redraw = std::move(redraw);
    ++_frames.renderers;
}

void RecordingScene3D::RequestRedraw()
{
    std::function<void()> redraw;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _invalidated = true;
        redraw = _redraw;
    }
    if (redraw)
        redraw();
}

bool RecordingScene3D::IsRedrawRequested() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _invalidated;
}

void RecordingScene3D::Render(TrevSDK::Rendering::Size const& size,
                              std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const&)
{
    bool const onRender = ThreadManager::IsOnThread(ThreadManager::Render);
    bool const onUI = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard<std::mutex> guard(_lock);
    _invalidated = false;
    ++_frames.rendered;
    if (!onRender)
        ++_frames.renderedOffRender;
    if (onUI)
        ++_frames.renderedOnUI;
    _frames.lastSize = size;
}

RecordingScene3D::Frames RecordingScene3D::GetFrames() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _frames;
}

void RecordingStateManager::OnMouseDown(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseDown", position.x, position.y, modifiers));
}

void RecordingStateManager::OnMouseMove(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseMove", position.x, position.y, modifiers));
}

void RecordingStateManager::OnMouseUp(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseUp", position.x, position.y, modifiers));
}

void RecordingStateManager::OnEscapeReleased()
{
    _record.Add("OnEscape");
}
