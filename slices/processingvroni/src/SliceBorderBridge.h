#pragma once
// Moves contours between slice layers and the centre-line operator's border type.

#include "slices/centerline/CenterLineGraph.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <vector>

namespace M2DSliceUtilities
{
// Appends a copy of every contour of the layer (points, closed and outer flags) to border, and the layer's
// contour behind each copy to sources.
void CopyToCenterLineBorder(M2DSliceContourLayer const& layer, CenterLineBorder& border,
                            std::vector<M2DSliceContour*>& sources);
// Appends a copy of every contour of the border (points, closed and outer flags) to the layer.
void AppendToSliceLayer(CenterLineBorder const& border, M2DSliceContourLayer& layer);
} // namespace M2DSliceUtilities
