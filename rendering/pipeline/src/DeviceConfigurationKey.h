#pragma once

#include "rendering/pipeline/DynamicState.h"
#include "rendering/utilities/GpuConfiguration.h"
#include "rendering/utilities/Id.h"
#include "rendering/utilities/VertexDescription.h"

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering
{

/// What makes one device configuration: layout, program, state and the target formats per output.
struct DeviceConfigurationKey
{
    VertexDescription vertexDescription;
    ShaderResourceId shader;
    DynamicState dynamicState;
    std::array<bool, 4> colorTargetBound{};
    std::array<std::uint32_t, 4> colorTargetFormat{2, 2, 2, 2};
    bool depthTargetBound = false;
    std::uint32_t depthTargetFormat = 0;

    friend bool operator==(DeviceConfigurationKey const& a, DeviceConfigurationKey const& b)
    {
        return a.colorTargetBound == b.colorTargetBound && a.colorTargetFormat == b.colorTargetFormat &&
               a.vertexDescription == b.vertexDescription && a.shader == b.shader && a.dynamicState == b.dynamicState &&
               a.depthTargetBound == b.depthTargetBound && a.depthTargetFormat == b.depthTargetFormat;
    }
};

/// The device's form of the key.
GpuConfiguration ToDeviceConfiguration(DeviceConfigurationKey const& key);

} // namespace TrevSDK::Rendering
