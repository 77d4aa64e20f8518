/*
 * Copies contours point by point between slice layers and the centre-line border, appending to
 * whatever the target holds. Towards the border each point also carries its value; on the way back
 * only the coordinates are taken over.
 */
#include "SliceBorderBridge.h"

namespace M2DSliceUtilities
{
void CopyToCenterLineBorder(M2DSliceContourLayer const& layer, CenterLineBorder& border,
                            std::vector<M2DSliceContour*>& sources)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        CenterLineBorderContour* copy = border.AddNewContour();
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        // The point count ends the loop, as the last point of a closed contour links back to the
        // first.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            copy->AppendPoint(p->x, p->y, nullptr, p->value);
        copy->SetClosed(c->IsClosed());
        copy->SetOuter(c->IsOuter());
        // Pointers into the layer, valid only as long as its contours live.
        sources.push_back(c);
    }
}

void AppendToSliceLayer(CenterLineBorder const& border, M2DSliceContourLayer& layer)
{
    for (CenterLineBorderContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContour* copy = layer.AddNewContour();
        CenterLineBorderPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            copy->AppendPoint(p->x, p->y);
        copy->SetClosed(c->IsClosed());
        copy->SetOuter(c->IsOuter());
    }
}
} // namespace M2DSliceUtilities
