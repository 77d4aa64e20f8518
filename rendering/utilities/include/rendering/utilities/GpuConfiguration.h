#pragma once

#include "rendering/utilities/Id.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// The API-neutral render state of a draw. Comparisons: 0 always, 1 less, 2 less-or-equal, 3 equal,
/// 4 not-equal, 5 greater-or-equal, 6 greater, 7 never. Stencil operations: 0 keep, 1 increment with
/// wrap, 2 decrement with wrap, 3 zero, 4 replace, 5 increment with clamp, 6 decrement with clamp,
/// 7 invert. Blend modes: 0 premultiplied alpha, 1 none, 2 maximum, 3 alpha.
struct GpuConfiguration
{
    ShaderResourceId shader;
    std::uint32_t primitiveType = 0;   ///< 1 points, 2 lines, other triangles
    std::uint32_t cullMode = 0;        ///< 0 none, 1 front faces, 2 back faces
    std::uint32_t fillMode = 1;        ///< 0 wireframe, other solid
    float depthBias = 0;
    float slopeScaledDepthBias = 0;
    std::uint32_t frontStencilComparison = 0;
    std::uint32_t backStencilComparison = 0;
    std::uint8_t stencilReadMask = 0xFF;
    std::uint32_t depthComparison = 2; ///< 0: no depth test
    bool depthWrite = true;
    std::uint32_t frontStencilFailOperation = 0;
    std::uint32_t frontStencilDepthFailOperation = 0;
    std::uint32_t frontStencilPassOperation = 0;
    std::uint32_t backStencilFailOperation = 0;
    std::uint32_t backStencilDepthFailOperation = 0;
    std::uint32_t backStencilPassOperation = 0;
    std::uint32_t colorBlendMode = 1;
    std::uint32_t alphaBlendMode = 1;
    bool depthStencilEnabled = true; ///< false switches off depth test, depth write and stencil
};

} // namespace TrevSDK::Rendering
