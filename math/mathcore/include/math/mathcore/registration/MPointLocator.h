#pragma once

#include "math/mathcore/MClosestPointInfo.h"

// A locator answering closest-point queries over a fixed point set. The record's query (input) point is
// read; its output point, output index and distance are written when a point is found.
class MPointLocator
{
public:
    virtual ~MPointLocator() = default;
    // The closest point of the set; false when the set is empty.
    virtual bool FindClosestPoint(MClosestPointInfo& info) const = 0;
    // The closest point strictly within the radius held in the record's distance; false when none is.
    virtual bool FindClosestPointWithinRadius(MClosestPointInfo& info) const = 0;
};
