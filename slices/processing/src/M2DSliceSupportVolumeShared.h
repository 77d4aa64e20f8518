#pragma once
// Private helpers of the support-volume operator's translation units: the offset records it uses and the
// grow, shrink and copy steps written the way its algorithm reads.

#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

namespace SupportVolumeDetail
{
// Rounded corners, rounding length 100.
M2DSliceUtilities::M2dOffsetParameters Rounded();
// Rounded corners, rounding length 0.001 mm.
M2DSliceUtilities::M2dOffsetParameters RoundedFine();
// Sharp corners.
M2DSliceUtilities::M2dOffsetParameters Sharp();

// out = in grown outward by d (out may be in).
void Grow(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, std::int64_t d,
          M2DSliceUtilities::M2dOffsetParameters const& p);
// out = in shrunk inward by d (out may be in).
void Shrink(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, std::int64_t d,
            M2DSliceUtilities::M2dOffsetParameters const& p);
// to = a copy of from's contours (nothing happens when they are the same layer).
void CopyLayer(M2DSliceContourLayer const& from, M2DSliceContourLayer& to);
} // namespace SupportVolumeDetail
