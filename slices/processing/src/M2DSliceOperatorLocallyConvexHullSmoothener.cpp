#include "slices/processing/M2DSliceOperatorLocallyConvexHullSmoothener.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace
{
// True when q lies strictly to the right of the directed chord from p to c (the material side). Exact in
// 128-bit integers, so no product of far-apart coordinates can wrap.
bool StrictlyRightOf(M2DSliceContourPoint const* p, M2DSliceContourPoint const* c, M2DSliceContourPoint const* q)
{
    __int128 const cross = __int128(q->y - p->y) * __int128(c->x - p->x) - __int128(q->x - p->x) * __int128(c->y - p->y);
    return cross < 0;
}

double Distance(M2DSliceContourPoint const* a, M2DSliceContourPoint const* b)
{
    double const dx = double(b->x - a->x), dy = double(b->y - a->y);
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

M2DSliceOperatorLocallyConvexHullSmoothener::Parameters::Parameters()
    : distance(std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()))
{
}

void M2DSliceOperatorLocallyConvexHullSmoothener::Operate()
{
    if (layer == nullptr || parameters.distance < 1)
        return;
    for (M2DSliceContour* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        _ProcessContour(c);
}

void M2DSliceOperatorLocallyConvexHullSmoothener::_FindTarget(LocalState& state) const
{
    M2DSliceContourPoint const* p = state.point;
    double const limit = double(parameters.distance);
    for (M2DSliceContourPoint* c = p->next->next; c != p->prev && c != p; c = c->next)
    {
        if (Distance(p, c) > limit)
            return;
        bool bridges = true;
        for (M2DSliceContourPoint const* q = p->next; q != c; q = q->next)
            if (!StrictlyRightOf(p, c, q))
            {
                bridges = false;
                break;
            }
        if (bridges)
            state.target = c;
    }
}

void M2DSliceOperatorLocallyConvexHullSmoothener::_RemoveIntermediatePoints(LocalState& state) const
{
    M2DSliceContourPoint* q = state.point->next;
    while (q != state.target)
    {
        M2DSliceContourPoint* next = q->next;
        if (q == state.start)
            state.start = next;
        state.contour->RemovePoint(q);
        q = next;
    }
}

void M2DSliceOperatorLocallyConvexHullSmoothener::_ProcessContour(M2DSliceContour* contour)
{
    if (contour == nullptr || !contour->IsClosed() || contour->GetNumPoints() < 4)
        return;
    std::uint64_t const n = contour->GetNumPoints();
    LocalState state;
    state.contour = contour;
    state.start = contour->GetFirstPoint();
    state.point = state.start;
    for (std::uint64_t counter = 0; counter < n;)
    {
        state.target = nullptr;
        _FindTarget(state);
        if (state.target != nullptr)
            _RemoveIntermediatePoints(state);
        state.point = state.point->next;
        ++counter;
        if (state.point == state.start)
            break;
    }
}
