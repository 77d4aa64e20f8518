#pragma once
// One build-processor job (G-code file, print, calibration print, preview) as an operation of the
// operation database: it exports the platform, sends the start message and stays open until the build
// processor reports the job's end.

#include "app/core/OperationBase.h"
#include "app/printer/BuildProcessorInterfaces.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class PartDatabase;

namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

class PrinterStateModel;

class OperationPrintJob : public OperationBaseAsync
{
public:
    using EJobType = TrevSDK::IPC::BP_Message_JobStart::EJobType;
    using EPrintMode = TrevSDK::IPC::BP_Message_JobStart::EPrintMode;

    /// What the job is made from; only borrowed by the constructor.
    struct Parameters
    {
        TrevSDK::IPC::ICommunicationChannel& channel;
        PartDatabase& parts;
        std::string const& name;
        std::string const& inputPath;  ///< the G-code file to print (type 2); empty otherwise
        std::string const& outputPath; ///< the file the build processor writes (types 0 and 3)
        SelectedBuildParameters const& parameters;
        std::vector<std::string> const& materials;
        EPrintMode printMode;
        std::string const& selectedPrinter;
        EJobType jobType;
        PrinterStateModel& printerState;
    };

    explicit OperationPrintJob(Parameters const& parameters);
    ~OperationPrintJob() override;

    /// The folder that holds the output file; empty for a bare name or no output.
    std::string GetOutputFilePath() const override;
    EJobType GetJobType() const { return _jobType; }
    /// True for the jobs that print (types 1 and 2).
    bool IsPrint() const;
    /// What the job's row says for a status text the build processor reported: while a print pauses, is
    /// paused or resumes, the printer's stage ("Paused"), which the build processor's reports in between
    /// must not overwrite; otherwise the text itself. Any thread.
    std::string ShownStatusText(std::string const& reported) const;
    /// Makes the row of a running print say the printer's pause, or that it prints again (UI thread, after
    /// a change of the printer state).
    void ShowPrinterState();

protected:
    /// Worker thread: exports the platform (all types but 2) and sends the start message.
    void _Execute(IExecuteContext& context) override;
    /// Completes the operation and returns the printer to idle; a G-code file written says where
    /// (SavedToMessage). The exported project stays in the temporary folder, which goes when the program
    /// ends.
    void _MarkComplete(std::string const& message, bool success, std::string const& error) override;
    /// Fills the start message from the job.
    virtual void _AddMessageParameters(std::unique_ptr<TrevSDK::IPC::BP_Message_JobStart>& message);

private:
    std::vector<SelectedBuildParameters::SelectedBuildParameter> _parameters;
    std::vector<std::string> _materials;
    EPrintMode _printMode;
    EJobType _jobType;
    std::string _inputPath;
    std::string _selectedPrinter;
    std::string _outputPath;
    std::atomic<bool> _completed{false};
    PartDatabase& _parts;
    PrinterStateModel& _printerState;
    TrevSDK::IPC::ICommunicationChannel& _channel;
};

/// The message of a G-code file written to `path`: "Saved to " and the path.
inline std::string SavedToMessage(std::string const& path)
{
    return "Saved to " + path;
}
/// The message of a job whose platform could not be exported.
inline constexpr char const* ExportFailedMessage = "Could not export the platform.";
/// The message of a job that ended because the build processor is gone.
inline constexpr char const* BuildProcessorStoppedMessage = "Build processor stopped.";

} // namespace Printer
