#pragma once

#include "common/logging/ILogger.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/JobMessages.h"
#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/BuildSettings.h"
#include "server/fabrivo/printer/PrinterCommunicationLogBuffer.h"
#include "server/fabrivo/printer/PrinterState.h"
#include "server/printer/IPrinter.h"
#include "server/printer/PrinterDatabase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FabrivoBuildParameters
{
class ParameterDatabase;
}

namespace Fabrivo::Server
{

class Message_Monitoring_RequestHandler;
class CalibrationWaiter;

/// Where the server's printer looks for its ports, and how it times its traffic. The program uses the
/// defaults; tests point them at a fixture tree or hand over a printer of their own.
struct PrinterSetup
{
    Fabrivo::Printer::PortLocations ports;         ///< sysfs and /dev roots of the printer and the port list
    Fabrivo::Printer::CommunicationTimings timings; ///< the printer's waits
    std::unique_ptr<Fabrivo::Printer::IPrinter> printer; ///< taken instead of a new printer when set
};

/// The server's one context: the channel to the main program, the printer with its database and
/// state, the profile database, the printer communication log and the job queue. Its operations run
/// on the channel's receive thread; the printer's and the job queue's notifications become messages
/// to the main program.
class Context
{
public:
    using SelectedParameters =
        std::vector<std::reference_wrapper<TrevSDK::IPC::BP_Message_JobStart::SelectedParameter const>>;
    using EPrintMode = TrevSDK::IPC::BP_Message_JobStart::EPrintMode;

    /// Takes the channel over (the caller's pointer is left empty); `logger` must outlive the context.
    /// Registers the monitoring handler and starts the job queue's worker. Throws std::system_error
    /// when a thread cannot be started, std::runtime_error when no temporary folder can be made.
    Context(std::unique_ptr<TrevSDK::IPC::ICommunicationChannel>& channel, std::string executablePath,
            TrevSDK::Common::Logging::ILogger& logger, PrinterSetup setup = {});
    /// Stops the calibration wait, detaches and disconnects the printer, saves the printer database
    /// (when a path was configured), then destroys the job queue and the channel.
    ~Context();
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    /// Starts the channel and returns once the job queue's worker has ended; then zeroes the heaters
    /// and disconnects a connected printer.
    void StartAndWaitForExit();
    /// The configuration request: `oemDataPath` names the file the printer database is saved to; the
    /// built-in printers are loaded with the settings chosen for them that the file saved by the last run
    /// holds (sending the printer list once; a file that cannot be read is logged as a warning), then the
    /// configure response is sent.
    void SetEnvironment(std::string const& logFilePath, std::string const& oemDataPath);
    void _SendPrinterState();
    void SendPrinterList();

    /// Creates a handler T over this context and registers it on the channel, which owns it.
    template <typename T> T& AddMessageHandler()
    {
        auto handler = std::make_unique<T>(*this);
        T& kept = *handler;
        _channel->AddMessageHandler(handler);
        return kept;
    }

    TrevSDK::IPC::ICommunicationChannel& GetChannel() { return *_channel; }
    TrevSDK::Common::Logging::ILogger& GetLogger() { return _logger; }
    Fabrivo::Printer::IPrinter& GetPrinter() { return *_printer; }
    PrinterState& GetPrinterState() { return _printerState; }
    /// The folder that holds the executable.
    std::string GetDirectoryPath() const;

    // Jobs. The starts queue a job and return; the job reports itself through "Job.Status".
    void StartPrintFileJob(int jobId, std::string const& jobName, std::string const& gcodeFile);
    void StartPrintProjectJob(int jobId, std::string const& jobName, std::string const& projectFile,
                              std::vector<std::string> const& materials, SelectedParameters const& parameters,
                              EPrintMode printMode, std::string const& printerName);
    void StartGenerateFileJob(int jobId, std::string const& jobName, std::string const& projectFile,
                              std::string const& gcodeFile, std::string const& previewFile,
                              std::vector<std::string> const& materials, SelectedParameters const& parameters,
                              EPrintMode printMode, std::string const& printerName);
    void CancelJob();
    /// Cancels the running job and, unless the printer is disconnected, stops the printer at once.
    void EmergencyStop();
    void PauseJob();
    void ResumeJob();
    /// Answers "System.StopClient.Response", then stops the job queue.
    void StopProcessing();

    // Printer and calibration requests.
    void ConnectPrinter(bool connect, std::string const& port, std::string const& printerName);
    void SendPrinterPorts();
    void SendPrinterInfo();
    void UpdatePrinterListRemove(std::string const& name);
    void UpdatePrinterListUpdate(std::string const& name, Fabrivo::Printer::PrinterData const& data);
    /// The default profile database, installed beside the program.
    static constexpr char const* DefaultProfileDatabase = "fdm.bpprof";
    /// Loads the profile database at `path` (empty: the default database beside the program) into a
    /// fresh database, which replaces the held one only on success, and answers with the profile names of
    /// the database then held.
    void SendParameters(std::string const& profileDatabasePath);
    std::string GetDefaultProfileDatabasePath() const;
    /// Sends `command` up to its first line break.
    void ManualCommand(std::string const& command);
    void SetFanSpeed(float speed);
    void SendPrinterCalibrationSettings(std::string const& printerName);
    void SetHeaderPosition(int index, std::string const& printerName);
    void FinishCalibration(int xIndex, int yIndex, std::string const& printerName);

    /// A copy of the profile database held now (for tests).
    FabrivoBuildParameters::ParameterDatabase _CopyParameterDatabase();
    /// The build settings of a project job (exposed for tests).
    BuildSettings _GetBuildSettings(SelectedParameters const& parameters, std::vector<std::string> const& materials,
                                    EPrintMode printMode, std::string const& printerName);

private:
    /// Loads `path` (empty: the default database) as described at SendParameters; the caller holds the
    /// mutex. False, logged as an error, when the file cannot be read.
    bool _LoadBuildParamersFDM(std::string const& path);
    void _InitializeJobQueue();
    void _InstallPrinterCallbacks();
    void _DetachPrinter();
    void _OnPrinterStateReport(Fabrivo::Printer::EState report);
    /// Tells the client that the connection of an idle printer was lost: a failed connection answer
    /// with the cause.
    void _SendConnectionLost();
    void _ZeroHeaters();
    /// Writes the printer list with its settings to the file the client named, when it named one.
    void _SavePrinterDatabase();
    /// Zeroes the heaters of a connected printer and waits (at most HeaterLinesWait) until the printer
    /// has sent the three lines one after the other, so a disconnect right after does not drop them.
    /// Returns the warning, also logged, that the heaters may still be on when they were not sent;
    /// empty otherwise.
    std::string _ZeroHeatersBeforeDisconnect();
    void _OnCommunicationRecord(Fabrivo::Printer::LogData const& record);

    std::unique_ptr<TrevSDK::IPC::ICommunicationChannel> _channel;
    std::string _executablePath;
    std::string _printerDatabasePath;
    std::mutex _mutex;
    std::unique_ptr<FabrivoBuildParameters::ParameterDatabase> _parameterDatabase;
    TrevSDK::Common::Logging::ILogger& _logger;
    Fabrivo::Printer::PortLocations _ports;
    std::unique_ptr<Fabrivo::Printer::IPrinter> _printer;
    Fabrivo::Printer::PrinterDatabase _printerDatabase;
    PrinterState _printerState;
    std::unique_ptr<PrinterCommunicationLogBuffer> _logBuffer;
    Message_Monitoring_RequestHandler* _monitoring = nullptr;
    std::unique_ptr<CalibrationWaiter> _calibration;
    std::unique_ptr<JobQueue> _jobQueue;
    std::mutex _sentMutex; // guards the two zeroing counts below
    std::condition_variable _sentCondition;
    int _zeroingStep = 0;            // lines of the zeroing order (bed, nozzle 0, nozzle 1) just sent
    std::uint64_t _zeroingsSent = 0; // whole zeroing runs the printer has sent
    std::atomic<bool> _disconnectAsked{false}; // a disconnect was asked for; a loss of the printer is none

public:
    // A printer that answers ends the wait at once; a busy one may need several seconds, and a
    // disconnect that drops the lines leaves the heaters on.
    static constexpr std::chrono::seconds HeaterLinesWait{10};
};

} // namespace Fabrivo::Server
