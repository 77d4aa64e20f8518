#include "slices/slicedata/M2DSliceConversions.h"

#include <cstdint>

namespace M2DSliceConversions
{
// The border contour has one 64-bit value where a slice contour has its pointer-sized data word; the data
// word travels in it. The flag bytes after closed and outer are the mark and the status byte of a slice
// contour and the group and turning bytes of a border contour.

void Convert(M2DSliceContourLayer const& layer, MLongBorder& border)
{
    border.Clear();
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        MLongBorderContour* target = border.AddContour();
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            target->AppendPoint(long(p->x), long(p->y), p->data)->aux = p->value;
        target->SetClosed(c->IsClosed());
        target->SetOuter(c->IsOuter());
        target->group = c->GetMark() ? 1 : 0;
        target->turn = c->GetStatusByte();
        target->value = std::int64_t(reinterpret_cast<std::intptr_t>(c->GetData()));
    }
}

void Convert(MLongBorder const& border, M2DSliceContourLayer& layer)
{
    layer.Clear();
    for (MLongBorderContour const* c = border.GetFirst(); c != nullptr; c = MLongBorder::Next(c))
    {
        M2DSliceContour* target = layer.CreateNewContour();
        layer.AppendContour(target);
        MLongBorderPoint const* p = c->GetFirst();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            target->AppendPoint(p->x, p->y, p->data, p->aux);
        target->SetClosed(c->IsClosed());
        target->SetOuter(c->IsOuter());
        target->SetMark(c->group != 0);
        target->SetStatusByte(c->turn);
        target->SetData(reinterpret_cast<void*>(std::intptr_t(c->value)));
    }
}

void QuerySlice(M2DSlice const& slice, MLongBorder& border) { Convert(slice.GetBorder(), border); }

void SetSlice(M2DSlice& slice, MLongBorder const& border)
{
    M2DSliceComponentContoursUpdate guard = slice.GetBorderUpdate();
    Convert(border, *guard);
}

void SetSlice(M2DSlice& slice, MLongBorder& border, bool clearBorder)
{
    SetSlice(slice, static_cast<MLongBorder const&>(border));
    if (clearBorder)
        border.Clear();
}
} // namespace M2DSliceConversions
