#include "server/fabrivo/Context.h"

#include "CalibrationWaiter.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "ipc/messages/PrinterListMessages.h"
#include "ipc/messages/SystemMessages.h"
#include "server/fabrivo/handlers/MonitoringHandler.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Fabrivo::Server
{

using TrevSDK::IPC::Message_PrinterState;
using EState = Fabrivo::Printer::EState;

namespace
{

template <typename M> void _Send(TrevSDK::IPC::ICommunicationChannel& channel, std::unique_ptr<M> message)
{
    std::unique_ptr<TrevSDK::IPC::IMessage> base(message.release());
    channel._SendMessage(base);
}

/// The place of a sent line in the zeroing order: 0 for "M140 S0", 1 for "M104 T0 S0", 2 for
/// "M104 T1 S0"; -1 for any other heater line (another value, or a nozzle line without a tool).
int ZeroingStep(std::string const& text)
{
    std::istringstream words(text);
    int step = -1;
    bool zero = false;
    bool tool = false;
    for (std::string word; words >> word;)
    {
        if (word == "M140")
            step = 0;
        else if (word == "M104")
            step = -2;
        else if (step == -2 && (word == "T0" || word == "T1"))
        {
            step = word == "T0" ? 1 : 2;
            tool = true;
        }
        else if (step != -1 && word.size() > 1 && word[0] == 'S')
        {
            char* end = nullptr;
            double const value = std::strtod(word.c_str() + 1, &end);
            zero = end != word.c_str() + 1 && *end == '\0' && value == 0;
        }
    }
    if (step == 0 || (step > 0 && tool))
        return zero ? step : -1;
    return -1;
}

} // namespace

Context::Context(std::unique_ptr<TrevSDK::IPC::ICommunicationChannel>& channel, std::string executablePath,
                 TrevSDK::Common::Logging::ILogger& logger, PrinterSetup setup)
    : _channel(std::move(channel)), _executablePath(std::move(executablePath)),
      _parameterDatabase(std::make_unique<FabrivoBuildParameters::ParameterDatabase>()), _logger(logger),
      _ports(setup.ports),
      _printer(setup.printer ? std::move(setup.printer) : Fabrivo::Printer::CreateNewPrinter(setup.ports, setup.timings))
{
    _monitoring = &AddMessageHandler<Message_Monitoring_RequestHandler>();
    _calibration = std::make_unique<CalibrationWaiter>(*_printer, _logger);
    _InitializeJobQueue();
    _logBuffer = std::make_unique<PrinterCommunicationLogBuffer>(*_channel, _logger);
    _InstallPrinterCallbacks();
    _logger.Trace("Exe path : " + _executablePath);
}

Context::~Context()
{
    // Nothing of the printer may call back into what is torn down below.
    _calibration->Stop();
    _DetachPrinter();
    _logger.Trace("deleting context");
    _SavePrinterDatabase();
    _jobQueue.reset();
    // Replies still queued (the answer to a stop request among them) are written before the channel goes.
    if (_channel)
        _channel->Stop(std::chrono::seconds(1));
    _channel.reset();
    _logBuffer.reset();
    _calibration.reset();
}

void Context::_InitializeJobQueue()
{
    _jobQueue = std::make_unique<JobQueue>(*_channel, *_printer, _logger);
    _jobQueue->SetJobStartListener([this](JobType type) {
        if (type == TrevSDK::IPC::BP_Message_JobStart::EPrintProject)
            _printerState.SetState(Message_PrinterState::EGenerating);
    });
    _jobQueue->SetJobCompletionListener([this](JobStatus status, JobType type) {
        if (type != TrevSDK::IPC::BP_Message_JobStart::EGenerateFile &&
            status != TrevSDK::IPC::BP_Message_JobStatus::ECompletedSuccessfully &&
            _printerState.GetState() != Message_PrinterState::EDisconnected)
            _printerState.SetState(Message_PrinterState::EIdle);
    });
}

void Context::_InstallPrinterCallbacks()
{
    _printer->SetPrinterCommunicationCallback(
        [this](Fabrivo::Printer::LogData const& record) { _OnCommunicationRecord(record); });
    _printer->SetStateChangedCallback([this](EState report) { _OnPrinterStateReport(report); });
    _printerDatabase.Event_PrinterDatabaseStateChanged().AddHandler([this] { SendPrinterList(); });
    _printerState.Event_PrinterStateChanged().AddHandler([this](PrinterState::EFinalState from,
                                                                PrinterState::EFinalState to) {
        _logger.Trace("Printer state changed from " + Message_PrinterState::GetPrinterStateName(from) + " to " +
                      Message_PrinterState::GetPrinterStateName(to) + ".");
        _SendPrinterState();
    });
    _printer->SetGetTemperaturesCallback([this](Fabrivo::Printer::Temperatures t) {
        _Send(*_channel, std::make_unique<TrevSDK::IPC::Message_Monitoring_Temperature_Response>(
                             t.BedCurrent(), t.Nozzle0Current(), t.Nozzle1Current(), t.BedTarget(), t.Nozzle0Target(),
                             t.Nozzle1Target()));
    });
    _printer->SetGetFanSpeedCallback(
        [this](float speed) { _Send(*_channel, std::make_unique<TrevSDK::IPC::Message_FanSpeed_Update>(speed)); });
}

void Context::_DetachPrinter()
{
    _printer->ResetPrinterCommunicationCallback();
    _printer->ResetStateChangedCallback();
    _printer->ResetGetTemperaturesCallback();
    _printer->ResetGetFanSpeedCallback();
    _printer->Disconnect();
}

void Context::_OnCommunicationRecord(Fabrivo::Printer::LogData const& record)
{
    _logBuffer->Add(record);
    if (record.kind != 1 || (record.text.find("M104") == std::string::npos && record.text.find("M140") == std::string::npos))
        return;
    int const step = ZeroingStep(record.text);
    {
        std::lock_guard lock(_sentMutex);
        if (step == _zeroingStep)
            ++_zeroingStep;
        else
            _zeroingStep = step == 0 ? 1 : 0;
        if (_zeroingStep < 3)
            return;
        _zeroingStep = 0;
        ++_zeroingsSent;
    }
    _sentCondition.notify_all();
}

void Context::_SavePrinterDatabase()
{
    if (!_printerDatabasePath.empty() && !_printerDatabase.Save(_printerDatabasePath))
        _logger.Error("Could not save printer database to <<" + _printerDatabasePath + ">>.");
}

std::string Context::_ZeroHeatersBeforeDisconnect()
{
    if (_printer->GetState() == EState::Disconnected)
    {
        _ZeroHeaters();
        return {};
    }
    // The records reach this context on the log's own thread, some time after their lines were
    // written, so a count of heater lines taken now can miss lines still on their way (a heating line
    // just before the disconnect). Waiting for a whole zeroing run in the records does not depend on
    // what is still on its way: ours is the last one queued.
    std::uint64_t target = 0;
    {
        std::lock_guard lock(_sentMutex);
        target = _zeroingsSent + 1;
    }
    _ZeroHeaters();
    std::unique_lock lock(_sentMutex);
    if (_sentCondition.wait_for(lock, HeaterLinesWait, [&] { return _zeroingsSent >= target; }))
        return {};
    std::string const warning =
        "The printer did not take the heater lines before the disconnect; check that its heaters are off.";
    _logger.Warning(warning);
    return warning;
}

void Context::_ZeroHeaters()
{
    _printer->SetBedTemperature(0);
    _printer->SetNozzleTemperature(0, 0);
    _printer->SetNozzleTemperature(0, 1);
}

void Context::_OnPrinterStateReport(EState report)
{
    auto const current = _printerState.GetState();
    auto mapped = Message_PrinterState::EInvalid;
    switch (report)
    {
    case EState::Disconnected: mapped = Message_PrinterState::EDisconnected; break;
    case EState::Idle: mapped = Message_PrinterState::EIdle; break;
    case EState::Printing: mapped = Message_PrinterState::EPrinting; break;
    case EState::Paused: mapped = Message_PrinterState::EPaused; break;
    // Connected but taking nothing until it is reset: a print job is refused with that text.
    case EState::Halted: mapped = Message_PrinterState::EIdle; break;
    default: break;
    }
    bool const wasPrinting = current == Message_PrinterState::EPrinting || current == Message_PrinterState::EPaused;
    if (report == EState::Idle && wasPrinting)
    {
        _logger.Trace("Temperature reset after job completion, or stop, or crash while printing...");
        _ZeroHeaters();
        _logger.Trace("Tool reset after stop...");
        _printer->SetTool(0);
        _logger.Trace("Stop fan after stop...");
        _printer->SetFanSpeed(0);
    }
    if (report == EState::Disconnected)
    {
        // A printer lost while it printed ends its print with the cause; one lost while idle is told here.
        if (current == Message_PrinterState::EIdle && !_disconnectAsked.load())
        {
            _logger.Warning(std::string(Fabrivo::Printer::kConnectionLostText));
            _SendConnectionLost();
        }
        // A print that loses its printer ends by itself with "connection lost"; a cancel would
        // turn that into an abort by the user.
        if (current == Message_PrinterState::EGenerating)
        {
            _logger.Trace("Cancel job after (unexpected) disconnect...");
            _jobQueue->CancelJob();
        }
        _monitoring->StopMonitoring();
    }
    if (report == EState::Printing && current == Message_PrinterState::EPrinting)
        _jobQueue->ResumeJob();
    _printerState.SetState(mapped);
}

void Context::_SendPrinterState()
{
    _logger.Trace("Sending printer state...");
    auto message = std::make_unique<Message_PrinterState>();
    message->SetState(_printerState.GetState());
    _Send(*_channel, std::move(message));
}

void Context::SendPrinterList()
{
    _logger.Trace("Sending printer list.");
    auto message = std::make_unique<TrevSDK::IPC::BP_Message_GetPrinterListResponse>();
    message->SetPrinterList(_printerDatabase.GetPrinterSettingsMap());
    _Send(*_channel, std::move(message));
}

void Context::StartAndWaitForExit()
{
    _channel->Start();
    _jobQueue->WaitForExit();
    _monitoring->StopMonitoring();
    _calibration->Stop();
    if (_printerState.GetState() != Message_PrinterState::EDisconnected)
    {
        _logger.Trace("Temperature reset before exit.");
        _disconnectAsked.store(true);
        _ZeroHeatersBeforeDisconnect();
        _printer->Disconnect();
    }
}

void Context::SetEnvironment(std::string const& /*logFilePath*/, std::string const& oemDataPath)
{
    _printerDatabasePath = oemDataPath;
    // The file this context saves at its end: the settings chosen in the last run come back.
    std::error_code error;
    bool const saved = !oemDataPath.empty() && std::filesystem::exists(oemDataPath, error);
    if (!_printerDatabase.LoadDefaultWithSavedSettings(oemDataPath) && saved)
        _logger.Warning("Could not read the printer settings of <<" + oemDataPath +
                        ">>; the built-in ones are used.");
    _Send(*_channel, std::make_unique<TrevSDK::IPC::BP_Message_SystemConfigureResponse>());
}

std::string Context::GetDirectoryPath() const
{
    return std::filesystem::path(_executablePath).parent_path().string();
}

} // namespace Fabrivo::Server
