#include "app/framework/OperationsViewModel.h"

#include <algorithm>

using TrevSDK::Common::Logging::LogMessage;

OperationVMAdapter::OperationVMAdapter()
{
    _BindDataMethodGet("m_name", &IOperation::GetName);
    _BindDataMethodGet("m_progress_value", &IOperation::GetProgressValue);
    _BindDataMethodGet("m_message", &IOperation::GetProgressMessage);
    _BindDataMethodGet("m_complete", &IOperation::GetProgressComplete);
    _BindDataMethodGet("m_url", &IOperation::GetOutputFilePath);
    _BindDataMethodGet("m_error_message", &IOperation::GetErrorMessage);
    _BindDataMethodGet("m_estimated_execution_time", &IOperation::GetEstimatedExecutionTime);
    _BindDataMethodGet("m_remaining_execution_time", &IOperation::GetRemainingExecutionTime);
    _BindDataMethodGet("m_remaining_filament", &IOperation::GetRemainingFilament);
    _BindDataMethodGet("m_ended_as_asked", &IOperation::GetEndedAsAsked);
}

OperationsViewModel::OperationsViewModel(IGenericListModel& model, OperationDatabase& operations,
                                         TrevSDK::Common::Logging::ILogger& logger)
    : GenericListModelAdapter(model, operations, logger)
{
}

OperationsViewModel::~OperationsViewModel()
{
    for (auto& [id, registration] : _progressHandlerIds)
        if (registration.handler != InvalidEventId)
            if (std::shared_ptr<IOperation> const operation = registration.operation.lock())
                operation->RemoveProgressHandler(registration.handler);
}

void OperationsViewModel::_ItemAdded(IOperation& operation)
{
    OperationID const id = operation.GetID();
    _GetLogger().Trace(LogMessage("added operation with id: ") << id);
    // The operation raising its progress event is alive while the handler runs.
    EventHandlerId const handler = operation.AddProgressHandler(
        [this, &operation](OperationID progressId, OperationProgressUpdate const& update)
        { _OnProgress(operation, progressId, update); });
    _progressHandlerIds[id] = Registration{handler, _GetCollection().GetShared(operation)};
}

void OperationsViewModel::_OnProgress(IOperation& operation, OperationID id, OperationProgressUpdate const& update)
{
    auto const& items = _GetCollection().GetItems();
    bool const listed =
        std::any_of(items.begin(), items.end(), [id](auto const& item) { return item->GetID() == id; });
    if (listed)
        _GetModel().EmitDataChanged(id);
    if (!update.IsProgressComplete())
        return;
    Registration& registration = _progressHandlerIds[id];
    operation.RemoveProgressHandler(registration.handler);
    registration.handler = InvalidEventId;
}
