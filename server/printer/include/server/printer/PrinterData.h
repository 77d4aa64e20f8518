#pragma once

#include "ipc/messages/MonitoringMessages.h"

#include <limits>
#include <string>
#include <vector>

namespace Fabrivo::Printer
{

/// Steps of a head calibration per millimetre of nozzle offset.
inline constexpr float kHeadCalibrationStepsPerMillimetre = 66.67f;

/// The second nozzle's offset calibration of a dual-nozzle printer.
struct HeadCalibrationData
{
    HeadCalibrationData() = default;
    HeadCalibrationData(float x, float y, std::string gcodeName) : xOffset(x), yOffset(y), gcode(std::move(gcodeName)) {}
    HeadCalibrationData(float x, float y, std::string gcodeName, std::vector<int> xs, std::vector<int> ys)
        : xOffset(x), yOffset(y), stepsX(std::move(xs)), stepsY(std::move(ys)), gcode(std::move(gcodeName))
    {
    }
    void SetData(float x, float y, std::string gcodeName)
    {
        xOffset = x;
        yOffset = y;
        gcode = std::move(gcodeName);
    }
    void AddStepX(int step) { stepsX.push_back(step); }
    void AddStepY(int step) { stepsY.push_back(step); }

    float xOffset = 0;       ///< offset held in the printer's EEPROM, firmware units
    float yOffset = 0;
    std::vector<int> stepsX; ///< correction candidates of the calibration print, firmware steps
    std::vector<int> stepsY;
    std::string gcode;       ///< file name of the calibration G-code
};

/// Platform levelling points, millimetres.
struct PlatformCalibrationData
{
    using Coordinate = TrevSDK::IPC::Message_CalibrationSettingsList_Response::Coordinate;
    void AddCoordinate(double x, double y) { points.push_back(Coordinate{x, y}); }
    std::vector<Coordinate> points;
};

/// One printer of the database.
struct PrinterData
{
    int machineId = 0;               ///< identifier for the main program ("mid"); not in the file
    int firmware = 2;                ///< 0 Marlin, 1 Repetier, 2 other
    bool directCommunication = true; ///< driven over its serial line
    int baudRate = 0;
    int nozzles = 1;
    /// x min, x max, y min, y max, z min, z max in mm; empty (min > max) by default.
    double boundingBox[6] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    bool switchNozzles = false;
    bool invertHomePosition = false;
    HeadCalibrationData headCalibration;
    PlatformCalibrationData platformCalibration;
};

/// Number texts of the printer database (point as decimal separator, no grouping).
int ParseInt(std::string const& text);
double ParseDouble(std::string const& text);
std::string IntegerToTrevString(int value);
/// At most 6 significant digits, trailing zeros dropped (255, 0.5, 1.23457e+06, inf).
std::string DoubleToTrevString(double value);

} // namespace Fabrivo::Printer
