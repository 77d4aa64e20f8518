#pragma once

#include "analysis/surface/curvature/MAdjacentTrianglesCalculatorCached.h"
#include "analysis/surface/curvature/MCurvatureContainer.h"
#include "analysis/surface/curvature/MQuadricFittingHelper.h"
#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/masks/MDataMask.h"

#include <memory>
#include <set>
#include <utility>

class MStlPoint;
class MStlSurfaceBorder;
class MStlTriangle;

// What the curvature operator's instances share: parameters, the per-triangle record and the edge set
// of the border extraction.
class MStlBaseOperatorCurvatureEstExBase
{
public:
    enum ECurvatureMethod
    {
        eLSRParaboloid = 0,   // least-squares paraboloid over the one-ring vertices
        eGriemsFormula = 1,   // discrete one-ring formula (cotangent weights, mixed area, angle deficit)
        eQuadricsFitting = 2, // quadric fitted to the weighted neighbourhood within m_radius
    };
    enum ECurvatureType
    {
        eMean = 0,
        eGaussian = 1, // as its signed square root
        eK1 = 2,
        eK2 = 3,
    };

    // The curvature values at corners 0, 1 and 2 of a triangle (1 / internal unit).
    struct MCurvInf
    {
        float m_values[3] = {0.0f, 0.0f, 0.0f};
    };

    static constexpr float unknown_curv = 3.4028234663852886e+38f;      // not yet estimated
    static constexpr float calculating_curv = -3.4028234663852886e+38f; // estimate under way

    struct MParams
    {
        int m_method = eQuadricsFitting;                  // ECurvatureMethod; other values give 0
        int m_curvatureType = eK2;                        // ECurvatureType; other values give 0
        unsigned long m_colorMinRadius = 0;               // radii of curvature at or below: strongest colour
        unsigned long m_colorMaxRadius = 10000;           // radii at or above: neutral colour
        unsigned long m_radius = 0;                       // neighbourhood radius of the quadric method
        double m_cosMaxNormalAngle = 0.8660254037844387;  // smooth when neighbour normals differ by less
        double m_cosMaxEdgeAngle = 0.9659258262890683;    // border edges within this angle of the direction
        bool m_generateBorder = false;                    // run the border extraction (needs m_pBorder)
        bool m_colorTriangles = true;                     // colour the triangles by their mean value
        MMPoint3d<double> m_edgeDirection{0.0, 0.0, 1.0}; // unit direction of the collected edges
        MDataMask<MStlTriangle, MCurvInf>* m_pCurvatureMask =
            nullptr;                            // result mask (the caller's; not deleted)
        MStlSurfaceBorder* m_pBorder = nullptr; // receives the extracted contours
    };

    // An edge as its two points, the lower identity first.
    using Edge = std::pair<MStlPoint*, MStlPoint*>;
    using EdgeSet = std::set<Edge>;

    // Collects edges into a shared set.
    class EdgeProcessorBase
    {
    public:
        explicit EdgeProcessorBase(EdgeSet& edges) : m_edges(&edges) {}
        virtual ~EdgeProcessorBase() = default;
        virtual void operator()(MStlPoint* p, MStlPoint* q) = 0;
        // Chains the collected edges into contours of the border (open chains and closed rings), emptying
        // the set.
        void GenerateOutput(MStlSurfaceBorder* border);

    protected:
        EdgeSet* m_edges;
    };

    // The colour of a mean curvature value on the five-colour scale (exposed for its callers' tests).
    static unsigned int ColorOfMeanCurvature(double mean, unsigned long minRadius, unsigned long maxRadius);
};

// Estimates a curvature at every corner of the container's triangles into a triangle mask, colours the
// triangles by their mean value, and extracts chains of smooth edges along a direction. Operate registers
// temporary masks on the container's mesh and sets triangle colours: the caller runs it with the mesh to
// itself.
template <class Container> class MStlBaseOperatorCurvatureEstEx : public MStlBaseOperatorCurvatureEstExBase
{
public:
    using Helper = MQuadricFittingHelper<Container>;

    MStlBaseOperatorCurvatureEstEx() = default;
    explicit MStlBaseOperatorCurvatureEstEx(Container const& container);
    ~MStlBaseOperatorCurvatureEstEx();
    MStlBaseOperatorCurvatureEstEx(MStlBaseOperatorCurvatureEstEx const&) = delete;
    MStlBaseOperatorCurvatureEstEx& operator=(MStlBaseOperatorCurvatureEstEx const&) = delete;

    // Stores the container and drops the adjacency and query fitting object built for the old one.
    void SetContainer(Container const& container);
    // Estimation, colouring and border extraction as the parameters ask. Returns false only when no
    // container is set; progress cannot be cancelled.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    // The curvature at one corner (0 to 2) by m_method; writes nothing. 0 without a container.
    double GetCurvatureOfTrianglePoint(MStlTriangle* triangle, unsigned char corner);
    // The neighbourhood normal at one corner by the fitting helper; a radius of 0 or less means m_radius.
    MMPoint3d<double> GetTrianglePointNormalByQuadricsFitting(MStlTriangle* triangle, unsigned char corner,
                                                              float radius);

    MParams m_params;

protected:
    void _EnsureHelperExists(std::unique_ptr<Helper>& helper);
    void _EnsureAdjacencyExists();
    void _ProcessTriangle(MStlTriangle* triangle, MCurvInf const& values);
    double _Estimate(Helper& helper, MStlTriangle* triangle, unsigned char corner);

private:
    std::unique_ptr<Helper> m_queryHelper;
    std::unique_ptr<MAdjacentTrianglesCalculatorCached> m_adjacency;
    std::unique_ptr<MCurvatureContainer<Container>> m_container;
};

extern template class MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>;
extern template class MStlBaseOperatorCurvatureEstEx<MStlSurfaceContainer>;
extern template class MStlBaseOperatorCurvatureEstEx<MStlTriangleListContainer>;
extern template class MStlBaseOperatorCurvatureEstEx<MStlMarkedTrianglesContainer>;
extern template class MStlBaseOperatorCurvatureEstEx<MStlFeatureContainer>;
