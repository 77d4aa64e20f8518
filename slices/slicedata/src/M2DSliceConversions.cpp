#include "slices/slicedata/M2DSliceConversions.h"

#include <cstdint>

namespace M2DSliceConversions
{
namespace
{
// Both contour kinds are the mesh core's contour template over other point types: the points (x, y, data
// and value of each), the flag bytes, the value and the data word are copied one by one.
template <class To, class From> void CopyContour(To& to, From const& from)
{
    auto const* p = from.GetFirstPoint();
    for (std::uint64_t i = 0; i < from.GetNumPoints(); ++i, p = p->next)
        to.AppendPoint(p->x, p->y, p->data, p->value);
    to.CopyFlagsFrom(from);
    to.SetData(from.GetData());
}
} // namespace

void Convert(M2DSliceContourLayer const& layer, MLongBorder& border)
{
    border.Clear();
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        CopyContour(*border.AddNewContour(), *c);
}

void Convert(MLongBorder const& border, M2DSliceContourLayer& layer)
{
    layer.Clear();
    for (MLongBorderContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContour* target = layer.CreateNewContour();
        layer.AppendContour(target);
        CopyContour(*target, *c);
    }
}

void QuerySlice(M2DSlice const& slice, MLongBorder& border)
{
    Convert(slice.GetBorder(), border);
}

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
