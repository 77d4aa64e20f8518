#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

// Tori: a profile circle of the minor radius swept along the major circle. All in millimetres; each
// function empties the mesh and builds a closed torus with outward normals in the main surface. False,
// leaving the mesh empty, for a value that is not finite or too large for internal units, a negative
// radius or tolerance, an axis direction of length 0, and more rings than the library's caps.
namespace TrevSDK::Triangles::Primitives
{

// About the axis parallel to +z through the centre; the first ring lies on the +x side.
bool CreateTorus(MStlBase& mesh, MMPoint3d<double> const& center, double majorRadius, double minorRadius,
                 double tolerance);
// In the plane through the centre perpendicular to the axis direction (a vector, not a second point).
bool CreateTorus(MStlBase& mesh, MMPoint3d<double> const& center, MMPoint3d<double> const& axisDirection,
                 double majorRadius, double minorRadius, double tolerance);
// The second form with the tolerance of ToleranceForTorus.
bool CreateTorusRegular(MStlBase& mesh, MMPoint3d<double> const& center,
                        MMPoint3d<double> const& axisDirection, double majorRadius, double minorRadius,
                        double edgeLength);
// The chordal tolerance at which the torus's edges stay about the edge length: that of a circle of the
// larger radius with the edge length shortened by R/(R + r).
double ToleranceForTorus(double const& majorRadius, double const& minorRadius, double const& edgeLength);

} // namespace TrevSDK::Triangles::Primitives
