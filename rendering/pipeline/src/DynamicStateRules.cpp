#include "rendering/pipeline/DynamicStateRules.h"

namespace TrevSDK::Rendering
{

std::uint32_t EffectivePrimitiveType(std::uint32_t v) { return v == Points || v == Lines ? v : Triangles; }
std::uint32_t EffectiveCulling(std::uint32_t v) { return v > CullBack ? CullBack : v; }
std::uint32_t EffectiveFillMode(std::uint32_t v) { return v == Wireframe ? Wireframe : Solid; }
std::uint32_t EffectiveComparison(std::uint32_t v) { return v <= Never ? v : LessEqual; }
std::uint32_t EffectiveStencilOperation(std::uint32_t v) { return v <= Invert ? v : Keep; }
std::uint32_t EffectiveBlendMode(std::uint32_t v) { return v <= AlphaOver ? v : Opaque; }

bool IsBlendingOn(DynamicState const& s)
{
    return EffectiveBlendMode(s.colorBlending) != Opaque || EffectiveBlendMode(s.alphaBlending) != Opaque;
}

bool IsDepthTestOn(DynamicState const& s, bool depthTargetBound)
{
    return depthTargetBound && EffectiveComparison(s.depthFunction) != Always;
}

bool IsDepthWriteOn(DynamicState const& s, bool depthTargetBound)
{
    return IsDepthTestOn(s, depthTargetBound) && s.depthWriting;
}

bool IsStencilTestOn(DynamicState const& s, bool depthTargetBound)
{
    return depthTargetBound &&
           (EffectiveComparison(s.frontStencilFunction) != Always || EffectiveComparison(s.backStencilFunction) != Always);
}

bool IsPolygonOffsetOn(DynamicState const& s) { return s.polygonOffsetUnits != 0.0f || s.polygonOffsetFactor != 0.0f; }

} // namespace TrevSDK::Rendering
