#pragma once

#include "slices/centerline/ChainFilterBase.h"

namespace CenterLine2D
{
// Removes the border connections: branches from vertices of clearance exactly 0 into the centre line that
// are shorter than maxLength along the branch, the shorter ones first where several meet. Optionally keeps
// one vertex (the first of largest clearance) for every outer contour whose centre line would vanish.
class BorderConnectionFilter : public FilterBase
{
public:
    explicit BorderConnectionFilter(CenterLineInfo* info) : FilterBase(info) {}
    // maxLength in input units.
    void SetParams(unsigned long maxLength, bool keepContourCentres);
    bool Filter() override;

private:
    unsigned long maxLength = 0;      // branches shorter than this go
    bool keepContourCentres = false;  // keep one vertex per vanished outer contour
};
} // namespace CenterLine2D
