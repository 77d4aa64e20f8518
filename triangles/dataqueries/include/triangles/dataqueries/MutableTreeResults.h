#pragma once

// The answers of the edit-following triangle tree: the nearest triangle to a point and the first triangle
// met by a ray.
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/wrappers/HandleElements.h"

namespace MeshQueries
{

// The nearest triangle to a query point. An empty result has a null mesh handle, INVALID_TRIANGLE and a
// zero point.
template <class Handle> class NearestTriangleResult
{
public:
    using Triangle = TrevMesh::StlBase::Handle::Triangle;

    NearestTriangleResult() = default;
    NearestTriangleResult(Handle const& handle, double distance, Triangle triangle,
                          MMPoint3d<double> const& point)
        : _handle(handle), _distance(distance), _triangle(triangle), _point(point)
    {
    }

    bool IsValid() const { return _triangle.triangle != nullptr; }
    Handle const& GetHandle() const { return _handle; }
    // Euclidean distance from the query point to the triangle, internal units (0 for an empty result).
    double GetDistance() const { return _distance; }
    Triangle GetTriangle() const { return _triangle; }
    // The point that was asked about.
    MMPoint3d<double> const& GetQueryPoint() const { return _point; }
    // Whether the barycentric coordinates of the nearest point have been computed yet.
    bool AreCoordinatesKnown() const { return _known; }
    // The point of the triangle nearest to the query point, computed on the first call; the zero point for
    // an empty result.
    MMPoint3d<double> GetProjectedPoint() const
    {
        if (!IsValid())
            return MMPoint3d<double>(0, 0, 0);
        if (!_known)
        {
            Distances::Get3DSquaredPoint2Triangle(_point, _triangle.triangle->GetVertex(0),
                                                  _triangle.triangle->GetVertex(1),
                                                  _triangle.triangle->GetVertex(2), _barycentric);
            _known = true;
        }
        return _triangle.triangle->GetVertex(0) * _barycentric[0] +
               _triangle.triangle->GetVertex(1) * _barycentric[1] +
               _triangle.triangle->GetVertex(2) * _barycentric[2];
    }

private:
    Handle _handle;
    double _distance = 0;
    mutable double _barycentric[3] = {0, 0, 0};
    mutable bool _known = false;
    Triangle _triangle;
    MMPoint3d<double> _point{0, 0, 0};
};

// The first triangle met by a ray. An empty result has a null mesh handle, INVALID_TRIANGLE and a zero
// hit point.
template <class Handle> class ProjectPointResult
{
public:
    using Triangle = TrevMesh::StlBase::Handle::Triangle;

    ProjectPointResult() = default;
    ProjectPointResult(Handle const& handle, double distance, Triangle triangle, MMPoint3d<double> const& hit)
        : _handle(handle), _distance(distance), _triangle(triangle), _hit(hit)
    {
    }

    bool IsValid() const { return _triangle.triangle != nullptr; }
    Handle const& GetHandle() const { return _handle; }
    // The ray parameter of the hit along the unit direction, internal units.
    double GetDistance() const { return _distance; }
    Triangle GetTriangle() const { return _triangle; }
    // origin + distance * unit direction.
    MMPoint3d<double> const& GetHitPoint() const { return _hit; }

private:
    Handle _handle;
    double _distance = 0;
    Triangle _triangle;
    MMPoint3d<double> _hit{0, 0, 0};
};

} // namespace MeshQueries
