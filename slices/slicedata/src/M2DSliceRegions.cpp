/*
 * Decides where points, contours and vector blocks lie relative to regions bounded by contours,
 * and picks the innermost region that suits them. A region counts edge crossings over all its
 * contours together, so holes need no special treatment. Contours and blocks are judged by their
 * first point that is off the boundary. The region list gathers the regions that are not ruled
 * out, narrows them to the innermost, and falls back to a dummy region. Regions hold plain contour
 * pointers, so the contours must outlive them.
 */
#include "slices/slicedata/M2DSliceRegions.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace
{
// Calls f(x, y) for the points of the contours in order until it returns true.
template <class F> bool ForEachPoint(std::vector<M2DSliceContour const*> const& contours, F&& f)
{
    for (M2DSliceContour const* c : contours)
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            if (f(double(p->x), double(p->y)))
                return true;
    }
    return false;
}

// The position of the first of the points that is not on the region's boundary; OnBoundary when none.
template <class Walk> int FirstDecidingPosition(M2DSliceRegion const& region, Walk&& walk)
{
    // This stays the answer when the walk delivers no points or only boundary points, so an empty
    // contour or block is never reported as Outside.
    int answer = M2DSliceRegion::OnBoundary;
    walk([&](double x, double y) {
        int const position = region.GetPosition(x, y);
        if (position == M2DSliceRegion::OnBoundary)
            return false;
        answer = position;
        return true;
    });
    return answer;
}
} // namespace

M2DSliceRegion::M2DSliceRegion(M2DSliceContour const* contour) { AddContour(contour); }

M2DSliceRegion::M2DSliceRegion(M2DSliceContourLayer const* layer)
{
    for (M2DSliceContour const* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        AddContour(c);
}

M2DSliceRegion::M2DSliceRegion(std::vector<M2DSliceContour const*>& contours) : m_contours(contours) {}

void M2DSliceRegion::AddContour(M2DSliceContour const* contour)
{
    m_contours.push_back(contour);
    if (contour->IsOuter())
        m_outerContours.push_back(contour);
    _InvalidateExtremes();
}

void M2DSliceRegion::_InvalidateExtremes()
{
    // The reversed limits make the first point replace both minimum and maximum. The largest value
    // in m_minX also marks the extremes as not yet computed.
    m_minX = std::numeric_limits<std::int64_t>::max();
    m_maxX = std::numeric_limits<std::int64_t>::min();
    m_minY = std::numeric_limits<std::int64_t>::max();
    m_maxY = std::numeric_limits<std::int64_t>::min();
}

// Computes the extremes on demand and keeps them until AddContour resets them. Points changed in a
// contour afterwards do not refresh them.
void M2DSliceRegion::_ValidateExtremes() const
{
    if (m_minX != std::numeric_limits<std::int64_t>::max())
        return;
    for (M2DSliceContour const* c : m_contours)
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            m_minX = std::min(m_minX, p->x);
            m_maxX = std::max(m_maxX, p->x);
            m_minY = std::min(m_minY, p->y);
            m_maxY = std::max(m_maxY, p->y);
        }
    }
}

int M2DSliceRegion::GetPosition(double x, double y) const
{
    _ValidateExtremes();
    // A cheap rejection by bounding box; a region without contours has everything outside.
    if (m_contours.empty() || x < double(m_minX) || x > double(m_maxX) || y < double(m_minY) || y > double(m_maxY))
        return Outside;
    std::uint64_t crossings = 0;
    for (M2DSliceContour const* c : m_contours)
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        // As many edges are read as there are points, without asking IsClosed, so the last point's
        // successor must be valid too.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            M2DSliceContourPoint const* q = p->next;
            double const px = double(p->x), py = double(p->y), qx = double(q->x), qy = double(q->y);
            if (px == x && py == y)
                return OnBoundary;
            if (py == y && qy == y)
            {
                // The product is negative between the two ends and zero at an end, so this covers
                // the whole horizontal edge.
                if ((x - px) * (x - qx) <= 0.0)
                    return OnBoundary;
                continue;
            }
            // An end exactly at height y counts as below it. A path that rises or falls through a
            // vertex is thus counted once, not twice, and the division below never has a zero
            // divisor.
            if ((py > y && qy <= y) || (py <= y && qy > y))
            {
                double const xc = px + (y - py) * (qx - px) / (qy - py);
                if (xc == x)
                    return OnBoundary;
                // Only crossings to the left of the point count. In a square from (0,0) to
                // (10,10), the point (5,5) has the edge at x = 0 on its left and the one at x = 10
                // on its right: one crossing, odd, so Inside.
                if (x > xc)
                    ++crossings;
            }
        }
    }
    return crossings % 2 == 1 ? Inside : Outside;
}

int M2DSliceRegion::GetPosition(M2DSliceRegion const& other) const
{
    return FirstDecidingPosition(*this, [&](auto&& f) { ForEachPoint(other.m_contours, f); });
}

// Only the start points of the vectors are tested.
int M2DSliceRegion::GetPosition(M2DSliceVectorBlock const* block) const
{
    return FirstDecidingPosition(*this, [&](auto&& f) {
        for (M2DSliceVector const& v : *block)
            if (f(double(v.x1), double(v.y1)))
                return;
    });
}

int M2DSliceRegion::GetPosition(M2DSliceContour const* contour) const
{
    std::vector<M2DSliceContour const*> const one{contour};
    return FirstDecidingPosition(*this, [&](auto&& f) { ForEachPoint(one, f); });
}

// The dummy has no contours, so no point is ever inside it; it is reached only through its index.
// A second call makes the newer one the fallback.
void M2DSliceRegions::AddDummyRegion()
{
    m_regions.emplace_back();
    m_dummy = long(m_regions.size()) - 1;
}

long M2DSliceRegions::_Innermost(std::vector<long> const& candidates) const
{
    if (candidates.empty())
        return m_dummy;
    // For regions 0, 1 and 2 nested in that order, the answer moves from 0 to 1 to 2. Regions that
    // do not contain each other leave the earlier one in place.
    long answer = candidates.front();
    for (std::size_t i = 1; i < candidates.size(); ++i)
    {
        // The candidate is inner when its first point off the current answer's boundary lies inside it.
        if (m_regions[std::size_t(answer)].GetPosition(m_regions[std::size_t(candidates[i])]) == M2DSliceRegion::Inside)
            answer = candidates[i];
    }
    return answer;
}

long M2DSliceRegions::GetSuitedRegion(long x, long y) const
{
    std::vector<long> candidates;
    // A point on a boundary still suits the region.
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        if (m_regions[i].GetPosition(double(x), double(y)) != M2DSliceRegion::Outside)
            candidates.push_back(long(i));
    return _Innermost(candidates);
}

long M2DSliceRegions::GetSuitedRegion(M2DSliceVectorBlock const* block) const
{
    std::vector<long> candidates;
    // The check for contours keeps the dummy out: a block without vectors yields OnBoundary for
    // any region, even an empty one.
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        if (!m_regions[i].GetContoursConst().empty() && m_regions[i].GetPosition(block) != M2DSliceRegion::Outside)
            candidates.push_back(long(i));
    return _Innermost(candidates);
}

long M2DSliceRegions::GetSuitedRegion(M2DSliceContour const* contour) const
{
    std::vector<long> candidates;
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        if (!m_regions[i].GetContoursConst().empty() && m_regions[i].GetPosition(contour) != M2DSliceRegion::Outside)
            candidates.push_back(long(i));
    return _Innermost(candidates);
}

// Orders the regions by the grid cell of their lower left corner, first by x, then by y. With step
// 100, minimum x values of 250 and 299 both fall into column 2, and y decides. Indices obtained
// earlier are no longer valid afterwards.
void M2DSliceRegions::Sort(long step)
{
    if (step <= 0)
        step = 1;
    std::vector<std::size_t> order(m_regions.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The old index as last key keeps regions of the same cell in their former order.
    auto key = [&](std::size_t i) {
        M2DSliceRegion const& r = m_regions[i];
        return std::make_tuple(r.GetMinX() / step, r.GetMinY() / step, i);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::vector<M2DSliceRegion> sorted;
    sorted.reserve(m_regions.size());
    long dummy = -1;
    for (std::size_t i : order)
    {
        // The fallback index follows its region to the new place, or becomes -1 when there is no
        // dummy.
        if (long(i) == m_dummy)
            dummy = long(sorted.size());
        sorted.push_back(std::move(m_regions[i]));
    }
    m_regions = std::move(sorted);
    m_dummy = dummy;
}
