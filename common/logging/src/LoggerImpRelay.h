#pragma once

#include "LoggerImp.h"
#include "common/logging/ILogger.h"
#include "common/logging/ILoggerConfiguration.h"

#include <atomic>
#include <memory>
#include <string>

namespace TrevSDK::Common::Logging
{

/// What the registry hands out: a fixed address that forwards to a working
/// logger once one has been made. Without one, logging and Flush do nothing,
/// AddHandler returns the all-ones identifier, RemoveHandler false, and the
/// other configuration calls do nothing.
class LoggerImpRelay final : public ILogger, public ILoggerConfiguration
{
public:
    explicit LoggerImpRelay(std::string id) : _id(std::move(id)) {}
    ~LoggerImpRelay() = default;

    /// Makes the working logger when there is none yet; not thread-safe
    /// against itself (the registry calls it under its lock). Throws
    /// std::system_error when the worker thread cannot be started.
    void EnsureLoggerImp();
    /// The working logger, or null.
    LoggerImp* GetLoggerImp() const { return _imp.load(std::memory_order_acquire); }

    void Trace(LogMessage const& message) override;
    void Info(LogMessage const& message) override;
    void Warning(LogMessage const& message) override;
    void Error(LogMessage const& message) override;
    void Flush() override;

    unsigned long long AddHandler(LogType level, LogHandler const& handler, bool queued) override;
    bool RemoveHandler(unsigned long long id) override;
    void EnableLogType(LogType level) override;
    void DisableLogType(LogType level) override;
    void EnableLogger() override;
    void DisableLogger() override;
    void Clear() override;

private:
    std::string const _id;
    std::unique_ptr<LoggerImp> _owned;
    // Read by logging threads while the registry may be creating the logger.
    std::atomic<LoggerImp*> _imp{nullptr};
};

} // namespace TrevSDK::Common::Logging
