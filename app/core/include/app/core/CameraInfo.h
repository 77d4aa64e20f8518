#pragma once

#include "app/core/SceneTypes.h"

#include "math/mathcore/MMTransformMatrix.h"

class ICamera;

/// A snapshot of the camera, taken under the camera lock and then read without it.
struct CameraInfo
{
    CameraInfo() = default;
    /// Copies the camera's matrices, viewport, effective window and directions (call with its lock held).
    explicit CameraInfo(ICamera const& camera);

    /// Half the millimetres per pixel across the view: 1 / projection (0, 0) / viewport width (0 without a
    /// viewport).
    double GetWindowToWorldScale() const;
    /// The world point under the view position (pixels, origin top left) at view depth 10.
    Vector3 ConvertMouseToWorldSpace(double x, double y) const;

    MMTransformMatrix projection;   ///< view to clip space
    MMTransformMatrix view;         ///< world to view
    float viewportWidth = 0.0f;     ///< pixels
    float viewportHeight = 0.0f;    ///< pixels
    CameraWindow window;            ///< the effective window
    Vector3 viewDirection;          ///< world direction the camera looks along
    Vector3 upVector;               ///< world direction that is up on screen
};
