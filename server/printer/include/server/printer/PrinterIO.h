#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Fabrivo::Printer
{

/// The base of the serial port family: open state, port path and the devices found.
class PrinterIO
{
public:
    /// One serial device found by Enumerate.
    struct DeviceInfo
    {
        std::string path;     ///< the device file that is opened
        std::string name;     ///< the name shown to the user (the device path on Linux)
        uint32_t vendorId = 0;  ///< USB idVendor of the device or its nearest USB parent; 0 when none
        uint32_t productId = 0; ///< USB idProduct, likewise
    };
    enum class ConnectionMode
    {
        Serial = 0,
    };

    virtual ~PrinterIO() = default;

    /// A new plain serial port for mode 0, null for any other mode.
    static std::unique_ptr<PrinterIO> GetInstance(ConnectionMode mode);
    static std::unique_ptr<PrinterIO> GetSerialPortInstance();

    /// Refills the device list.
    void Enumerate()
    {
        _devices.clear();
        OnEnumerate();
    }
    std::vector<std::shared_ptr<DeviceInfo>> const& Devices() const { return _devices; }
    /// Closes an open port first; true when the device at `path` was opened.
    bool Open(std::string const& path);
    void Close()
    {
        OnClose();
        _open = false;
    }
    bool IsOpen() const { return _open; }
    /// Writes all of `text`; false on a closed port or a failed write.
    bool Write(std::string const& text, int timeoutMs) { return OnWrite(text, timeoutMs); }
    /// Waits up to `timeoutMs` and reads at most `size` bytes: the count, 0 on a time-out or a
    /// closed port, -1 on a read error or hang-up.
    int Read(char* buffer, unsigned long size, int timeoutMs) { return OnRead(buffer, size, timeoutMs); }
    /// True once a read saw an error or a hang-up.
    virtual bool IsBroken() const { return false; }

protected:
    virtual void OnEnumerate() {}
    virtual bool OnOpen(std::string const& path) = 0;
    virtual void OnClose() = 0;
    virtual bool OnWrite(std::string const& text, int timeoutMs) = 0;
    virtual int OnRead(char* buffer, unsigned long size, int timeoutMs) = 0;

    std::vector<std::shared_ptr<DeviceInfo>> _devices;

private:
    bool _open = false;
    std::string _path;
};

/// Adds the baud rate (256000 until set).
class PrinterSerialPortIO : public PrinterIO
{
public:
    /// Stores a new rate and applies it at once to an open port; true when unchanged or applied.
    bool SetBaud(unsigned baud);
    unsigned GetBaud() const { return _baud; }

protected:
    virtual bool OnSetBaud(unsigned baud) = 0;
    unsigned _baud = 256000;
};

/// The Linux serial port: sysfs enumeration, exclusive raw 8-N-1 at any rate (termios2).
/// The class keeps the name of the family's platform implementation.
class PrinterSerialPortIOMacImpl : public PrinterSerialPortIO
{
public:
    /// `sysfsRoot` and `devRoot` let tests point enumeration at a fixture tree.
    explicit PrinterSerialPortIOMacImpl(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");
    ~PrinterSerialPortIOMacImpl() override;
    bool IsBroken() const override { return _broken; }

protected:
    void OnEnumerate() override;
    bool OnOpen(std::string const& path) override;
    void OnClose() override;
    bool OnWrite(std::string const& text, int timeoutMs) override;
    int OnRead(char* buffer, unsigned long size, int timeoutMs) override;
    bool OnSetBaud(unsigned baud) override;
    /// Writes every byte, waiting for the port while it is full; false on an error.
    bool _WriteAll(char const* data, std::size_t size, int timeoutMs);

    int _fd = -1;
    bool _broken = false;
    std::string _sysfsRoot;
    std::string _devRoot;
};

/// Encodes every written line as a binary packet for Repetier firmware.
class BinaryPrinterSerialPortIOMacImpl : public PrinterSerialPortIOMacImpl
{
public:
    using PrinterSerialPortIOMacImpl::PrinterSerialPortIOMacImpl;

protected:
    bool OnWrite(std::string const& text, int timeoutMs) override;
};

/// Lists the serial devices for the user.
class IUSBEnumeration
{
public:
    virtual ~IUSBEnumeration() = default;
    /// The names of all devices found, in list order.
    virtual std::vector<std::string> EnumeratePorts() = 0;
};

std::unique_ptr<IUSBEnumeration> CreateUSBEnumeration(std::string const& sysfsRoot = "/sys",
                                                     std::string const& devRoot = "/dev");

} // namespace Fabrivo::Printer
