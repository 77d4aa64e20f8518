#pragma once
// The extended printer interface over the older RepRap driver: the printer interface's operations
// plus the nozzle count, the command callbacks, manual commands and the temperature monitor.

#include "server/printer/IGCodeFile.h"
#include "server/printer/PrinterTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Fabrivo::Printer
{

/// Every call is serialised; callbacks run on the driver's threads. Callbacks belong to the current
/// connection: set them after Connect. Without a connection operations do nothing and queries give
/// their empty value. Operations holding a number that is not finite send nothing.
class IPrinterEx
{
public:
    virtual ~IPrinterEx() = default;
    /// Opens the serial device whose TTY name is `port` at `baud`; success shows as state 2.
    virtual void Connect(std::string const& port, unsigned int baud) = 0;
    virtual void Disconnect() = 0;
    virtual EState GetState() = 0;
    virtual void SetStateChangedCallback(std::function<void(EState)> callback) = 0;
    virtual void ResetStateChangedCallback() = 0;
    virtual void SetNozzleTemperature(float celsius, unsigned long tool) = 0;
    virtual void SetBedTemperature(float celsius) = 0;
    virtual void InvokeGetTemperatures() = 0;
    virtual void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) = 0;
    virtual void ResetGetTemperaturesCallback() = 0;
    /// All three: one command homing every axis; else X, Y, Z for each flag set.
    virtual void Home(bool x, bool y, bool z) = 0;
    /// Moves each axis whose value is not 0 (every axis when absolute) at the move speed.
    virtual void Move(float x, float y, float z, bool absolute) = 0;
    /// The speed of later moves, mm/min (1000 at first).
    virtual void SetSpeed(float speed) = 0;
    virtual void InvokeGetPosition() = 0;
    virtual void SetGetPositionCallback(std::function<void(float, float, float)> callback) = 0;
    virtual void ResetGetPositionCallback() = 0;
    virtual void ExtrudeFilament(float amount, float feed, unsigned long tool) = 0;
    virtual void CalibrateXYOffset(float x, float y, unsigned long tool) = 0;
    virtual void EmergencyStop() = 0;
    /// Prints a file made by CreateGCodeFile (another implementation is refused) when the printer
    /// is idle; returns once the print has started.
    virtual void PrintGCodeFile(IGCodeFile& file, std::function<void(float, bool)> progress) = 0;
    virtual void StopPrintingGCodeFile() = 0;
    virtual void PausePrintingGCodeFile() = 0;
    virtual void ResumePrintingGCodeFile() = 0;
    virtual double GetRemainingPrintingTime() = 0;
    virtual double GetRemainingFilament() = 0;
    virtual void SetVendorId(EVendor vendor) = 0;
    virtual unsigned long GetNozzleCount() const = 0;
    virtual void SetCommandDoneCallback(std::function<void(char const*)> callback) = 0;
    virtual void ResetCommandDoneCallback() = 0;
    virtual void SetCommandSentCallback(std::function<void(char const*)> callback) = 0;
    virtual void ResetCommandSentCallback() = 0;
    virtual void SetCommandResponseCallback(std::function<void(char const*)> callback) = 0;
    virtual void ResetCommandResponseCallback() = 0;
    virtual void ExeCommand(char const* command) = 0;
    virtual void SetTemperatureMonitor(bool on) = 0;
    /// Milliseconds between temperature queries while printing, at least 1000.
    virtual void SetTemperatureUpdateInterval(long ms) = 0;
};

/// No driver and no port yet; move speed 1000.
std::unique_ptr<IPrinterEx> CreatePrinterEx();

} // namespace Fabrivo::Printer
