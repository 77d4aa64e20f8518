#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

namespace TrevSDK::Triangles::Primitives
{

// Empties the mesh and builds a closed sphere (millimetres) of rings of latitude from the lowest to the
// highest point, their number from the chordal tolerance; all triangles in the main surface, normals
// pointing away from the centre. False, leaving the mesh empty, for a value that is not finite or too
// large for internal units, a negative radius or tolerance, and more rings than the library's caps.
bool CreateSphere(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double tolerance);

} // namespace TrevSDK::Triangles::Primitives
