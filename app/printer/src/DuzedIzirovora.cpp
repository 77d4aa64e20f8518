/*
 * Runs the build processor as a child process and owns the models that talk to it. Launch prepares
 * the profile files, starts the child, opens the gate, builds the models and sends the
 * configuration, in that order. Requests leave through _Send and the gate; the setters keep
 * reported data under locks or post it to the UI thread for the models. When the child ends, the
 * gate closes and later requests are dropped. Queued work checks _alive so that it does not touch
 * a client already destroyed.
 */
#include "app/printer/DuzedIzirovora.h"

#include "ChannelGate.h"
#include "DuzedIzirovoraHandlers.h"
#include "JobStatusHandler.h"

#include "app/core/IScene3D.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OversizedPartMarks.h"
#include "app/printer/BuildParameterModel.h"
#include "app/printer/BuildParameterViewModel.h"
#include "app/printer/CalibrationModel.h"
#include "app/printer/CommunicationLogModel.h"
#include "app/printer/OperationPrinterConnect.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/PrinterStateModel.h"
#include "app/scene/Platform.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/SystemMessages.h"

#include <stdexcept>

namespace Printer
{

using namespace TrevSDK::IPC;
using TrevSDK::Common::Logging::LogMessage;

namespace
{

// The model getters go through here, so calling one before Launch throws std::logic_error, for
// example "The build processor is not launched: no calibration.", instead of dereferencing a null
// pointer.
template <typename T> T& Model(std::unique_ptr<T> const& model, char const* what)
{
    if (!model)
        throw std::logic_error(std::string("The build processor is not launched: no ") + what + ".");
    return *model;
}

} // namespace

// Constructing starts no process and makes no model. The gate exists from here on but is closed,
// so a request sent before Launch is dropped with a warning.
DuzedIzirovora::DuzedIzirovora(std::string const& applicationDirectory, ClientServices const& services,
                               StopSettings settings)
    : ProcessStubBase(applicationDirectory, services.queue, settings),
      _applicationDirectory(applicationDirectory), _services(services),
      _gate(std::make_unique<ChannelGate>(services.logger)), _alive(std::make_shared<int>(0)),
      _oversizedParts(std::make_unique<OversizedPartMarks>(services.parts))
{
}

DuzedIzirovora::~DuzedIzirovora()
{
    // The child goes before the members its handlers use; work they posted finds the client gone.
    if (_HasProcess())
        _StopAndWaitForExit();
    // The closures from SetParameters and UpdateTemperatures hold a weak_ptr to this token. Once
    // it is reset they see it as expired and leave without reading a member.
    _alive.reset();
    // The models first: their handlers and listeners refer to the client.
    _communicationLogModel.reset();
    // Calibration goes before printer selection because it was built with a reference to that
    // model.
    _calibrationModel.reset();
    _printerSelectionModel.reset();
    _printerControlModel.reset();
    _buildParameterModel.reset();
    _gate->Close();
    // -1 means that no platform was added. The item is taken out here, while the _platform it was
    // made from still exists.
    if (_platformItem != -1)
        _services.scene.RemoveItem(static_cast<unsigned long>(_platformItem));
}

void DuzedIzirovora::Launch(PrinterPreferences& preferences, INetworkService& network, std::string userDataFolder)
{
    // Only an empty argument initializes PlatformServices and takes the user's default folder; a
    // folder passed in is used as it stands.
    if (userDataFolder.empty())
    {
        PlatformServices::Initialize("Trevalis/" + OEM::_GetUserDataFolderName());
        userDataFolder = PlatformServices::GetUserDataFolder(true);
    }
    _PrepareFolders(userDataFolder);
    _CreateProcess("/Fabrivo");
    // The channel is available only after the process is created, and the models need it to
    // register their handlers.
    _StartOnChannel(_GetChannel(), preferences, network);
}

void DuzedIzirovora::_PrepareFolders(std::string const& userDataFolder)
{
    _userDataFolder = userDataFolder;
    // With a data folder of /data this gives /data/Profiles/fdm.bpprof. If that file exists its
    // folder does too, so creation is tried only when the file is missing. A failure is logged and
    // the launch goes on.
    _profilePath = _userDataFolder + "/Profiles" + "/fdm.bpprof";
    if (!PlatformServices::FileExists(_profilePath) && !PlatformServices::CreateDirectoryT(_userDataFolder + "/Profiles"))
        _services.logger.Error(LogMessage("Could not create the profile folder ") << _userDataFolder << "/Profiles");
    _ProvideProfileDatabase();
}

std::string DuzedIzirovora::GetDefaultProfilePath() const
{
    return _applicationDirectory + "/" + BuildParameterViewModel::ProfileDatabase;
}

void DuzedIzirovora::_ProvideProfileDatabase()
{
    // The main program does this, before it starts the build processor and before any editor can run:
    // both read the file only once started by it, so no one reads or writes it meanwhile.
    using State = ProvidedProfileDatabase::State;
    auto& logger = _services.logger;
    ProvidedProfileDatabase const provided = ProvideProfileDatabase(_profilePath, GetDefaultProfilePath());
    // True when the file in place is a fresh copy of the defaults, either because there was none
    // or because the old one was set aside.
    _profilesJustProvided = provided.state == State::Copied || provided.state == State::SetAside;
    if (provided.state == State::Copied)
        logger.Trace(LogMessage("The default profiles were copied to ") << _profilePath);
    // Tested apart from the state, so a database that was set aside is still reported to the user
    // when putting the defaults in place failed afterwards.
    if (!provided.setAside.empty())
    {
        logger.Warning(LogMessage("The profile database ") << _profilePath << " could not be read; it was kept as "
                                                           << provided.setAside);
        _services.notifications.ShowWarning(EWarningCode::ProfilesSetAside);
    }
    if (provided.state == State::Failed)
        logger.Error(LogMessage("Could not put the default profiles from ") << GetDefaultProfilePath() << " in place at "
                                                                            << _profilePath);
}

void DuzedIzirovora::_StartOnChannel(ICommunicationChannel& channel, PrinterPreferences& preferences,
                                     INetworkService& network)
{
    // The gate must open before the models are built: their constructors add handlers through it,
    // as CommunicationLogModel does, and a closed gate discards a handler.
    _gate->Open(channel);
    auto& logger = _services.logger;
    auto& queue = _services.queue;
    auto& notifications = _services.notifications;
    _buildParameterModel = std::make_unique<BuildParameterModel>(*this, _services.parts, logger, notifications,
                                                                 network, queue, _profilePath);
    _printerControlModel = std::make_unique<PrinterControlModel>(logger, *_gate, queue, notifications, preferences);
    // Each connect ends with its row in the operations list, a failure with its reason.
    _printerControlModel->SetConnectAnswerListener([&operations = _services.operations](auto const& answer) {
        auto const row = std::make_shared<OperationPrinterConnect>(answer);
        operations.AddOperation(row);
        row->ShowAnswer();
    });
    // A connection lost ends as a failed row too, so that the status bar tells the loss, not the connect
    // before it.
    _printerControlModel->SetConnectionLostListener([&operations = _services.operations](auto const& answer) {
        auto const row = std::make_shared<OperationPrinterConnect>(answer, OperationPrinterConnect::LostName);
        operations.AddOperation(row);
        row->ShowAnswer();
    });
    _printerSelectionModel = std::make_unique<PrinterSelectionModel>(logger, *_gate, queue, *this, preferences);
    // Needs the printer selection model, which is why that one is created first.
    _calibrationModel = std::make_unique<CalibrationModel>(*this, logger, queue, *_gate, *_printerSelectionModel,
                                                           _applicationDirectory);
    _communicationLogModel = std::make_unique<CommunicationLogModel>(queue, *_gate, logger);

    std::string const printers = _userDataFolder + "/OEMData" + "/printers.xml";
    if (!PlatformServices::FileExists(printers) && !PlatformServices::CreateDirectoryT(_userDataFolder + "/OEMData"))
        logger.Error(LogMessage("Could not create the printer list folder ") << _userDataFolder << "/OEMData");
    // The configuration goes out last, when the models have their handlers in place for whatever
    // the child sends back.
    auto configure = std::make_unique<BP_Message_SystemConfigureRequest>();
    configure->oemDataPath = StringConversion::ConvertTrevStringToMultiByteString(printers);
    configure->logFilePath = "";
    _Send(std::move(configure));
}

void DuzedIzirovora::_RegisterMessageHandlers(ICommunicationChannel& channel)
{
    // These handlers go straight to the channel passed in, so registering them does not depend on
    // the gate being open.
    RegisterJobStatusHandler(channel, *this);
    RegisterReportHandlers(channel, *this);
}

void DuzedIzirovora::_OnProcessKilled()
{
    // Closing comes first, so that nothing done below, such as failing the open jobs, can still
    // send to the dead child.
    _gate->Close();
    _services.logger.Error(LogMessage("The build processor stopped unexpectedly; printing and G-code export are "
                                      "not available until the program is restarted."));
    _FailOpenJobs();
    if (_printerControlModel)
    {
        PrinterStateModel& state = _printerControlModel->GetPrinterStateModel();
        // SetPrinterState reports whether it took the new state. If the direct step to
        // Disconnected is refused, the state gets there by way of Disconnecting.
        if (!state.SetPrinterState(PrinterStateModel::Disconnected))
        {
            state.SetPrinterState(PrinterStateModel::Disconnecting);
            state.SetPrinterState(PrinterStateModel::Disconnected);
        }
    }
}

void DuzedIzirovora::_OnProcessReleased()
{
    _gate->Close();
}

// Takes ownership of the message. With the gate closed it is destroyed and a warning names it; the
// caller gets no error.
void DuzedIzirovora::_Send(std::unique_ptr<IMessage> message)
{
    _gate->_SendMessage(message);
}

void DuzedIzirovora::Stop()
{
    _StopAndWaitForExit();
}

// Requests and reports.

void DuzedIzirovora::RequestPrinterInfo()
{
    _Send(std::make_unique<BP_Message_GetPrinterInfoRequest>());
}

void DuzedIzirovora::RequestParameters()
{
    auto request = std::make_unique<BP_Message_GetParametersRequest>();
    request->duzedizirovoraProfile = StringConversion::ConvertNativeToUTF8(_profilePath);
    _Send(std::move(request));
}

// Asks for the parameters of a profile the caller names, where RequestParameters uses the client's
// own. In both, the path is converted because the message carries it as UTF-8.
void DuzedIzirovora::RequestBuildParameters(std::string const& profilePath)
{
    auto request = std::make_unique<BP_Message_GetParametersRequest>();
    request->duzedizirovoraProfile = StringConversion::ConvertNativeToUTF8(profilePath);
    _Send(std::move(request));
}

// Returns a copy made under the lock, so the caller can read it while a new report replaces the
// stored one.
BuildParameters DuzedIzirovora::GetBuildParameters() const
{
    std::lock_guard const lock(_parameterLock);
    return _parameters;
}

void DuzedIzirovora::SetParameters(BuildParameters const& parameters)
{
    {
        // The inner scope releases the lock before the update is posted, because
        // GetBuildParameters takes the same lock. Passing the stored object itself skips the copy
        // but still refreshes the model.
        std::lock_guard const lock(_parameterLock);
        if (&parameters != &_parameters)
            _parameters = parameters;
    }
    _services.queue.RunOnUIThread([this, alive = std::weak_ptr<int>(_alive)] {
        if (!alive.expired() && _buildParameterModel)
            _buildParameterModel->UpdateBuildParameters();
    });
}

void DuzedIzirovora::SetPrinterInfo(PrinterInfo const& info)
{
    std::lock_guard const lock(_infoLock);
    _printerInfo = info;
}

PrinterInfo DuzedIzirovora::GetPrinterInfo() const
{
    std::lock_guard const lock(_infoLock);
    return _printerInfo;
}

void DuzedIzirovora::UpdateTemperatures(float bed, float nozzle1, float nozzle2, float bedTarget,
                                        float nozzle1Target, float nozzle2Target)
{
    // The six readings are captured by value, as the parameters are gone when the UI thread runs
    // this. The model is tested too, since it exists only after Launch.
    _services.queue.RunOnUIThread([=, this, alive = std::weak_ptr<int>(_alive)] {
        if (!alive.expired() && _printerControlModel)
            _printerControlModel->SetCurrentTemperatures(bed, nozzle1, nozzle2, bedTarget, nozzle1Target,
                                                         nozzle2Target);
    });
}

void DuzedIzirovora::SetPlatform(PlatformInfo const& platform)
{
    // The old item leaves the scene before _platform is replaced below, because its rendering was
    // made from that object.
    if (_platformItem != -1)
    {
        _services.scene.RemoveItem(static_cast<unsigned long>(_platformItem));
        _platformItem = -1;
    }
    // values: x min, x max, y min, y max, z min, z max.
    double const* v = platform.values;
    // Minimum and maximum alternate, so the even places form the low corner and the odd ones the
    // high corner. An x range of -100 to 100 gives low.x = -100 and size.x = 200.
    Vector3 const low{v[0], v[2], v[4]};
    Vector3 const high{v[1], v[3], v[5]};
    Vector3 const size{high.x - low.x, high.y - low.y, high.z - low.z};
    _platform = std::make_unique<Platform>(size, low, 16.0F);
    _services.selectedPlatform = platform;
    _oversizedParts->SetPlatform(platform);
    _platformItem = static_cast<long>(
        _services.scene.AddItem(std::make_unique<Platform_Rendering>(*_platform), true));
}

BuildParameterModel& DuzedIzirovora::GetBuildParameterModel() { return Model(_buildParameterModel, "build parameters"); }
PrinterControlModel& DuzedIzirovora::GetPrinterControlModel() { return Model(_printerControlModel, "printer control"); }
PrinterSelectionModel& DuzedIzirovora::GetPrinterSelectionModel()
{
    return Model(_printerSelectionModel, "printer selection");
}
CalibrationModel& DuzedIzirovora::GetCalibrationModel() { return Model(_calibrationModel, "calibration"); }
CommunicationLogModel& DuzedIzirovora::GetCommunicationLogModel()
{
    return Model(_communicationLogModel, "communication log");
}

std::unique_ptr<DuzedIzirovora> LaunchDuzedIzirovora(std::string const& applicationDirectory,
                                                     ClientServices const& services, PrinterPreferences& preferences,
                                                     INetworkService& network)
{
    // If Launch throws, the client is destroyed on the way out, and its destructor stops a child
    // that was already started.
    auto client = std::make_unique<DuzedIzirovora>(applicationDirectory, services);
    client->Launch(preferences, network);
    return client;
}

} // namespace Printer
