#include "app/scene/CameraHelpers.h"

#include "CameraWindowMath.h"

#include <algorithm>
#include <limits>

void CameraHelpers::SetDefaultCamera(ICamera& camera, ECameraPosition position)
{
    // Angles in degrees about X, Y and Z; Z is applied first.
    double x = 0.0, y = 0.0, z = 0.0;
    switch (position)
    {
    case Isometric: x = -70.0, z = 30.0; break;
    case Front: x = -90.0; break;
    case Back: x = 90.0, y = 180.0; break;
    case Left: x = -90.0, z = 90.0; break;
    case Right: x = -90.0, z = -90.0; break;
    case Bottom: y = 180.0; break;
    default: break;
    }
    MMTransformMatrix orientation;
    orientation.MakeRotationZYX(x, y, z);
    camera.SetOrientation(orientation);
}

void CameraHelpers::UnzoomCamera(ICamera& camera, BoundingBox const& box)
{
    if (box.IsEmpty())
        return;
    Vector3 const centre{(box.minX + box.maxX) / 2.0, (box.minY + box.maxY) / 2.0, box.minZ};
    double lo[3], hi[3];
    std::fill(lo, lo + 3, std::numeric_limits<double>::max());
    std::fill(hi, hi + 3, -std::numeric_limits<double>::max());
    MMTransformMatrix const& view = camera.GetViewMatrix();
    for (int i = 0; i < 8; ++i)
    {
        MMPoint3d<double> corner((i & 4) ? box.maxX : box.minX, (i & 2) ? box.maxY : box.minY,
                                 (i & 1) ? box.maxZ : box.minZ);
        view.Transform(corner, false);
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], corner[axis]);
            hi[axis] = std::max(hi[axis], corner[axis]);
        }
    }
    CameraWindow window{static_cast<float>(lo[0]), static_cast<float>(hi[0]), static_cast<float>(lo[1]),
                        static_cast<float>(hi[1]), static_cast<float>(lo[2]), static_cast<float>(hi[2])};
    SceneMath::WidenRange(window.left, window.right);
    SceneMath::WidenRange(window.bottom, window.top);
    SceneMath::WidenRange(window.nearPlane, window.farPlane);
    camera.SetRotationCenter(centre);
    camera.SetWindow(window);
}

BoundingBox CameraHelpers::Framed(BoundingBox const& box, double fill)
{
    if (box.IsEmpty() || !(fill > 0.0) || fill > 1.0)
        return box;
    // Growing a box about its centre grows the box of its corners in any view by the same factor.
    double const grow = (1.0 / fill - 1.0) / 2.0;
    double const x = (box.maxX - box.minX) * grow, y = (box.maxY - box.minY) * grow, z = (box.maxZ - box.minZ) * grow;
    return {box.minX - x, box.minY - y, box.minZ - z, box.maxX + x, box.maxY + y, box.maxZ + z};
}
