/*
 * Each direction walks the source's linked contours and rebuilds them point by point in the same
 * order; a contour's type info is not carried over.
 */
#include "SliceBorderConversion.h"

void SliceProcessingDetail::LayerToBorder(M2DSliceContourLayer const& layer, MLongBorder& border)
{
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MLongBorderContour* to = border.AddContour();
        to->SetClosed(c->IsClosed());
        to->SetOuter(c->IsOuter());
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        // The count ends the walk, not a null next pointer, so it must match the linked points.
        // Coordinates must fit in long, which has 32 bits on Windows.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            to->AppendPoint(long(p->x), long(p->y), p->data);
    }
}

void SliceProcessingDetail::BorderToLayer(MLongBorder const& border, M2DSliceContourLayer& layer)
{
    layer.Clear();
    for (MLongBorderContour const* c = border.GetFirst(); c != nullptr; c = MLongBorder::Next(c))
    {
        M2DSliceContour* to = layer.AddNewContour();
        to->SetClosed(c->closed != 0);
        to->SetOuter(c->outer != 0);
        MLongBorderPoint const* p = c->first;
        for (std::uint64_t i = 0; i < c->count; ++i, p = p->next)
            to->AppendPoint(p->x, p->y, p->data);
    }
}
