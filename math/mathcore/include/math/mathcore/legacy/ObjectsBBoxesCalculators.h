#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"

#include <cstdint>

namespace ObjectsBBoxesCalculators
{
// The box (x min, x max, y min, y max, z min, z max) that encloses the ball of radius r1 about p1 and
// the ball of radius r2 about p2, each bound truncated toward zero to an integer.
M3DBoundingBox<std::int64_t> GetGradientGraphEgdeBBox(MMPoint3d<double> const& p1,
                                                      MMPoint3d<double> const& p2, double r1, double r2);
} // namespace ObjectsBBoxesCalculators
