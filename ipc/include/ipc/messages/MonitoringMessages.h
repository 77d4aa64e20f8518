#pragma once
// Temperature monitoring, the communication log and platform calibration.

#include "ipc/MessageBase.h"

#include <string>
#include <vector>

namespace TrevSDK::IPC
{

/// main to server: start (true) or stop the periodic temperature reports.
class Message_Monitoring_Request : public MessageBaseParameters<Message_Monitoring_Request>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Monitoring.Request";
    Message_Monitoring_Request() = default;
    explicit Message_Monitoring_Request(bool start_);
    void RegisterParameterSet(MessageParameterSet& set);

    bool start = false; ///< "start"
};

/// server to main: current and target temperatures.
class Message_Monitoring_Temperature_Response : public MessageBaseParameters<Message_Monitoring_Temperature_Response>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Monitoring.Temperature.Response";
    Message_Monitoring_Temperature_Response() = default;
    Message_Monitoring_Temperature_Response(double bed, double nozzle1, double nozzle2, double bedTarget,
                                            double nozzle1Target, double nozzle2Target);
    void RegisterParameterSet(MessageParameterSet& set);

    double temperatureBed = 0;           ///< "temperature_bed"
    double temperatureNozzle1 = 0;       ///< "temperature_nozzle_1"
    double temperatureNozzle2 = 0;       ///< "temperature_nozzle_2"
    double temperatureBedTarget = 0;     ///< "temperature_bed_target"
    double temperatureNozzle1Target = 0; ///< "temperature_nozzle_1_target"
    double temperatureNozzle2Target = 0; ///< "temperature_nozzle_2_target"
};

/// server to main: the listening state of the main program's communication-log model.
class Message_CommunicationLogListeningUpdate : public MessageBaseParameters<Message_CommunicationLogListeningUpdate>
{
public:
    static constexpr char const* MessageName = "CommunicationLog.ListeningUpdate";
    void RegisterParameterSet(MessageParameterSet& set);

    bool startListening = false; ///< "start_listening"
};

/// server to main: a text for the communication log (the path of the server's log file).
class Message_CommunicationLogPath : public MessageBaseParameters<Message_CommunicationLogPath>
{
public:
    static constexpr char const* MessageName = "CommunicationLog.Update";
    void RegisterParameterSet(MessageParameterSet& set);

    void SetMessage(std::string text) { message = std::move(text); }
    std::string const& GetMessage() const { return message; }

    std::string message; ///< "message"
};

/// main to server: the calibration data of a printer, please.
class Message_CalibrationSettingsList_Request : public MessageBaseParameters<Message_CalibrationSettingsList_Request>
{
public:
    static constexpr char const* MessageName = "Calibration.SettingsList.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    std::string printer; ///< "printer"
};

/// server to main: a printer's platform calibration points and calibration G-code file.
class Message_CalibrationSettingsList_Response
    : public MessageBaseParameters<Message_CalibrationSettingsList_Response>
{
public:
    static constexpr char const* MessageName = "Calibration.SettingsList.Response";

    /// One calibration point as it crosses the pipe.
    class CoordinateData : public ChildObject<CoordinateData>
    {
    public:
        void RegisterParameterSet(MessageParameterSet& set);

        double x = 0; ///< "x"
        double y = 0; ///< "y"
    };
    /// One calibration point as callers hold it.
    struct Coordinate
    {
        double x = 0;
        double y = 0;
    };

    void RegisterParameterSet(MessageParameterSet& set);
    /// One Coordinate per child, in array order.
    std::vector<Coordinate> GetCalibrationSettings() const;
    /// Appends one child per coordinate, after those already held.
    void SetCalibrationSettings(std::vector<Coordinate> const& coordinates);

    MessageParameterObjectArrayBase::Children calibrationSettings; ///< "calibration_settings": CoordinateData
    std::string gcode; ///< "gcode": the name of the printer's calibration G-code file
};

/// main to server: take the calibration head position of this index.
class Message_CalibrationAdjustHeaderPosition_Request
    : public MessageBaseParameters<Message_CalibrationAdjustHeaderPosition_Request>
{
public:
    static constexpr char const* MessageName = "Calibration.HeaderPosition.Adjust.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    int index = 0;           ///< "index"
    std::string printerName; ///< "printer_name"
};

/// main to server: the indices the user chose for x and y at the end of the calibration.
class Message_CalibrationFinishCalibration_Request
    : public MessageBaseParameters<Message_CalibrationFinishCalibration_Request>
{
public:
    static constexpr char const* MessageName = "Calibration.FinishCalibration.Request";
    void RegisterParameterSet(MessageParameterSet& set);

    int xIndex = 0;          ///< "x_index"
    int yIndex = 0;          ///< "y_index"
    std::string printerName; ///< "printer_name"
};

} // namespace TrevSDK::IPC
