#include "app/core/OperationDatabase.h"

OperationDatabaseBase::OperationDatabaseBase(std::unique_ptr<IOperationManager> manager) : _manager(std::move(manager))
{
}

OperationDatabaseBase::~OperationDatabaseBase() = default;

OperationID OperationDatabaseBase::AddOperation(std::shared_ptr<IOperation> const& operation)
{
    OperationID const id = ++_lastId;
    operation->SetID(id);
    _StoreOperation(operation);
    _manager->Enqueue(operation);
    return id;
}

void OperationDatabaseBase::StopWorker()
{
    _manager->Stop();
}

OperationDatabase::OperationDatabase(IUIUpdateQueue& queue, TrevSDK::Common::Logging::ILogger& logger,
                                     std::function<void()> onWorkerStart)
    : OperationDatabaseBase(CreateOperationManager(logger, std::move(onWorkerStart)))
{
    Event_ItemsRemoving().AddHandler(
        [this](ItemList const& operations)
        {
            for (IOperation& operation : operations)
                _GetManager().Withdraw(operation);
        });
    _GetManager().Start(queue);
}

OperationDatabase::~OperationDatabase()
{
    _StopManager();
}
