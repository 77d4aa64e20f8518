#include "app/core/IOperationManager.h"
#include "app/core/OperationBase.h"

#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

using TrevSDK::Common::Logging::ILogger;
using TrevSDK::Common::Logging::LogMessage;

namespace
{
class OperationManager final : public IOperationManager
{
public:
    OperationManager(ILogger& logger, std::function<void()> onWorkerStart)
        : _logger(logger), _onWorkerStart(std::move(onWorkerStart))
    {
    }

    ~OperationManager() override { Stop(); }

    std::uint64_t Enqueue(std::shared_ptr<IOperation> operation) override
    {
        std::lock_guard const lock(_mutex);
        std::uint64_t const ticket = ++_tickets;
        _queue.push_back(Entry{ticket, std::move(operation)});
        _wake.notify_one();
        return ticket;
    }

    void Withdraw(IOperation const& operation) override
    {
        std::shared_ptr<IOperation> released; // freed outside the lock
        std::lock_guard const lock(_mutex);
        for (auto it = _queue.begin(); it != _queue.end(); ++it)
            if (it->operation.get() == &operation)
            {
                released = std::move(it->operation);
                _queue.erase(it);
                return;
            }
    }

    void Start(IUIUpdateQueue& queue) override
    {
        _threads.emplace_back([this, &queue] { _Run(queue); });
    }

    void Stop() override
    {
        {
            std::lock_guard const lock(_mutex);
            if (_stop)
                return;
            _stop = true;
            _wake.notify_all();
        }
        for (std::thread& thread : _threads)
            thread.join();
        std::lock_guard const lock(_mutex);
        _queue.clear();
    }

private:
    struct Entry
    {
        std::uint64_t ticket;
        std::shared_ptr<IOperation> operation;
    };

    void _Run(IUIUpdateQueue& queue)
    {
        if (_onWorkerStart)
            _onWorkerStart();
        while (!_stop)
        {
            std::shared_ptr<IOperation> operation;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return !_queue.empty() || _stop; });
                if (_stop)
                    break;
                operation = std::move(_queue.front().operation);
                _queue.pop_front();
            }
            _ExecuteGuarded(*operation, queue);
        }
    }

    /// An exception escaping an operation is logged and completes the
    /// operation with an error; the worker goes on with the next one.
    void _ExecuteGuarded(IOperation& operation, IUIUpdateQueue& queue)
    {
        std::string error;
        try
        {
            operation.Execute(queue, _logger);
            return;
        }
        catch (std::exception const& e)
        {
            error = e.what();
        }
        catch (...)
        {
            error = "unknown exception";
        }
        _logger.Warning(LogMessage("Operation ") << operation.GetName() << " failed: " << error);
        if (auto* const base = dynamic_cast<OperationBase*>(&operation))
            base->_PostToUIThread(queue,
                                  [error](OperationBase& failed)
                                  {
                                      failed._UpdateProgressValue(OperationProgressUpdate(
                                          1.0f, failed.GetProgressMessage(), true, "An error occurred: " + error));
                                  });
    }

    ILogger& _logger;
    std::function<void()> _onWorkerStart;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Entry> _queue;
    std::uint64_t _tickets = 0;
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};
} // namespace

std::unique_ptr<IOperationManager> CreateOperationManager(ILogger& logger, std::function<void()> onWorkerStart)
{
    return std::make_unique<OperationManager>(logger, std::move(onWorkerStart));
}
