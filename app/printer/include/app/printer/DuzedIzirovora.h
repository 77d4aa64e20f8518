#pragma once
// The build-processor client: starts the build processor, owns the printer-client models, keeps what
// the build processor reports and shows the selected printer's platform in the scene.

#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/JobTable.h"
#include "app/printer/OperationPrintJob.h"
#include "app/printer/ProcessStubBase.h"
#include "app/printer/ProfileDatabaseSetup.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class PartDatabase;
class OperationDatabase;
class IScene3D;
class IUINotificationService;
class INetworkService;
class PrinterPreferences;
class Platform;
class OversizedPartMarks;

namespace Printer
{
class ChannelGate;
}

namespace Printer
{

/// What the client borrows; everything must outlive it.
struct ClientServices
{
    PartDatabase& parts;
    OperationDatabase& operations;
    IScene3D& scene;
    TrevSDK::Common::Logging::ILogger& logger;
    IUIUpdateQueue& queue;
    IUINotificationService& notifications;
    /// The selected printer's build volume as the rest of the program reads it (placement).
    PlatformInfo& selectedPlatform;
};

/// UI thread, except for the message handlers, which run on the channel's receive thread.
class DuzedIzirovora : public ProcessStubBase, public IDuzedIzirovora, public IDuzedIzirovoraContext
{
public:
    /// No child and no models yet; the platform is empty.
    DuzedIzirovora(std::string const& applicationDirectory, ClientServices const& services,
                   StopSettings settings = {});
    ~DuzedIzirovora() override;

    /// Prepares the user data folders, starts "/Fabrivo", creates the models on its channel and sends the
    /// configuration. `userDataFolder` empty: the edition's folder under the platform's data location.
    /// Throws std::system_error when the child cannot be started.
    void Launch(PrinterPreferences& preferences, INetworkService& network, std::string userDataFolder = {});

    // IDuzedIzirovora
    void GenerateFile(std::string const& outputPath, JobSettings const& settings) override;
    void CopyGCodeFile(std::string const& source, std::string const& destination) override;
    void GeneratePrintPreviewFile(std::string const& outputPath, JobSettings const& settings,
                                  PrintPreviewViewModel& preview, std::string const& previewFile) override;
    void PrintProject(JobSettings const& settings) override;
    std::shared_ptr<IOperation> PrintCalibrationParts(std::string const& gcodePath) override;
    void PauseJob() override;
    void ResumeJob() override;
    void CancelJob() override;
    void Stop() override;
    void RequestBuildParameters(std::string const& profilePath) override;
    BuildParameters GetBuildParameters() const override;
    BuildParameterModel& GetBuildParameterModel() override;
    PrinterControlModel& GetPrinterControlModel() override;
    PrinterSelectionModel& GetPrinterSelectionModel() override;
    CalibrationModel& GetCalibrationModel() override;
    CommunicationLogModel& GetCommunicationLogModel() override;

    // IDuzedIzirovoraContext
    TrevSDK::Common::Logging::ILogger& GetLogger() override { return _services.logger; }
    JobTable& GetJobs() override;
    void SetParameters(BuildParameters const& parameters) override;
    void SetPlatform(PlatformInfo const& platform) override;
    void SetPrinterInfo(PrinterInfo const& info) override;
    void UpdateTemperatures(float bed, float nozzle1, float nozzle2, float bedTarget, float nozzle1Target,
                            float nozzle2Target) override;
    void RequestPrinterInfo() override;
    void RequestParameters() override;

    PrinterInfo GetPrinterInfo() const;
    std::string const& GetProfilePath() const { return _profilePath; }
    /// The default profile database installed beside the programs.
    std::string GetDefaultProfilePath() const;
    /// That database, and whether it was put in place of the user's at this start.
    DefaultProfiles GetDefaultProfiles() const { return {GetDefaultProfilePath(), _profilesJustProvided}; }

protected:
    void _RegisterMessageHandlers(TrevSDK::IPC::ICommunicationChannel& channel) override;
    /// The build processor is gone: nothing is sent any more, the printer counts as disconnected.
    void _OnProcessKilled() override;
    /// Nothing is sent through the child's channel any more.
    void _OnProcessReleased() override;

    /// Takes `userDataFolder` and the profile path in it; makes the profile folder when the profile
    /// database does not exist, then provides the database (_ProvideProfileDatabase).
    void _PrepareFolders(std::string const& userDataFolder);
    /// A new user gets the default profile database; one that cannot be read is set aside under a new
    /// name with warning 16. A readable database is never touched.
    void _ProvideProfileDatabase();
    /// Creates the models on `channel`, which becomes the one the client sends through, and sends the
    /// configuration request. After _PrepareFolders.
    void _StartOnChannel(TrevSDK::IPC::ICommunicationChannel& channel, PrinterPreferences& preferences,
                         INetworkService& network);
    /// Sends through the current channel; dropped and logged once the build processor is gone.
    void _Send(std::unique_ptr<TrevSDK::IPC::IMessage> message);

private:
    /// False, with warning 14, while an operation of the operation database is incomplete.
    bool _CanQueue();
    /// Makes a job of a kind of its own from the common parameters.
    using JobMaker = std::function<std::shared_ptr<OperationPrintJob>(OperationPrintJob::Parameters const&)>;
    /// Queues a job on the operation worker and enters it in the job table; `make` (when given) makes it.
    std::shared_ptr<OperationPrintJob> _QueueJob(OperationPrintJob::EJobType type, std::string const& name,
                                                 std::string const& inputPath, std::string const& outputPath,
                                                 SelectedBuildParameters const& parameters,
                                                 std::vector<std::string> const& materials,
                                                 OperationPrintJob::EPrintMode printMode,
                                                 JobMaker const& make = {});
    /// The printer state of the printer control model; null before Launch.
    PrinterStateModel* _PrinterState();
    /// Completes every open job as failed (the build processor is gone).
    void _FailOpenJobs();

    std::string _applicationDirectory;
    std::string _userDataFolder;
    std::string _profilePath;
    bool _profilesJustProvided = false;
    ClientServices _services;
    mutable std::mutex _parameterLock;
    BuildParameters _parameters;
    mutable std::mutex _infoLock;
    PrinterInfo _printerInfo;
    JobTable _jobs;
    std::unique_ptr<Platform> _platform;
    long _platformItem = -1;
    std::unique_ptr<BuildParameterModel> _buildParameterModel;
    std::unique_ptr<PrinterControlModel> _printerControlModel;
    std::unique_ptr<PrinterSelectionModel> _printerSelectionModel;
    std::unique_ptr<CalibrationModel> _calibrationModel;
    std::unique_ptr<CommunicationLogModel> _communicationLogModel;
    /// What the client and its models send through: the child's channel until the child is gone.
    std::unique_ptr<ChannelGate> _gate;
    /// Work posted to the UI queue runs only while this lives.
    std::shared_ptr<int> _alive;
    /// The parts too large for the platform, marked for the part list.
    std::unique_ptr<OversizedPartMarks> _oversizedParts;
};

/// Creates the client and launches the build processor; the caller owns the result.
std::unique_ptr<DuzedIzirovora> LaunchDuzedIzirovora(std::string const& applicationDirectory,
                                                     ClientServices const& services,
                                                     PrinterPreferences& preferences, INetworkService& network);

} // namespace Printer
