#pragma once

// Placing read meshes: what a build item or component does to the mesh of the object it places.

#include <string>

class MMTransformMatrix;
class MStlBase;

namespace Format_3MF
{

/// Whether every point of the mesh (internal units), moved by the transform, stays within the
/// coordinate range of the points read (32 bits).
bool PlacedWithinRange(MStlBase const& mesh, MMTransformMatrix const& transform);

/// Moves the mesh by the transform. A placement that would carry a point beyond the coordinate range
/// throws Exception "<what> places its mesh outside the coordinate range" before any point moves.
void PlaceMesh(MStlBase& mesh, MMTransformMatrix const& transform, std::string const& what);

} // namespace Format_3MF
