#include "server/fabrivo/Context.h"

#include "CalibrationWaiter.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "common/string/StringConversion.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/PrinterControlMessages.h"
#include "server/fabrivo/handlers/MonitoringHandler.h"
#include "server/printer/PrinterIO.h"

#include <sstream>

namespace Fabrivo::Server
{

using TrevSDK::IPC::Message_PrinterState;
using EState = Fabrivo::Printer::EState;
using Adhesion = GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy;

namespace
{

template <typename M> void _Send(TrevSDK::IPC::ICommunicationChannel& channel, std::unique_ptr<M> message)
{
    std::unique_ptr<TrevSDK::IPC::IMessage> base(message.release());
    channel._SendMessage(base);
}

void _SendConnection(TrevSDK::IPC::ICommunicationChannel& channel, bool success, bool connected,
                     std::string const& error = {})
{
    auto response = std::make_unique<TrevSDK::IPC::Message_PrinterConnection_Response>();
    response->success = success;
    response->connected = connected;
    response->error = error;
    _Send(channel, std::move(response));
}

template <typename Group> std::vector<std::string> _Names(Group const& group)
{
    std::vector<std::string> names;
    for (auto const& entry : group.GetProfiles())
        names.push_back(StringConversion::ConvertNativeToUTF8(entry.first));
    return names;
}

TrevSDK::IPC::BP_Message_GetParametersResponse::Parameter _Parameter(std::string const& key,
                                                                     std::vector<std::string> options)
{
    TrevSDK::IPC::BP_Message_GetParametersResponse::Parameter parameter;
    parameter.name = StringConversion::ConvertNativeToUTF8(key);
    parameter.options = std::move(options);
    return parameter;
}

} // namespace

void Context::ConnectPrinter(bool connect, std::string const& port, std::string const& printerName)
{
    if (connect)
    {
        _logger.Trace("Attempting to connect to the printer...");
        // A connection still open is closed by the connect itself: that is no loss.
        _disconnectAsked.store(true);
        auto const data = _printerDatabase.GetPrinter(StringConversion::ConvertMultiByteStringToTrevString(printerName));
        _printer->SetVendorId(static_cast<Fabrivo::Printer::EVendor>(data.firmware));
        _printer->Connect(StringConversion::ConvertUTF8ToTrevString(port), static_cast<unsigned>(data.baudRate));
        _disconnectAsked.store(false);
        if (_printer->GetState() == EState::Idle)
        {
            _logger.Trace("Successfully connected to the printer.");
            _SendConnection(*_channel, true, true);
        }
        else
        {
            std::string const why = _printer->GetConnectFailure();
            _logger.Warning("Could not connect to the printer." + (why.empty() ? std::string() : " " + why));
            _SendPrinterState();
            _SendConnection(*_channel, false, false, why);
        }
        return;
    }
    _logger.Trace("Attempting to disconnect from the printer...");
    _disconnectAsked.store(true);
    // The answer carries the warning that the heaters may still be on, for the user.
    std::string const warning = _ZeroHeatersBeforeDisconnect();
    _printer->Disconnect();
    _monitoring->StopMonitoring();
    _SendConnection(*_channel, true, false, warning);
    _printerState.SetState(Message_PrinterState::EDisconnected);
}

void Context::_SendConnectionLost()
{
    _SendConnection(*_channel, false, false,
                    std::string(Fabrivo::Printer::kConnectionLostText) +
                        " Check that it is switched on and its cable is plugged in, then connect again.");
}

void Context::SendPrinterPorts()
{
    auto response = std::make_unique<TrevSDK::IPC::Message_PrinterPorts_Response>();
    for (auto const& name : Fabrivo::Printer::CreateUSBEnumeration(_ports.sysfsRoot, _ports.devRoot)->EnumeratePorts())
        response->ports.push_back(StringConversion::ConvertNativeToUTF8(name));
    _Send(*_channel, std::move(response));
}

void Context::SendPrinterInfo()
{
    _logger.Trace("sending printer info");
    auto response = std::make_unique<TrevSDK::IPC::BP_Message_GetPrinterInfoResponse>();
    response->name = "Fabrivo";
    response->versionMajor = 0;
    response->versionMinor = 1;
    _Send(*_channel, std::move(response));
}

void Context::UpdatePrinterListRemove(std::string const& name)
{
    _printerDatabase.RemovePrinter(name);
}

void Context::UpdatePrinterListUpdate(std::string const& name, Fabrivo::Printer::PrinterData const& data)
{
    if (_printerDatabase.PrinterExists(name))
        _printerDatabase.UpdatePrinter(name, data, false);
    else
        _printerDatabase.AddPrinter(name, data, false);
}

void Context::SendParameters(std::string const& profileDatabasePath)
{
    _logger.Trace("sending parameters");
    auto response = std::make_unique<TrevSDK::IPC::BP_Message_GetParametersResponse>();
    {
        std::lock_guard lock(_mutex);
        _LoadBuildParamersFDM(profileDatabasePath);
        auto& database = *_parameterDatabase;
        response->AddParameter(_Parameter("Fabrivo.ProfileMaterial", _Names(database.GetMaterial())));
        response->AddParameter(_Parameter("Fabrivo.ProfileSlice", _Names(database.GetSlicing())));
        response->AddParameter(_Parameter("Fabrivo.ProfileStrategy", _Names(database.GetStrategy())));
        response->AddParameter(_Parameter("Fabrivo.ProfileSupport", _Names(database.GetSupport())));
        for (auto& [name, profile] : database.GetSupport().GetProfiles())
        {
            // The generic record's switches are the ones the conversion to the build reads.
            auto& generic = static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft&>(profile);
            generic.Raft.Enabled = generic.AdhesionStrategy == Adhesion::Raft;
            generic.Brim.Enabled = generic.AdhesionStrategy == Adhesion::Brim;
        }
    }
    _Send(*_channel, std::move(response));
    _logger.Trace("sending parameters done");
}

std::string Context::GetDefaultProfileDatabasePath() const
{
    return GetDirectoryPath() + "/" + DefaultProfileDatabase;
}

bool Context::_LoadBuildParamersFDM(std::string const& path)
{
    std::string const source = path.empty() ? GetDefaultProfileDatabasePath() : path;
    // The file is read into a database of its own, so a failed read leaves the held one whole.
    auto loaded = std::make_unique<FabrivoBuildParameters::ParameterDatabase>();
    if (!loaded->Load(source))
    {
        _logger.Error("Parameter database reading failed.");
        return false;
    }
    _parameterDatabase = std::move(loaded);
    _logger.Trace("Parameter database reading success. Path : " + source);
    return true;
}

FabrivoBuildParameters::ParameterDatabase Context::_CopyParameterDatabase()
{
    std::lock_guard lock(_mutex);
    return *_parameterDatabase;
}

void Context::ManualCommand(std::string const& command)
{
    // One line only: a line break would smuggle further commands past the printer's protocol.
    std::string const line = command.substr(0, command.find_first_of("\r\n"));
    _printer->ExecuteManualCommand(StringConversion::ConvertNativeToUTF8(line).c_str());
}

void Context::SetFanSpeed(float speed)
{
    _printer->SetFanSpeed(speed);
}

void Context::SendPrinterCalibrationSettings(std::string const& printerName)
{
    auto const data = _printerDatabase.GetPrinter(StringConversion::ConvertUTF8ToTrevString(printerName));
    auto response = std::make_unique<TrevSDK::IPC::Message_CalibrationSettingsList_Response>();
    response->SetCalibrationSettings(data.platformCalibration.points);
    response->gcode = StringConversion::ConvertNativeToUTF8(data.headCalibration.gcode);
    _Send(*_channel, std::move(response));
}

void Context::SetHeaderPosition(int index, std::string const& printerName)
{
    auto const points =
        _printerDatabase.GetPrinter(StringConversion::ConvertUTF8ToTrevString(printerName)).platformCalibration.points;
    if (index < 0 || static_cast<std::size_t>(index) >= points.size())
        return;
    if (index == 0)
        _printer->Home(true, true, true);
    auto const& point = points[static_cast<std::size_t>(index)];
    std::ostringstream line;
    line << "Updating head position to (" << point.x << "," << point.y << ").";
    _logger.Trace(line.str());
    _printer->CalibratePlatform(static_cast<float>(point.x), static_cast<float>(point.y));
}

void Context::FinishCalibration(int xIndex, int yIndex, std::string const& printerName)
{
    auto const data = _printerDatabase.GetPrinter(StringConversion::ConvertUTF8ToTrevString(printerName));
    auto const& head = data.headCalibration;
    if (xIndex < 0 || static_cast<std::size_t>(xIndex) >= head.stepsX.size() || yIndex < 0 ||
        static_cast<std::size_t>(yIndex) >= head.stepsY.size())
        return;
    auto const stepX = static_cast<float>(head.stepsX[static_cast<std::size_t>(xIndex)]);
    auto const stepY = static_cast<float>(head.stepsY[static_cast<std::size_t>(yIndex)]);
    if (data.firmware == static_cast<int>(Fabrivo::Printer::EVendor::Repetier))
    {
        _printer->ExecuteManualCommand("M205");
        _calibration->Start(stepX, stepY);
        return;
    }
    constexpr float kStepsPerMillimetre = Fabrivo::Printer::kHeadCalibrationStepsPerMillimetre;
    _printer->CalibrateXYOffset(stepX / kStepsPerMillimetre + head.xOffset, stepY / kStepsPerMillimetre + head.yOffset,
                                1);
}

} // namespace Fabrivo::Server
