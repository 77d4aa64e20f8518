#pragma once

// Shape measures of a single triangle from its three corner points. The numbering is shared with the
// mesh-triangle calculator; the types that need the mesh give 0 here.
#include "math/mathcore/MMPoint3d.h"

enum ETriangleQualityType : int
{
    eRadiusRatio = 1,
    eEdgeRatio = 2,
    eAreaToLongestEdge = 3,
    eScaledAreaToLongestEdge = 4,
    eDistanceToIdealApex = 5,
    eAreaOverCircumscribedEquilateral = 6,
    eMinAngleOver60 = 7,
    eMaxAngleComplement = 8,
    eMinAngleDegrees = 9,
    eMaxAngleDegrees = 10,
    eMinAltitude = 11,
    eMinEdge = 12,
    eMinOverMaxAngle = 13,
    eEdgeRatio2 = 14,
    eEquiAngle = 15,
    eMaxEdge = 16,
    eEdgesWithNeighbour = 17,
    eSharedEdges = 18,
    eSurfaceSmoothness = 19,
    eInradiusToLongestEdge = 20,
    eManifoldEdges = 21,
    eCurvatureConvex = 22,
    eCurvatureConcave = 23,
    eCurvatureBoth = 24,
    eNone = 25,
    eUnmarked = 26,
    eGrowthArea1 = 27,
    eGrowthArea2 = 28,
    eGrowthArea3 = 29,
    eGrowthEdge1 = 30,
    eGrowthEdge2 = 31,
    eGrowthEdge3 = 32,
    eAreaOverCircumscribedEquilateral2 = 33,
    eAreaOverSquaredEdges = 34,
    eOrthogonalQuality = 35,
    eEdgeAspectRatio = 36,
};

class M3DTriangleQualityCalculator
{
public:
    // The measure of `type` on the corners points[0..2]; 0 for the mesh-only types and for unknown types.
    static double GetTriangleShapeQuality(MMPoint3d<double> const* points, ETriangleQualityType type);
    static double GetTriangleShapeQualityEquiAngleSkewness(MMPoint3d<double> const* points);
    static double GetTriangleShapeQualityFluentOrthogonalQuality(MMPoint3d<double> const* points);
};
