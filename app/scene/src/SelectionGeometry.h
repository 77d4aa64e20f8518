#pragma once
// Boxes of parts and small vector sums shared by the move, turn, rescale and lay-flat tools.

#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/core/SceneTypes.h"

#include "math/mathcore/MMPoint3d.h"

#include <cmath>

namespace SelectionGeometry
{

/// Below this |cosine| between the view ray and a plane's normal the ray counts as parallel to the plane.
constexpr double ParallelLimit = 0.001035800902172923;

inline BoundingBox PartBox(Part const& part)
{
    std::vector<double> const b = part.GetBoundingBox();
    return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

/// The union of the selected parts' world boxes; empty without a selected part.
inline BoundingBox SelectedBox(PartDatabase const& parts)
{
    BoundingBox box;
    for (Part& part : parts.GetSelectedParts())
        box.Unite(PartBox(part));
    return box;
}

inline MMPoint3d<double> ToPoint(Vector3 const& v) { return MMPoint3d<double>(v.x, v.y, v.z); }
inline Vector3 ToVector(MMPoint3d<double> const& p) { return {p.x, p.y, p.z}; }

inline Vector3 Add(Vector3 const& a, Vector3 const& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(Vector3 const& a, Vector3 const& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Scale(Vector3 const& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vector3 const& a, Vector3 const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(Vector3 const& a, Vector3 const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vector3 const& a) { return std::sqrt(Dot(a, a)); }
/// The unit vector along `a`; a zero vector stays zero.
inline Vector3 Unit(Vector3 const& a)
{
    double const l = Length(a);
    return l > 0.0 ? Scale(a, 1.0 / l) : a;
}
inline double Component(Vector3 const& a, int axis) { return axis == 0 ? a.x : axis == 1 ? a.y : a.z; }
inline double& Component(Vector3& a, int axis) { return axis == 0 ? a.x : axis == 1 ? a.y : a.z; }
inline Vector3 AxisVector(int axis) { return {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0}; }

/// Moves a part after its present placement (world space).
inline void TranslatePart(Part& part, Vector3 const& delta)
{
    MMTransformMatrix transform = part.GetTransformToWorld();
    transform.AddTranslation(ToPoint(delta));
    part.SetTransformToWorld(transform);
}

} // namespace SelectionGeometry
