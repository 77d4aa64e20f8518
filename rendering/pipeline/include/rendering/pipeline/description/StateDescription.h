#pragma once

#include "rendering/utilities/DynamicState.h"

#include <optional>

namespace TrevSDK::Rendering::Pipeline
{

/// The fixed-function state one description level may set; every member is absent until set.
struct StateDescription
{
    std::optional<BlendMode> colorBlending;
    std::optional<BlendMode> alphaBlending;
    std::optional<Culling> culling;
    std::optional<ComparisonFunction> depthPassFunction;
    std::optional<bool> depthWriting;
    std::optional<FillMode> fillMode;
};

} // namespace TrevSDK::Rendering::Pipeline
