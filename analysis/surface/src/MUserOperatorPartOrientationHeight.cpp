/*
 * Measures how far a mesh extends along each given direction. The bounding box supplies one plane
 * below and one above the mesh, and a nearest-object search over the triangle tree finds the gap
 * from each plane to the closest vertex, which tightens the box limits to the true ones. Operate
 * stores the lower and upper limits and their difference per orientation, and returns 1 without a
 * mesh, 2 without orientations, 3 when cancelled and 0 on success.
 */
#include "analysis/surface/MUserOperatorPartOrientationHeight.h"

#include "SafeLength.h"
#include "common/progress/ProgressReporters.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"
#include "triangles/wrappers/StlHandles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
using TriangleHandle = TrevMesh::StlBase::Handle::Triangle;

// Distance above the plane {x : n . x = c}, for the nearest-object search (0 for what reaches below it).
struct DistanceToPlaneQuery
{
    MMPoint3d<double> n;
    double c;
    double DistanceSqr(TriangleHandle const& t) const
    {
        // Height is linear over a triangle, so its lowest vertex gives the minimum. Clamping
        // before squaring keeps a vertex below the plane from looking far away.
        double best = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 3; ++k)
        {
            MMPoint3d<double> const p = t.triangle->GetVertex(k);
            best = std::min(best, n.x * p.x + n.y * p.y + n.z * p.z - c);
        }
        double const d = std::max(0.0, best);
        return d * d;
    }
    double DistanceSqr(M3DBoundingBox<double> const& b) const
    {
        // Taking the smaller product per axis gives the lowest corner of the box, a lower bound
        // for whatever lies inside, which the search needs to skip boxes correctly. For n = (0, 0,
        // 1), c = 0 and z from 3 to 8 the result is 9.
        double const s = std::min(n.x * b[0], n.x * b[1]) + std::min(n.y * b[2], n.y * b[3]) +
                         std::min(n.z * b[4], n.z * b[5]) - c;
        double const d = std::max(0.0, s);
        return d * d;
    }
};

// The distance from the plane to the nearest vertex on its positive side; false without a triangle.
bool NearestDistance(Property::Tree const& tree, MMPoint3d<double> const& n, double c, double& distance)
{
    auto const* objects = tree.GetTree();
    if (objects == nullptr || objects->GetRoot() == nullptr)
        return false;
    DistanceToPlaneQuery query{n, c};
    double best = std::numeric_limits<double>::infinity();
    TriangleHandle found = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
    objects->_NearestObject(objects->GetRoot(), query, best, found);
    if (found.triangle == nullptr)
        return false;
    // The search works with squared distances, so the root is taken once at the end.
    distance = std::isfinite(best) ? std::sqrt(best) : 0.0;
    return true;
}
} // namespace

int MUserOperatorPartOrientationHeight::Operate()
{
    if (_mesh == nullptr)
        return 1;
    if (_orientations.empty())
        return 2;
    _values.resize(_orientations.size(), 0.0);
    _dimensions.resize(_orientations.size(), {0.0, 0.0});
    TrevSDK::Common::IncrementalProgressReporter progress(_progress, "MUserOperatorPartOrientationHeight",
                                                          _orientations.size(), true);
    Property::Tree const* tree = Property::GetInstance(Handle(_mesh));
    MStlBase const& m = *_mesh;
    double const lo[3] = {double(m.GetXMin()), double(m.GetYMin()), double(m.GetZMin())};
    double const hi[3] = {double(m.GetXMax()), double(m.GetYMax()), double(m.GetZMax())};
    for (std::size_t i = 0; i < _orientations.size(); ++i)
    {
        MMPoint3d<double> const d = SurfaceAnalysis::SafeUnit(_orientations[i]);
        double const dv[3] = {d.x, d.y, d.z};
        double low = 0, high = 0;
        for (int a = 0; a < 3; ++a)
        {
            // A negative component swaps the roles of the bounds: with dv = -1 and bounds 2 and 5,
            // low gets -5 and high gets -2.
            low += std::min(dv[a] * lo[a], dv[a] * hi[a]);
            high += std::max(dv[a] * lo[a], dv[a] * hi[a]);
        }
        // The second search negates both direction and offset, so it measures downwards from the
        // upper plane. With low = 0, high = 14, below = 3 and above = 2, the limits are 3 and 12
        // and the height is 9.
        double below = 0, above = 0;
        bool const found = tree != nullptr && NearestDistance(*tree, d, low, below) &&
                           NearestDistance(*tree, MMPoint3d<double>(-d.x, -d.y, -d.z), -high, above);
        bool const zero = d.x == 0 && d.y == 0 && d.z == 0;
        if (!found || zero)
        {
            _dimensions[i] = {0.0, 0.0};
            _values[i] = 0.0;
        }
        else
        {
            _dimensions[i] = {low + below, high - above};
            _values[i] = (high - above) - (low + below);
        }
        // Checked after the entry is stored, so on cancellation the results up to and including i
        // are valid.
        if (progress.IsCancelled())
            return 3;
        ++progress;
    }
    return 0;
}
