#pragma once
// The build-processor client as the rest of the program sees it, the side its message handlers and the
// printer selection use to hand results back, and the records that cross the two.

#include "ipc/messages/JobMessages.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PlatformInfo;
class IOperation;
class PrintPreviewViewModel;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace Printer
{

class BuildParameterModel;
class PrinterControlModel;
class PrinterSelectionModel;
class CalibrationModel;
class CommunicationLogModel;
class JobTable;

/// One build parameter as the build processor reported it (UTF-8, exactly as received).
struct BuildParameter
{
    std::string name;                 ///< the parameter kind
    std::vector<std::string> options; ///< the values it may take
};

/// The build parameters in the order the build processor reported them.
using BuildParameters = std::vector<BuildParameter>;

/// The user's choice of one value per parameter kind, sent unchanged with a job.
struct SelectedBuildParameters
{
    /// A parameter kind name and the chosen option (profile) name, both UTF-8.
    using SelectedBuildParameter = std::pair<std::string, std::string>;
    std::vector<SelectedBuildParameter> parameters; ///< in the order the view model built them
};

/// The build processor's answer to "DuzedIzirovora.PrinterInfo.Request".
struct PrinterInfo
{
    std::string name;     ///< in the program's native encoding
    int versionMajor = 0; ///< major version
    int versionMinor = 0; ///< minor version
};

/// What a job operation takes; built on the caller's stack and only borrowed.
struct JobSettings
{
    SelectedBuildParameters& parameters;                     ///< the selected (name, value) pairs
    std::vector<std::string> materials;                      ///< the selected materials, in order
    TrevSDK::IPC::BP_Message_JobStart::EPrintMode printMode; ///< how the nozzles share the work
};

/// The build-processor client. UI thread.
class IDuzedIzirovora
{
public:
    virtual ~IDuzedIzirovora() = default;
    /// Starts a job that writes a G-code file to `outputPath`.
    virtual void GenerateFile(std::string const& outputPath, JobSettings const& settings) = 0;
    /// Queues a copy of the G-code file `source` to `destination`.
    virtual void CopyGCodeFile(std::string const& source, std::string const& destination) = 0;
    /// Starts the print-preview job; its processed slices go to `previewFile`.
    virtual void GeneratePrintPreviewFile(std::string const& outputPath, JobSettings const& settings,
                                          PrintPreviewViewModel& preview, std::string const& previewFile) = 0;
    /// Starts a job that prints the visible parts.
    virtual void PrintProject(JobSettings const& settings) = 0;
    /// Starts a job that prints the existing G-code file `gcodePath`; returns the job, or null when none
    /// was started (another one still runs, no build processor).
    virtual std::shared_ptr<IOperation> PrintCalibrationParts(std::string const& gcodePath) = 0;
    virtual void PauseJob() = 0;
    virtual void ResumeJob() = 0;
    virtual void CancelJob() = 0;
    /// Stops the build processor (the child's stop handshake).
    virtual void Stop() = 0;
    /// Asks the build processor for the parameters of the profile database at `profilePath`.
    virtual void RequestBuildParameters(std::string const& profilePath) = 0;
    /// A copy of the parameters reported last, taken under the parameter lock.
    virtual BuildParameters GetBuildParameters() const = 0;
    virtual BuildParameterModel& GetBuildParameterModel() = 0;
    virtual PrinterControlModel& GetPrinterControlModel() = 0;
    virtual PrinterSelectionModel& GetPrinterSelectionModel() = 0;
    virtual CalibrationModel& GetCalibrationModel() = 0;
    virtual CommunicationLogModel& GetCommunicationLogModel() = 0;
};

/// What the client's message handlers (receive thread) and the printer selection (UI thread) use to hand
/// results back to the client. Never used to delete it.
class IDuzedIzirovoraContext
{
public:
    virtual TrevSDK::Common::Logging::ILogger& GetLogger() = 0;
    virtual JobTable& GetJobs() = 0;
    /// Replaces the stored parameters, then has the build parameter model told on the UI thread.
    virtual void SetParameters(BuildParameters const& parameters) = 0;
    /// Replaces the platform of the selected printer that the scene shows.
    virtual void SetPlatform(PlatformInfo const& platform) = 0;
    /// Stores the build processor's name and version.
    virtual void SetPrinterInfo(PrinterInfo const& info) = 0;
    /// Hands six temperatures (°C) to the printer control model on the UI thread, in this order.
    virtual void UpdateTemperatures(float bed, float nozzle1, float nozzle2, float bedTarget,
                                    float nozzle1Target, float nozzle2Target) = 0;
    /// Sends "DuzedIzirovora.PrinterInfo.Request".
    virtual void RequestPrinterInfo() = 0;
    /// Sends "DuzedIzirovora.GetParameters.Request" for the client's own profile database.
    virtual void RequestParameters() = 0;

protected:
    ~IDuzedIzirovoraContext() = default;
};

} // namespace Printer
