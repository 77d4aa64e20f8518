#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstdint>

class MStlBase;

// Solids that join two end polygons. Every function takes millimetres, empties the mesh and builds one
// closed solid with outward normals: side surface(s) first ("Mantle", or "Mantle Surface 1", ... one per
// polygon side for prisms and pyramids), then "Top" and "Bottom" (an end of radius 0 is an apex and gets
// no cap). Circular sections get their edge count from the chordal tolerance; a positive edge length
// subdivides rims, side and caps. The position forms stand on an axis parallel to +z through the centre
// (vertex 0 of each end on +x); the two-point forms put the bottom on start and the top on end.
// Each returns false, leaving the mesh empty, for a value that is not finite or too large for internal
// units, a negative radius, height or tolerance, fewer than 1 side, start and end at one place, and
// edge or band counts beyond the library's caps.
namespace TrevSDK::Triangles::Primitives
{

bool CreateCone(MStlBase& mesh, MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                double height, double tolerance, double const& edgeLength);
bool CreateCone(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                double startRadius, double endRadius, double tolerance, double const& edgeLength);
bool CreateCylinder(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double height,
                    double tolerance, double const& edgeLength);
bool CreateCylinder(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                    double radius, double tolerance, double const& edgeLength);
bool CreatePrism(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double height,
                 std::int64_t numSides, double const& edgeLength);
bool CreatePrism(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end, double radius,
                 std::int64_t numSides, double const& edgeLength);
bool CreatePyramid(MStlBase& mesh, MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                   double height, std::int64_t numSides, double const& edgeLength);
bool CreatePyramid(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                   double startRadius, double endRadius, std::int64_t numSides, double const& edgeLength);

} // namespace TrevSDK::Triangles::Primitives
