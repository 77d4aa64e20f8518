/*
 * Delivers messages to handlers on two paths: queued handlers run on a worker thread, immediate
 * ones on the thread that logs. Log filters by handler counts and flags, then _Process queues a
 * command, wakes the worker and calls the immediate handlers. The worker holds _workerLock while
 * it drains the queue and gives it up to wait, so every change of the configuration goes through
 * _WaitForEmptyQueue and happens between queued deliveries.
 */
#include "LoggerImp.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace TrevSDK::Common::Logging
{

namespace
{

constexpr unsigned kLevelCount = 4;

bool _IsLevel(ILoggerConfiguration::LogType level)
{
    return static_cast<unsigned>(level) < kLevelCount;
}

} // namespace

void LoggerImp::ExecuteLogCommand::Execute(HandlerTable const& handlers, LoggerImp* shield) const
{
    for (int level = static_cast<int>(_info->type); level >= 0; --level)
    {
        auto const found = handlers.find(static_cast<LogType>(level));
        if (found == handlers.end())
            continue;
        for (auto const& [id, handler] : found->second)
        {
            if (shield == nullptr)
            {
                handler(*_info);
                continue;
            }
            // An exception that left a queued handler would escape the worker's thread function
            // and end the process.
            try
            {
                handler(*_info);
            }
            catch (std::exception const& e)
            {
                shield->_ReportHandlerFailure(e.what());
            }
            catch (...)
            {
                shield->_ReportHandlerFailure("unknown exception");
            }
        }
    }
}

LoggerImp::LoggerImp(std::string id) : _id(std::move(id))
{
    _worker = std::thread([this] { _ProcessQueue(); });
}

LoggerImp::~LoggerImp()
{
    {
        // Set under _wakeMutex, or the worker could test _stop, miss the signal and then sleep for
        // good, and the join would hang.
        std::lock_guard<std::mutex> guard(_wakeMutex);
        _stop = true;
    }
    _workSignal.notify_one();
    if (_worker.joinable())
        _worker.join();
    // A message pushed while the worker was ending is still delivered.
    std::lock_guard<std::mutex> guard(_workerLock);
    _DrainQueue();
}

void LoggerImp::_ReportHandlerFailure(char const* what)
{
    if (!_handlerFailureReported.exchange(true))
        std::fprintf(stderr, "logger \"%s\": a log handler failed (%s); further failures are not reported\n",
                     _id.c_str(), what);
}

// Counts the handlers a message of `level` would reach. With one handler at trace and two at info,
// info gives 3 and trace gives 1.
unsigned long long LoggerImp::_CountFor(LogType level) const
{
    if (!_IsLevel(level))
        return 0;
    unsigned long long count = 0;
    for (unsigned l = 0; l <= static_cast<unsigned>(level); ++l)
        count += _queuedCounts[l].load(std::memory_order_relaxed) +
                 _immediateCounts[l].load(std::memory_order_relaxed);
    return count;
}

unsigned long long LoggerImp::_ImmediateCountFor(LogType level) const
{
    unsigned long long count = 0;
    for (unsigned l = 0; l <= static_cast<unsigned>(level); ++l)
        count += _immediateCounts[l].load(std::memory_order_relaxed);
    return count;
}

void LoggerImp::Log(LogType level, LogMessage const& message)
{
    // The count is tested first: it is 0 for an unknown level, which keeps the index into
    // _levelEnabled within bounds.
    if (_CountFor(level) == 0 || !_enabled.load(std::memory_order_relaxed) ||
        !_levelEnabled[level].load(std::memory_order_relaxed))
        return;
    _Process(level, message);
}

std::shared_ptr<LogInfo> LoggerImp::_MakeInfo(LogType level, std::string text) const
{
    auto const now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    return std::make_shared<LogInfo>(LogInfo{std::move(text), now, _id, std::this_thread::get_id(), level});
}

void LoggerImp::_Process(LogType level, LogMessage const& message)
{
    std::string text = message.ToString();
    bool const immediate = _ImmediateCountFor(level) != 0;
    // Queued before the immediate handlers run, so one that throws costs the queued handlers
    // nothing. The text is copied only if a second record needs it.
    _queue.push(ExecuteLogCommand(_MakeInfo(level, immediate ? text : std::move(text))));
    _SignalWorker();
    if (immediate)
    {
        ExecuteLogCommand const command(_MakeInfo(level, std::move(text)));
        std::shared_lock<std::shared_mutex> guard(_immediateLock);
        command.Execute(_immediateHandlers);
    }
    // A handler that logs runs on the worker itself, which must not wait for its own queue.
    if (std::this_thread::get_id() == _worker.get_id())
        return;
    // The message is already in: a call that makes the queue 1,000,001 long sleeps in 1 ms steps
    // until it is back at 1,000,000.
    while (_queue.size() > kBackPressureLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoggerImp::_SignalWorker()
{
    {
        std::lock_guard<std::mutex> guard(_wakeMutex);
        _wakePending = true;
    }
    _workSignal.notify_one();
}

// The caller must hold _workerLock, which keeps _queuedHandlers unchanged while its handlers run.
void LoggerImp::_DrainQueue()
{
    ExecuteLogCommand command;
    while (_queue.try_pop(command))
        command.Execute(_queuedHandlers, this);
}

void LoggerImp::_ProcessQueue()
{
    std::unique_lock<std::mutex> lock(_workerLock);
    for (;;)
    {
        _DrainQueue();
        _drainedSignal.notify_all();
        if (_stop)
            return;
        lock.unlock();
        {
            std::unique_lock<std::mutex> wake(_wakeMutex);
            _workSignal.wait(wake, [this] { return _wakePending || _stop; });
            // Cleared before the next drain, so a message that arrives during that drain sets it
            // again and causes another pass.
            _wakePending = false;
        }
        lock.lock();
    }
}

// Returns holding _workerLock with the queue empty. The worker delivers under that lock, so the
// handlers of the last message have returned too. A queued handler must not get here: its own
// thread already holds the lock.
std::unique_lock<std::mutex> LoggerImp::_WaitForEmptyQueue()
{
    std::unique_lock<std::mutex> lock(_workerLock);
    _SignalWorker();
    while (!_queue.empty())
    {
        _drainedSignal.wait(lock);
        _SignalWorker();
    }
    return lock;
}

void LoggerImp::Flush()
{
    _WaitForEmptyQueue();
}

unsigned long long LoggerImp::AddHandler(LogType level, LogHandler const& handler, bool queued)
{
    auto lock = _WaitForEmptyQueue();
    if (!_IsLevel(level))
        return ~0ull;
    if (queued)
    {
        auto& table = _queuedHandlers[level];
        // One past the highest identifier in use at this level: {1, 2} gives 3, and once 2 is
        // removed, 2 is given out again.
        unsigned long long const id = table.empty() ? 1 : table.rbegin()->first + 1;
        table.emplace(id, handler);
        ++_queuedCounts[level];
        return id;
    }
    std::unique_lock<std::shared_mutex> guard(_immediateLock);
    auto& table = _immediateHandlers[level];
    unsigned long long const id = table.empty() ? kImmediateBit + 1 : table.rbegin()->first + 1;
    table.emplace(id, handler);
    ++_immediateCounts[level];
    return id;
}

bool LoggerImp::RemoveHandler(unsigned long long id)
{
    auto lock = _WaitForEmptyQueue();
    bool const immediate = (id & kImmediateBit) != 0;
    std::unique_lock<std::shared_mutex> guard(_immediateLock, std::defer_lock);
    if (immediate)
        guard.lock();
    HandlerTable& tables = immediate ? _immediateHandlers : _queuedHandlers;
    auto& counts = immediate ? _immediateCounts : _queuedCounts;
    for (unsigned l = 0; l < kLevelCount; ++l)
    {
        auto const found = tables.find(static_cast<LogType>(l));
        if (found != tables.end() && found->second.erase(id) != 0)
        {
            --counts[l];
            return true;
        }
    }
    return false;
}

void LoggerImp::EnableLogType(LogType level)
{
    auto lock = _WaitForEmptyQueue();
    if (_IsLevel(level))
        _levelEnabled[level] = true;
}

void LoggerImp::DisableLogType(LogType level)
{
    auto lock = _WaitForEmptyQueue();
    if (_IsLevel(level))
        _levelEnabled[level] = false;
}

void LoggerImp::EnableLogger()
{
    auto lock = _WaitForEmptyQueue();
    _enabled = true;
}

void LoggerImp::DisableLogger()
{
    auto lock = _WaitForEmptyQueue();
    _enabled = false;
}

// The level and logger switches keep their state; identifiers start over.
void LoggerImp::Clear()
{
    auto lock = _WaitForEmptyQueue();
    std::unique_lock<std::shared_mutex> guard(_immediateLock);
    _queuedHandlers.clear();
    _immediateHandlers.clear();
    for (unsigned l = 0; l < kLevelCount; ++l)
    {
        _queuedCounts[l] = 0;
        _immediateCounts[l] = 0;
    }
}

} // namespace TrevSDK::Common::Logging
