#pragma once

#include "slices/centerline/FilterBase.h"

#include <memory>

namespace CenterLine2D
{
// Removes free branches the border does not support: walking from the free end, every edge whose length
// exceeds maxRatio times its support (its projections onto the segment sites on both sides) goes, up to
// the first edge supported well enough.
class SupportFilter : public FilterBase
{
public:
    // Until SetParams every supported edge is supported well enough (an infinite ratio).
    explicit SupportFilter(CenterLineInfo* info);
    ~SupportFilter() override;
    void SetParams(double maxRatio);
    bool Filter() override;

    class SupportFilterImpl;

private:
    std::unique_ptr<SupportFilterImpl> impl;
};
} // namespace CenterLine2D
