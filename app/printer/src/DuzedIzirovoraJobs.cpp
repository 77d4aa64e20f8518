// The client's job operations: queuing jobs and copies, and pausing, resuming and cancelling the job
// that runs.

#include "ChannelGate.h"

#include "app/core/OperationDatabase.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/OperationCopyGCode.h"
#include "app/printer/OperationPrintPreviewFileJob.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/PrinterStateModel.h"
#include "common/logging/ILogger.h"
#include "ipc/messages/JobMessages.h"

namespace Printer
{

using namespace TrevSDK::IPC;
using TrevSDK::Common::Logging::LogMessage;

namespace
{
// Passed by PrintCalibrationParts, which has no JobSettings to take a print mode from.
constexpr auto NoValidPrintMode = static_cast<BP_Message_JobStart::EPrintMode>(6);
}

// A single unfinished operation of whatever kind, a file copy included, blocks new work and shows
// the warning. Finished operations may stay in the list without effect, and an empty list lets the
// job through.
bool DuzedIzirovora::_CanQueue()
{
    for (auto const& operation : _services.operations.GetItems())
        if (!operation->GetProgressComplete())
        {
            _services.notifications.ShowWarning(EWarningCode::JobStillRunning);
            return false;
        }
    return true;
}

// Null as long as there is no control model, so callers check the result before they use it.
PrinterStateModel* DuzedIzirovora::_PrinterState()
{
    return _printerControlModel ? &_printerControlModel->GetPrinterStateModel() : nullptr;
}

// Common path of the print and file jobs. Returns null when the job is refused, either because
// another operation still runs, which the user is told, or because the models are missing, which
// is only logged. An empty `make` gives a plain OperationPrintJob.
std::shared_ptr<OperationPrintJob> DuzedIzirovora::_QueueJob(
    OperationPrintJob::EJobType type, std::string const& name, std::string const& inputPath,
    std::string const& outputPath, SelectedBuildParameters const& parameters,
    std::vector<std::string> const& materials, OperationPrintJob::EPrintMode printMode, JobMaker const& make)
{
    if (!_CanQueue())
        return nullptr;
    PrinterStateModel* const state = _PrinterState();
    if (state == nullptr || !_printerSelectionModel)
    {
        _services.logger.Error(LogMessage("The build processor is not launched: ") << name << " not started.");
        return nullptr;
    }
    OperationPrintJob::Parameters const common{*_gate, _services.parts, name, inputPath, outputPath, parameters,
                                               materials, printMode, _printerSelectionModel->GetSelectedPrinter(),
                                               type, *state};
    // `make` is called here and not kept, so a caller's lambda may capture its locals by
    // reference.
    std::shared_ptr<OperationPrintJob> const job = make ? make(common) : std::make_shared<OperationPrintJob>(common);
    // The operation is queued inside JobTable::Add, under the table's lock. A status report that
    // arrives at once for the new ID therefore waits until the job is recorded, instead of being
    // rejected as unknown.
    _jobs.Add(job, [&] { return _services.operations.AddOperation(job); });
    return job;
}

void DuzedIzirovora::GenerateFile(std::string const& outputPath, JobSettings const& settings)
{
    _QueueJob(BP_Message_JobStart::EGenerateFile, "Generating GCode file.", "", outputPath, settings.parameters,
              settings.materials, settings.printMode);
}

void DuzedIzirovora::PrintProject(JobSettings const& settings)
{
    _QueueJob(BP_Message_JobStart::EPrintProject, "Printing project.", "", "", settings.parameters,
              settings.materials, settings.printMode);
}

// Prints an existing G-code file. With EPrintFile the job keeps `gcodePath` as its input and
// exports no project, so parameters and materials stay empty. The result is null when the job is
// refused.
std::shared_ptr<IOperation> DuzedIzirovora::PrintCalibrationParts(std::string const& gcodePath)
{
    return _QueueJob(BP_Message_JobStart::EPrintFile, "Print calibration parts.", gcodePath, "", {}, {},
                     NoValidPrintMode);
}

void DuzedIzirovora::GeneratePrintPreviewFile(std::string const& outputPath, JobSettings const& settings,
                                              PrintPreviewViewModel& preview, std::string const& previewFile)
{
    OperationPrintPreviewFileJob::AdditionalParameters const additional{_services.operations, preview,
                                                                       _services.scene, _services.queue,
                                                                       previewFile};
    _QueueJob(BP_Message_JobStart::EGeneratePrintPreviewFile, "Generating print preview file.", "", outputPath,
              settings.parameters, settings.materials, settings.printMode,
              [&additional](OperationPrintJob::Parameters const& common) -> std::shared_ptr<OperationPrintJob>
              { return std::make_shared<OperationPrintPreviewFileJob>(common, additional); });
}

// The copy is kept out of the job table because the build processor takes no part in it;
// _FailOpenJobs therefore does not touch it.
void DuzedIzirovora::CopyGCodeFile(std::string const& source, std::string const& destination)
{
    if (!_CanQueue())
        return;
    _services.operations.AddOperation(
        std::make_shared<OperationCopyGCode>(source, destination, _services.notifications));
}

void DuzedIzirovora::PauseJob()
{
    PrinterStateModel* const state = _PrinterState();
    // The state change comes first and decides: when SetPrinterState returns false, no message is
    // sent.
    if (state != nullptr && state->SetPrinterState(PrinterStateModel::Pausing))
        _Send(std::make_unique<BP_Message_JobPause>());
}

void DuzedIzirovora::ResumeJob()
{
    PrinterStateModel* const state = _PrinterState();
    if (state != nullptr && state->SetPrinterState(PrinterStateModel::Resuming))
        _Send(std::make_unique<BP_Message_JobResume>());
}

void DuzedIzirovora::CancelJob()
{
    PrinterStateModel* const state = _PrinterState();
    // Noted before the message goes out, because OperationPrintJob::_MarkComplete reads the
    // request to tell a stopped print from a failed one. A failure report could otherwise come in
    // before the note.
    if (state != nullptr)
        state->NoteStopRequested();
    // Sent even when there is no state model.
    _Send(std::make_unique<BP_Message_JobCancel>());
    // A disconnected printer stays Disconnected; setting Idle would hide the lost connection.
    if (state != nullptr && state->GetPrinterState() != PrinterStateModel::Disconnected)
        state->SetPrinterState(PrinterStateModel::Idle);
}

JobTable& DuzedIzirovora::GetJobs()
{
    return _jobs;
}

// TakeAll empties the table and releases its lock before the first job is completed. The returned
// vector lives until the loop ends and keeps the jobs alive meanwhile. A status report that comes
// in later for one of them finds no entry.
void DuzedIzirovora::_FailOpenJobs()
{
    for (auto const& job : _jobs.TakeAll())
        job->MarkComplete(BuildProcessorStoppedMessage, false, BuildProcessorStoppedMessage);
}

} // namespace Printer
