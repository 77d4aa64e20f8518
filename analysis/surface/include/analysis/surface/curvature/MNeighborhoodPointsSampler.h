#pragma once

#include "analysis/surface/curvature/MAdjacentTrianglesCalculatorCached.h"
#include "math/mathcore/MMPoint3d.h"

#include <vector>

class MStlTriangle;

// Samples the part of a mesh inside a sphere from the polygons in which the sphere cuts the triangles,
// for neighbourhoods too small for the corner weights alone. Keeps no state between calls.
template <class Adjacency> class MNeighborhoodPointsSampler;

template <> class MNeighborhoodPointsSampler<MAdjacentTrianglesCalculatorCached>
{
public:
    // Per edge k (corner k to corner k+1 mod 3), the line parameters where the edge's line enters and
    // leaves the sphere; both +infinity when the line misses it or only touches it.
    struct IntersectionResult
    {
        // Solves the edge lines against the sphere; edgeCrosses[k] becomes true when edge k's segment
        // reaches into the sphere.
        IntersectionResult(bool* edgeCrosses, MMPoint3d<double> centre, double radius,
                           MStlTriangle* triangle);
        double m_lo[3];
        double m_hi[3];
    };

    // Replaces points and weights by the sampled cloud around `centre`, walking the adjacency from
    // `start` across edges that reach into the sphere, and `normal` by the sampled region's vector area
    // (not normalised). When only the start triangle is reached, the outputs are empty and `normal` is the
    // start triangle's normal. Triangles without area add nothing.
    static void AddPointsInNeighborhood(std::vector<MMPoint3d<double>>& points, std::vector<double>& weights,
                                        MMPoint3d<double>& normal, MStlTriangle* start,
                                        MMPoint3d<double> centre, double radius,
                                        MAdjacentTrianglesCalculatorCached& adjacency);
    // Appends the triangle's polygon inside the sphere, edge by edge; edgeCrosses receives the flags of
    // IntersectionResult.
    static void GetIntersectionVertices(std::vector<MMPoint3d<double>>& polygon, bool* edgeCrosses,
                                        MStlTriangle* triangle, MMPoint3d<double> centre, double radius);
    // The midpoint of the arc between a and b on the circle in which the sphere cuts the triangle's plane.
    static MMPoint3d<double> AddPointOnArc(MStlTriangle* triangle, MMPoint3d<double> a, MMPoint3d<double> b,
                                           MMPoint3d<double> centre, double radius);
};
