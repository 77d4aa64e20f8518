#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

namespace TrevSDK::Triangles::Primitives
{

// The right-handed orthonormal frame (u, v, w) of an axis direction: w the direction normalised, u
// perpendicular to it from the direction's largest component (ties go to the later component), v = w x u.
// False when the direction has no length (or is not finite); the frame is then left as it is.
bool MakeAxisFrame(MMPoint3d<double> const& direction, MMPoint3d<double>& u, MMPoint3d<double>& v,
                   MMPoint3d<double>& w);
// Moves the mesh by the frame of the direction: a local point (x, y, z) goes to origin + x u + y v + z w
// (origin in internal units, points rounded to whole units). False, with the mesh unchanged, when the
// direction has no length.
bool PlaceOnAxis(MStlBase& mesh, MMPoint3d<double> const& origin, MMPoint3d<double> const& direction);

} // namespace TrevSDK::Triangles::Primitives
