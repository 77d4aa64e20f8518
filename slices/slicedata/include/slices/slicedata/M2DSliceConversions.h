#pragma once

#include "slices/slicedata/M2DSlice.h"

#include "slices/boolean/M3dBorder.h"

// Contour layers and slices exchanged with the polygon library's generic integer border. Points keep
// their coordinates, order, data and value; contours their flag bytes, value and data word. Vector type infos
// are not carried: contours read from a border get the layer's default type info.
namespace M2DSliceConversions
{
// Replaces the border's contours by copies of the layer's. Throws std::bad_alloc.
void Convert(M2DSliceContourLayer const& layer, MLongBorder& border);
// Replaces the layer's contours by copies of the border's, made on the layer's pool with its default
// type info. Throws std::bad_alloc.
void Convert(MLongBorder const& border, M2DSliceContourLayer& layer);
// Copies the slice's border contours into the border (through the slice's access hook).
void QuerySlice(M2DSlice const& slice, MLongBorder& border);
// Replaces the slice's border contours by the border's (through its access and change hooks and an update
// guard of the border component).
void SetSlice(M2DSlice& slice, MLongBorder const& border);
// As above; with clearBorder the border's contours are deleted afterwards.
void SetSlice(M2DSlice& slice, MLongBorder& border, bool clearBorder);
} // namespace M2DSliceConversions
