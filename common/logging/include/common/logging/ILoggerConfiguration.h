#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace TrevSDK::Common::Logging
{

struct LogInfo;

/// The configuration side of a logger: its handlers and what it lets through.
/// Every operation first waits until the messages queued before it have been
/// delivered, so they are delivered under the old configuration. A handler
/// must not call these operations on its own logger (it would wait for itself).
class ILoggerConfiguration
{
public:
    /// The levels, in increasing severity.
    enum LogType : std::uint8_t
    {
        LogTypeTrace = 0,
        LogTypeInfo = 1,
        LogTypeWarning = 2,
        LogTypeError = 3,
    };

    /// Registers `handler` for `level` and every higher level. With `queued`
    /// true it runs on the logger's worker thread, otherwise at once on the
    /// logging thread. Returns the handler's identifier: queued handlers get
    /// one more than the highest identifier of their level (1 at first),
    /// immediate ones the same counted from 2^63 (the top bit marks them).
    virtual unsigned long long AddHandler(LogType level, std::function<void(LogInfo const&)> const& handler,
                                          bool queued) = 0;
    /// Removes the handler with that identifier; false when no level holds it.
    virtual bool RemoveHandler(unsigned long long id) = 0;
    /// Lets messages of `level` through again (values outside 0..3 are ignored).
    virtual void EnableLogType(LogType level) = 0;
    /// Drops messages of `level` (values outside 0..3 are ignored).
    virtual void DisableLogType(LogType level) = 0;
    /// Lets messages through again.
    virtual void EnableLogger() = 0;
    /// Drops every message.
    virtual void DisableLogger() = 0;
    /// Removes every handler; the enabled state stays as it is.
    virtual void Clear() = 0;

protected:
    ~ILoggerConfiguration() = default;
};

/// What a handler receives for one logged message.
struct LogInfo
{
    /// The message text at the time of the logging call.
    std::string message;
    /// When the logger accepted the message.
    std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds> time;
    /// The logger's identifier; valid while the logger lives.
    std::string const& loggerId;
    /// The thread that called the logger.
    std::thread::id threadId;
    /// The level.
    ILoggerConfiguration::LogType type;
};

/// A callable that receives log messages.
using LogHandler = std::function<void(LogInfo const&)>;

} // namespace TrevSDK::Common::Logging
