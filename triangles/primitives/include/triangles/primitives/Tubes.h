#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

// Tubes: closed hollow cylinders between two points, in millimetres, with the surfaces
// "Mantle-external", "Mantle-internal", "Top" (at end) and "Bottom" (at start).
namespace TrevSDK::Triangles::Primitives
{

// Empties the mesh and builds the tube; the radii may come in either order (the larger is the outer
// one). A positive edge length subdivides rims, side bands and end rings. False, leaving the mesh empty,
// for a value that is not finite or too large for internal units, a negative radius or tolerance, start
// and end at one place, and counts beyond the library's caps.
bool CreateTube(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                double firstRadius, double secondRadius, double tolerance, double const& edgeLength);
// CreateTube with the tolerance of ToleranceForTube.
bool CreateTubeRegular(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                       double const& firstRadius, double const& secondRadius, double const& edgeLength);
// The tolerance at which the outer rim's edges are no longer than the edge length.
double ToleranceForTube(double const& firstRadius, double const& secondRadius, double const& edgeLength);

} // namespace TrevSDK::Triangles::Primitives
