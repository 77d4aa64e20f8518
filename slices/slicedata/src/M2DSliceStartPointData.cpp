/*
 * Provides the helpers behind the choice of contour starting points: a planar distance, a record
 * of points already chosen, and a walker that turns a sense of rotation into successor or
 * predecessor links. The record is keyed by region and height, and one mutex guards both of its
 * maps.
 */
#include "slices/slicedata/M2DSliceStartingPoints.h"

#include <cmath>
#include <cstdlib>

namespace M2DSliceUtilities
{
double PlanarDistance(long x1, long y1, long x2, long y2)
{
    double const dx = std::fabs(double(x2) - double(x1));
    double const dy = std::fabs(double(y2) - double(y1));
    // Factoring out the larger difference avoids squaring large values. For differences 3 and 4, r
    // is 0.75 and the result 4 * 1.25 = 5.
    if (dy < dx)
    {
        double const r = dy / dx;
        return dx * std::sqrt(1.0 + r * r);
    }
    // Reached with dy = 0 only if dx is 0 too; the division below would then be 0 / 0.
    if (dy == 0.0)
        return 0.0;
    double const r = dx / dy;
    return dy * std::sqrt(1.0 + r * r);
}

// Enters region 0 for a height not seen before, so even a query writes to the map. Callers must
// hold m_mutex.
long StartPointDataPerSlice::_RegionOf(long z) { return m_regions.try_emplace(z, 0).first->second; }

bool StartPointDataPerSlice::IsPointValid(MMPoint3dIntegerTypes<long> const& p)
{
    // Works on a copy, so the mutex is not held while the distance provider is called.
    std::vector<MMPoint3dIntegerTypes<long>> recorded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        long const region = _RegionOf(p.z);
        auto const it = m_points.find({region, p.z});
        if (it != m_points.end())
            recorded = it->second;
    }
    if (!m_provider)
        return true;
    for (MMPoint3dIntegerTypes<long> const& q : recorded)
    {
        long const minimal = m_provider->GetDistance(p);
        double const dx = double(p.x) - double(q.x);
        double const dy = double(p.y) - double(q.y);
        double const distance = std::trunc(std::sqrt(dx * dx + dy * dy));
        // A point at exactly the minimal distance is still valid.
        if (distance < double(minimal))
            return false;
    }
    return true;
}

void StartPointDataPerSlice::AddPointToList(MMPoint3dIntegerTypes<long> const& p)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    long const region = _RegionOf(p.z);
    m_points[{region, p.z}].push_back(p);
}

void StartPointDataPerSlice::SetCurrentRegionForZ(long z, long region)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regions[z] = region;
}

std::vector<MMPoint3dIntegerTypes<long>> StartPointDataPerSlice::GetPointsForZ(long z)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    long const region = _RegionOf(z);
    auto const it = m_points.find({region, z});
    return it != m_points.end() ? it->second : std::vector<MMPoint3dIntegerTypes<long>>();
}

namespace
{
M2DSliceContourPoint const* Successor(M2DSliceContourPoint const* p) { return p->next; }
M2DSliceContourPoint const* Predecessor(M2DSliceContourPoint const* p) { return p->prev; }
} // namespace

NextPointFunctorClock::NextPointFunctorClock(bool clockwise) : m_clockwise(clockwise), m_next(&Successor)
{
    _UpdateCallback(true);
}

void NextPointFunctorClock::OnNewContour(M2DSliceContour const* contour)
{
    if (contour != nullptr)
        _UpdateCallback(contour->IsOuter());
}

// Outer contours follow successors when clockwise is wanted, inner ones when it is not. The
// constructor assumes an outer contour until OnNewContour is called.
void NextPointFunctorClock::_UpdateCallback(bool outer) { m_next = m_clockwise == outer ? &Successor : &Predecessor; }

M2DSliceContourPoint const* NextPointFunctorClock::CorrectStartPointOpenContour(M2DSliceContourPoint const* p,
                                                                                bool outer) const
{
    // Steps back one point in just the cases where _UpdateCallback picks predecessors.
    return (p != nullptr && outer != m_clockwise) ? p->prev : p;
}
} // namespace M2DSliceUtilities
