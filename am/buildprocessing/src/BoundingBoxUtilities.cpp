/*
 * Computes the rectangle around a set of slice stacks, grows it by a margin and finds a point
 * halfway along one of its edges.
 */
#include "am/buildprocessing/BoundingBoxUtilities.h"

#include "slices/slicedata/M2DSliceStack.h"

namespace M2DSiceUtilities::BoundingBox
{

// Null stacks are skipped; without a usable stack the result is a default-constructed area.
M2DSliceXYArea GetCombinedBoundingRectangle(std::vector<boost::shared_ptr<M2DSliceStack>> const& stacks)
{
    M2DSliceXYArea combined;
    for (auto const& stack : stacks)
        if (stack)
            combined.Add(stack->GetXYArea());
    return combined;
}

void GetMiddleOfTheLongestSidePoint(long& x, long& y, M2DSliceXYArea const& area, bool opposite)
{
    if (area.maxX < area.maxY)
    {
        y = (area.minY + area.maxY) / 2;
        x = opposite ? area.maxX : area.minX;
    }
    else
    {
        x = (area.minX + area.maxX) / 2;
        y = opposite ? area.maxY : area.minY;
    }
}

// Zero and negative distances change nothing, so the area never shrinks here. A side from 0 to 100
// extended by 10 runs from -10 to 110.
void Extend(M2DSliceXYArea& area, long distance)
{
    if (distance <= 0)
        return;
    area.minX -= distance;
    area.minY -= distance;
    area.maxX += distance;
    area.maxY += distance;
}

} // namespace M2DSiceUtilities::BoundingBox
