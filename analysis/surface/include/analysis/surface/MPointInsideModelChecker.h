#pragma once

// Whether an integer point lies inside a solid given by its closed border mesh, decided exactly.
#include "analysis/surface/MTransformedModelQuery.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <memory>
#include <vector>

class MStlBase;
class MStlTriangle;

class MPointInsideModelChecker
{
public:
    // The ray direction (1, sqrt 2, sqrt 3): its components are independent over the rationals, so a ray
    // from a point off the surface meets an edge or a corner of a triangle only when the point lies on
    // that edge's line or is that corner.
    MPointInsideModelChecker();
    ~MPointInsideModelChecker();
    MPointInsideModelChecker(MPointInsideModelChecker const&) = delete;
    MPointInsideModelChecker& operator=(MPointInsideModelChecker const&) = delete;

    // Keeps a pointer to the model (the caller keeps it alive and unchanged) and drops the prepared
    // query, so that Preprocess must run again.
    void SetBorderModel(MStlBase const& model);
    // Builds the query over every triangle of the model; without a model only drops the query.
    void Preprocess();
    // 0 with `inside` set; 1 without a model, 2 without a prepared query (`inside` unchanged then).
    // The parity rule is right for a closed surface; that is not checked. Exact for any 64-bit input.
    int QueryPoint(MMPoint3dIntegerTypes<long> const& point, bool& inside) const;

    // The candidate triangles of the ray from `point` (already in double) within `diagonal`.
    static std::vector<MStlTriangle const*> _FindTrianglesAroundIrrationalRay(
        MTransformedModelQuery const& query, MMPoint3d<double> const& point, double diagonal,
        MMTransformMatrix const& rotation);
    // Length of the model's bounding-box diagonal.
    static double _GetModelDiagonalLength(MStlBase const& model);
    // Whether the ray from the point along (1, sqrt 2, sqrt 3) crosses the triangle ahead of the point.
    static bool _DoesIrrationalRayIntersectTriangle(MMPoint3dIntegerTypes<long> const& point,
                                                    MStlTriangle const& triangle);
    // Whether the whole line through the point along the ray direction passes through the triangle.
    static bool _DoesIrrationalLineIntersectTriangle(MMPoint3dIntegerTypes<long> const& point,
                                                     MStlTriangle const& triangle);
    // Whether the ray does not cross the triangle's plane ahead of the point.
    static bool _IsIrrationalRayOnOneSideOfTrianglePlane(MMPoint3dIntegerTypes<long> const& point,
                                                         MStlTriangle const& triangle);
    // Exact sign (-1, 0, +1) of a + b sqrt 2 + c sqrt 3.
    static int _GetSqrt3Sqrt2PolynomSign(long long a, long long b, long long c);

private:
    MMTransformMatrix _rotation;
    MStlBase const* _model = nullptr;
    std::unique_ptr<MTransformedModelQuery> _query;
};
