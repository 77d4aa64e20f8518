#include "server/printer/Binary.h"
#include "server/printer/PrinterIO.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Fabrivo::Printer
{
namespace fs = std::filesystem;

namespace
{
// Reads a hexadecimal sysfs attribute such as idVendor; false when it is absent.
bool ReadHexAttribute(fs::path const& file, uint32_t& value)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string text;
    in >> text;
    if (text.empty())
        return false;
    value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// Walks from the tty's device up to the nearest entry that carries USB identifiers.
void FindUsbIds(fs::path device, uint32_t& vendor, uint32_t& product)
{
    std::error_code ec;
    device = fs::canonical(device, ec);
    if (ec)
        return;
    for (int depth = 0; depth < 16 && !device.empty() && device != device.root_path(); ++depth)
    {
        bool const hasProduct = ReadHexAttribute(device / "idProduct", product);
        bool const hasVendor = ReadHexAttribute(device / "idVendor", vendor);
        if (hasProduct || hasVendor)
            return;
        device = device.parent_path();
    }
}

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}
} // namespace

PrinterSerialPortIOMacImpl::PrinterSerialPortIOMacImpl(std::string sysfsRoot, std::string devRoot)
    : _sysfsRoot(std::move(sysfsRoot)), _devRoot(std::move(devRoot))
{
}

PrinterSerialPortIOMacImpl::~PrinterSerialPortIOMacImpl()
{
    OnClose();
}

void PrinterSerialPortIOMacImpl::OnEnumerate()
{
    std::error_code ec;
    fs::path const ttys = fs::path(_sysfsRoot) / "class" / "tty";
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(ttys, ec))
    {
        // Only ttys backed by a device (USB, PCI, platform serial) can be printers; virtual
        // consoles and ptys have no "device" link.
        if (!fs::exists(entry.path() / "device", ec))
            continue;
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (auto const& name : names)
    {
        auto info = std::make_shared<DeviceInfo>();
        info->path = (fs::path(_devRoot) / name).string();
        info->name = info->path;
        FindUsbIds(ttys / name / "device", info->vendorId, info->productId);
        _devices.push_back(std::move(info));
    }
}

bool PrinterSerialPortIOMacImpl::OnOpen(std::string const& path)
{
    _broken = false;
    // O_NONBLOCK keeps the open from waiting for a carrier; blocking mode is restored below.
    _fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (_fd < 0)
        return false;
    auto fail = [this] {
        int const error = errno; // the caller tells the user why
        OnClose();
        errno = error;
        return false;
    };
    if (::ioctl(_fd, TIOCEXCL) != 0)
        return fail();
    if (::fcntl(_fd, F_SETFL, 0) != 0)
        return fail();
    struct termios2 settings
    {
    };
    if (::ioctl(_fd, TCGETS2, &settings) != 0)
        return fail();
    // Raw 8-N-1, no modem control, no flow control, reads return what is there.
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | CRTSCTS | CBAUD);
    settings.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER;
    settings.c_ispeed = _baud;
    settings.c_ospeed = _baud;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::ioctl(_fd, TCSETS2, &settings) != 0)
        return fail();
    return true;
}

bool PrinterSerialPortIOMacImpl::OnSetBaud(unsigned baud)
{
    if (_fd < 0)
        return false;
    struct termios2 settings
    {
    };
    if (::ioctl(_fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~CBAUD;
    settings.c_cflag |= BOTHER;
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    return ::ioctl(_fd, TCSETS2, &settings) == 0;
}

void PrinterSerialPortIOMacImpl::OnClose()
{
    if (_fd >= 0)
    {
        // The claim outlives the descriptor where the terminal stays (a pseudo-terminal whose other side is
        // still open, as a printer host's virtual port): released, the next open finds the port free.
        ::ioctl(_fd, TIOCNXCL);
        ::close(_fd);
        _fd = -1;
    }
}

bool PrinterSerialPortIOMacImpl::_WriteAll(char const* data, std::size_t size, int timeoutMs)
{
    if (_fd < 0)
        return false;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1000));
    while (size > 0)
    {
        ssize_t const n = ::write(_fd, data, size);
        if (n > 0)
        {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd p{_fd, POLLOUT, 0};
        int const left = RemainingMs(deadline);
        if (left == 0 || ::poll(&p, 1, left) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

bool PrinterSerialPortIOMacImpl::OnWrite(std::string const& text, int timeoutMs)
{
    errno = 0;
    return _WriteAll(text.data(), text.size(), timeoutMs);
}

int PrinterSerialPortIOMacImpl::OnRead(char* buffer, unsigned long size, int timeoutMs)
{
    std::memset(buffer, 0, size);
    if (_fd < 0)
        return 0;
    if (_broken)
        return -1;
    pollfd p{_fd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return 0;
    if (ready < 0 || (p.revents & (POLLERR | POLLNVAL)) || ((p.revents & POLLHUP) && !(p.revents & POLLIN)))
    {
        _broken = true;
        return -1;
    }
    ssize_t n = 0;
    do
        n = ::read(_fd, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
    {
        // Readable but nothing to read: the other end has gone.
        _broken = true;
        return -1;
    }
    return static_cast<int>(n);
}

bool BinaryPrinterSerialPortIOMacImpl::OnWrite(std::string const& text, int timeoutMs)
{
    if (_fd < 0)
        return false;
    uint8_t packet[Binary::kMaxPacket];
    std::size_t const n = BinaryImp::ToBinary(packet, text.c_str());
    errno = 0;
    return _WriteAll(reinterpret_cast<char const*>(packet), n, timeoutMs);
}

} // namespace Fabrivo::Printer
