#include "server/fabrivo/Context.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "common/string/StringConversion.h"
#include "ipc/messages/SystemMessages.h"
#include "server/fabrivo/jobs/JobPrintFile.h"
#include "server/fabrivo/jobs/ProjectJobs.h"

namespace Fabrivo::Server
{

using TrevSDK::IPC::Message_PrinterState;
using EState = Fabrivo::Printer::EState;

namespace
{

void _Queue(JobQueue& queue, std::unique_ptr<IJob> job)
{
    queue.StartJob(job);
}

bool _IsPrinting(EState state)
{
    return state == EState::Printing || state == EState::Paused;
}

} // namespace

BuildSettings Context::_GetBuildSettings(SelectedParameters const& parameters,
                                         std::vector<std::string> const& materials, EPrintMode printMode,
                                         std::string const& printerName)
{
    BuildSettings settings;
    for (auto const& parameter : parameters)
        settings.Select(StringConversion::ConvertUTF8ToTrevString(parameter.get().name),
                        StringConversion::ConvertUTF8ToTrevString(parameter.get().selectedValue));
    if (!materials.empty())
        settings.nozzle1Material = StringConversion::ConvertUTF8ToTrevString(materials[0]);
    if (materials.size() > 1)
        settings.nozzle2Material = StringConversion::ConvertUTF8ToTrevString(materials[1]);
    int const mode = static_cast<int>(printMode);
    settings.printMode = mode >= 0 && mode <= 5 ? mode : 0;
    if (_printerDatabase.PrinterExists(printerName))
    {
        auto const printer = _printerDatabase.GetPrinter(printerName);
        auto const& box = printer.boundingBox;
        for (int axis = 0; axis < 3; ++axis)
        {
            settings.box[axis][0] = box[2 * axis];
            settings.box[axis][1] = box[2 * axis + 1];
        }
    }
    else
    {
        _logger.Warning("Could not find printer <<" + printerName + ">>.");
        for (auto& axis : settings.box)
        {
            axis[0] = 0;
            axis[1] = 100;
        }
    }
    return settings;
}

void Context::StartPrintFileJob(int jobId, std::string const& jobName, std::string const& gcodeFile)
{
    _logger.Trace("Starting print file job.");
    _Queue(*_jobQueue, std::make_unique<JobPrintFile>(jobId, jobName, gcodeFile));
}

void Context::StartPrintProjectJob(int jobId, std::string const& jobName, std::string const& projectFile,
                                   std::vector<std::string> const& materials, SelectedParameters const& parameters,
                                   EPrintMode printMode, std::string const& printerName)
{
    _logger.Trace("Starting print project job.");
    std::unique_ptr<IJob> job;
    {
        std::lock_guard lock(_mutex);
        auto const settings = _GetBuildSettings(parameters, materials, printMode, printerName);
        job = std::make_unique<JobPrintProject>(jobId, jobName, projectFile, settings, *_parameterDatabase);
    }
    _Queue(*_jobQueue, std::move(job));
}

void Context::StartGenerateFileJob(int jobId, std::string const& jobName, std::string const& projectFile,
                                   std::string const& gcodeFile, std::string const& previewFile,
                                   std::vector<std::string> const& materials, SelectedParameters const& parameters,
                                   EPrintMode printMode, std::string const& printerName)
{
    _logger.Trace("Starting generate file job.");
    std::unique_ptr<IJob> job;
    {
        std::lock_guard lock(_mutex);
        auto const settings = _GetBuildSettings(parameters, materials, printMode, printerName);
        job = std::make_unique<JobGenerateFile>(jobId, jobName, projectFile, gcodeFile, previewFile, settings,
                                                *_parameterDatabase);
    }
    _Queue(*_jobQueue, std::move(job));
}

void Context::CancelJob()
{
    _logger.Trace("Cancel job.");
    _jobQueue->CancelJob();
    auto const reported = _printer->GetState();
    if (_IsPrinting(reported))
        _printer->StopPrintingGCodeFile();
    else if (reported != EState::Disconnected)
        _printerState.SetState(Message_PrinterState::EIdle);
}

void Context::EmergencyStop()
{
    _logger.Trace("Emergency stop.");
    // Whatever the printer says, a job still generating must not go on to print.
    _jobQueue->CancelJob();
    if (_printer->GetState() != EState::Disconnected)
        _printer->EmergencyStop();
}

void Context::PauseJob()
{
    _logger.Trace("Pause job.");
    _jobQueue->PauseJob();
    if (_printer->GetState() == EState::Printing)
        _printer->PausePrintingGCodeFile();
    else
        _printerState.SetState(Message_PrinterState::EPaused);
}

void Context::ResumeJob()
{
    _logger.Trace("Resume job.");
    _jobQueue->ResumeJob();
    if (_printer->GetState() == EState::Paused)
        _printer->ResumePrintingGCodeFile();
    else
        _printerState.SetState(Message_PrinterState::EGenerating);
}

void Context::StopProcessing()
{
    _logger.Trace("Stop Processing");
    // The main program kills this process when it has not ended a moment after this answer, and the
    // exit may take longer (the heater lines of a connected printer): the printer settings are saved
    // first, so that the next start keeps them however the exit ends.
    _SavePrinterDatabase();
    std::unique_ptr<TrevSDK::IPC::IMessage> response =
        std::make_unique<TrevSDK::IPC::BP_Message_System_StopClientResponse>();
    _channel->_SendMessage(response);
    _jobQueue->StopProcessing();
    // A print would hold the queue's worker until its last line, while the main program waits only a
    // moment for this process to end before it kills it with the heaters still on. Stopped here, the
    // print ends between two lines, and the exit turns the heaters off and disconnects.
    if (_IsPrinting(_printer->GetState()))
        _printer->StopPrintingGCodeFile();
}

} // namespace Fabrivo::Server
