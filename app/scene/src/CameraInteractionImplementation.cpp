/*
 * Turns mouse and wheel input into calls on a shared camera, each of them made under the caller's
 * mutex. A drag begins with a start call to Pan or Rotate, which records the mouse position and
 * the mode; later calls act only while that mode is current, until EndInteraction clears it. Pan
 * works from the window saved at the start, Rotate from the previous mouse position.
 */
#include "app/scene/Camera.h"

#include <atomic>
#include <cmath>

namespace
{

/// Mouse and wheel input turned into camera moves: rotate and pan follow the mouse from a start point.
class CameraInteractionImplementation final : public ICameraInteraction
{
public:
    CameraInteractionImplementation(ICamera& camera, std::mutex& lock) : _camera(camera), _lock(lock) {}

    void Zoom(float x, float y, float delta) override
    {
        float const factor = delta > 0.0f ? 0.9f : 1.1f;
        std::lock_guard guard(_lock);
        _camera.ZoomAt(x, y, factor);
    }

    void Pan(bool start, float x, float y) override
    {
        std::lock_guard guard(_lock);
        if (start)
        {
            _state = Panning;
            _lastX = x;
            _lastY = y;
            _panStart = _camera.GetWindow();
            return;
        }
        if (_state != Panning)
            return;
        float width = 0.0f, height = 0.0f;
        _camera.GetViewportSize(width, height);
        // The negated test also turns away a NaN size before it is used as a divisor.
        if (!(width > 0.0f) || !(height > 0.0f))
            return;
        CameraWindow const current = _camera.GetWindow();
        // The whole offset since the start is scaled to window units, so rounding does not add up
        // over a drag. With a viewport 800 wide and a window 200 wide, 80 to the right gives -80 /
        // 800 * 200 = -20.
        float const shiftX = -(x - _lastX) / width * (current.right - current.left);
        float const shiftY = (y - _lastY) / height * (current.top - current.bottom);
        CameraWindow window = _panStart;
        window.left += shiftX;
        window.right += shiftX;
        window.bottom += shiftY;
        window.top += shiftY;
        if (std::isfinite(window.left) && std::isfinite(window.right) && std::isfinite(window.bottom) &&
            std::isfinite(window.top))
            _camera.SetWindow(window);
    }

    void Rotate(bool start, float x, float y) override
    {
        if (start)
        {
            _state = Rotating;
            _lastX = x;
            _lastY = y;
            return;
        }
        if (_state != Rotating)
            return;
        float const dx = x - _lastX, dy = y - _lastY;
        // Unlike Pan, each move passes on just the step since the last one, so the reference point
        // must advance here.
        _lastX = x;
        _lastY = y;
        std::lock_guard guard(_lock);
        _camera.Rotate(dx, dy);
    }

    void SetViewportSize(float width, float height) override
    {
        std::lock_guard guard(_lock);
        _camera.SetViewportSize(width, height);
    }

    void SetRotationCenter(Vector3 const& centre) override
    {
        std::lock_guard guard(_lock);
        _camera.SetRotationCenter(centre);
    }

    int GetState() const override { return _state; }
    void EndInteraction() override { _state = None; }

private:
    ICamera& _camera;
    std::mutex& _lock;
    float _lastX = 0.0f;
    float _lastY = 0.0f;
    CameraWindow _panStart;
    std::atomic<int> _state{None};
};

} // namespace

std::unique_ptr<ICameraInteraction> CreateCameraInteraction(ICamera& camera, std::mutex& cameraLock)
{
    return std::make_unique<CameraInteractionImplementation>(camera, cameraLock);
}
