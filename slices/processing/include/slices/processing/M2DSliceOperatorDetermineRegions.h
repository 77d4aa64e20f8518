#pragma once

#include "slices/slicedata/M2DSliceRegions.h"

// Groups the contours of a layer into regions: one per outer contour, with the holes that lie in it, and a
// catch-all region, always last, for the holes that lie in none.
class M2DSliceOperatorDetermineRegions : public M2DSliceRegions
{
public:
    // No regions, default index -1.
    M2DSliceOperatorDetermineRegions() = default;
    // Fills the regions from the layer (replacing earlier ones) and returns true; the catch-all region's
    // index becomes the default index. The layer must outlive the regions (they point at its contours).
    bool DetermineRegions(M2DSliceContourLayer const* layer);
};
