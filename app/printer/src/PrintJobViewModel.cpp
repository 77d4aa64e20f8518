/*
 * Publishes the print job being followed as properties under m_print_job. A print job added to the
 * operation database replaces the one followed before. Its progress updates and the printer's
 * state changes both end in _Publish, which works out the shown values afresh. The job is held
 * weakly, so each use locks the pointer first, and _running tells whether its completion is still
 * to come.
 */
#include "app/printer/PrintJobViewModel.h"

#include "app/core/OperationDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/printer/OperationPrintJob.h"
#include "app/printer/PrinterStateModel.h"

#include <algorithm>

namespace Printer
{

PrintJobViewModel::PrintJobViewModel(IPropertySet& set, OperationDatabase& operations,
                                     PrinterStateModel& state, IUIUpdateQueue& queue)
    : _operations(operations), _state(state), _map(set.AddMap("m_print_job")),
      _active(_map->AddBoolean("m_active", false)), _stage(_map->AddString("m_stage", "")),
      _progress(_map->AddReal("m_progress", 0.0)), _timeLeft(_map->AddReal("m_time_left", -1.0)),
      _filamentLeft(_map->AddReal("m_filament_left", -1.0)), _result(_map->AddString("m_result", "")),
      _failed(_map->AddBoolean("m_failed", false)), _share(_map->AddReal("m_share", 0.0)),
      _ending(_map->AddString("m_ending", "")), _self(std::make_shared<PrintJobViewModel*>(this))
{
    _operations.Event_ItemsAdded().AddManagedHandler(_added, [this](auto const& added) {
        for (IOperation& operation : added)
        {
            // Operations of other kinds, and jobs that do not print, leave the shown job as it is.
            auto const* job = dynamic_cast<OperationPrintJob const*>(&operation);
            if (job == nullptr || !job->IsPrint())
                continue;
            // _Follow needs shared ownership to keep a weak pointer; an operation the database
            // cannot share is skipped.
            if (std::shared_ptr<IOperation> const item = _operations.GetShared(operation))
                _Follow(std::dynamic_pointer_cast<OperationPrintJob>(item));
        }
    });
    // A queued call can run after this object is gone. It holds the slot weakly and the destructor
    // sets the slot to null, so an expired or a null slot both end the call early.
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
    // The job may outlive this object, and its progress handler captures this.
    _Withdraw();
}

void PrintJobViewModel::_Follow(std::shared_ptr<OperationPrintJob> const& job)
{
    // Must come before _job is replaced, because the handler id belongs to the old job.
    _Withdraw();
    _job = job;
    // Set before the handler is added: a completion that finds it false would leave the ending and
    // the result unset.
    _running = true;
    _progressHandler = job->AddProgressHandler(
        [this](OperationID, OperationProgressUpdate const& update) { _OnProgress(update); });
    // Negative means that printing has not begun; _Publish puts the starting progress here.
    _printStart = -1;
    _result->SetValue("");
    _failed->SetValue(false);
    _ending->SetValue("");
    _Publish();
}

void PrintJobViewModel::_Withdraw()
{
    // An expired job has no handler left to remove, but the id is still cleared below, so a second
    // call does nothing.
    if (auto const job = _job.lock(); job && _progressHandler != InvalidEventId)
        job->RemoveProgressHandler(_progressHandler);
    _progressHandler = InvalidEventId;
}

void PrintJobViewModel::_OnProgress(OperationProgressUpdate const& update)
{
    auto const job = _job.lock();
    if (!job)
        return;
    // Testing _running lets only the first completion set the result.
    if (update.IsProgressComplete() && _running)
    {
        _running = false;
        std::string const error = job->GetErrorMessage();
        auto const ending = job->GetEnding();
        _ending->SetValue(ending == OperationPrintJob::EEnding::Stopped ? "stopped"
                          : ending == OperationPrintJob::EEnding::StoppedAtThePrinter
                              ? "stopped at the printer"
                          : ending == OperationPrintJob::EEnding::Halted ? "halted"
                                                                         : "");
        // A job that was stopped or halted does not count as failed, even with an error text; that
        // text still appears as the result.
        _failed->SetValue(!error.empty() && ending == OperationPrintJob::EEnding::None);
        _result->SetValue(error.empty() ? job->GetProgressMessage() : error);
        // Withdrawn while the job's event runs, which the event allows.
        _Withdraw();
    }
    // After a completion _running is already false, so this clears the stage and the remaining
    // amounts but keeps the last progress.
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
    auto const state = _state.GetPrinterState();
    _stage->SetValue(running ? job->StageText(state) : std::string());
    double const progress = job ? static_cast<double>(job->GetProgressValue()) : 0.0;
    _progress->SetValue(progress);
    // Keeps the progress at which printing began, once per job. The comparison relies on the order
    // of the state enumeration: Printing and the states after it count as begun.
    if (running && _printStart < 0 && state >= PrinterStateModel::Printing)
        _printStart = progress;
    // Rescales the progress to the printing part alone: begun at 0.2 and now at 0.6, the share is
    // 0.4 / 0.8 = 0.5. Before printing begins it equals the whole progress, and a start of 1 is
    // left out because it would divide by zero.
    double const share =
        _printStart < 0 || _printStart >= 1 ? progress : (progress - _printStart) / (1 - _printStart);
    // Progress that falls below the start would give a negative share.
    _share->SetValue(std::clamp(share, 0.0, 1.0));
    // -1 stands for no value, so that 0 can mean nothing left.
    _timeLeft->SetValue(running ? static_cast<double>(job->GetRemainingExecutionTime()) : -1.0);
    _filamentLeft->SetValue(running ? static_cast<double>(job->GetRemainingFilament()) : -1.0);
}

} // namespace Printer
