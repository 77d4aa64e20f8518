#pragma once
// Manual control of the printer through the build processor: connection, ports, heaters, head and
// filament moves, the fan, a typed G-code line, the emergency stop and temperature monitoring.

#include "app/printer/PrinterStateModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IUIUpdateQueue;
class IUINotificationService;
class PrinterPreferences;

namespace Printer
{

/// What the build processor reports of the printer. UI thread, except where a line says otherwise.
class PrinterControlModel
{
public:
    /// Temperatures in degrees Celsius.
    struct TemperatureData
    {
        float bed = 0;           ///< bed, current
        float nozzle1 = 0;       ///< first nozzle, current
        float nozzle2 = 0;       ///< second nozzle, current
        float bedTarget = 0;     ///< bed, target
        float nozzle1Target = 0; ///< first nozzle, target
        float nozzle2Target = 0; ///< second nozzle, target
    };
    /// How a connect the model asked for ended.
    struct ConnectAnswer
    {
        std::string port;    ///< the port it was asked for
        std::string printer; ///< the printer's name it was asked for
        bool connected = false;
        std::string error; ///< why it did not connect, in the build processor's words; may be empty
    };
    using ConnectAnswerListener = std::function<void(ConnectAnswer const&)>;
    using PortsListener = std::function<void(std::vector<std::string> const&)>;
    using TemperaturesListener = std::function<void(TemperatureData const&)>;
    using FanSpeedListener = std::function<void(float)>;

    /// Registers the handlers of the connection, port and fan reports on `channel`, creates the printer
    /// state model, takes the stored port as the selected one and asks for the port list. Everything
    /// passed in must outlive the model.
    PrinterControlModel(TrevSDK::Common::Logging::ILogger& logger,
                        TrevSDK::IPC::ICommunicationChannel& channel, IUIUpdateQueue& queue,
                        IUINotificationService& notifications, PrinterPreferences& preferences);
    ~PrinterControlModel();
    PrinterControlModel(PrinterControlModel const&) = delete;
    PrinterControlModel& operator=(PrinterControlModel const&) = delete;

    /// Asks to connect to `port` (one of the listed ports) as the printer named `printer`. Refused, with
    /// nothing sent and the state unchanged, when the printer is not disconnected or the port is not
    /// listed; otherwise the state becomes connecting and the port is stored. The state stays connecting
    /// until the build processor answers (PrinterStateModel::NoteConnectRequested); with the answer the
    /// failure, if any, is reported (PrinterStateModel::ReportFailure) and the answer listener hears it.
    void Connect(std::string const& port, std::string const& printer);
    /// Hears the answer to each connect, on the UI thread.
    void SetConnectAnswerListener(ConnectAnswerListener listener);
    /// Hears each connection that ended other than asked (the printer unplugged or switched off), on the UI
    /// thread: the port and printer of the connect that opened it (empty when none did) and the build
    /// processor's reason.
    void SetConnectionLostListener(ConnectAnswerListener listener);
    /// Asks to disconnect; only from idle, otherwise nothing happens.
    void Disconnect();
    /// Sends "Printer.Ports.Request".
    void RequestPrinterPortsList();
    std::vector<std::string> const& GetPrinterPorts() const;
    /// Takes a new port list and chooses the selected port: the stored one when listed, else the first,
    /// "" for an empty list; then tells the ports listener.
    void SetPrinterPorts(std::vector<std::string> const& ports);
    std::string const& GetSelectedPort() const;
    void SetPrinterPortsListener(PortsListener listener);

    /// Stores `temperature` (°C) as nozzle 0's or 1's target and sends it; other nozzles do nothing.
    void NozzleUpdateTargetTemperature(int temperature, int nozzle);
    /// Sends `temperature` when `enabled`, else 0, for `nozzle`; stores nothing.
    void NozzleUpdateHeatingEnabled(bool enabled, int nozzle, int temperature);
    /// Stores and sends the bed's target (°C).
    void PlatformBedUpdateTargetTemperature(int temperature);
    /// Sends the bed's `temperature` when `enabled`, else 0; stores nothing.
    void PlatformBedUpdateHeatingEnabled(bool enabled, int temperature);
    /// Moves `distance` mm of filament (negative retracts) at `speed` through `nozzle`.
    void NozzleMove(double distance, double speed, int nozzle);
    /// Moves the head by the three distances, mm, relative to where it is.
    void PrinterHeadMove(int x, int y, int z);
    /// Homes the axes that are true.
    void PrinterHeadMoveToOrigin(bool x, bool y, bool z);
    /// Sets the fan speed, percent.
    void SetTargetFanSpeed(float speed);
    /// Tells the fan-speed listener.
    void SetCurrentFanSpeed(float speed);
    void SetFanSpeedListener(FanSpeedListener listener);
    /// Tells the temperatures listener, the six values in this order (°C).
    void SetCurrentTemperatures(float bed, float nozzle1, float nozzle2, float bedTarget, float nozzle1Target,
                                float nozzle2Target);
    void SetCurrentTemperaturesListener(TemperaturesListener listener);
    /// Sends one typed G-code line. An empty line sends nothing; a line holding a line break, a carriage
    /// return or a NUL is refused (nothing sent, false). True when the line went out or was empty.
    bool ManualCommand(std::string const& line);
    /// Sends "DuzedIzirovora.EmergencyStop" at once, in every state; a connected printer is then halted
    /// (PrinterStateModel::SetHalted) until it is disconnected.
    void EmergencyStop();
    PrinterStateModel& GetPrinterStateModel();

    /// The build processor's answer to a connect or a disconnect ("Printer.Connection.Response"). UI
    /// thread (the handler posts it there).
    void _OnConnectionAnswer(bool connected, bool failed, std::string const& error);

    class Implementation;

private:
    std::unique_ptr<Implementation> _implementation;
};

} // namespace Printer
