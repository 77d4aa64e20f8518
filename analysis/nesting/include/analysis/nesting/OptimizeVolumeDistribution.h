#pragma once

#include "analysis/nesting/InputPartBase.h"

#include "math/mathcore/MMTransformMatrix.h"

namespace UserOperatorUtils
{
/// The rotation about the centre of the part's box that turns up the build direction, within `angle`
/// degrees of +z, whose largest cross-section region is smallest (the first such among the sampled
/// directions). The identity when no sampled direction lies within the angle or the part has no triangles.
MMTransformMatrix OptimizeVolumeDistribution(InputPartBase const& part, double angle);
} // namespace UserOperatorUtils
