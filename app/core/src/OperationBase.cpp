#include "app/core/OperationBase.h"

#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"

#include <iostream>

using TrevSDK::Common::Logging::ILogger;
using TrevSDK::Common::Logging::LogMessage;

namespace
{
class ExecuteContext final : public OperationBase::IExecuteContext
{
public:
    ExecuteContext(IUIUpdateQueue& queue, ILogger& logger, OperationBase& operation)
        : _queue(queue), _logger(logger), _operation(operation)
    {
    }

    ILogger& GetLogger() override { return _logger; }
    IUIUpdateQueue& GetUIUpdateQueue() override { return _queue; }
    void UpdateProgress(float value) override { _Post(OperationProgressUpdate(value, false)); }
    void UpdateProgress(std::string const& message) override { _Post(OperationProgressUpdate(message, false)); }
    void UpdateProgress(std::string const& message, float value) override
    {
        _Post(OperationProgressUpdate(value, message, false));
    }
    void UpdateProgress(std::string const& message, float value, float estimated, float remaining,
                        float filament) override
    {
        _Post(OperationProgressUpdate(value, message, false, estimated, remaining, filament));
    }

private:
    void _Post(OperationProgressUpdate const& update)
    {
        _operation._PostToUIThread(
            _queue, [update](OperationBase& operation) { operation._UpdateProgressValue(update); });
    }

    IUIUpdateQueue& _queue;
    ILogger& _logger;
    OperationBase& _operation;
};

/// Runs a function on an operation; holds the operation when it is shared.
class OperationMessage final : public IUIMessage
{
public:
    OperationMessage(OperationBase& operation, std::function<void(OperationBase&)> function)
        : _keep(operation.weak_from_this().lock()), _operation(operation), _function(std::move(function))
    {
    }
    void Execute() override { _function(_operation); }

private:
    std::shared_ptr<OperationBase> _keep;
    OperationBase& _operation;
    std::function<void(OperationBase&)> _function;
};
} // namespace

OperationBase::OperationBase(std::string const& name) : _name(name) {}

OperationBase::~OperationBase() = default;

EventHandlerId OperationBase::AddProgressHandler(ProgressHandler handler)
{
    return _progressEvent.AddHandler(std::move(handler));
}

void OperationBase::RemoveProgressHandler(EventHandlerId id)
{
    _progressEvent.RemoveHandler(id);
}

std::string OperationBase::GetErrorMessage() const
{
    if (GetProgressComplete() && !_workError.empty())
        return _workError;
    return _progress.error;
}

void OperationBase::_UpdateProgressValue(OperationProgressUpdate const& update)
{
    if (!update.HasAnyChange())
        return;
    if (update.HasProgressValueChanged())
        _progress.value = update.GetProgressValue();
    if (update.HasProgressCompleteChanged())
        _progress.complete = update.IsProgressComplete();
    if (update.HasProgressMessageChanged())
        _progress.message = update.GetProgressMessage();
    if (update.HasErrorMessageChanged())
        _progress.error = update.GetErrorMessage();
    if (update.HasEstimatedExecutionTimeChanged())
        _progress.estimated = update.GetEstimatedExecutionTime();
    if (update.HasRemainingExecutionTimeChanged())
        _progress.remaining = update.GetRemainingExecutionTime();
    if (update.HasRemainingFilamentChanged())
        _progress.filament = update.GetRemainingFilament();
    _progressEvent.NotifyChanged(_id, OperationProgressUpdate(update));
}

void OperationBase::_PostToUIThread(IUIUpdateQueue& queue, std::function<void(OperationBase&)> function)
{
    queue.Post(std::make_unique<OperationMessage>(*this, std::move(function)));
}

void OperationBaseSync::Execute(IUIUpdateQueue& queue, ILogger& logger)
{
    {
        ExecuteContext context(queue, logger, *this);
        _Execute(context);
    }
    _SetCompleteOnWorker();
    _PostToUIThread(queue,
                    [&logger](OperationBase& operation)
                    {
                        auto& self = static_cast<OperationBaseSync&>(operation);
                        self.ExecuteComplete(logger);
                        self._UpdateProgressValue(OperationProgressUpdate(1.0f, true));
                    });
}

OperationBaseAsync::OperationBaseAsync(std::string const& name) : OperationBase(name) {}

OperationBaseAsync::~OperationBaseAsync() = default;

void OperationBaseAsync::Execute(IUIUpdateQueue& queue, ILogger& logger)
{
    IExecuteContext* context = nullptr;
    {
        std::lock_guard const lock(_contextMutex);
        _context = std::make_unique<ExecuteContext>(queue, logger, *this);
        context = _context.get();
    }
    _Execute(*context);
}

OperationBase::IExecuteContext* OperationBaseAsync::_GetContext(std::unique_lock<std::mutex>& lock)
{
    lock = std::unique_lock(_contextMutex);
    return _context.get();
}

void OperationBaseAsync::MarkComplete(std::string const& message, bool success, std::string const& error)
{
    {
        std::unique_lock<std::mutex> lock;
        if (_GetContext(lock) == nullptr)
        {
            std::cerr << "Operation " << GetName() << " was completed before it ran; ignored\n";
            return;
        }
    }
    _MarkComplete(message, success, error);
}

void OperationBaseAsync::_MarkComplete(std::string const& message, bool, std::string const& error)
{
    std::unique_lock<std::mutex> lock;
    IExecuteContext* const context = _GetContext(lock);
    if (context == nullptr)
        return;
    context->GetLogger().Trace(LogMessage("Printer operation complete : ") << message << " " << error);
    _PostToUIThread(context->GetUIUpdateQueue(), [message, error](OperationBase& operation)
                    { operation._UpdateProgressValue(OperationProgressUpdate(1.0f, message, true, error)); });
}

void OperationBaseAsync::UpdateStatus(Status const& status)
{
    std::unique_lock<std::mutex> lock;
    IExecuteContext* const context = _GetContext(lock);
    if (context == nullptr)
    {
        std::cerr << "Operation " << GetName() << " reported a status before it ran; ignored\n";
        return;
    }
    context->GetLogger().Trace(LogMessage("Operation status : [") << status.text << "] : " << status.progress * 100
                                                                   << "%");
    context->UpdateProgress(status.text, status.progress, status.estimatedExecutionTime,
                            status.remainingExecutionTime, status.remainingFilament);
}
