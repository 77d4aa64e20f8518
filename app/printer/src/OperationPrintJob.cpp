/*
 * Runs one print or file job through the build processor. _Execute checks that the job can start,
 * exports the project where needed and sends the start message; after that the job stays open
 * until a status report or the loss of the build processor completes it. Status texts pass through
 * ShownStatusText, which lets the printer's pause stages win over reported words. Every end goes
 * through _MarkComplete, which also sets the shared printer state.
 */
#include "app/printer/OperationPrintJob.h"

#include "ChannelGate.h"

#include "app/operations/QRXProjectIO.h"
#include "app/printer/PrinterStateModel.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"

#include <filesystem>

namespace Printer
{

using TrevSDK::Common::Logging::LogMessage;
using TrevSDK::IPC::BP_Message_JobStart;

namespace
{
// EPrintFile brings its own input file; the other types have the project written to a temporary
// one.
bool ExportsProject(BP_Message_JobStart::EJobType type)
{
    return type != BP_Message_JobStart::EPrintFile;
}

bool NeedsPrinter(BP_Message_JobStart::EJobType type)
{
    return type == BP_Message_JobStart::EPrintProject || type == BP_Message_JobStart::EPrintFile;
}

// Covers the whole stretch from the pause request until printing goes on, in which the stage text
// replaces the reported one.
bool Pausing(PrinterStateModel::EPrinterState state)
{
    return state == PrinterStateModel::Pausing || state == PrinterStateModel::Paused ||
           state == PrinterStateModel::Resuming;
}
} // namespace

OperationPrintJob::OperationPrintJob(Parameters const& p)
    : OperationBaseAsync(p.name), _parameters(p.parameters.parameters), _materials(p.materials),
      _printMode(p.printMode), _jobType(p.jobType), _inputPath(p.inputPath), _selectedPrinter(p.selectedPrinter),
      _outputPath(p.outputPath), _parts(p.parts), _printerState(p.printerState), _channel(p.channel)
{
}

OperationPrintJob::~OperationPrintJob() = default;

// Gives the folder of the output file: "/tmp/a.gcode" yields "/tmp", and an empty path yields an
// empty string.
std::string OperationPrintJob::GetOutputFilePath() const
{
    return std::filesystem::path(_outputPath).parent_path().string();
}

bool OperationPrintJob::IsPrint() const
{
    return NeedsPrinter(_jobType);
}

// Cleans the reported text and, for prints, remembers it if it starts with "Heating "; other texts
// clear that memory. For example, "Heating bed ." becomes "Heating bed" and is kept for StageText.
// A text of just " ." is left as it is.
std::string OperationPrintJob::ShownStatusText(std::string const& reported)
{
    std::string text = reported;
    // A closing separator whose detail is empty.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, " .") == 0)
        text.resize(text.size() - 2);
    // The block ends the lock before StageText is called below, which locks the same mutex.
    if (IsPrint())
    {
        std::lock_guard const lock(_heatingMutex);
        _heating = text.rfind("Heating ", 0) == 0 ? text : std::string();
    }
    auto const state = _printerState.GetPrinterState();
    return IsPrint() && Pausing(state) ? StageText(state) : text;
}

// A remembered heating text is used in two states only: while Printing it stands alone, and while
// Pausing "Heating bed" becomes "Heating bed, then pausing". The other states get their fixed
// text. The text is copied under the lock, so the lock is not held while the answer is built.
std::string OperationPrintJob::StageText(int state) const
{
    std::string heating;
    {
        std::lock_guard const lock(_heatingMutex);
        heating = _heating;
    }
    if (!heating.empty() && state == PrinterStateModel::Printing)
        return heating;
    if (!heating.empty() && state == PrinterStateModel::Pausing)
        return heating + ", then pausing";
    return PrinterStateModel::GetPrintStageText(state);
}

// Empty unless the print ended on request, so callers can test the result for that.
std::string OperationPrintJob::GetEndedAsAsked() const
{
    switch (GetEnding())
    {
    case EEnding::Stopped:
        return "Stopped as you asked.";
    case EEnding::StoppedAtThePrinter:
        return "Stopped at the printer.";
    case EEnding::Halted:
        return "Halted by the emergency stop.";
    case EEnding::None:
        break;
    }
    return {};
}

// Brings the shown text in line with the printer state between two reports. Outside the pause
// states the current text stays, except for a pause word left over once printing goes on. That
// word is compared in both forms, the fixed one and the one from StageText, because a pause during
// heating shows the longer text.
void OperationPrintJob::ShowPrinterState()
{
    if (!IsPrint() || GetProgressComplete())
        return;
    auto const state = _printerState.GetPrinterState();
    std::string const current = GetProgressMessage();
    std::string shown = Pausing(state) ? StageText(state) : current;
    // Printing again: a word of the pause goes at once, before the build processor's next report.
    for (auto const paused :
         {PrinterStateModel::Pausing, PrinterStateModel::Paused, PrinterStateModel::Resuming})
        if (state == PrinterStateModel::Printing &&
            (current == PrinterStateModel::GetPrintStageText(paused) || current == StageText(paused)))
            shown = StageText(state);
    // Updates only on a real change, so repeated calls in the same state cause no notifications.
    if (shown != current)
        _UpdateProgressValue(OperationProgressUpdate(shown, false));
}

void OperationPrintJob::_Execute(IExecuteContext& context)
{
    auto& logger = context.GetLogger();
    logger.Trace(LogMessage("executing OperationPrintJob"));
    // Nobody would answer a job sent after the build processor went; it would stay open for good.
    if (auto const* gate = dynamic_cast<ChannelGate const*>(&_channel); gate != nullptr && !gate->IsOpen())
    {
        _MarkComplete(BuildProcessorStoppedMessage, false, BuildProcessorStoppedMessage);
        return;
    }
    // File generation goes on without a printer; only the two print types are refused.
    if (NeedsPrinter(_jobType) && _printerState.GetPrinterState() == PrinterStateModel::Disconnected)
    {
        _MarkComplete("You can do print job only when connected", false, "");
        return;
    }
    // A stop asked for during an earlier job must not count for this one, or _MarkComplete would
    // take a real failure for a requested stop.
    _printerState.ForgetStopRequest();
    // Set before the export, which may fail; _MarkComplete then sets the state back to Idle.
    _printerState.SetPrinterState(PrinterStateModel::Starting);
    if (ExportsProject(_jobType))
    {
        std::string const project = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
        // From here on the exported file is the job's input, so _AddMessageParameters can read
        // `_inputPath` for every job type.
        _inputPath = project;
        if (!TrevQRXIO::Export(project, _parts, logger, true))
        {
            _MarkComplete(ExportFailedMessage, false, ExportFailedMessage);
            return;
        }
    }
    auto message = std::make_unique<BP_Message_JobStart>();
    _AddMessageParameters(message);
    // The message is moved into a pointer of the base type for _SendMessage; `message` is null
    // afterwards.
    std::unique_ptr<TrevSDK::IPC::IMessage> base(std::move(message));
    _channel._SendMessage(base);
}

void OperationPrintJob::_AddMessageParameters(std::unique_ptr<BP_Message_JobStart>& message)
{
    // The operation's ID serves as the job ID. Status reports carry it back, and JobTable finds
    // the job by it.
    message->jobId = static_cast<int>(GetID());
    message->jobName = StringConversion::ConvertNativeToUTF8(GetName());
    message->SetPrintMode(_printMode);
    message->SetJobType(_jobType);
    message->selectedPrinter = StringConversion::ConvertNativeToUTF8(_selectedPrinter);
    message->qrxInputFile = StringConversion::ConvertNativeToUTF8(_inputPath);
    message->outputFile = StringConversion::ConvertNativeToUTF8(_outputPath);
    // Parameter names, values and materials go out as they are, unlike the native strings above,
    // which are converted to UTF-8.
    for (auto const& [name, value] : _parameters)
    {
        BP_Message_JobStart::SelectedParameter parameter;
        parameter.name = name;
        parameter.selectedValue = value;
        message->AddParameter(parameter);
    }
    message->selectedMaterials = _materials;
}

// The first caller wins through the atomic exchange, so later calls change neither the message nor
// the printer state. The ending is stored before the base class is told, so whoever reacts to the
// completion can already read it.
void OperationPrintJob::_MarkComplete(std::string const& message, bool success, std::string const& error)
{
    // A final status and the loss of the build processor may both end the job; the first one counts.
    if (_completed.exchange(true))
        return;
    // A print the user stopped, or halted by an emergency stop, ended as asked; so did one stopped at the
    // printer, whose user asked there.
    if (!success && NeedsPrinter(_jobType) && _printerState.IsStopRequested())
        _ending.store(_printerState.IsHalted() ? EEnding::Halted : EEnding::Stopped);
    else if (!success && NeedsPrinter(_jobType) && error == StoppedAtThePrinterError)
        _ending.store(EEnding::StoppedAtThePrinter);
    // A G-code file's row names the file it wrote.
    bool const wrote = success && _jobType == BP_Message_JobStart::EGenerateFile && !_outputPath.empty();
    // Only a successful EGenerateFile job with an output path gets the saved-to text; the others
    // keep the message they were given.
    OperationBaseAsync::_MarkComplete(wrote ? SavedToMessage(_outputPath) : message, success, error);
    _printerState.SetPrinterState(PrinterStateModel::Idle);
    // A print stopped at the printer is not reported as a failure. When `error` is empty, as for a
    // print refused for lack of a connection, the message is reported instead.
    if (!success && NeedsPrinter(_jobType) && _ending.load() != EEnding::StoppedAtThePrinter)
        _printerState.ReportFailure(PrinterStateModel::EFailure::Print, error.empty() ? message : error);
}

} // namespace Printer
