#pragma once

#include "LockingQueue.h"
#include "common/logging/ILoggerConfiguration.h"
#include "common/logging/LogMessage.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace TrevSDK::Common::Logging
{

/// One working logger: a queue of messages drained by a worker thread of its
/// own into the queued handlers, plus handlers called at once on the logging
/// thread. See ILogger and ILoggerConfiguration for the contracts.
class LoggerImp
{
public:
    using LogType = ILoggerConfiguration::LogType;
    /// Level -> (handler identifier -> handler).
    using HandlerTable = std::map<LogType, std::map<unsigned long long, LogHandler>>;

    /// One queued message.
    class ExecuteLogCommand
    {
    public:
        ExecuteLogCommand() = default;
        explicit ExecuteLogCommand(std::shared_ptr<LogInfo> info) : _info(std::move(info)) {}

        /// Calls the handlers of the message's level in ascending identifier
        /// order, then those of each lower level down to trace. An empty
        /// callable throws std::bad_function_call. With `shield` set, a
        /// handler that throws is reported through it and the others still run;
        /// without, the exception reaches the caller.
        void Execute(HandlerTable const& handlers, LoggerImp* shield = nullptr) const;

    private:
        std::shared_ptr<LogInfo> _info;
    };

    /// Starts the worker thread; throws std::system_error when it cannot.
    explicit LoggerImp(std::string id);
    /// Delivers what is still queued, then ends the worker.
    ~LoggerImp();

    LoggerImp(LoggerImp const&) = delete;
    LoggerImp& operator=(LoggerImp const&) = delete;

    void Log(LogType level, LogMessage const& message);
    void Flush();

    unsigned long long AddHandler(LogType level, LogHandler const& handler, bool queued);
    bool RemoveHandler(unsigned long long id);
    void EnableLogType(LogType level);
    void DisableLogType(LogType level);
    void EnableLogger();
    void DisableLogger();
    void Clear();

    /// Above this many queued commands, logging threads wait.
    static constexpr std::size_t kBackPressureLimit = 1000000;
    /// The identifier that marks an immediate handler.
    static constexpr unsigned long long kImmediateBit = 1ull << 63;

private:
    unsigned long long _CountFor(LogType level) const;
    unsigned long long _ImmediateCountFor(LogType level) const;
    std::shared_ptr<LogInfo> _MakeInfo(LogType level, std::string text) const;
    void _Process(LogType level, LogMessage const& message);
    void _ProcessQueue();
    void _SignalWorker();
    std::unique_lock<std::mutex> _WaitForEmptyQueue();
    void _ReportHandlerFailure(char const* what);
    void _DrainQueue();

    HandlerTable _queuedHandlers;
    HandlerTable _immediateHandlers;
    // Immediate handlers run on logging threads while configuration changes
    // may alter their table: readers share it, changes take it alone.
    mutable std::shared_mutex _immediateLock;
    LockingQueue<ExecuteLogCommand> _queue;
    std::condition_variable _workSignal;
    // Raised by the worker each time it has emptied the queue.
    std::condition_variable _drainedSignal;
    // Guards the worker's wake-up request, so that no signal is lost between
    // its last look at the queue and its wait; logging threads hold it only
    // for that flag, never during a delivery.
    std::mutex _wakeMutex;
    bool _wakePending = false;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _enabled{true};
    std::array<std::atomic<bool>, 4> _levelEnabled{true, true, true, true};
    std::mutex _workerLock;
    std::string const _id;
    std::array<std::atomic<unsigned long long>, 4> _queuedCounts{0, 0, 0, 0};
    std::array<std::atomic<unsigned long long>, 4> _immediateCounts{0, 0, 0, 0};
    std::atomic<bool> _handlerFailureReported{false};
    // Started last, once everything it uses exists.
    std::thread _worker;
};

} // namespace TrevSDK::Common::Logging
