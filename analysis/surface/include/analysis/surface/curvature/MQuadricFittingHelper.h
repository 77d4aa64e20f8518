#pragma once

#include "analysis/surface/curvature/MAdjacentTrianglesCalculatorCached.h"
#include "analysis/surface/curvature/MCacheForMultipleCalculation.h"
#include "analysis/surface/curvature/MCurvatureContainer.h"
#include "math/mathcore/MMPoint3d.h"

#include <memory>
#include <vector>

class MStlPoint;
class MStlTriangle;

// Settings and result types shared by the five helper instances.
class MQuadricFittingHelperBase
{
public:
    // How the normal of a fixed-radius query is made.
    enum EQuadricFittinNormalCalcMethod
    {
        eNormalFromNeighbourhood = 0, // the area-weighted mean normal of the neighbourhood; nothing is fitted
        eNormalFromQuadric = 1,       // the quadric is fitted; its curvature and normal are returned
    };
    enum ENeighbourhoodMode
    {
        eGrowRadius = 0,  // retry with doubled radii (up to 16 times) until more than 5 points are gathered
        eFixedRadius = 1, // one radius; neighbourhoods of at most 5 points are sampled instead
    };

    struct MParams
    {
        double m_radius = 0.0;   // radius used when a call passes 0 or less (internal units)
        int m_curvatureType = 0; // 0 mean, 1 Gaussian root, 2 k1, 3 k2; other values give 0
        int m_method = 2;        // the owner's method choice (not read by the helper)
        double m_cosMaxNormalAngle =
            0.8660254037844387;                // crease cosine of an adjacency the helper builds itself
        int m_neighbourhoodMode = eGrowRadius; // ENeighbourhoodMode
        unsigned long m_minPointCount = 8;     // least cloud size for a fit in the fixed-radius mode
        double m_sampleSpacing = 0.0;          // spacing of edge samples; below DBL_EPSILON none are made
        bool m_refineNormal = true;            // lets the quadric fit turn its frame to the fitted normal
    };

    struct CurvatureAndNormal
    {
        double curvature = 0.0;   // the selected curvature (1 / internal unit)
        MMPoint3d<double> normal; // unit normal, or zero where none could be made
    };
};

// Curvature and normal of a mesh at points of triangles of a container, by fitting a quadric to the
// weighted neighbourhood within a radius or from the ordered fan around a vertex. One query at a time:
// all scratch state lives in the helper's cache, whose masks stay on the container's mesh for the
// helper's lifetime.
template <class Container> class MQuadricFittingHelper : public MQuadricFittingHelperBase
{
public:
    // Copies the container and the parameters. A given adjacency is used, not owned, and must outlive
    // the helper; with null the helper builds its own with m_cosMaxNormalAngle.
    MQuadricFittingHelper(Container const& container, MParams const& params,
                          MAdjacentTrianglesCalculatorCached* adjacency)
        : MQuadricFittingHelper(MCurvatureContainer<Container>(container), params, adjacency)
    {
    }
    MQuadricFittingHelper(MCurvatureContainer<Container> const& container, MParams const& params,
                          MAdjacentTrianglesCalculatorCached* adjacency);
    ~MQuadricFittingHelper();
    MQuadricFittingHelper(MQuadricFittingHelper const&) = delete;
    MQuadricFittingHelper& operator=(MQuadricFittingHelper const&) = delete;

    // Curvature and normal at the point sum weights[k] * corner k of the triangle, by a quadric fit of
    // the neighbourhood within `radius` (m_radius when it is 0 or less). Ends in curvature 0 with the best
    // normal at hand when no radius is set, too few points are found or the fit fails.
    CurvatureAndNormal _GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
        MStlTriangle* triangle, MMPoint3d<double> weights, EQuadricFittinNormalCalcMethod method,
        double radius);
    // The weighted cloud of the mesh part within `radius` of the point (corner weights of the triangle)
    // and its unit area-weighted normal.
    void GetPointsInRadius(std::vector<MMPoint3d<double>>& points, std::vector<double>& weights,
                           MMPoint3d<double>& normal, MStlTriangle* triangle, MMPoint3d<double> cornerWeights,
                           double radius);

    // Appends the fan around `vertex` to the cache's ordered triangles, starting with `start` (a triangle
    // with that corner), and sets whether it closed. The caller empties the fan before the next walk.
    void GetOrderedTriangleListAndMasking(MStlPoint* vertex, MStlTriangle* start);
    // The curvature at the triangle's corner by the discrete one-ring formula over the current fan.
    double GetCurvatureOfTrianglePointGriemsFormula(MStlTriangle* triangle, unsigned char corner);
    // The curvature at the triangle's corner by a least-squares paraboloid over the fan's vertices.
    double GetCurvatureOfTrianglePointLSRParaboloid(MStlTriangle* triangle, unsigned char corner);

    // Steps of the gathering: the whole triangle, the triangle's part inside the sphere (returns areas),
    // and the line parameters where the line through a and b meets the sphere (t = 1 at a, 0 at b).
    double _AddTriangle(MStlTriangle& triangle, double spacing);
    double _AddCutTriangle(MStlTriangle& triangle, int oddCorner, bool oddInside,
                           MMPoint3d<double> const& cut1, MMPoint3d<double> const& cut2, double spacing);
    static bool _GetPointParamsInBetween(MMPoint3d<double> const& centre, MMPoint3d<double> const& a,
                                         MMPoint3d<double> const& b, double radius, double& t1, double& t2);

    MParams const& GetParams() const { return m_params; }
    MCacheForMultipleCalculation& GetCache() { return *m_cache; }
    MAdjacentTrianglesCalculatorCached& GetAdjacency() { return *m_pAdjacency; }
    MCurvatureContainer<Container> const& GetContainer() const { return m_container; }

private:
    void _AddPointWeight(MStlTriangle const& t, int corner, double w);

    std::unique_ptr<MAdjacentTrianglesCalculatorCached> m_ownedAdjacency;
    MAdjacentTrianglesCalculatorCached* m_pAdjacency;
    MParams m_params;
    MCurvatureContainer<Container> m_container;
    std::unique_ptr<MCacheForMultipleCalculation> m_cache;
};

extern template class MQuadricFittingHelper<MStlBaseContainer>;
extern template class MQuadricFittingHelper<MStlSurfaceContainer>;
extern template class MQuadricFittingHelper<MStlTriangleListContainer>;
extern template class MQuadricFittingHelper<MStlMarkedTrianglesContainer>;
extern template class MQuadricFittingHelper<MStlFeatureContainer>;
