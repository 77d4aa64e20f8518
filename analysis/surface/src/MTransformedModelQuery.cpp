#include "analysis/surface/MTransformedModelQuery.h"

#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/dataqueries/M3DObjectTree.h"

#include <algorithm>

namespace
{
void TransformCorners(MStlTriangle const& t, MMTransformMatrix const& m, MMPoint3d<double>* out)
{
    for (int k = 0; k < 3; ++k)
        m.Transform(out[k], t.GetVertex(k), false);
}

// The transformed triangle's box, widened by one unit on each side and truncated toward zero, so that
// it holds the exact box whatever the signs.
struct TransformedBoxCalculator
{
    MMTransformMatrix const* matrix;
    M3DBoundingBox<long> operator()(MStlTriangle const* t) const
    {
        MMPoint3d<double> c[3];
        TransformCorners(*t, *matrix, c);
        M3DBoundingBox<long> box;
        for (int a = 0; a < 3; ++a)
        {
            double const lo = std::min({c[0][a], c[1][a], c[2][a]}) - 1.0;
            double const hi = std::max({c[0][a], c[1][a], c[2][a]}) + 1.0;
            box[2 * a] = static_cast<long>(lo);
            box[2 * a + 1] = static_cast<long>(hi);
        }
        return box;
    }
};
} // namespace

MTransformedModelQuery::MTransformedModelQuery(std::vector<MStlTriangle const*> const& triangles,
                                               MMTransformMatrix const& matrix)
    : _matrix(matrix)
{
    MeshQueries::TreeParams params;
    params.precalculateBoxes = true;
    params.leafCapacity = LeafSize;
    _tree = std::make_unique<MeshQueries::M3DObjectTree<MStlTriangle const*>>(
        triangles.begin(), triangles.end(), TransformedBoxCalculator{&_matrix}, params);
}

MTransformedModelQuery::~MTransformedModelQuery() = default;

std::vector<MStlTriangle const*> MTransformedModelQuery::GetTrianglesInBBox(M3DBoundingBox<double> const& box) const
{
    std::vector<MStlTriangle const*> found;
    MBBoxIntersectionChecker checker(box, _matrix);
    auto collect = [&found](MStlTriangle const* t) { found.push_back(t); };
    if (_tree->GetRoot() != nullptr)
        _tree->_ProcessIntersections(_tree->GetRoot(), checker, collect);
    return found;
}

MTransformedModelQuery::MBBoxIntersectionChecker::MBBoxIntersectionChecker(M3DBoundingBox<double> const& box,
                                                                           MMTransformMatrix const& matrix)
    : _box(box), _matrix(matrix)
{
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(M3DBoundingBox<double> const& nodeBox) const
{
    for (int a = 0; a < 3; ++a)
    {
        if (!(_box[2 * a] <= _box[2 * a + 1]) || !(nodeBox[2 * a] <= nodeBox[2 * a + 1]))
            return 1;
        if (nodeBox[2 * a + 1] < _box[2 * a] || nodeBox[2 * a] > _box[2 * a + 1])
            return 1;
    }
    return 2;
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(M3DBoundingBox<long> const& nodeBox) const
{
    return GetIntersection(MeshQueries::Detail::ToDouble(nodeBox));
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(MStlTriangle const* triangle) const
{
    MMPoint3d<double> c[3];
    TransformCorners(*triangle, _matrix, c);
    return Intersections::DoesIntersectTriangle(_box, c) ? 2 : 1;
}
