#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

enum PrimitiveType : std::uint32_t { Points = 1, Lines = 2, Triangles = 3 };
enum Culling : std::uint32_t { CullNone = 0, CullFront = 1, CullBack = 2 };
enum FillMode : std::uint32_t { Wireframe = 0, Solid = 1 };
enum ComparisonFunction : std::uint32_t
{
    Always = 0, Less = 1, LessEqual = 2, Equal = 3, NotEqual = 4, GreaterEqual = 5, Greater = 6, Never = 7
};
enum StencilOperation : std::uint32_t
{
    Keep = 0, IncrementWrap = 1, DecrementWrap = 2, Zero = 3, Replace = 4, IncrementSaturate = 5,
    DecrementSaturate = 6, Invert = 7
};
enum BlendMode : std::uint32_t { Premultiplied = 0, Opaque = 1, Maximum = 2, AlphaOver = 3 };

/// The fixed-function state of a draw. Values outside their sets are read by the device as triangles,
/// back-face culling (above 2), solid, less-or-equal, keep and opaque.
struct DynamicState
{
    std::uint32_t primitiveType = Triangles;
    std::uint32_t culling = CullNone;
    std::uint32_t fillMode = Solid;
    float polygonOffsetUnits = 0;
    float polygonOffsetFactor = 0;
    std::uint32_t frontStencilFunction = Always;
    std::uint32_t backStencilFunction = Always;
    std::uint8_t stencilReadMask = 0xFF;
    std::uint32_t depthFunction = LessEqual;
    bool depthWriting = true;
    std::uint32_t frontStencilFailOperation = Keep;
    std::uint32_t frontStencilDepthFailOperation = Keep;
    std::uint32_t frontStencilPassOperation = Keep;
    std::uint32_t backStencilFailOperation = Keep;
    std::uint32_t backStencilDepthFailOperation = Keep;
    std::uint32_t backStencilPassOperation = Keep;
    std::uint8_t stencilWriteMask = 0xFF; ///< carried along; the OpenGL 2 device does not apply it
    std::uint32_t colorBlending = Opaque;
    std::uint32_t alphaBlending = Opaque;

    /// Every member; the offsets as floats (0 equals -0, a NaN never matches).
    friend bool operator==(DynamicState const&, DynamicState const&) = default;
};

} // namespace TrevSDK::Rendering
