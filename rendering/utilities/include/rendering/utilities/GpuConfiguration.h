#pragma once

#include "rendering/utilities/DynamicState.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/VertexDescription.h"

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering
{

/// What makes one device configuration: the vertex layout, the program, the fixed-function state and,
/// per program output, whether an image is bound and of which format. The device applies depth and
/// stencil tests only when a depth-stencil target is bound.
struct GpuConfiguration
{
    VertexDescription vertexDescription;                  ///< layout of the drawn vertices
    ShaderResourceId shader;                              ///< the compiled program
    DynamicState dynamicState;                            ///< fixed-function state
    std::array<bool, 4> colorTargetBound{};               ///< per program output: an image is bound
    std::array<std::uint32_t, 4> colorTargetFormat{2, 2, 2, 2}; ///< per output: the bound image's format
    bool depthTargetBound = false;                        ///< a depth-stencil image is bound
    std::uint32_t depthTargetFormat = 0;                  ///< its pixel format (kept even when none is bound)

    /// Targets and formats first, then layout, program, state (its own equality) and the depth target.
    friend bool operator==(GpuConfiguration const& a, GpuConfiguration const& b)
    {
        return a.colorTargetBound == b.colorTargetBound && a.colorTargetFormat == b.colorTargetFormat &&
               a.vertexDescription == b.vertexDescription && a.shader == b.shader && a.dynamicState == b.dynamicState &&
               a.depthTargetBound == b.depthTargetBound && a.depthTargetFormat == b.depthTargetFormat;
    }
    friend bool operator!=(GpuConfiguration const& a, GpuConfiguration const& b) { return !(a == b); }
};

} // namespace TrevSDK::Rendering
