#pragma once

#include "slices/centerline/FilterBase.h"

#include "math/mathcore/MMPoint2d.h"

#include <memory>

namespace CenterLine2D
{
// Trims free branches that run into shallow corners: from the free end up to the first vertex whose two
// foot directions open wider than the limit angle, or up to where the chord between the feet crosses the
// branch.
class PeaksFilter : public FilterBase
{
public:
    // Default until SetParams: 30 degrees.
    explicit PeaksFilter(CenterLineInfo* info);
    ~PeaksFilter() override;
    // angle in degrees (its cosine is kept).
    void SetParams(double angle);
    bool Filter() override;

    class PeaksFilterImpl;

private:
    std::unique_ptr<PeaksFilterImpl> impl;
};

// Whether the segments a1-a2 and b1-b2 meet (collinear segments touching end to end do not), with the
// tolerance on the box and orientation tests.
bool IntersectingSegments(MMPoint2d<double> const& a1, MMPoint2d<double> const& a2, MMPoint2d<double> const& b1,
                          MMPoint2d<double> const& b2, double tolerance);
// The meeting point of the segments a1-a2 and b1-b2 (a shared end point first); false when they do not meet.
bool GetSegmentIntersection(MMPoint2d<double>& result, MMPoint2d<double> const& a1, MMPoint2d<double> const& a2,
                            MMPoint2d<double> const& b1, MMPoint2d<double> const& b2);
} // namespace CenterLine2D
