/*
 * Answers which triangles of a set meet an axis-aligned box once a matrix has been applied to
 * them. The constructor transforms the corners once and builds an object tree over them;
 * GetTrianglesInBBox walks that tree with an MBBoxIntersectionChecker, which tests node boxes and
 * then entries. The query box is therefore given in transformed coordinates, while the result
 * points to the source triangles, which must outlive the query.
 */
#include "analysis/surface/MTransformedModelQuery.h"

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/M3DObjectTree.h"

#include <algorithm>

namespace
{
void TransformCorners(MStlTriangle const& t, MMTransformMatrix const& m, MMPoint3d<double>* out)
{
    for (int k = 0; k < 3; ++k)
        m.Transform(out[k], t.GetVertex(k), false);
}

// Truncation toward zero, held inside the 64-bit range (a transformed far vertex may leave it).
long ToLong(double v)
{
    // The limit lies just below 2^63, about 9.223e18, so the cast of a clamped value stays in
    // range.
    constexpr double limit = 9.2e18;
    return static_cast<long>(std::clamp(v, -limit, limit));
}

// The transformed triangle's box, widened by one unit on each side and truncated toward zero, so that
// it holds the exact box whatever the signs.
struct TransformedBoxCalculator
{
    M3DBoundingBox<long> operator()(MTransformedModelQuery::Entry const& e) const
    {
        MMPoint3d<double> const* c = e.corners;
        M3DBoundingBox<long> box;
        for (int a = 0; a < 3; ++a)
        {
            // The extra unit makes up for truncation moving a bound inward: a minimum of 2.7
            // becomes 1.7 and then 1, and a maximum of -0.5 becomes 0.5 and then 0.
            double const lo = std::min({c[0][a], c[1][a], c[2][a]}) - 1.0;
            double const hi = std::max({c[0][a], c[1][a], c[2][a]}) + 1.0;
            box[2 * a] = ToLong(lo);
            box[2 * a + 1] = ToLong(hi);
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
    // Keeping the transformed corners in the entries spares every later query the matrix work.
    std::vector<Entry> entries(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        entries[i].triangle = triangles[i];
        TransformCorners(*triangles[i], _matrix, entries[i].corners);
    }
    _tree = std::make_unique<MeshQueries::M3DObjectTree<Entry>>(entries.begin(), entries.end(),
                                                                TransformedBoxCalculator{}, params);
}

MTransformedModelQuery::~MTransformedModelQuery() = default;

std::vector<MStlTriangle const*> MTransformedModelQuery::GetTrianglesInBBox(
    M3DBoundingBox<double> const& box) const
{
    std::vector<MStlTriangle const*> found;
    MBBoxIntersectionChecker checker(box, _matrix);
    auto collect = [&found](Entry const& e) { found.push_back(e.triangle); };
    // Without a root there is nothing to walk, and the result stays empty.
    if (_tree->GetRoot() != nullptr)
        _tree->_ProcessIntersections(_tree->GetRoot(), checker, collect);
    return found;
}

MTransformedModelQuery::MBBoxIntersectionChecker::MBBoxIntersectionChecker(M3DBoundingBox<double> const& box,
                                                                           MMTransformMatrix const& matrix)
    : _box(box), _matrix(matrix)
{
    _matrix.ConvertToDouble16(_elements);
    // A last row of 0, 0, 0, 1 means there is no perspective division, so the raw triangle test
    // can use the first three rows directly.
    _affine = _elements[12] == 0 && _elements[13] == 0 && _elements[14] == 0 && _elements[15] == 1;
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(
    M3DBoundingBox<double> const& nodeBox) const
{
    for (int a = 0; a < 3; ++a)
    {
        // The negated comparisons also catch NaN, so an inverted or undefined box on either side
        // counts as disjoint, code 1.
        if (!(_box[2 * a] <= _box[2 * a + 1]) || !(nodeBox[2 * a] <= nodeBox[2 * a + 1]))
            return 1;
        // Strict comparisons let boxes that merely touch go on as overlapping, code 2.
        if (nodeBox[2 * a + 1] < _box[2 * a] || nodeBox[2 * a] > _box[2 * a + 1])
            return 1;
    }
    return 2;
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(
    M3DBoundingBox<long> const& nodeBox) const
{
    return GetIntersection(MeshQueries::Detail::ToDouble(nodeBox));
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(MStlTriangle const* triangle) const
{
    // A bare triangle carries no transformed corners, so they are computed here on each call; the
    // Entry overload reads the stored ones.
    MMPoint3d<double> c[3];
    if (_affine)
    {
        double const* m = _elements;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = triangle->GetPoint(k);
            double const x = double(p->GetX()), y = double(p->GetY()), z = double(p->GetZ());
            c[k].Set(m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                     m[8] * x + m[9] * y + m[10] * z + m[11]);
        }
    }
    else
        TransformCorners(*triangle, _matrix, c);
    return _Test(c);
}

int MTransformedModelQuery::MBBoxIntersectionChecker::GetIntersection(Entry const& entry) const
{
    return _Test(entry.corners);
}

int MTransformedModelQuery::MBBoxIntersectionChecker::_Test(MMPoint3d<double> const* c) const
{
    // The triangle's own box first: most leaf triangles are rejected without the full separating-axis test.
    for (int a = 0; a < 3; ++a)
    {
        // These bounds use the exact corners without the widening of the tree boxes, so they can
        // reject a triangle whose node box passed.
        double const lo = std::min({c[0][a], c[1][a], c[2][a]}), hi = std::max({c[0][a], c[1][a], c[2][a]});
        if (hi < _box[2 * a] || lo > _box[2 * a + 1])
            return 1;
    }
    return _box.DoesIntersectTriangle(c) ? 2 : 1;
}
