#include "app/printer/PrintJobViewModel.h"

#include "app/core/OperationDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/OperationPrintJob.h"
#include "app/printer/PrinterStateModel.h"

namespace Printer
{

PrintJobViewModel::PrintJobViewModel(IPropertySet& set, OperationDatabase& operations,
                                     PrinterStateModel& state, IUIUpdateQueue& queue)
    : _operations(operations), _state(state), _map(set.AddMap("m_print_job")),
      _active(_map->AddBoolean("m_active", false)), _stage(_map->AddString("m_stage", "")),
      _progress(_map->AddReal("m_progress", 0.0)), _timeLeft(_map->AddReal("m_time_left", -1.0)),
      _filamentLeft(_map->AddReal("m_filament_left", -1.0)), _result(_map->AddString("m_result", "")),
      _failed(_map->AddBoolean("m_failed", false)), _self(std::make_shared<PrintJobViewModel*>(this))
{
    _operations.Event_ItemsAdded().AddManagedHandler(_added, [this](auto const& added) {
        for (IOperation& operation : added)
        {
            auto const* job = dynamic_cast<OperationPrintJob const*>(&operation);
            if (job == nullptr || !job->IsPrint())
                continue;
            if (std::shared_ptr<IOperation> const item = _operations.GetShared(operation))
                _Follow(std::dynamic_pointer_cast<OperationPrintJob>(item));
        }
    });
    std::weak_ptr<PrintJobViewModel*> const self = _self;
    _state.Event_PrinterStateChanged().AddManagedHandler(
        _stateListener, [self, &queue](PrinterStateModel::EPrinterState, PrinterStateModel::EPrinterState) {
            // Changes come from the worker and receive threads too; the properties belong to the UI thread.
            queue.RunOnUIThread([self] {
                auto const slot = self.lock();
                if (slot && *slot != nullptr)
                    (*slot)->_OnStateChanged();
            });
        });
}

PrintJobViewModel::~PrintJobViewModel()
{
    *_self = nullptr;
    _Withdraw();
}

void PrintJobViewModel::_Follow(std::shared_ptr<OperationPrintJob> const& job)
{
    _Withdraw();
    _job = job;
    _running = true;
    _progressHandler = job->AddProgressHandler(
        [this](OperationID, OperationProgressUpdate const& update) { _OnProgress(update); });
    _result->SetValue("");
    _failed->SetValue(false);
    _Publish();
}

void PrintJobViewModel::_Withdraw()
{
    if (auto const job = _job.lock(); job && _progressHandler != InvalidEventId)
        job->RemoveProgressHandler(_progressHandler);
    _progressHandler = InvalidEventId;
}

void PrintJobViewModel::_OnProgress(OperationProgressUpdate const& update)
{
    auto const job = _job.lock();
    if (!job)
        return;
    if (update.IsProgressComplete() && _running)
    {
        _running = false;
        std::string const error = job->GetErrorMessage();
        _failed->SetValue(!error.empty());
        _result->SetValue(error.empty() ? job->GetProgressMessage() : error);
        // Withdrawn while the job's event runs, which the event allows.
        _Withdraw();
    }
    _Publish();
}

void PrintJobViewModel::_OnStateChanged()
{
    if (auto const job = _job.lock(); job && _running)
        job->ShowPrinterState();
    _Publish();
}

void PrintJobViewModel::_Publish()
{
    auto const job = _job.lock();
    bool const running = job && _running;
    _active->SetValue(running);
    _stage->SetValue(running ? PrinterStateModel::GetPrintStageText(_state.GetPrinterState())
                             : std::string());
    _progress->SetValue(job ? static_cast<double>(job->GetProgressValue()) : 0.0);
    _timeLeft->SetValue(running ? static_cast<double>(job->GetRemainingExecutionTime()) : -1.0);
    _filamentLeft->SetValue(running ? static_cast<double>(job->GetRemainingFilament()) : -1.0);
}

} // namespace Printer
