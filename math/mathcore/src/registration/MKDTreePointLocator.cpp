/*
 * Builds a k-d tree over a copy of a set of 3D points and answers nearest-point queries, with or
 * without a radius limit. BuildLocator copies the points, then the recursive build sorts pointers
 * to them and splits near the middle until a leaf is small enough. A query first follows the side
 * of each split it lies on and tries the other side only if the best ball so far can reach it. All
 * levels of a search share one box, narrowed for a descent and restored after it.
 */
#include "math/mathcore/registration/MKDTreePointLocator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// NaN after every number; equal coordinates, and two NaNs, in index order.
bool CoordinateLess(MKDTreePointLocator::MKDTreePointData const* a,
                    MKDTreePointLocator::MKDTreePointData const* b, int axis)
{
    const double u = a->m_point[axis];
    const double v = b->m_point[axis];
    // std::sort needs a strict weak order. Plain < breaks that once a NaN is present, since NaN
    // would look equal to every number.
    const bool uNan = std::isnan(u);
    const bool vNan = std::isnan(v);
    if (uNan != vNan)
        return vNan;
    if (!uNan && u != v)
        return u < v;
    // The index settles ties, so distinct points do not compare equal and the tree does not depend
    // on how std::sort orders equal items.
    return a->m_index < b->m_index;
}
} // namespace

bool MKDTreePointLocator::_CompareX(MKDTreePointData const* a, MKDTreePointData const* b)
{
    return CoordinateLess(a, b, 0);
}
bool MKDTreePointLocator::_CompareY(MKDTreePointData const* a, MKDTreePointData const* b)
{
    return CoordinateLess(a, b, 1);
}
bool MKDTreePointLocator::_CompareZ(MKDTreePointData const* a, MKDTreePointData const* b)
{
    return CoordinateLess(a, b, 2);
}

const MKDTreePointLocator::CompareFunction MKDTreePointLocator::m_compare_functions[3] = {
    _CompareX, _CompareY, _CompareZ};

MKDTreePointLocator::MKDTreePointLocator() = default;
MKDTreePointLocator::~MKDTreePointLocator() = default;

void MKDTreePointLocator::SetDefaults()
{
    _FreeSearchStructure();
    m_point_count = 0;
    m_bucket_size = 10;
}

void MKDTreePointLocator::_FreeSearchStructure()
{
    m_root.reset();
    m_points.reset();
}

void MKDTreePointLocator::_Resize(std::size_t const& n)
{
    // The null check matters for an empty input: after a free the count is already 0, and the
    // array must still be allocated.
    if (n == m_point_count && m_points)
        return;
    m_points.reset(new MKDTreePointData[n]);
    m_point_count = n;
}

void MKDTreePointLocator::BuildLocator(std::vector<MMPoint3d<double>> const& points)
{
    _FreeSearchStructure();
    m_point_count = 0;
    _Resize(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        m_points[k].m_index = k;
        m_points[k].m_point = points[k];
    }
    m_root = _BuildTree();
}

std::unique_ptr<MKDTreePointLocator::MKDTreeNode> MKDTreePointLocator::_BuildTree()
{
    // Only these scratch pointers get sorted. m_points stays in input order, so the indices kept
    // in the leaves can address it directly once items is gone.
    std::vector<MKDTreePointData*> items(m_point_count);
    for (std::size_t k = 0; k < m_point_count; ++k)
        items[k] = &m_points[k];
    return _BuildTreeRecursive(m_point_count, items.data());
}

void MKDTreePointLocator::_TerminateTree(MKDTreeNode* node, std::size_t const& n, MKDTreePointData** items)
{
    node->m_indices.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        node->m_indices.push_back(items[k]->m_index);
}

// items is this subtree's slice of one shared pointer array; each child reorders its own part in
// place.
std::unique_ptr<MKDTreePointLocator::MKDTreeNode> MKDTreePointLocator::_BuildTreeRecursive(
    std::size_t const& n, MKDTreePointData** items)
{
    auto node = std::make_unique<MKDTreeNode>();
    if (n <= m_bucket_size)
    {
        _TerminateTree(node.get(), n, items);
        return node;
    }
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (std::size_t k = 0; k < n; ++k)
        for (int a = 0; a < 3; ++a)
        {
            // A NaN fails both comparisons and leaves the bounds alone. An axis holding only NaN
            // ends with hi - lo at minus infinity, so it is not chosen as the split axis.
            const double v = items[k]->m_point[a];
            if (v < lo[a])
                lo[a] = v;
            if (v > hi[a])
                hi[a] = v;
        }
    unsigned short axis = 0;
    double extent = std::max(hi[0] - lo[0], 0.0);
    if (hi[1] - lo[1] > extent)
    {
        axis = 1;
        extent = hi[1] - lo[1];
    }
    if (hi[2] - lo[2] > extent)
    {
        axis = 2;
        extent = hi[2] - lo[2];
    }
    // No axis separates the points, for instance when all coincide. They become one leaf, however
    // many they are, because splitting them further would not end.
    if (!(extent > 0.0))
    {
        _TerminateTree(node.get(), n, items);
        return node;
    }
    std::sort(items, items + n, m_compare_functions[axis]);
    const auto at = [&](std::size_t k) { return items[k]->m_point[axis]; };
    // Eleven points give s = 6: six go left and five go right.
    std::size_t s = (n + 1) / 2;
    if (std::isnan(at(s)))
    {
        // NaN coordinates sorted last go to a right child of their own, behind a split at the largest
        // double that no query of finite coordinates crosses.
        while (std::isnan(at(s - 1)))
            --s;
        node->m_split_value = DBL_MAX;
        node->m_axis = axis;
        node->m_left = _BuildTreeRecursive(s, items);
        node->m_right = _BuildTreeRecursive(n - s, items + s);
        return node;
    }
    // Equal coordinates must not straddle the split, so s moves to the start of their run. For 0 1
    // 2 2 2 2 2 2 3 4 5, s goes from 6 to 2 and the split value is 1.5. If the run begins at item
    // 0, s moves past its end instead; the positive extent guarantees a larger number there, so
    // neither child is empty.
    if (at(s) == at(s - 1))
    {
        std::size_t first = s - 1;
        while (first > 0 && at(first - 1) == at(s))
            --first;
        if (first > 0)
            s = first;
        else
        {
            std::size_t after = s;
            while (after < n && at(after) == at(s - 1))
                ++after;
            s = after;
        }
    }
    node->m_split_value = (at(s) + at(s - 1)) * 0.5;
    node->m_axis = axis;
    node->m_left = _BuildTreeRecursive(s, items);
    node->m_right = _BuildTreeRecursive(n - s, items + s);
    return node;
}

bool MKDTreePointLocator::FindClosestPoint(MClosestPointInfo& info) const
{
    // DBL_MAX stands for no limit; a distance the caller had set is overwritten.
    info.SetDistance(DBL_MAX);
    return FindClosestPointWithinRadius(info);
}

// The distance in info is the search radius on entry and the distance found on success, so a
// caller that reuses info must set the radius again. When nothing is found the output index is -1.
bool MKDTreePointLocator::FindClosestPointWithinRadius(MClosestPointInfo& info) const
{
    info.SetOutputIndex(-1);
    if (!m_root)
        return false;
    const double r = info.GetDistance();
    MKDTreePointData query;
    query.m_point = info.GetInputPoint();
    MBoundingBoxND<double, 3> box;
    double best2 = DBL_MAX;
    // DBL_MAX squared would overflow to infinity, so the unlimited search keeps best2 at DBL_MAX
    // and starts from an unbounded box.
    if (r != DBL_MAX)
    {
        best2 = r * r;
        for (short a = 0; a < 3; ++a)
        {
            box.SetMin(a, query.m_point[a] - r);
            box.SetMax(a, query.m_point[a] + r);
        }
    }
    else
        box.SetInfite();
    MKDTreePointData best;
    std::size_t bestIndex = static_cast<std::size_t>(-1);
    // The return value only says whether the search could stop early; bestIndex tells whether a
    // point was found.
    _SearchForClosestPoint(best, bestIndex, best2, box, query, m_root.get());
    if (bestIndex == static_cast<std::size_t>(-1))
        return false;
    info.GetOutputPoint() = best.m_point;
    info.SetOutputIndex(static_cast<std::int64_t>(bestIndex));
    info.SetDistance(std::sqrt(best2));
    return true;
}

// Returns true when the best ball lies wholly inside this node's cell, so no other cell can hold a
// closer point and the callers can stop at once.
bool MKDTreePointLocator::_SearchForClosestPoint(MKDTreePointData& best, std::size_t& bestIndex,
                                                 double& bestDistance2, MBoundingBoxND<double, 3>& box,
                                                 MKDTreePointData const& query, MKDTreeNode* node) const
{
    MMPoint3d<double> const& q = query.m_point;
    if (!node->IsLeaf())
    {
        const short a = static_cast<short>(node->m_axis);
        const double s = node->m_split_value;
        // A query exactly on the split goes right.
        const bool leftNear = s > q[a];
        MKDTreeNode* nearChild = leftNear ? node->m_left.get() : node->m_right.get();
        MKDTreeNode* farChild = leftNear ? node->m_right.get() : node->m_left.get();
        if (leftNear)
        {
            const double saved = box.GetMax(a);
            box.SetMax(a, s);
            const bool done = _SearchForClosestPoint(best, bestIndex, bestDistance2, box, query, nearChild);
            // Restored before the early return as well, because the caller's box is this same
            // object.
            box.SetMax(a, saved);
            if (done)
                return true;
            const double savedMin = box.GetMin(a);
            box.SetMin(a, s);
            // The far side's result is dropped: the test at the end decides for this node's whole
            // cell, after the box is restored.
            if (_BoundsOverlapBall(bestDistance2, box, query))
                _SearchForClosestPoint(best, bestIndex, bestDistance2, box, query, farChild);
            box.SetMin(a, savedMin);
        }
        else
        {
            const double saved = box.GetMin(a);
            box.SetMin(a, s);
            const bool done = _SearchForClosestPoint(best, bestIndex, bestDistance2, box, query, nearChild);
            box.SetMin(a, saved);
            if (done)
                return true;
            const double savedMax = box.GetMax(a);
            box.SetMax(a, s);
            if (_BoundsOverlapBall(bestDistance2, box, query))
                _SearchForClosestPoint(best, bestIndex, bestDistance2, box, query, farChild);
            box.SetMax(a, savedMax);
        }
    }
    else
    {
        for (std::size_t index : node->m_indices)
        {
            MKDTreePointData const& entry = m_points[index];
            const double dx = entry.m_point.x - q.x;
            const double dy = entry.m_point.y - q.y;
            const double dz = entry.m_point.z - q.z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            // Strictly less: a point exactly at the radius is not found, the first of two equally
            // near points stays, and a NaN distance is not accepted.
            if (d2 < bestDistance2)
            {
                bestDistance2 = d2;
                bestIndex = entry.m_index;
                best = entry;
            }
        }
    }
    if (bestIndex == static_cast<std::size_t>(-1))
        return false;
    // Ball within bounds: the best ball lies inside the current cell.
    const double r = std::sqrt(bestDistance2);
    for (short a = 0; a < 3; ++a)
    {
        if (q[a] < box.GetMin(a) || q[a] > box.GetMax(a))
            return false;
        // With q at 1 in a cell from 0 to 4, a best distance of 0.5 fits on this axis, while 1.5
        // would reach below 0 and the search must go on.
        if (q[a] - box.GetMin(a) < r || box.GetMax(a) - q[a] < r)
            return false;
    }
    return true;
}

bool MKDTreePointLocator::_BoundsOverlapBall(double& distance2, MBoundingBoxND<double, 3>& box,
                                             MKDTreePointData const& query) const
{
    // Tests the cube around the ball, axis by axis. It may admit a cell that only a corner of the
    // cube touches, but it does not reject one the ball reaches.
    const double r = std::sqrt(distance2);
    for (short a = 0; a < 3; ++a)
        if (!(box.GetMin(a) <= query.m_point[a] + r && query.m_point[a] - r <= box.GetMax(a)))
            return false;
    return true;
}
