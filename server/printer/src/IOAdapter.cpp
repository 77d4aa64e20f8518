#include "server/printer/IOAdapter.h"

#include "server/printer/Binary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace Fabrivo::Printer
{

IOAdapter::IOAdapter(ILog& log, std::string const& portName, unsigned baud, bool binary,
                     std::string const& sysfsRoot, std::string const& devRoot)
    : _io(BinaryImp::GetInstance(binary, PrinterIO::ConnectionMode::Serial, sysfsRoot, devRoot)), _log(log)
{
    _io->Enumerate();
    auto const& devices = _io->Devices();
    auto const found = std::find_if(devices.begin(), devices.end(), [&](auto const& d) { return d->name == portName; });
    if (found == devices.end())
        _failure = "The port " + portName + " was not found.";
    else
    {
        _io->SetBaud(baud);
        errno = 0;
        if (!_io->Open((*found)->path))
        {
            int const error = errno;
            _failure = error == EBUSY                     ? "The port " + portName + " is in use by another program."
                       : error == EACCES || error == EPERM ? "No permission to open the port " + portName + "."
                                                           : "The port " + portName + " could not be opened: " +
                                                                 std::strerror(error) + ".";
        }
    }
    _log.Log("Found " + std::to_string(devices.size()) + " ports\n", ILog::Information);
}

IOAdapter::~IOAdapter()
{
    _io->Close();
}

bool IOAdapter::Write(std::string const& text, int timeoutMs)
{
    if (text.empty())
        return true;
    _log.Log(text, ILog::RawWritten);
    // The line ends at a zero byte as the firmware would read it.
    return _io->Write(std::string(text.c_str()), timeoutMs);
}

bool IOAdapter::Read(std::string& text, int timeoutMs)
{
    std::vector<char> buffer(49152);
    int const n = _io->Read(buffer.data(), buffer.size(), timeoutMs);
    if (n <= 0)
        return false;
    std::string read(buffer.data(), static_cast<std::size_t>(n));
    read.erase(std::remove(read.begin(), read.end(), '\0'), read.end());
    if (read.empty())
        return false;
    text = std::move(read);
    _log.Log(text, ILog::RawRead);
    return true;
}

bool IOAdapter::IsBroken() const
{
    return _io->IsBroken();
}

} // namespace Fabrivo::Printer
