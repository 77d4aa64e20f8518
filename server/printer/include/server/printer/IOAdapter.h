#pragma once

#include "server/printer/ILog.h"
#include "server/printer/PrinterIO.h"

#include <memory>
#include <string>

namespace Fabrivo::Printer
{

/// Opens the serial port of one printer by name and logs every byte written and read.
class IOAdapter : public IIO
{
public:
    /// Enumerates the ports, opens the one named `portName` at `baud` (binary packets when
    /// `binary` is set) and logs how many ports were found. A name that matches nothing leaves
    /// the adapter closed: every write and read then fails.
    IOAdapter(ILog& log, std::string const& portName, unsigned baud, bool binary,
              std::string const& sysfsRoot = "/sys", std::string const& devRoot = "/dev");
    ~IOAdapter() override;

    bool Write(std::string const& text, int timeoutMs) override;
    /// Reads up to 49152 bytes; zero bytes in the data are dropped.
    bool Read(std::string& text, int timeoutMs) override;
    bool IsBroken() const override;
    bool IsOpen() const { return _io && _io->IsOpen(); }
    /// Why the port is not open, in words for the user (not found, in use, no permission); empty
    /// when it is open.
    std::string const& OpenFailure() const { return _failure; }

private:
    std::string _failure;
    std::unique_ptr<PrinterSerialPortIO> _io;
    ILog& _log;
};

} // namespace Fabrivo::Printer
