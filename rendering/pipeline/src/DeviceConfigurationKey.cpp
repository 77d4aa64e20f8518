#include "DeviceConfigurationKey.h"

namespace TrevSDK::Rendering
{

GpuConfiguration ToDeviceConfiguration(DeviceConfigurationKey const& key)
{
    DynamicState const& s = key.dynamicState;
    GpuConfiguration c;
    c.shader = key.shader;
    c.primitiveType = s.primitiveType;
    c.cullMode = s.culling;
    c.fillMode = s.fillMode;
    c.depthBias = s.polygonOffsetUnits;
    c.slopeScaledDepthBias = s.polygonOffsetFactor;
    c.frontStencilComparison = s.frontStencilFunction;
    c.backStencilComparison = s.backStencilFunction;
    c.stencilReadMask = s.stencilReadMask;
    c.depthComparison = s.depthFunction;
    c.depthWrite = s.depthWriting;
    c.frontStencilFailOperation = s.frontStencilFailOperation;
    c.frontStencilDepthFailOperation = s.frontStencilDepthFailOperation;
    c.frontStencilPassOperation = s.frontStencilPassOperation;
    c.backStencilFailOperation = s.backStencilFailOperation;
    c.backStencilDepthFailOperation = s.backStencilDepthFailOperation;
    c.backStencilPassOperation = s.backStencilPassOperation;
    c.colorBlendMode = s.colorBlending;
    c.alphaBlendMode = s.alphaBlending;
    c.depthStencilEnabled = key.depthTargetBound;
    return c;
}

} // namespace TrevSDK::Rendering
