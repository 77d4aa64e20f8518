#pragma once

#include "app/core/IService.h"

#include "common/logging/ILogger.h"
#include "common/logging/LogMessage.h"

#include <memory>
#include <string>

/// Logs one text at a chosen level of an ILogger, e.g.
/// `log._Log(&ILogger::Trace, "frame")`.
class Logger
{
public:
    explicit Logger(TrevSDK::Common::Logging::ILogger& logger) : _logger(logger) {}

    template <typename T>
    void _Log(void (TrevSDK::Common::Logging::ILogger::*level)(TrevSDK::Common::Logging::LogMessage const&),
              T const& text)
    {
        TrevSDK::Common::Logging::LogMessage message;
        message << text;
        (_logger.*level)(message);
    }

private:
    TrevSDK::Common::Logging::ILogger& _logger;
};

/// The program's logging service: every record of the logger "General" goes
/// to standard error and, with a log folder, to a file named after the start
/// time. Destroying it flushes "General" and withdraws its handlers.
class ILoggingContext : public IService
{
public:
    ~ILoggingContext() override = default;
    /// The logger "General".
    virtual TrevSDK::Common::Logging::ILogger& GetLogger() = 0;
    /// The Logger over "General", owned by the context.
    virtual Logger& GetLog() = 0;
};

/// A context logging to standard error and, when `folder` is not empty, to
/// "<folder>/<YYYY-MM-DD HHMMSS>.log" (appended to, so two runs started in
/// the same second keep both runs' lines). A file that cannot be opened drops
/// its lines; the next record tries again.
std::unique_ptr<ILoggingContext> CreateLoggingContext(std::string const& folder);
