#pragma once

#include "common/logging/ILoggerConfiguration.h"

#include <chrono>
#include <string>

/// Local time as "%Y-%m-%d %H%M%S".
std::string FormatLogTime(std::chrono::system_clock::time_point time);

/// "time|LEVEL|message\n"; the levels are TRACE, INFO, WARNING, ERROR and,
/// for any other type, UNKOWN (the word the log readers look for).
std::string FormatLogLine(TrevSDK::Common::Logging::LogInfo const& info);
