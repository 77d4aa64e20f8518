#include "slices/processing/M2DSliceOperatorIslandEvaluate.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t RoundHalfAway(double v)
{
    return static_cast<std::int64_t>(std::round(v));
}
} // namespace

M2DSliceOperatorIslandEvaluate::IsLand& M2DSliceOperatorIslandEvaluate::IsLand::operator=(IsLand const& other)
{
    if (this == &other)
        return *this;
    cornerAngle = other.cornerAngle;
    closestPoints = other.closestPoints;
    contour = other.contour;
    farPoint = other.farPoint;
    farPoint.next = farPoint.prev = nullptr;
    word1 = other.word1;
    word2 = other.word2;
    status = other.status;
    return *this;
}

void M2DSliceOperatorIslandEvaluate::SetBorderOriginal(M2DSliceContourLayer const& border)
{
    m_base.Clear();
    m_base.Add(border);
}

bool M2DSliceOperatorIslandEvaluate::Operate()
{
    if (m_offset == nullptr)
        return false;
    _DoReverseOffset();
    _MakeIslands();
    _AnalyseIslands();
    return true;
}

void M2DSliceOperatorIslandEvaluate::_DoReverseOffset()
{
    std::int64_t const d = m_offsetDistance;
    double const alpha = m_angle * kPi / 180.0;
    m_reverseDistance = d + 50;
    m_cornerLimit = kMax;
    if (alpha != 0.0)
    {
        // A half-angle whose sine is not positive (or so small that the limit leaves the 64-bit range)
        // bounds no corner.
        double const s = std::sin(alpha / 2.0);
        double const limit = s > 0.0 ? double(d) * 0.99 / s : HUGE_VAL;
        m_cornerLimit = std::fabs(limit) < 9.2e18 ? static_cast<std::int64_t>(limit) : kMax;
        __int128 const spread = __int128(m_cornerLimit) - d;
        __int128 const candidate = __int128(d) + (spread < 0 ? -spread : spread) / 2 + 10;
        if (candidate < m_reverseDistance)
            m_reverseDistance = static_cast<std::int64_t>(candidate);
    }
    M2DSliceUtilities::M2dOffsetParameters parameters = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    parameters.rounded = true;
    // The chord length of the arcs; a tiny distance still gets chords of one unit.
    parameters.roundingLength = std::max<std::int64_t>(1, static_cast<std::int64_t>(double(d) * 0.03));
    parameters.thickness.value =
        RoundHalfAway(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.01);
    M2DSliceUtilities::Offset2D(*m_offset, m_reverseOffset, long(-m_reverseDistance), &parameters);
}

void M2DSliceOperatorIslandEvaluate::_MakeIslands()
{
    _MarkPointsBorder(m_reverseOffset);
    M2DSliceContourLayer difference;
    M2DSliceUtilities::BooleanSubtract(m_base, m_reverseOffset, difference);
    for (M2DSliceContour const* c = difference.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (!c->IsOuter())
            continue;
        IsLand& island = m_islands.emplace_back();
        island.contour = *c;
    }
}

void M2DSliceOperatorIslandEvaluate::_AnalyseIslands()
{
    for (IsLand& island : m_islands)
        if (island.status == NotAnalysed)
            _AnalyseIsland(island);
}

void M2DSliceOperatorIslandEvaluate::_AnalyseIsland(IsLand& island) const
{
    island.closestPoints.clear();
    int far = 0;
    double const d = double(m_offsetDistance);
    double const nearLimit = 1.05 * double(m_reverseDistance);
    M2DSliceContourPoint const* p = island.contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < island.contour.GetNumPoints(); ++i, p = p->next)
    {
        ClosestPoint closest;
        if (!_FindClosestPointOnOffset(p, closest))
            continue;
        if (closest.distance > nearLimit)
        {
            island.cornerAngle = 2.0 * std::asin(d / closest.distance) * 180.0 / kPi;
            island.farPoint = *p;
            island.farPoint.next = island.farPoint.prev = nullptr;
            ++far;
        }
        else
            island.closestPoints.insert(closest);
    }
    if (far == 1 && island.closestPoints.size() == 1)
    {
        M2DSliceContourPoint const* q = island.closestPoints.begin()->point;
        double const tip = std::hypot(double(island.farPoint.x - q->x), double(island.farPoint.y - q->y));
        island.status = double(m_cornerLimit) > tip ? CornerWithinLimit : CornerBeyondLimit;
    }
    else
        island.status = Other;
}

bool M2DSliceOperatorIslandEvaluate::_FindClosestPointOnOffset(M2DSliceContourPoint const* point,
                                                               ClosestPoint& closest) const
{
    if (m_offset == nullptr)
        return false;
    bool found = false;
    double best = 0.0;
    for (M2DSliceContour const* c = m_offset->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* q = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
        {
            double const dx = double(q->x - point->x);
            double const dy = double(q->y - point->y);
            double const squared = dx * dx + dy * dy;
            if (!found || squared < best)
            {
                found = true;
                best = squared;
                closest.contour = c;
                closest.point = q;
            }
        }
    }
    if (found)
        closest.distance = std::sqrt(best);
    return found;
}

void M2DSliceOperatorIslandEvaluate::_MarkPointsBorder(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->data = &layer;
    }
}
