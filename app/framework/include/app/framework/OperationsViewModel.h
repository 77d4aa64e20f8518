#pragma once

#include "app/core/OperationDatabase.h"
#include "app/framework/GenericListModelAdapter.h"
#include "app/framework/GenericVMAdapter.h"

#include <map>
#include <memory>

/// The 9 read-only roles of a row of the operation list.
class OperationVMAdapter : public GenericVMAdapter<IOperation>
{
public:
    OperationVMAdapter();
};

/// The operation list: mirrors the operation database into a list model and
/// refreshes an operation's row at each of its progress reports until the
/// report of its end. Progress of an operation that has left the database
/// refreshes nothing. Handlers of operations that have not ended are withdrawn
/// when the view model is destroyed. UI thread only.
class OperationsViewModel final : public GenericListModelAdapter<IOperation, OperationVMAdapter>
{
public:
    OperationsViewModel(IGenericListModel& model, OperationDatabase& operations,
                        TrevSDK::Common::Logging::ILogger& logger);
    ~OperationsViewModel() override;

protected:
    void _ItemAdded(IOperation& operation) override;

private:
    struct Registration
    {
        EventHandlerId handler;               ///< on the operation's progress event; invalid once withdrawn
        std::weak_ptr<IOperation> operation;  ///< to withdraw it while the operation lives
    };

    void _OnProgress(IOperation& operation, OperationID id, OperationProgressUpdate const& update);

    std::map<OperationID, Registration> _progressHandlerIds;
};
