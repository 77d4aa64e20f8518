#include "ipc/messages/PrinterControlMessages.h"

namespace TrevSDK::IPC
{

void Message_PrinterPorts_Response::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddStringArray("ports", ports);
}

Message_PrinterConnection_Request::Message_PrinterConnection_Request(bool connect_, std::string port_,
                                                                     std::string selectedPrinter_)
    : connect(connect_)
    , port(std::move(port_))
    , selectedPrinter(std::move(selectedPrinter_))
{
}

void Message_PrinterConnection_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddBoolean("connect", connect);
    set.AddString("port", port);
    set.AddString("selected_printer", selectedPrinter);
}

void Message_PrinterConnection_Response::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddBoolean("success", success);
    set.AddBoolean("connected", connected);
    set.AddString("error", error);
}

void Message_PrinterState::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("state", state);
}

void Message_PrinterState::SetState(EFinalState value)
{
    if (value >= 0 && value <= 5)
        state = value;
}

Message_PrinterState::EFinalState Message_PrinterState::GetState() const
{
    return state >= 1 && state <= 5 ? static_cast<EFinalState>(state) : EInvalid;
}

std::string Message_PrinterState::GetPrinterStateName(EFinalState value)
{
    switch (value)
    {
    case EDisconnected:
        return "disconnected";
    case EIdle:
        return "idle";
    case EGenerating:
        return "generating";
    case EPrinting:
        return "printing";
    case EPaused:
        return "paused";
    default:
        return "invalid";
    }
}

void Message_ManualCommand::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddString("gcode", gcode);
}

Message_PrinterHeadUpdatePosition_Request::Message_PrinterHeadUpdatePosition_Request(double x, double y, double z)
    : xDistance(x)
    , yDistance(y)
    , zDistance(z)
{
}

void Message_PrinterHeadUpdatePosition_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddReal("printerhead_x_distance", xDistance);
    set.AddReal("printerhead_y_distance", yDistance);
    set.AddReal("printerhead_z_distance", zDistance);
}

Message_PrinterHeadToHome_Request::Message_PrinterHeadToHome_Request(bool x, bool y, bool z)
    : axisX(x)
    , axisY(y)
    , axisZ(z)
{
}

void Message_PrinterHeadToHome_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddBoolean("printerhead_axis_x", axisX);
    set.AddBoolean("printerhead_axis_y", axisY);
    set.AddBoolean("printerhead_axis_z", axisZ);
}

void Message_NozzleUpdatePosition_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("nozzle_index", nozzleIndex);
    set.AddReal("nozzle_distance", nozzleDistance);
    set.AddReal("nozzle_speed", nozzleSpeed);
}

void Message_NozzleUpdateTargetTemperature_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("nozzle_index", nozzleIndex);
    set.AddInteger("target_temperature", targetTemperature);
}

void Message_PlatformBedUpdateTargetTemperature_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddInteger("target_temperature", targetTemperature);
}

Message_SetFanSpeed_Request::Message_SetFanSpeed_Request(double speed)
    : fanSpeed(speed)
{
}

void Message_SetFanSpeed_Request::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddReal("fan_speed", fanSpeed);
}

Message_FanSpeed_Update::Message_FanSpeed_Update(double speed)
    : fanSpeed(speed)
{
}

void Message_FanSpeed_Update::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddReal("fan_speed", fanSpeed);
}

} // namespace TrevSDK::IPC
