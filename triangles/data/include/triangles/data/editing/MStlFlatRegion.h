#pragma once

#include "math/mathcore/MMPlaneEq.h"

class MStlBase;
class MStlTriangle;

// Finding the flat face of a part around a picked triangle. The region grows from the seed while a
// least-squares plane fitted to its points (refitted with each new point up to 1000 points, then frozen)
// stays within `tolerance` (internal units) below every point, and every triangle's unit normal has at
// least `minimumCosine` with the plane normal. Point and triangle status bytes are reset at the start and
// left as the region's (triangles of the region: 1). `testLevel` is stored but the flat test does not
// apply the corner tests. Needs the mesh's neighbour arrays.

// Grows and (with markTriangles) marks the flat region around `seed`; returns its plane with a unit normal
// pointing along the seed's normal (the zero plane for a null seed).
MMPlaneEq<double> ZOEK_VLAK(MStlBase* mesh, MStlTriangle* seed, long tolerance, float minimumCosine,
                            unsigned char testLevel, bool markTriangles, bool includeHidden);
// When the seed is marked: grows the same kind of region through marked triangles and unmarks it.
void DEMARKEER_VLAK(MStlBase* mesh, MStlTriangle* seed, long tolerance, float minimumCosine,
                    unsigned char testLevel);
// The dot product of the plane's (a, b, c) with the triangle's unit normal.
double CosAngle(MMPlaneEq<double>& plane, MStlTriangle* triangle);
