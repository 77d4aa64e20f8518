#pragma once

#include "server/printer/IGCodeFile.h"
#include "server/printer/IPrinterCommunication.h"
#include "server/printer/PrinterTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Fabrivo::Printer
{

/// The printer as the build-processor server sees it. Commands sent without a connection are
/// dropped; commands holding a number that is not finite are dropped and logged.
class IPrinter
{
public:
    virtual ~IPrinter() = default;
    /// Opens `port` at `baud` for the vendor set by SetVendorId; success shows as state 2.
    virtual void Connect(std::string const& port, unsigned baud) = 0;
    virtual void Disconnect() = 0;
    /// Why the last Connect did not connect, in words for the user (the port not found, in use, no
    /// permission, no answer); empty after a connect that worked.
    virtual std::string GetConnectFailure() = 0;
    /// 1 when there is no connection.
    virtual EState GetState() = 0;
    virtual void SetStateChangedCallback(std::function<void(EState)> callback) = 0;
    virtual void ResetStateChangedCallback() = 0;
    virtual void SetNozzleTemperature(float celsius, unsigned long tool) = 0;
    virtual void SetBedTemperature(float celsius) = 0;
    virtual void InvokeGetTemperatures() = 0;
    virtual void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) = 0;
    virtual void ResetGetTemperaturesCallback() = 0;
    /// Percent; sent as M106 S0..255.
    virtual void SetFanSpeed(float percent) = 0;
    virtual void SetGetFanSpeedCallback(std::function<void(float)> callback) = 0;
    virtual void ResetGetFanSpeedCallback() = 0;
    virtual void Home(bool x, bool y, bool z) = 0;
    /// Millimetres at the speed of SetSpeed; a relative move by nothing sends nothing.
    virtual void Move(float x, float y, float z, bool absolute) = 0;
    virtual void ResetAbsolutePosition(float x, float y, float z, float e) = 0;
    /// Feed rate of Move and CalibratePlatform, mm/min.
    virtual void SetSpeed(float feedRate) = 0;
    virtual void InvokeGetPosition() = 0;
    virtual void SetGetPositionCallback(std::function<void(float, float, float)> callback) = 0;
    virtual void ResetGetPositionCallback() = 0;
    /// Millimetres of filament at `speed` mm/min through `tool`.
    virtual void ExtrudeFilament(float length, float speed, unsigned long tool) = 0;
    virtual void CalibrateXYOffset(float x, float y, unsigned long tool) = 0;
    virtual void CalibratePlatform(float x, float y) = 0;
    /// The second nozzle's offsets reported by the printer; false while unknown.
    virtual bool GetXYOffsets(float& x, float& y) = 0;
    /// Writes M112 to the printer at once, ahead of queued lines, and ends the print; the printer
    /// is then halted (state 5) until the next Connect.
    virtual void EmergencyStop() = 0;
    /// Prints the lines of a parsed file; `callback` gets one final report (1, 0 or -1),
    /// with -1 at once when there is no connection or the printer refuses.
    virtual void PrintGCodeFile(IGCodeFile& file, std::function<void(float, bool)> callback) = 0;
    /// Why the last print ended with -1, in words for the user (the printer's own text for a halt), or
    /// with 0 by the printer's own cancel (kStoppedAtThePrinterText); empty when it did not, or when no
    /// cause is known.
    virtual std::string GetPrintFailure() = 0;
    /// The heater that the print waits for before its next line, while it does; heater None otherwise.
    virtual HeatingWait GetHeatingWait() { return {}; }
    virtual void StopPrintingGCodeFile() = 0;
    virtual void PausePrintingGCodeFile() = 0;
    virtual void ResumePrintingGCodeFile() = 0;
    virtual void ExecuteManualCommand(char const* command) = 0;
    /// Seconds (the communication's figure × 1.08); 0 without a connection.
    virtual double GetRemainingPrintingTime() = 0;
    virtual double GetRemainingFilament() = 0;
    virtual void SetVendorId(EVendor vendor) = 0;
    virtual void SetTool(unsigned long tool) = 0;
    virtual void SetPrinterCommunicationCallback(std::function<void(LogData const&)> callback) = 0;
    virtual void ResetPrinterCommunicationCallback() = 0;
};

/// Where ports are found; tests point these at a fixture tree.
struct PortLocations
{
    std::string sysfsRoot = "/sys";
    std::string devRoot = "/dev";
};

std::unique_ptr<IPrinter> CreateNewPrinter(PortLocations locations = {}, CommunicationTimings timings = {});

} // namespace Fabrivo::Printer
