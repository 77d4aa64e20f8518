#include "ipc/messages/MonitoringMessages.h"

namespace TrevSDK::IPC
{

Message_Monitoring_Request::Message_Monitoring_Request(bool start_)
    : start(start_)
{
}

void Message_Monitoring_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddBoolean("start", start);
}

Message_Monitoring_Temperature_Response::Message_Monitoring_Temperature_Response(double bed, double nozzle1,
                                                                                 double nozzle2, double bedTarget,
                                                                                 double nozzle1Target,
                                                                                 double nozzle2Target)
    : temperatureBed(bed)
    , temperatureNozzle1(nozzle1)
    , temperatureNozzle2(nozzle2)
    , temperatureBedTarget(bedTarget)
    , temperatureNozzle1Target(nozzle1Target)
    , temperatureNozzle2Target(nozzle2Target)
{
}

void Message_Monitoring_Temperature_Response::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddReal("temperature_nozzle_1", temperatureNozzle1);
    set.AddReal("temperature_nozzle_2", temperatureNozzle2);
    set.AddReal("temperature_bed", temperatureBed);
    set.AddReal("temperature_nozzle_1_target", temperatureNozzle1Target);
    set.AddReal("temperature_nozzle_2_target", temperatureNozzle2Target);
    set.AddReal("temperature_bed_target", temperatureBedTarget);
}

void Message_CommunicationLogListeningUpdate::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddBoolean("start_listening", startListening);
}

void Message_CommunicationLogPath::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("message", message);
}

void Message_CalibrationSettingsList_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("printer", printer);
}

void Message_CalibrationSettingsList_Response::CoordinateData::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddReal("x", x);
    set.AddReal("y", y);
}

void Message_CalibrationSettingsList_Response::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddChildObjectArray<CoordinateData>("calibration_settings", calibrationSettings);
    set.AddString("gcode", gcode);
}

std::vector<Message_CalibrationSettingsList_Response::Coordinate>
Message_CalibrationSettingsList_Response::GetCalibrationSettings() const
{
    std::vector<Coordinate> coordinates;
    coordinates.reserve(calibrationSettings.size());
    for (auto const& child : calibrationSettings)
        if (auto const* point = dynamic_cast<CoordinateData const*>(child.get()))
            coordinates.push_back({point->x, point->y});
    return coordinates;
}

void Message_CalibrationSettingsList_Response::SetCalibrationSettings(std::vector<Coordinate> const& coordinates)
{
    for (Coordinate const& coordinate : coordinates)
    {
        auto point = std::make_unique<CoordinateData>();
        point->x = coordinate.x;
        point->y = coordinate.y;
        calibrationSettings.push_back(std::move(point));
    }
}

void Message_CalibrationAdjustHeaderPosition_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("index", index);
    set.AddString("printer_name", printerName);
}

void Message_CalibrationFinishCalibration_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("x_index", xIndex);
    set.AddInteger("y_index", yIndex);
    set.AddString("printer_name", printerName);
}

} // namespace TrevSDK::IPC
