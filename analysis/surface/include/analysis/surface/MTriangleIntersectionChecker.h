#pragma once

// Exact intersection test of two mesh triangles on their 64-bit integer corners.
class MStlTriangle;

class MTriangleIntersectionChecker
{
public:
    // Whether the closed triangles share a point beyond their common corner objects and common edge:
    // neighbours over the same point objects may touch there, any other contact (touching included)
    // counts. Equal coordinates in distinct point objects are no common corner. A degenerate triangle
    // on a common edge counts as intersecting its neighbour. Exact for any 64-bit coordinates; reads
    // the stored normals only to try quick separations first. Keeps no state, allocates nothing.
    static bool DoTrianglesIntersect(MStlTriangle const& t, MStlTriangle const& u);
};
