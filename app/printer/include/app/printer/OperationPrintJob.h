#pragma once
// One build-processor job (G-code file, print, calibration print, preview) as an operation of the
// operation database: it exports the platform, sends the start message and stays open until the build
// processor reports the job's end.

#include "app/core/OperationBase.h"
#include "app/printer/BuildProcessorInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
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
    /// How a print ended that did not print to its end: as the user asked (Stop), stopped from the
    /// printer's own control (its cancel), or halted at once by an emergency stop; None for any other end
    /// and while it runs.
    enum class EEnding
    {
        None,
        Stopped,
        StoppedAtThePrinter,
        Halted,
    };

    /// What the job's row says for a status text the build processor reported, and keeps a heating
    /// report ("Heating nozzle 1: …") as the print's stage until the next report: while a print pauses, is
    /// paused or resumes, the stage (StageText), which the build processor's reports in between must not
    /// overwrite; otherwise the text itself, without a closing " ." that has nothing before it ("Printing
    /// GCode ." shows as "Printing GCode"). Any thread.
    std::string ShownStatusText(std::string const& reported);
    /// What a print does in `state`: the heater it waits for while a heating wait holds it ("Heating
    /// nozzle 1: 111 / 190 °C", and ", then pausing" while a pause waits for the heating), otherwise the
    /// printer's stage (PrinterStateModel::GetPrintStageText). Any thread.
    std::string StageText(int state) const;
    /// Set once the print has ended. Any thread.
    EEnding GetEnding() const { return _ending.load(); }
    /// "Stopped as you asked.", "Stopped at the printer." or "Halted by the emergency stop." for a print that
    /// ended so.
    std::string GetEndedAsAsked() const override;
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
    std::atomic<EEnding> _ending{EEnding::None};
    mutable std::mutex _heatingMutex;
    std::string _heating; // the last report, when it was a heating wait's; under _heatingMutex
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
/// The build processor's error of a print that the printer's own control cancelled.
inline constexpr char const* StoppedAtThePrinterError = "The print was stopped at the printer.";
/// The message of a job that ended because the build processor is gone.
inline constexpr char const* BuildProcessorStoppedMessage = "Build processor stopped.";

} // namespace Printer
