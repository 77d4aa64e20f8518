#pragma once

#include "slices/centerline/ChainFilterBase.h"

#include "math/mathcore/MMLine.h"

namespace CenterLine2D
{
// Lengthens the free branches straight out to the contour: from every free end a ray in the branch's last
// direction; where it meets a contour segment no farther than maxProlongation, a new free end of
// clearance 0 is joined to the old one (site kinds 3 out, 4 back).
class ProlongationFilter : public FilterBase
{
public:
    // Until SetParams nothing is prolonged (maxProlongation 0).
    explicit ProlongationFilter(CenterLineInfo* info) : FilterBase(info) {}
    // maxProlongation in input units.
    void SetParams(unsigned long maxProlongation);
    bool Filter() override;

    class ProlongationFilterImpl;

private:
    unsigned long maxProlongation = 0;
};

class ProlongationFilter::ProlongationFilterImpl : public ChainFilterBase
{
public:
    // Sized to the graph's current vertex count.
    explicit ProlongationFilterImpl(CenterLineInfo* info);
    bool AcceptsChainStart(Edge edge) override;
    bool FilterChain(ChainEdgeList const& chain) override;
    // Distance from the ray's first point to the nearest contour point ahead of it on the ray (the largest
    // double when none); hitPoint and hit get the start of the segment met and the meeting point.
    double GetIntersection(CenterLineBorderPoint*& hitPoint, MMPoint2d<double>& hit, MMLine2D const& ray) const;

    unsigned long maxProlongation = 0;

private:
    std::vector<bool> startUsed; // by NodeInfo id: a prolongation was tried from this vertex
};
} // namespace CenterLine2D
