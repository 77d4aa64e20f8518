#pragma once

// Quality measures of mesh triangles: the shape measures of the point calculator, and the measures of a
// triangle's place in its mesh (neighbours, edge use, folds, marks, size growth towards its neighbours).
#include "triangles/dataqueries/M3DTriangleQualityCalculator.h"

class MStlBase;
class MStlTriangle;

namespace TrevSDK::Triangles
{
// +1 when t and n share an edge in opposite directions and it is a ridge seen from t's normal, -1 for a
// valley, 0 when they share no such edge.
int GetSignForDihedralAngle(MStlTriangle const* t, MStlTriangle const* n);

class MTriangleQualityCalculator
{
public:
    using MetricType = ETriangleQualityType;

    static double GetTriangleShapeQuality(MMPoint3d<double> const* points, MetricType type);
    static double GetTriangleShapeQuality(MStlTriangle const* triangle, MetricType type);

    static double GetTriangleShapeQualityBadEdgeRatio(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityDanglingEdgeRatio(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityManifoldRatio(MStlTriangle const* triangle);
    static double GetTriangleShapeQualitySurfaceSmoothnessRatio(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityCurvatureRatio(MetricType type, MStlTriangle const* triangle);
    static double GetTriangleShapeQualityMarked(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactor(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactor2Rings(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactor3Rings(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactorMaxEdge(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactorMaxEdge2Rings(MStlTriangle const* triangle);
    static double GetTriangleShapeQualityGrowthFactorMaxEdge3Rings(MStlTriangle const* triangle);
    // The smaller of the growth measure and (for a remeshable shape type) the shape measure; with
    // `positions` the triangle's points are moved there for the time of the call (exclusive access needed).
    static double GetTriangleShapeQualityGrowthFactorCombinedRatio(MStlTriangle const* triangle,
                                                                   MMPoint3d<double> const* positions,
                                                                   MetricType shapeType, MetricType growthType);

    // Triangles of the mesh whose quality is below the threshold; a NaN quality counts as bad.
    static unsigned long GetNumberOfBadTriangles(MStlBase const* mesh, double threshold, MetricType type);

    static bool GetMetricRange(double& min, double& max, MetricType type);
    static bool GetIsInInternalUnits(MetricType type);
    static bool GetIsAutoRemeshPossible(MetricType type);

    static double _MinNeighbourTriangleArea(MStlTriangle const* triangle);
    static double _MinNeighbourTriangleEdge(MStlTriangle const* triangle);
};
} // namespace TrevSDK::Triangles
