/*
 * Declares the class that joins the public printer interface to one RepRapPrinter and one
 * PrinterIO. Both are created by a connection and dropped by Disconnect, and a single mutex covers
 * the pair. The roots for the device search are fixed at construction, while the move speed can
 * change at any time and is kept across connections. _ConnectOver is also the second half of
 * Connect.
 */
#pragma once
// IPrinterEx over the older RepRap driver: owns the serial port and the driver of the connection.

#include "server/printer/IPrinterEx.h"
#include "server/printer/PrinterIO.h"

#include "RepRapPrinter.h"

#include <mutex>

namespace Fabrivo::Printer
{

class PrinterExImp : public IPrinterEx
{
public:
    /// `sysfsRoot` and `devRoot` let tests point the device search at a fixture tree.
    explicit PrinterExImp(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");
    ~PrinterExImp() override;

    void Connect(std::string const& port, unsigned int baud) override;
    void Disconnect() override;
    EState GetState() override;
    void SetStateChangedCallback(std::function<void(EState)> callback) override;
    // Clearing a callback means setting an empty function; the driver's notifiers test for that
    // before they call.
    void ResetStateChangedCallback() override { SetStateChangedCallback({}); }
    void SetNozzleTemperature(float celsius, unsigned long tool) override;
    void SetBedTemperature(float celsius) override;
    void InvokeGetTemperatures() override;
    void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) override;
    void ResetGetTemperaturesCallback() override { SetGetTemperaturesCallback({}); }
    void Home(bool x, bool y, bool z) override;
    void Move(float x, float y, float z, bool absolute) override;
    void SetSpeed(float speed) override;
    void InvokeGetPosition() override;
    void SetGetPositionCallback(std::function<void(float, float, float)> callback) override;
    void ResetGetPositionCallback() override { SetGetPositionCallback({}); }
    void ExtrudeFilament(float amount, float feed, unsigned long tool) override;
    void CalibrateXYOffset(float x, float y, unsigned long tool) override;
    void EmergencyStop() override;
    void PrintGCodeFile(IGCodeFile& file, std::function<void(float, bool)> progress) override;
    void StopPrintingGCodeFile() override;
    void PausePrintingGCodeFile() override;
    void ResumePrintingGCodeFile() override;
    double GetRemainingPrintingTime() override;
    double GetRemainingFilament() override;
    void SetVendorId(EVendor vendor) override;
    unsigned long GetNozzleCount() const override;
    void SetCommandDoneCallback(std::function<void(char const*)> callback) override;
    void ResetCommandDoneCallback() override { SetCommandDoneCallback({}); }
    void SetCommandSentCallback(std::function<void(char const*)> callback) override;
    void ResetCommandSentCallback() override { SetCommandSentCallback({}); }
    void SetCommandResponseCallback(std::function<void(char const*)> callback) override;
    void ResetCommandResponseCallback() override { SetCommandResponseCallback({}); }
    void ExeCommand(char const* command) override;
    void SetTemperatureMonitor(bool on) override;
    void SetTemperatureUpdateInterval(long ms) override;

    /// The driver of the connection (null before the first Connect), for tests.
    RepRapPrinter* _GetDriver() { return m_driver.get(); }
    /// Connects the driver over a port the caller opened (taken over), for tests.
    void _ConnectOver(std::unique_ptr<PrinterIO> io);
    float _GetSpeed() const { return m_speed; }

private:
    // Holds a plain pointer to the object in m_io, so it has to be reset first wherever either one
    // is replaced or dropped.
    std::unique_ptr<RepRapPrinter> m_driver;
    std::unique_ptr<PrinterIO> m_io;
    // Mutable so that the const GetNozzleCount can lock it. It is not recursive: a method that
    // holds it must not call another method that locks it.
    mutable std::mutex m_mutex;
    // Feed for the F word of the moves; with this starting value a move of 10 on X reads "G1
    // X10.00 F1000.00".
    float m_speed = 1000.0f;
    std::string m_sysfsRoot;
    std::string m_devRoot;
};

} // namespace Fabrivo::Printer
