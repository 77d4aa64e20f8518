#pragma once
// The print that runs, or ran last, as the print page shows it.

#include "common/shared/Event.h"

#include <memory>
#include <string>

class IPropertyBool;
class IPropertyMap;
class IPropertyReal;
class IPropertySet;
class IPropertyString;
class IUIUpdateQueue;
class OperationDatabase;
class OperationProgressUpdate;

namespace Printer
{

class OperationPrintJob;
class PrinterStateModel;

/// Follows the print jobs (the project's print and the calibration print) that the operation database
/// receives and publishes the map "m_print_job" in `set`:
/// - "m_active": a print job runs, from its queuing to its end;
/// - "m_stage": what it does while it runs, by the printer state ("Printing", "Paused", …) or the heater a
///   heating wait holds it for (OperationPrintJob::StageText); empty otherwise;
/// - "m_progress" (0 to 1), "m_time_left" (seconds) and "m_filament_left" (millimetres) as the build
///   processor last reported them; the last two are -1 while not known;
/// - "m_share" (0 to 1): how far the stage is: the job's progress while it prepares, and from the printer's
///   first report of printing on, the share of the print itself, which starts at 0 (a heat-up before the
///   first line is 0, not the preparation's share);
/// - "m_result": how the last print ended, in the build processor's words for a success and with the error
///   for a failure; empty while one runs and before any; "m_failed": that print failed; "m_ending":
///   "stopped" for a print the user stopped, "stopped at the printer" for one the printer's own control
///   cancelled, "halted" for one an emergency stop halted (none of them failed), empty otherwise.
/// A change of the printer state also makes the row of the running print say its pause
/// (OperationPrintJob::ShowPrinterState). UI thread, but for the printer state's changes, which may come from
/// any thread; the database, the state model, the queue and the set must outlive it.
class PrintJobViewModel
{
public:
    PrintJobViewModel(IPropertySet& set, OperationDatabase& operations, PrinterStateModel& state,
                      IUIUpdateQueue& queue);
    ~PrintJobViewModel();
    PrintJobViewModel(PrintJobViewModel const&) = delete;
    PrintJobViewModel& operator=(PrintJobViewModel const&) = delete;

private:
    void _Follow(std::shared_ptr<OperationPrintJob> const& job);
    void _Withdraw();
    void _OnProgress(OperationProgressUpdate const& update);
    void _OnStateChanged();
    void _Publish();

    OperationDatabase& _operations;
    PrinterStateModel& _state;
    IPropertyMap* _map;
    IPropertyBool* _active;
    IPropertyString* _stage;
    IPropertyReal* _progress;
    IPropertyReal* _timeLeft;
    IPropertyReal* _filamentLeft;
    IPropertyString* _result;
    IPropertyBool* _failed;
    IPropertyReal* _share;
    IPropertyString* _ending;
    double _printStart = -1; ///< the job's progress when the printer first said it prints; -1 before
    std::weak_ptr<OperationPrintJob> _job;
    EventHandlerId _progressHandler;
    bool _running = false;
    std::unique_ptr<Listener> _added;
    std::unique_ptr<Listener> _stateListener;
    /// Emptied on destruction, so that state changes posted and not yet run do nothing.
    std::shared_ptr<PrintJobViewModel*> _self;
};

} // namespace Printer
