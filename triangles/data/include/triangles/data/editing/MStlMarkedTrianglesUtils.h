#pragma once

class IStlMarkTriangles;
class MStlBase;

namespace MStlMarkedTrianglesUtils
{
// Removes every triangle that the strategy (the mesh's own when null) calls marked, in mesh order; then,
// with removeFreePoints, the points no triangle uses. Returns the number of triangles removed.
unsigned long RemoveMarkedTriangles(MStlBase& mesh, bool removeFreePoints, IStlMarkTriangles* strategy);
} // namespace MStlMarkedTrianglesUtils
