#pragma once
// Connecting the printer, its state, and moving, heating and cooling it by hand.

#include "ipc/MessageBase.h"

#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// main to server: which serial ports are there?
class Message_PrinterPorts_Request : public MessageBaseNoParameters<Message_PrinterPorts_Request>
{
public:
    static constexpr char const* MessageName = "Printer.Ports.Request";
};

/// server to main: the serial ports found.
class Message_PrinterPorts_Response : public MessageBaseParameters<Message_PrinterPorts_Response>
{
public:
    static constexpr char const* MessageName = "Printer.Ports.Response";
    void RegisterParameterSet(MessageParameterSet& set);

    std::vector<std::string> ports; ///< "ports": the port names
};

/// main to server: connect to or disconnect from a printer.
class Message_PrinterConnection_Request : public MessageBaseParameters<Message_PrinterConnection_Request>
{
public:
    static constexpr char const* MessageName = "Printer.Connection.Request";
    Message_PrinterConnection_Request() = default;
    Message_PrinterConnection_Request(bool connect, std::string port, std::string selectedPrinter);
    void RegisterParameterSet(MessageParameterSet& set);

    bool connect = false;        ///< "connect": true connects, false disconnects
    std::string port;            ///< "port": the serial port
    std::string selectedPrinter; ///< "selected_printer": the printer's name in the printer database
};

/// server to main: the outcome of a connection request.
class Message_PrinterConnection_Response : public MessageBaseParameters<Message_PrinterConnection_Response>
{
public:
    static constexpr char const* MessageName = "Printer.Connection.Response";
    void RegisterParameterSet(MessageParameterSet& set);

    bool success = false;   ///< "success": the request succeeded
    bool connected = false; ///< "connected": a printer is connected now
    std::string error;      ///< "error": why a connect failed, in words for the user; empty otherwise
};

/// server to main: the printer's state.
class Message_PrinterState : public MessageBaseParameters<Message_PrinterState>
{
public:
    static constexpr char const* MessageName = "Printer.State.Response";
    enum EFinalState : int
    {
        EInvalid = 0,      ///< not a state
        EDisconnected = 1, ///< no printer connected
        EIdle = 2,         ///< connected and idle
        EGenerating = 3,   ///< generating G-code for a print
        EPrinting = 4,
        EPaused = 5,
    };
    void RegisterParameterSet(MessageParameterSet& set);

    /// Stores 0 to 5; any other value leaves the state as it is.
    void SetState(EFinalState state);
    /// The stored state when it is 1 to 5, else EInvalid.
    EFinalState GetState() const;
    /// "disconnected", "idle", "generating", "printing", "paused" for 1 to 5, else "invalid".
    static std::string GetPrinterStateName(EFinalState state);

    int state = 0; ///< "state"
};

/// main to server: a G-code command typed by the user, sent to the printer unchanged.
class Message_ManualCommand : public MessageBaseParameters<Message_ManualCommand>
{
public:
    static constexpr char const* MessageName = "Printer.Execute.ManualCommand";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string gcode; ///< "gcode"
};

/// main to server: move the print head by these distances, relative to where it is.
class Message_PrinterHeadUpdatePosition_Request : public MessageBaseParameters<Message_PrinterHeadUpdatePosition_Request>
{
public:
    static constexpr char const* MessageName = "PrinterHead.Position.Update.Request";
    Message_PrinterHeadUpdatePosition_Request() = default;
    Message_PrinterHeadUpdatePosition_Request(double x, double y, double z);
    void RegisterParameterSet(MessageParameterSet& set);

    double xDistance = 0; ///< "printerhead_x_distance"
    double yDistance = 0; ///< "printerhead_y_distance"
    double zDistance = 0; ///< "printerhead_z_distance"
};

/// main to server: send these axes home.
class Message_PrinterHeadToHome_Request : public MessageBaseParameters<Message_PrinterHeadToHome_Request>
{
public:
    static constexpr char const* MessageName = "PrinterHead.Position.Home.Request";
    Message_PrinterHeadToHome_Request() = default;
    Message_PrinterHeadToHome_Request(bool x, bool y, bool z);
    void RegisterParameterSet(MessageParameterSet& set);

    bool axisX = false; ///< "printerhead_axis_x"
    bool axisY = false; ///< "printerhead_axis_y"
    bool axisZ = false; ///< "printerhead_axis_z"
};

/// main to server: move a nozzle's filament.
class Message_NozzleUpdatePosition_Request : public MessageBaseParameters<Message_NozzleUpdatePosition_Request>
{
public:
    static constexpr char const* MessageName = "Nozzle.Update.Position.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    int nozzleIndex = 0;       ///< "nozzle_index": which nozzle
    double nozzleDistance = 0; ///< "nozzle_distance": how far to move the filament, mm
    double nozzleSpeed = 0;    ///< "nozzle_speed": the feed speed of that move
};

/// main to server: a nozzle's new target temperature.
class Message_NozzleUpdateTargetTemperature_Request
    : public MessageBaseParameters<Message_NozzleUpdateTargetTemperature_Request>
{
public:
    static constexpr char const* MessageName = "Nozzle.TargetTemperature.Update.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    int nozzleIndex = 0;       ///< "nozzle_index"
    int targetTemperature = 0; ///< "target_temperature"
};

/// main to server: the platform bed's new target temperature.
class Message_PlatformBedUpdateTargetTemperature_Request
    : public MessageBaseParameters<Message_PlatformBedUpdateTargetTemperature_Request>
{
public:
    static constexpr char const* MessageName = "PlatformBed.TargetTemperature.Update.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    int targetTemperature = 0; ///< "target_temperature"
};

/// main to server: the fan speed to set.
class Message_SetFanSpeed_Request : public MessageBaseParameters<Message_SetFanSpeed_Request>
{
public:
    static constexpr char const* MessageName = "Printer.SetFanSpeed.Request";
    Message_SetFanSpeed_Request() = default;
    explicit Message_SetFanSpeed_Request(double speed);
    void RegisterParameterSet(MessageParameterSet& set);

    double fanSpeed = 0; ///< "fan_speed"
};

/// server to main: the fan speed now set.
class Message_FanSpeed_Update : public MessageBaseParameters<Message_FanSpeed_Update>
{
public:
    static constexpr char const* MessageName = "Printer.FanSpeed.Update";
    Message_FanSpeed_Update() = default;
    explicit Message_FanSpeed_Update(double speed);
    void RegisterParameterSet(MessageParameterSet& set);

    double fanSpeed = 0; ///< "fan_speed"
};

} // namespace TrevSDK::IPC
