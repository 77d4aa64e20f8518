/*
 * Puts one mutex in front of a RepRapPrinter and the serial port it talks through, so that callers
 * on different threads reach the driver one at a time. Connect picks a port by name, and
 * _ConnectOver hands it to a new driver and runs the handshake under the lock. After that, the
 * methods check their arguments where needed, take the lock and pass the call on; without a driver
 * they do nothing, or return Disconnected or 0. Callbacks are stored in the driver, so they have
 * to be set again after each connection.
 */
#include "PrinterExImp.h"

#include "GCodeFileImp.h"

#include <cmath>

namespace Fabrivo::Printer
{

namespace
{

// Infinity and NaN are turned away before they reach the driver, whose two-decimal formatting
// would put "inf" or "nan" into a G-code line.
bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

PrinterExImp::PrinterExImp(std::string sysfsRoot, std::string devRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot))
{
}

PrinterExImp::~PrinterExImp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stops the driver's threads before the port closes. Members are destroyed in reverse order of
    // declaration, so without this reset m_io would go before the driver that still holds a raw
    // pointer to it.
    m_driver.reset();
    if (m_io)
        m_io->Close();
}

void PrinterExImp::Connect(std::string const& port, unsigned int baud)
{
    auto io = std::make_unique<PrinterSerialPortIOMacImpl>(m_sysfsRoot, m_devRoot);
    io->Enumerate();
    for (auto const& device : io->Devices())
        if (device->name == port)
        {
            io->SetBaud(baud);
            io->Open(device->path);
            break;
        }
    // Reached even when no name matched: the port is then unopened, ReadResponse gives back
    // nothing, and the handshake ends in Disconnected.
    _ConnectOver(std::move(io));
}

void PrinterExImp::_ConnectOver(std::unique_ptr<PrinterIO> io)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_driver.reset(); // the old driver goes before the port it used
    m_io = std::move(io);
    m_driver = std::make_unique<RepRapPrinter>();
    m_driver->Init(m_io.get());
}

void PrinterExImp::Disconnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_driver.reset();
    if (m_io)
        m_io->Close();
    m_io.reset();
}

EState PrinterExImp::GetState()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver ? m_driver->GetState() : EState::Disconnected;
}

// The lock is declared in the calling function's own scope and so lasts until that function
// returns; a second use in one body would declare it twice. The arguments sit inside the null
// test, so a callback is moved from only when there is a driver to take it.
#define TREV_FORWARD(call)                                                                                         \
    std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
    if (m_driver)                                                                                                  \
        m_driver->call;

void PrinterExImp::SetStateChangedCallback(std::function<void(EState)> callback)
{
    TREV_FORWARD(SetCallbackStateChanged(std::move(callback)))
}

void PrinterExImp::SetNozzleTemperature(float celsius, unsigned long tool)
{
    if (!Finite({celsius}))
        return;
    TREV_FORWARD(SetNozzleTemperature(celsius, int(tool)))
}

void PrinterExImp::SetBedTemperature(float celsius)
{
    if (!Finite({celsius}))
        return;
    TREV_FORWARD(SetBedTemperature(celsius))
}

void PrinterExImp::InvokeGetTemperatures()
{
    TREV_FORWARD(GetTemperature())
}

void PrinterExImp::SetGetTemperaturesCallback(std::function<void(Temperatures)> callback)
{
    TREV_FORWARD(SetCallbackGetTemperature(std::move(callback)))
}

void PrinterExImp::Home(bool x, bool y, bool z)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return;
    if (x && y && z)
    {
        m_driver->Home(AxisE); // "G28 E0": one command that homes every axis
        return;
    }
    bool const axes[] = {x, y, z};
    // Two axes give two separate commands, such as "G28 X0" and then "G28 Y0".
    for (int axis = 0; axis < 3; ++axis)
        if (axes[axis])
            m_driver->Home(RepRapPrinterAxis(axis));
}

void PrinterExImp::Move(float x, float y, float z, bool absolute)
{
    if (!Finite({x, y, z}))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return;
    float const values[] = {x, y, z};
    // A relative distance of 0 needs no command, but an absolute 0 is a destination and is sent.
    // Move(10, 0, 5, false) queues X and then Z as two moves, so the axes travel one after another
    // and not along a diagonal.
    for (int axis = 0; axis < 3; ++axis)
        if (values[axis] != 0.0f || absolute)
            m_driver->Move(RepRapPrinterAxis(axis), values[axis], m_speed, absolute);
}

void PrinterExImp::SetSpeed(float speed)
{
    if (!Finite({speed}))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept here and not in the driver, so it outlives a reconnect; it applies from the next Move
    // on.
    m_speed = speed;
}

void PrinterExImp::InvokeGetPosition()
{
    TREV_FORWARD(GetPosition())
}

void PrinterExImp::SetGetPositionCallback(std::function<void(float, float, float)> callback)
{
    TREV_FORWARD(SetCallbackGetPosition(std::move(callback)))
}

void PrinterExImp::ExtrudeFilament(float amount, float feed, unsigned long tool)
{
    if (!Finite({amount, feed}))
        return;
    TREV_FORWARD(ExtrudeFilament(amount, feed, int(tool)))
}

void PrinterExImp::CalibrateXYOffset(float x, float y, unsigned long tool)
{
    if (!Finite({x, y}))
        return;
    TREV_FORWARD(CalibrateXYOffset(x, y, int(tool)))
}

void PrinterExImp::EmergencyStop()
{
    TREV_FORWARD(StopEmergency())
}

void PrinterExImp::PrintGCodeFile(IGCodeFile& file, std::function<void(float, bool)> progress)
{
    // Only the reader of CreateGCodeFile holds the lines the driver streams.
    auto* reader = dynamic_cast<GCodeFileImp*>(&file);
    if (reader == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_driver)
        return;
    m_driver->SetCallbackPrintingProgress(std::move(progress));
    // Run is called from Idle only, so a second print cannot start over a running or paused one.
    if (m_driver->GetState() == EState::Idle)
        m_driver->Run(&reader->File());
}

void PrinterExImp::StopPrintingGCodeFile()
{
    TREV_FORWARD(Stop())
}

void PrinterExImp::PausePrintingGCodeFile()
{
    TREV_FORWARD(Pause())
}

void PrinterExImp::ResumePrintingGCodeFile()
{
    TREV_FORWARD(Resume())
}

double PrinterExImp::GetRemainingPrintingTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver ? m_driver->GetRemainingTime() : 0.0;
}

double PrinterExImp::GetRemainingFilament()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver ? m_driver->GetRemainingFilament() : 0.0;
}

void PrinterExImp::SetVendorId(EVendor vendor)
{
    TREV_FORWARD(SetVendor(int(vendor)))
}

unsigned long PrinterExImp::GetNozzleCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver ? (unsigned long)(m_driver->GetNozzleCount()) : 0ul;
}

void PrinterExImp::SetCommandDoneCallback(std::function<void(char const*)> callback)
{
    TREV_FORWARD(SetCallbackCommandDone(std::move(callback)))
}

void PrinterExImp::SetCommandSentCallback(std::function<void(char const*)> callback)
{
    TREV_FORWARD(SetCallbackPrintingCommandSend(std::move(callback)))
}

void PrinterExImp::SetCommandResponseCallback(std::function<void(char const*)> callback)
{
    TREV_FORWARD(SetCallbackPrintingResponseReceived(std::move(callback)))
}

void PrinterExImp::ExeCommand(char const* command)
{
    TREV_FORWARD(ExeCommand(command))
}

void PrinterExImp::SetTemperatureMonitor(bool on)
{
    TREV_FORWARD(SetTemperatureMonitor(on))
}

void PrinterExImp::SetTemperatureUpdateInterval(long ms)
{
    // Values under a second are raised: 200 or -5 becomes 1000, while 2500 passes unchanged.
    TREV_FORWARD(SetTemperatureInterval(ms < 1000 ? 1000 : ms))
}

#undef TREV_FORWARD

std::unique_ptr<IPrinterEx> CreatePrinterEx()
{
    return std::make_unique<PrinterExImp>();
}

} // namespace Fabrivo::Printer
