#pragma once

#include "app/core/IOperation.h"
#include "app/core/IOperationManager.h"
#include "app/framework/ObservableCollection.h"

#include <functional>
#include <memory>

/// Stores operations and hands each to the operation manager.
class OperationDatabaseBase
{
public:
    virtual ~OperationDatabaseBase();
    /// Gives `operation` the next identity (from 1), stores it and queues it;
    /// returns the identity. UI thread.
    OperationID AddOperation(std::shared_ptr<IOperation> const& operation);
    /// Stops the worker and waits for it: the running operation finishes, the queued ones never run, and
    /// operations added afterwards are stored but never run. Lets an owner free what operations use
    /// while the database itself stays. UI thread.
    void StopWorker();

protected:
    explicit OperationDatabaseBase(std::unique_ptr<IOperationManager> manager);
    virtual void _StoreOperation(std::shared_ptr<IOperation> const&) {}
    IOperationManager& _GetManager() { return *_manager; }
    /// Stops the worker; the running operation finishes, the queued ones never run.
    void _StopManager() { _manager.reset(); }

private:
    std::unique_ptr<IOperationManager> _manager;
    OperationID _lastId = 0;
};

/// All operations of the program, in storing order, with one worker that runs
/// them. An operation removed from the collection before it started is not run.
class OperationDatabase : public ObservableCollection<IOperation>, public OperationDatabaseBase
{
public:
    /// Starts the worker at once; `queue` and `logger` must outlive the database.
    /// The worker calls `onWorkerStart` (when not empty) first, on its own thread.
    OperationDatabase(IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger,
                      std::function<void()> onWorkerStart = {});
    ~OperationDatabase() override;

    /// The first stored operation with `id`; throws ItemNotFoundException when there is none.
    IOperation& FindById(OperationID id)
    {
        return GetFirstItemWhere([id](IOperation const& operation) { return operation.GetID() == id; });
    }

protected:
    void _StoreOperation(std::shared_ptr<IOperation> const& operation) override { AddItem(operation); }
};
