#pragma once
// Contour layers into the polygon library's integer border and back (points with their data pointers,
// closed and outer flags).

#include "slices/boolean/M3dBorder.h"
#include "slices/slicedata/M2DSliceLayers.h"

namespace SliceProcessingDetail
{
// Appends a copy of every contour of the layer to the border.
void LayerToBorder(M2DSliceContourLayer const& layer, MLongBorder& border);
// Empties the layer, then appends one contour of the layer per contour of the border.
void BorderToLayer(MLongBorder const& border, M2DSliceContourLayer& layer);
} // namespace SliceProcessingDetail
