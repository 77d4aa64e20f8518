#pragma once
// The log category of the channel. Programs decide where its lines go; with no handler they are dropped.

#include "common/logging/Logging.h"

namespace TrevSDK::IPC
{

inline constexpr char const* LogCategory = "TrevSDK.IPC";

inline Common::Logging::ILogger& Log()
{
    return Common::Logging::GetLogger(LogCategory);
}

} // namespace TrevSDK::IPC
