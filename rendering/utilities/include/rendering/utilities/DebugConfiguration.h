#pragma once

#include "common/shared/Color.h"

#include <cstdint>
#include <string>

namespace TrevSDK::Rendering
{

class ILogger;

/// How a device reports what the driver tells it.
struct DebugConfiguration
{
    std::uint32_t debugLevel = 0; ///< 0 off; 1 errors and warnings; 2 everything; higher: errors only
    ILogger* logger = nullptr;    ///< where driver messages go; not owned, may be null
    std::uint32_t reserved = 0;   ///< carried along, not read
};

/// A named marker or group of GPU work, as debuggers show it.
struct DebugInfo
{
    std::string name;             ///< the marker or group name
    Common::Color color;          ///< a colour for tools that show one
    std::uint32_t messageId = 0;  ///< the id the driver reports with the message
};

} // namespace TrevSDK::Rendering
