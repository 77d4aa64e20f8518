#pragma once

#include "common/logging/LogMessage.h"

namespace TrevSDK::Common::Logging
{

/// The logging side of a logger. Any thread may call it at any time. A message
/// is dropped at once (its text not even taken) when no handler would receive
/// its level, the level is disabled or the logger is disabled.
class ILogger
{
public:
    /// Logs `message` at the trace, info, warning or error level: queued for the
    /// queued handlers and passed at once to the immediate ones, which also
    /// receive the higher levels.
    virtual void Trace(LogMessage const& message) = 0;
    virtual void Info(LogMessage const& message) = 0;
    virtual void Warning(LogMessage const& message) = 0;
    virtual void Error(LogMessage const& message) = 0;
    /// Returns once every message queued before the call has been delivered to
    /// the queued handlers. Must not be called from a handler of this logger.
    virtual void Flush() = 0;

protected:
    ~ILogger() = default;
};

} // namespace TrevSDK::Common::Logging
