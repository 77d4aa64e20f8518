#pragma once

#include "rendering/utilities/DynamicState.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

// How every device reads a DynamicState: out-of-set values fall back, and tests run only where a
// depth-stencil target is bound.

std::uint32_t EffectivePrimitiveType(std::uint32_t value);
std::uint32_t EffectiveCulling(std::uint32_t value);
std::uint32_t EffectiveFillMode(std::uint32_t value);
std::uint32_t EffectiveComparison(std::uint32_t value);
std::uint32_t EffectiveStencilOperation(std::uint32_t value);
std::uint32_t EffectiveBlendMode(std::uint32_t value);

bool IsBlendingOn(DynamicState const& state);
/// On only with a depth-stencil target and a depth function other than Always.
bool IsDepthTestOn(DynamicState const& state, bool depthTargetBound);
/// Depth is written only where the depth test runs.
bool IsDepthWriteOn(DynamicState const& state, bool depthTargetBound);
bool IsStencilTestOn(DynamicState const& state, bool depthTargetBound);
bool IsPolygonOffsetOn(DynamicState const& state);

} // namespace TrevSDK::Rendering
