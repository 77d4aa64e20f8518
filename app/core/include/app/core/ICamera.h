#pragma once

#include "app/core/SceneTypes.h"

#include "math/mathcore/MMTransformMatrix.h"

/// The orthographic camera of the 3D scene. Every call is made with the scene's camera lock held.
///
/// The window is the view volume in view coordinates; what draws or converts coordinates uses the
/// effective window, the stored one widened in one direction to the viewport's aspect ratio.
class ICamera
{
public:
    virtual ~ICamera() = default;
    /// The viewing direction in world space (the negated third row of the view matrix).
    virtual Vector3 GetViewDirection() const = 0;
    /// The world direction that is up on screen (the second row of the view matrix).
    virtual Vector3 GetUpVector() const = 0;
    virtual Vector3 GetRotationCenter() const = 0;
    virtual void SetRotationCenter(Vector3 const& centre) = 0;
    /// Replaces all six window values.
    virtual void SetWindow(CameraWindow const& window) = 0;
    /// The effective window (near and far as stored).
    virtual CameraWindow GetWindow() const = 0;
    /// The viewport in pixels; a width or height that is not above 0 leaves the camera as it was.
    virtual void SetViewportSize(float width, float height) = 0;
    /// Width, then height, in pixels (0, 0 until a viewport was set).
    virtual void GetViewportSize(float& width, float& height) const = 0;
    /// World to view; a rotation only.
    virtual MMTransformMatrix const& GetViewMatrix() const = 0;
    /// The orthographic projection of the effective window onto [-1, 1] in every axis.
    virtual MMTransformMatrix GetProjectionMatrix() const = 0;
    /// Turns the view by mouse deltas in pixels (one degree each) about the rotation centre.
    virtual void Rotate(float dx, float dy) = 0;
    /// Scales the window by `factor` about the view position (pixels, origin top left).
    virtual void ZoomAt(float x, float y, float factor) = 0;
    /// The view matrix becomes the rotation of `orientation`; rotation centre and window stay.
    virtual void SetOrientation(MMTransformMatrix const& orientation) = 0;
};
