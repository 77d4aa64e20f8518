/*
 * Takes a snapshot of a camera's matrices, window and viewport, and converts view positions in
 * pixels to world space from it.
 */
#include "app/core/CameraInfo.h"

#include "app/core/ICamera.h"

CameraInfo::CameraInfo(ICamera const& camera)
    : projection(camera.GetProjectionMatrix()), view(camera.GetViewMatrix()), window(camera.GetWindow()),
      viewDirection(camera.GetViewDirection()), upVector(camera.GetUpVector())
{
    camera.GetViewportSize(viewportWidth, viewportHeight);
}

double CameraInfo::GetWindowToWorldScale() const
{
    double const scaleX = projection.GetElement(0, 0, false);
    if (viewportWidth <= 0.0f || scaleX == 0.0)
        return 0.0;
    return 1.0 / scaleX / viewportWidth;
}

Vector3 CameraInfo::ConvertMouseToWorldSpace(double x, double y) const
{
    // Pixels become clip coordinates from -1 to 1 with y turned upwards: in a view 800 wide, x =
    // 200 gives (400 - 800) / 800 = -0.5.
    double const w = viewportWidth, h = viewportHeight;
    // Without a viewport every position is the middle of the view.
    MMPoint3d<double> point(w > 0.0 ? (2.0 * x - w) / w : 0.0, h > 0.0 ? (h - 2.0 * y) / h : 0.0, 10.0);
    // The projection is undone before the view, the reverse of the order in which they apply.
    projection.InverseTransform(point, false);
    view.InverseTransform(point, false);
    return {point.x, point.y, point.z};
}
