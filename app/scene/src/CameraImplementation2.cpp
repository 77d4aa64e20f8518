#include "app/scene/Camera.h"

#include "CameraWindowMath.h"

#include <cmath>

namespace
{

/// The orthographic camera. The view matrix is a rotation; zoom and pan change the window only.
class CameraImplementation2 final : public ICamera
{
public:
    CameraImplementation2() { _view.MakeIdentity(); }

    Vector3 GetViewDirection() const override
    {
        return {-_view.GetElement(2, 0, false), -_view.GetElement(2, 1, false), -_view.GetElement(2, 2, false)};
    }
    Vector3 GetUpVector() const override
    {
        return {_view.GetElement(1, 0, false), _view.GetElement(1, 1, false), _view.GetElement(1, 2, false)};
    }
    Vector3 GetRotationCenter() const override { return _centre; }
    void SetRotationCenter(Vector3 const& centre) override { _centre = centre; }
    void SetWindow(CameraWindow const& window) override { _window = window; }
    CameraWindow GetWindow() const override
    {
        CameraWindow effective = SceneMath::EffectiveWindow(_window, _width, _height);
        // Near and far are reported as stored; only the projection widens an empty depth range.
        effective.nearPlane = _window.nearPlane;
        effective.farPlane = _window.farPlane;
        return effective;
    }
    void SetViewportSize(float width, float height) override
    {
        if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
            return;
        _width = width;
        _height = height;
    }
    void GetViewportSize(float& width, float& height) const override
    {
        width = _width;
        height = _height;
    }
    MMTransformMatrix const& GetViewMatrix() const override { return _view; }
    MMTransformMatrix GetProjectionMatrix() const override;
    void Rotate(float dx, float dy) override;
    void ZoomAt(float x, float y, float factor) override;
    void SetOrientation(MMTransformMatrix const& orientation) override
    {
        double x = 0.0, y = 0.0, z = 0.0;
        orientation.GetRotationXYZ(x, y, z);
        _view.MakeRotationXYZ(x, y, z);
    }

private:
    MMTransformMatrix _view;
    Vector3 _centre;
    CameraWindow _window{-500.0f, 500.0f, -500.0f, 500.0f, 0.0f, 100.0f};
    float _width = 0.0f;
    float _height = 0.0f;
};

MMTransformMatrix CameraImplementation2::GetProjectionMatrix() const
{
    CameraWindow const w = SceneMath::EffectiveWindow(_window, _width, _height);
    MMTransformMatrix projection;
    projection.MakeIdentity();
    double const l = w.left, r = w.right, b = w.bottom, t = w.top, n = w.nearPlane, f = w.farPlane;
    projection.SetElement(0, 0, 2.0 / (r - l), false);
    projection.SetElement(1, 1, 2.0 / (t - b), false);
    projection.SetElement(2, 2, 2.0 / (f - n), false);
    projection.SetElement(0, 3, -(r + l) / (r - l), false);
    projection.SetElement(1, 3, -(t + b) / (t - b), false);
    projection.SetElement(2, 3, -(f + n) / (f - n), false);
    projection.VerifyAndSetClass();
    projection.ComputeInverse();
    return projection;
}

void CameraImplementation2::Rotate(float dx, float dy)
{
    MMTransformMatrix rotation;
    rotation.MakeIdentity();
    rotation.DoRotationZYX(dy, dx, 0.0);
    MMPoint3d<double> centre(_centre.x, _centre.y, _centre.z);
    _view.Transform(centre, false);
    rotation.SetRotationCenter(centre);
    _view.PreMultiply(rotation);
}

void CameraImplementation2::ZoomAt(float x, float y, float factor)
{
    if (!(_width > 0.0f) || !(_height > 0.0f) || !std::isfinite(factor) || !(factor > 0.0f))
        return;
    CameraWindow const w = SceneMath::EffectiveWindow(_window, _width, _height);
    float const u = x / _width, v = 1.0f - y / _height;
    float const width = w.right - w.left, height = w.top - w.bottom;
    CameraWindow zoomed = _window;
    zoomed.left = w.left + u * width - u * factor * width;
    zoomed.right = zoomed.left + factor * width;
    zoomed.bottom = w.bottom + v * height - v * factor * height;
    zoomed.top = zoomed.bottom + factor * height;
    if (!std::isfinite(zoomed.left) || !std::isfinite(zoomed.right) || !std::isfinite(zoomed.bottom) ||
        !std::isfinite(zoomed.top))
        return;
    _window = zoomed;
}

} // namespace

std::unique_ptr<ICamera> CreateCamera()
{
    return std::make_unique<CameraImplementation2>();
}
