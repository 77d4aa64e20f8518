#pragma once

#include "common/logging/ILogger.h"
#include "common/logging/ILoggerConfiguration.h"
#include "common/logging/LogMessage.h"

#include <string>

namespace TrevSDK::Common::Logging
{

/// The logger registered under `id`; an empty one (which drops every message
/// and starts no thread) is registered when there is none. The reference
/// stays valid until ClearLoggers or process exit.
ILogger& GetLogger(std::string const& id);
/// The logger of the default identifier.
ILogger& GetLogger();

/// The configuration of the logger under `id`. The first request makes the
/// logger work: it gets its queue and its worker thread. Throws
/// std::system_error when the thread cannot be started (the logger then stays
/// empty). The reference stays valid until ClearLoggers or process exit.
ILoggerConfiguration& GetLoggerConfiguration(std::string const& id);
/// The configuration of the logger of the default identifier.
ILoggerConfiguration& GetLoggerConfiguration();

/// Replaces the default identifier (initially "default_logger_id").
void SetDefaultLoggerId(std::string const& id);
/// The default identifier.
std::string GetDefaultLoggerId();

/// Delivers every queued message, then destroys every registered logger.
/// References handed out before are invalid afterwards; no other thread may
/// still use them. Must not be called from a handler.
void ClearLoggers();

/// The level word: "TRACE", "INFO", "WARNING" or "ERROR". Throws
/// std::out_of_range for any other value. The string lives until exit.
std::string const& GetLogTypeString(ILoggerConfiguration::LogType type);

} // namespace TrevSDK::Common::Logging
