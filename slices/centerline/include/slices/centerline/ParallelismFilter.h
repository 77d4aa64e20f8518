#pragma once

#include "slices/centerline/FilterBase.h"

#include <memory>

namespace CenterLine2D
{
// Keeps the centre line where it runs between nearly parallel border stretches: from every free end it
// cuts edges off while the border on the two sides of a window of at least minLength border length is
// not mostly parallel; a branch that cannot fill one window goes whole.
class ParallelismFilter : public FilterBase
{
public:
    // Defaults until SetParams: minimum length 2000 input units, largest angle 30 degrees.
    explicit ParallelismFilter(CenterLineInfo* info);
    ~ParallelismFilter() override;
    // minLength in input units, maxAngle in degrees (the cosine is kept).
    void SetParams(unsigned long minLength, double maxAngle);
    bool Filter() override;

    class ParallelismFilterImpl;

private:
    std::unique_ptr<ParallelismFilterImpl> impl;
};
} // namespace CenterLine2D
