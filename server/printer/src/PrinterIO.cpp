/*
 * Builds serial port objects and keeps the open flag and baud rate that their base classes track.
 * Open and SetBaud hold the common rules and leave the device work to OnOpen, OnClose and
 * OnSetBaud of the concrete port. The enumeration at the end uses a port object of its own just to
 * list names, which are the strings PrinterExImp::Connect compares with its port argument.
 */
#include "server/printer/PrinterIO.h"

#include "server/printer/Binary.h"

namespace Fabrivo::Printer
{

std::unique_ptr<PrinterIO> PrinterIO::GetInstance(ConnectionMode mode)
{
    // Callers have to test for null: serial is the sole mode served.
    if (mode != ConnectionMode::Serial)
        return nullptr;
    return std::make_unique<PrinterSerialPortIOMacImpl>();
}

std::unique_ptr<PrinterIO> PrinterIO::GetSerialPortInstance()
{
    return std::make_unique<PrinterSerialPortIOMacImpl>();
}

bool PrinterIO::Open(std::string const& path)
{
    if (_open)
    {
        // Opening again releases the old device first; the flag then follows the result of OnOpen,
        // so a failed reopen leaves the port closed.
        OnClose();
        _open = false;
    }
    _path = path;
    _open = OnOpen(path);
    return _open;
}

bool PrinterSerialPortIO::SetBaud(unsigned baud)
{
    if (baud == _baud)
        return true;
    _baud = baud;
    // On a closed port the rate is just stored, so Connect can set it before Open.
    return IsOpen() ? OnSetBaud(baud) : true;
}

std::unique_ptr<PrinterSerialPortIO> BinaryImp::GetInstance(bool binary, PrinterIO::ConnectionMode mode,
                                                            std::string const& sysfsRoot, std::string const& devRoot)
{
    if (mode != PrinterIO::ConnectionMode::Serial)
        return nullptr;
    if (binary)
        return std::make_unique<BinaryPrinterSerialPortIOMacImpl>(sysfsRoot, devRoot);
    return std::make_unique<PrinterSerialPortIOMacImpl>(sysfsRoot, devRoot);
}

namespace
{
class USBEnumerationImp : public IUSBEnumeration
{
public:
    USBEnumerationImp(std::string const& sysfsRoot, std::string const& devRoot) : _port(sysfsRoot, devRoot) {}
    std::vector<std::string> EnumeratePorts() override
    {
        _port.Enumerate();
        std::vector<std::string> names;
        for (auto const& device : _port.Devices())
            names.push_back(device->name);
        return names;
    }

private:
    PrinterSerialPortIOMacImpl _port;
};
} // namespace

std::unique_ptr<IUSBEnumeration> CreateUSBEnumeration(std::string const& sysfsRoot, std::string const& devRoot)
{
    return std::make_unique<USBEnumerationImp>(sysfsRoot, devRoot);
}

} // namespace Fabrivo::Printer
