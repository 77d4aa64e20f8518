#pragma once

// The query that drives a tree's nearest-object search to the first tree triangle within a tolerance of
// one triangle of another part.
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/dataqueries/WrapperTreeUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TrevMesh::Utils
{
// The unit normal of a compact-mesh triangle (zero for a degenerate one); the length is computed without
// overflow.
template <class P, class Handle> P GetNormal(Handle const& handle, unsigned long triangle)
{
    P const p0 = handle.GetVertex(triangle, 0);
    P n = (handle.GetVertex(triangle, 1) - p0).Cross(handle.GetVertex(triangle, 2) - p0);
    double const m = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    if (m > 0)
    {
        double const u = n.x / m, v = n.y / m, w = n.z / m;
        n = n * (1.0 / (m * std::sqrt(u * u + v * v + w * w)));
    }
    return n;
}
} // namespace TrevMesh::Utils

namespace MeshQueries
{

namespace CollisionDetail
{
// Corners and normal of a triangle of either handle kind.
inline void Read(TrevMesh::StlBase::Handle::Triangle t, MMPoint3d<double>* c, MMPoint3d<double>& n)
{
    WrapperTreeUtilities::GetCorners(t, c);
    float const* f = t.triangle->GetNormal();
    n = MMPoint3d<double>(f[0], f[1], f[2]);
}
template <class Checker>
void Read(TrevMesh::StlCompact::Handle::MeshConst<Checker> const& h, unsigned long t, MMPoint3d<double>* c,
          MMPoint3d<double>& n)
{
    for (int k = 0; k < 3; ++k)
        c[k] = h.GetVertex(t, k);
    n = TrevMesh::Utils::GetNormal<MMPoint3d<double>>(h, t);
}
template <class H> void Read(H const&, TrevMesh::StlBase::Handle::Triangle t, MMPoint3d<double>* c, MMPoint3d<double>& n)
{
    Read(t, c, n);
}
} // namespace CollisionDetail

// `TreeHandle`: the handle of the mesh the tree is built on.
template <class TreeHandle> class CollisionWithToleranceQuery
{
public:
    // The other part's triangle `t` (of `other`) mapped into the tree part's coordinates by `toTree`.
    template <class OtherHandle, class OtherTriangle>
    CollisionWithToleranceQuery(OtherHandle const& other, OtherTriangle t, TreeHandle const& tree, double tolerance,
                                MMTransformMatrix const& toTree)
        : _tolerance(tolerance), _tree(tree)
    {
        MMPoint3d<double> c[3], n;
        CollisionDetail::Read(other, t, c, n);
        _normal = toTree(n, true);
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::numeric_limits<double>::max();
            hi[a] = -std::numeric_limits<double>::max();
        }
        for (int k = 0; k < 3; ++k)
        {
            _triangle[k] = toTree(c[k], false);
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(lo[a], _triangle[k][a]);
                hi[a] = std::max(hi[a], _triangle[k][a]);
            }
        }
        for (int a = 0; a < 3; ++a)
        {
            _box[2 * a] = static_cast<long>(lo[a] - 1.0);
            _box[2 * a + 1] = static_cast<long>(hi[a] + 1.0);
        }
    }

    template <class TreeTriangle> double DistanceSqr(TreeTriangle const& t)
    {
        if (_found)
            return std::numeric_limits<double>::infinity();
        MMPoint3d<double> c[3], n;
        CollisionDetail::Read(_tree, t, c, n);
        double const d =
            MTriangle3dUtilities::DistanceT2T2<double>(_triangle, _normal, c, n, nullptr, nullptr);
        if (_tolerance * _tolerance >= d)
            _found = true;
        return d;
    }
    double DistanceSqr(M3DBoundingBox<double> const& b)
    {
        if (_found)
            return std::numeric_limits<double>::infinity();
        double s = 0;
        for (int a = 0; a < 3; ++a)
        {
            double const qlo = static_cast<double>(_box[2 * a]), qhi = static_cast<double>(_box[2 * a + 1]);
            double g = 0;
            if (b[2 * a] > qhi)
                g = b[2 * a] - qhi;
            else if (b[2 * a + 1] < qlo)
                g = b[2 * a + 1] - qlo;
            s += g * g;
        }
        return s;
    }
    bool IsFound() const { return _found; }

private:
    MMPoint3d<double> _triangle[3];
    MMPoint3d<double> _normal;
    bool _found = false;
    M3DBoundingBox<long> _box;
    double _tolerance;
    TreeHandle _tree;
};

} // namespace MeshQueries
