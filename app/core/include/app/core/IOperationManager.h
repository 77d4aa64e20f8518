#pragma once

#include "app/core/IOperation.h"

#include <cstdint>
#include <functional>
#include <memory>

/// Runs queued operations one at a time, in queueing order, on a worker thread.
class IOperationManager
{
public:
    virtual ~IOperationManager() = default;
    /// Queues `operation` (kept alive until it ran or was withdrawn) and returns its ticket.
    virtual std::uint64_t Enqueue(std::shared_ptr<IOperation> operation) = 0;
    /// Drops `operation` from the queue when it has not started; a running one is not touched.
    virtual void Withdraw(IOperation const& operation) = 0;
    /// Starts one worker that hands its UI messages to `queue` (which must outlive the manager).
    virtual void Start(IUIUpdateQueue& queue) = 0;
    /// Stops the workers: the running operation finishes, the queued ones never run.
    virtual void Stop() = 0;
};

/// A manager that logs through `logger`. Each worker calls `onWorkerStart`
/// (when not empty) first, on its own thread, for example to record its role.
std::unique_ptr<IOperationManager> CreateOperationManager(TrevSDK::Common::Logging::ILogger& logger,
                                                          std::function<void()> onWorkerStart = {});
