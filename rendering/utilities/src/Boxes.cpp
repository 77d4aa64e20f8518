/*
 * Implements the box operations on top of exact comparison: a box counts as empty when it equals a
 * default-constructed one. Growing and transforming test for that first and hand the empty box
 * back, and the unit-square test works on the transformed box.
 */
#include "rendering/utilities/MathUtilities.h"

namespace TrevSDK::Rendering
{

bool operator==(MBoundingBox3D<float> const& a, MBoundingBox3D<float> const& b)
{
    for (short axis = 0; axis < 3; ++axis)
        if (!(a.GetMax(axis) == b.GetMax(axis)))
            return false;
    for (short axis = 0; axis < 3; ++axis)
        if (!(a.GetMin(axis) == b.GetMin(axis)))
            return false;
    return true;
}

bool operator!=(MBoundingBox3D<float> const& a, MBoundingBox3D<float> const& b)
{
    return !(a == b);
}

bool IsInitialized(MBoundingBox3D<float> const& box)
{
    return box != MBoundingBox3D<float>();
}

MBoundingBox3D<float> AddOffset(MBoundingBox3D<float> const& box, float d)
{
    // Shifting the bounds of an empty box could make it differ from the default one and so pass as
    // initialised.
    if (!IsInitialized(box))
        return box;
    MBoundingBox3D<float> grown;
    for (short axis = 0; axis < 3; ++axis)
    {
        grown.SetMin(axis, box.GetMin(axis) - d);
        grown.SetMax(axis, box.GetMax(axis) + d);
    }
    return grown;
}

MBoundingBox3D<float> Transform(MBoundingBox3D<float> const& box, MMTransformMatrix const& m)
{
    if (!IsInitialized(box))
        return box;
    float lo[3], hi[3];
    // The bounds come back as min and max per axis; a false result is answered with the empty box.
    if (!m.TransformBoundingBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2], box.GetMin(0), box.GetMax(0), box.GetMin(1),
                                box.GetMax(1), box.GetMin(2), box.GetMax(2)))
        return MBoundingBox3D<float>();
    MBoundingBox3D<float> result;
    for (short axis = 0; axis < 3; ++axis)
    {
        result.SetMin(axis, lo[axis]);
        result.SetMax(axis, hi[axis]);
    }
    return result;
}

MBoundingBox3D<float> GetUnitBoundingBox()
{
    MBoundingBox3D<float> box;
    box.AddPoint(-1.0f, -1.0f, -1.0f);
    box.AddPoint(1.0f, 1.0f, 1.0f);
    return box;
}

bool DoesProjectedBoundingBoxIntersectUnitSquare(MBoundingBox3D<float> box, MMTransformMatrix const& m)
{
    box = Transform(box, m);
    // Overlap is the negation of lying wholly beyond one side: x from 1 to 3 still counts, x from
    // 1.5 to 3 does not.
    return !(box.GetMin(0) > 1.0f || box.GetMax(0) < -1.0f || box.GetMin(1) > 1.0f || box.GetMax(1) < -1.0f);
}

} // namespace TrevSDK::Rendering
