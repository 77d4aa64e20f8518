#pragma once

#include "common/shared/Color.h"

#include <cstdint>
#include <string>

namespace TrevSDK::Rendering
{

class ILogger;

/// The debugging switches the device, the render queue and the pipelines share.
struct DebugConfiguration
{
    /// 0 off. Otherwise the device turns on the driver's debug output (1 errors and warnings, 2 everything,
    /// higher errors only) and pipelines label their techniques and passes.
    std::uint32_t level = 0;
    ILogger* logger = nullptr; ///< where driver messages go; not owned, may be null
    bool debugEvents = false;  ///< pipelines bracket every technique and pass with debug events
};

/// A named marker or group of GPU work, as debuggers show it.
struct DebugInfo
{
    std::string label;             ///< the marker or group name
    Common::Color color;           ///< a colour for tools that show one
    std::uint32_t identifier = 0;  ///< the id the driver reports with the message
};

} // namespace TrevSDK::Rendering
