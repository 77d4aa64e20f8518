#pragma once

#include <cstdint>

namespace TrevSDK::Rendering
{

/// The graphics API of a device. OpenGL (2) has clip-space depth from -1 to 1; every other value takes
/// the Direct3D convention, depth from 0 to 1.
enum class RenderingApis : std::uint32_t
{
    Direct3D = 1,
    OpenGL = 2,
};

} // namespace TrevSDK::Rendering
