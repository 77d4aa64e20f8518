#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlPoint;
class MStlSurface;

// Discrete differential quantities at a mesh vertex within a surface (internal units).
class MStlDiffSurfaceProperties
{
public:
    // The umbrella Laplacian: the mean of (neighbour - vertex) over the vertex's neighbours in the
    // surface; with depth k >= 2 the same over the Laplacians of depth k - 1 (each value computed once per
    // call). With onlyFaceGroupBorders an edge inside one face group does not count. Raises *incomplete
    // (when given) where a neighbour count differs from the vertex's triangle count. Returns whether a
    // neighbour counted; for depth >= 2 the result is added to, so it must be zero on entry.
    static bool CalculateNbhdLaplacian(MMPoint3d<double>& result, MStlPoint const* vertex,
                                       MStlSurface* surface, bool* incomplete, unsigned short depth,
                                       bool onlyFaceGroupBorders);
    // The umbrella Laplacian and the cotangent-weighted Laplacian of the vertex in the surface; an edge
    // counts for the weighted one when both of its triangles have a cross product of at least
    // minCrossLength. Both outputs are added to (zero on entry). Returns whether an edge counted.
    static bool CalculateNbhdCurvature(MMPoint3d<double>& umbrella, MMPoint3d<double>& cotangent,
                                       MStlPoint* vertex, MStlSurface* surface, bool* incomplete,
                                       double minCrossLength);
};
