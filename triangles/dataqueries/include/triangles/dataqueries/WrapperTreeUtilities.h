#pragma once

// Box calculators, checkers and queries of the triangle trees over mesh handles.
#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/wrappers/CompactHandle.h"
#include "triangles/wrappers/StlHandles.h"

#include <cmath>
#include <limits>

namespace MeshQueries::WrapperTreeUtilities
{

namespace Detail
{
inline void Extend(M3DBoundingBox<long>& box, long x, long y, long z)
{
    long const v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
    {
        box[2 * a] = std::min(box[2 * a], v[a] - 1);
        box[2 * a + 1] = std::max(box[2 * a + 1], v[a] + 1);
    }
}
inline M3DBoundingBox<double> ToDouble(M3DBoundingBox<long> const& b)
{
    return M3DBoundingBox<double>(static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2]),
                                  static_cast<double>(b[3]), static_cast<double>(b[4]), static_cast<double>(b[5]));
}
// Squared distance of a point to a box (0 inside).
inline double PointBoxDistanceSqr(MMPoint3d<double> const& p, M3DBoundingBox<double> const& b)
{
    double s = 0;
    for (int a = 0; a < 3; ++a)
    {
        double g = 0;
        if (p[a] < b[2 * a])
            g = b[2 * a] - p[a];
        else if (p[a] > b[2 * a + 1])
            g = p[a] - b[2 * a + 1];
        s += g * g;
    }
    return s;
}
} // namespace Detail

// Corners of a triangle handle as doubles.
inline void GetCorners(TrevMesh::StlBase::Handle::Triangle t, MMPoint3d<double>* c)
{
    for (int k = 0; k < 3; ++k)
        c[k] = t.triangle->GetVertex(k);
}

// The box of one triangle of a handle's mesh, one internal unit larger than the triangle on every side.
template <class Handle> class BBoxCalculator
{
public:
    explicit BBoxCalculator(Handle const& handle) : _handle(handle) {}
    M3DBoundingBox<long> operator()(TrevMesh::StlBase::Handle::Triangle t) const
    {
        M3DBoundingBox<long> box;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = t.triangle->GetPoint(k);
            Detail::Extend(box, p->GetX(), p->GetY(), p->GetZ());
        }
        return box;
    }

private:
    Handle _handle;
};

template <class Checker> class BBoxCalculator<TrevMesh::StlCompact::Handle::MeshConst<Checker>>
{
public:
    using Handle = TrevMesh::StlCompact::Handle::MeshConst<Checker>;
    explicit BBoxCalculator(Handle const& handle) : _handle(handle) {}
    M3DBoundingBox<long> operator()(TrevMesh::StlCompact::Handle::Triangle t) const
    {
        M3DBoundingBox<long> box;
        auto const& tri = _handle.GetMeshContainerConst()->GetTriangle(t);
        for (auto const* v : tri.corners)
            Detail::Extend(box, v->x, v->y, v->z);
        return box;
    }

private:
    Handle _handle;
};

// The checker of a line segment start + t * direction, t in [tMin, tMax]; the direction is normalised
// (scaled length) when not zero.
template <class Handle> class IntersectionCheckerLineSegment
{
public:
    IntersectionCheckerLineSegment(Handle const& handle, MMPoint3d<double> const& start,
                                   MMPoint3d<double> const& direction, double tMin, double tMax)
        : _handle(handle), _start(start), _direction(direction), _tMin(tMin), _tMax(tMax)
    {
        _direction.Normalise();
    }
    // 2 when the segment crosses the (valid) box, else 1.
    int GetIntersection(M3DBoundingBox<long> const& b) const
    {
        for (int a = 0; a < 3; ++a)
            if (b[2 * a + 1] < b[2 * a])
                return 1;
        M3DBoundingBox<double> const d = Detail::ToDouble(b);
        int count = 0;
        Intersections::LineSegment_Box_Intersection(_tMin, _tMax, _start, _direction,
                                                    MMPoint3d<double>(d[0], d[2], d[4]),
                                                    MMPoint3d<double>(d[1], d[3], d[5]), true, count, nullptr);
        return count > 0 ? 2 : 1;
    }
    // 2 when the segment meets the closed triangle, else 1.
    int GetIntersection(TrevMesh::StlBase::Handle::Triangle const& t) const
    {
        MMPoint3d<double> c[3];
        GetCorners(t, c);
        return Intersections::LineSegment_Triangle_Intersection(_tMin, _tMax, _start, _direction, c[0], c[1],
                                                                c[2], nullptr)
                   ? 2
                   : 1;
    }
    MMPoint3d<double> const& GetStart() const { return _start; }
    MMPoint3d<double> const& GetDirection() const { return _direction; }

private:
    Handle _handle;
    MMPoint3d<double> _start;
    MMPoint3d<double> _direction;
    double _tMin, _tMax;
};

// The query of the squared distance from a point to the triangles of a tree (nearest triangle search).
class NearestQueryToPoint
{
public:
    explicit NearestQueryToPoint(MMPoint3d<double> const& point) : _point(point) {}
    double DistanceSqr(M3DBoundingBox<double> const& box) const { return Detail::PointBoxDistanceSqr(_point, box); }
    double DistanceSqr(TrevMesh::StlBase::Handle::Triangle const& t) const
    {
        MMPoint3d<double> c[3];
        GetCorners(t, c);
        return Distances::Get3DSquaredPoint2Triangle(_point, c[0], c[1], c[2], nullptr);
    }
    MMPoint3d<double> const& GetPoint() const { return _point; }

private:
    MMPoint3d<double> _point;
};

} // namespace MeshQueries::WrapperTreeUtilities
