/*
 * Builds one region per outer contour, adds a dummy region and gives each other contour to the
 * region that suits it, or to the dummy if the search finds none.
 */
#include "slices/processing/M2DSliceOperatorDetermineRegions.h"

bool M2DSliceOperatorDetermineRegions::DetermineRegions(M2DSliceContourLayer const* layer)
{
    M2DSliceRegions found;
    if (layer != nullptr)
        for (M2DSliceContour const* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->IsOuter())
                found.GetRegions().emplace_back(c);
    M2DSliceRegions result = found;
    result.AddDummyRegion();
    long const catchAll = result.GetDummyRegionIndex();
    if (layer != nullptr)
        for (M2DSliceContour const* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (!c->IsOuter())
            {
                // The search runs on found, which holds just the outer contours, so holes already
                // added to result cannot influence it.
                long index = found.GetSuitedRegion(c);
                if (index < 0)
                    index = catchAll;
                result.GetRegions()[static_cast<std::size_t>(index)].AddContour(c);
            }
    static_cast<M2DSliceRegions&>(*this) = result;
    return true;
}
