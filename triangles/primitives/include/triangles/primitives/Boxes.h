#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlBase;

// Boxes and platforms. Every function takes millimetres, first empties the mesh and builds a closed
// solid with outward normals into named surfaces of the main feature (the platforms are trays open
// underneath). Each returns false, leaving the mesh empty, for a value that is not finite or is too
// large to be held in internal units, for a negative size, radius, tolerance or cut, and for a
// subdivision or ring beyond the library's caps.
namespace TrevSDK::Triangles::Primitives
{

// An axis-aligned box with faces "Right", "Left", "Bottom", "Top", "Back", "Front" ("Top" and "Bottom"
// are normal to y). Sizes are rounded to whole internal units (halves away from zero). A positive edge
// length subdivides each face into squares of about that size.
bool CreateBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY, double sizeZ,
               double& edgeLength);
// A box whose four vertical edges are rounded with the radius at the chordal tolerance: surfaces "Mantle",
// "Bottom", "Top" (normal to z). False also unless 2*radius is below both horizontal sizes and the radius
// is positive.
bool CreateRoundedBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY,
                      double sizeZ, double cornerRadius, double tolerance);
// A box whose four vertical edges are chamfered by cutX along x and cutY along y. False also unless both
// cuts are positive and 2*cut is below the size.
bool CreateCutBox(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX, double sizeY, double sizeZ,
                  double cutX, double cutY);
// The parallelepiped with corner p0 whose edges run to the adjacent corners p1, p2, p3. False also when
// the three edges span no volume.
bool CreateParallelepipedum(MStlBase& mesh, MMPoint3d<double> const& p0, MMPoint3d<double> const& p1,
                            MMPoint3d<double> const& p2, MMPoint3d<double> const& p3);
// A rectangular tray: closed top, 1 mm walls, open underside. False also unless both horizontal sizes
// exceed 2 mm (room for the walls).
bool CreateRectangularPlatformObject(MStlBase& mesh, MMPoint3d<double> const& center, double sizeX,
                                     double sizeY, double sizeZ);
// A cylindrical tray of the radius at the chordal tolerance. False also unless the radius exceeds 1 mm.
bool CreateCylindricalPlatformObject(MStlBase& mesh, MMPoint3d<double> const& center, double radius,
                                     double tolerance, double height);

} // namespace TrevSDK::Triangles::Primitives
