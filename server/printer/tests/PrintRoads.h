#pragma once

// The two roads by which a print reaches the library, over one connection to the fake printer: the
// communication object given the lines, or the printer driver given the file, as the server prints.

#include "CommunicationRig.h"
#include "ParseAndWait.h"

#include "server/printer/IPrinter.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PrinterTest
{

/// How the print reaches the library: the communication object given the lines, or the printer driver
/// given the file.
enum class Road
{
    Communication,
    Driver,
};

// Counts the lines the host writes, from its communication log.
struct WrittenLines
{
    std::atomic<int> sent{0};
    std::atomic<int> resendRequests{0};
    std::function<void(LogData const&)> Callback()
    {
        return [this](LogData const& data) {
            if (data.kind == 1)
                ++sent;
            else if (data.kind == 2 && (data.text.rfind("Resend:", 0) == 0 || data.text.rfind("rs ", 0) == 0))
                ++resendRequests;
        };
    }
};

// One connection to the fake printer on the road of a run.
class Printing
{
public:
    virtual ~Printing() = default;
    virtual bool Started() = 0;
    /// Prints `lines`; `progress` gets the final report.
    virtual void Print(std::vector<std::string>& lines, std::function<void(float, bool)> progress) = 0;
    virtual std::string Failure() = 0;
    virtual EState State() = 0;
    virtual void SetLogCallback(std::function<void(LogData const&)> callback) = 0;
    virtual void ResetLogCallback() = 0;
    /// Every change of the public state from now on; an empty callback removes it.
    virtual void SetStateCallback(std::function<void(EState)> callback) = 0;
    /// The user's Pause and Resume.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    /// Why the connection was not made; empty when it was.
    virtual std::string ConnectFailure() = 0;
};

class ThroughCommunication : public Printing
{
public:
    ThroughCommunication(FakePrinter const& fake, EVendor vendor, CommunicationTimings timings)
        : _connection(fake, vendor, timings)
    {
    }
    bool Started() override { return _connection.started; }
    void Print(std::vector<std::string>& lines, std::function<void(float, bool)> progress) override
    {
        _connection.comm->Print(lines, std::move(progress));
    }
    std::string Failure() override { return _connection.comm->GetPrintFailure(); }
    EState State() override { return _connection.comm->GetState(); }
    void SetLogCallback(std::function<void(LogData const&)> callback) override
    {
        _connection.log->SetPrinterCommunicationCallback(std::move(callback));
    }
    void ResetLogCallback() override { _connection.log->ResetPrinterCommunicationCallback(); }
    void SetStateCallback(std::function<void(EState)> callback) override
    {
        if (callback)
            _connection.comm->SetStateChangedCallback(std::move(callback));
        else
            _connection.comm->ResetStateChangedCallback();
    }
    void Pause() override { _connection.comm->PausePrinting(); }
    void Resume() override { _connection.comm->ResumePrinting(); }
    std::string ConnectFailure() override
    {
        return _connection.started ? std::string() : _connection.comm->GetStartFailure();
    }

private:
    Connection _connection;
};

// The server's way: the lines written to a file, parsed, and the parsed file printed.
class ThroughDriver : public Printing
{
public:
    ThroughDriver(FakePrinter const& fake, EVendor vendor, CommunicationTimings timings,
                  std::string const& name)
        : _dir(ScratchDir(name + "-file")),
          _printer(CreateNewPrinter(PortLocations{fake.Sys(), fake.Dev()}, timings))
    {
        _printer->SetVendorId(vendor);
        _printer->Connect(fake.Port(), 115200);
    }
    ~ThroughDriver() override
    {
        _printer->Disconnect();
        std::error_code error;
        std::filesystem::remove_all(_dir, error);
    }
    bool Started() override { return _printer->GetState() == EState::Idle; }
    void Print(std::vector<std::string>& lines, std::function<void(float, bool)> progress) override
    {
        std::string const path = _dir + "/print.gcode";
        {
            std::ofstream out(path);
            for (auto const& line : lines)
                out << line << "\n";
        }
        _file = CreateGCodeFile();
        ParseAndWait(*_file, path);
        _printer->PrintGCodeFile(*_file, std::move(progress));
    }
    std::string Failure() override { return _printer->GetPrintFailure(); }
    EState State() override { return _printer->GetState(); }
    void SetLogCallback(std::function<void(LogData const&)> callback) override
    {
        _printer->SetPrinterCommunicationCallback(std::move(callback));
    }
    void ResetLogCallback() override { _printer->ResetPrinterCommunicationCallback(); }
    void SetStateCallback(std::function<void(EState)> callback) override
    {
        if (callback)
            _printer->SetStateChangedCallback(std::move(callback));
        else
            _printer->ResetStateChangedCallback();
    }
    void Pause() override { _printer->PausePrintingGCodeFile(); }
    void Resume() override { _printer->ResumePrintingGCodeFile(); }
    std::string ConnectFailure() override { return _printer->GetConnectFailure(); }

private:
    std::string _dir;
    std::unique_ptr<IPrinter> _printer;
    std::unique_ptr<IGCodeFile> _file;
};

} // namespace PrinterTest
