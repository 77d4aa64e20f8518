#include "server/printer/IOAdapter.h"
#include "server/printer/IPrinter.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace Fabrivo::Printer
{
namespace
{
// Numbers of commands: fixed with two decimals, or nothing when one is not finite.
class CommandText
{
public:
    explicit CommandText(std::string start) : _text(std::move(start)) {}
    CommandText& Add(char const* prefix, float value)
    {
        if (!std::isfinite(value))
            _valid = false;
        std::ostringstream out;
        out << prefix << std::fixed << std::setprecision(2) << value;
        _text += out.str();
        return *this;
    }
    bool Valid() const { return _valid; }
    std::string const& Text() const { return _text; }

private:
    std::string _text;
    bool _valid = true;
};

constexpr unsigned long kEepromXOffset = 331;
constexpr unsigned long kEepromYOffset = 335;

class NewPrinterImp : public IPrinter
{
public:
    NewPrinterImp(PortLocations locations, CommunicationTimings timings)
        : _locations(std::move(locations)), _timings(timings)
    {
        std::time_t const now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char name[64];
        std::snprintf(name, sizeof name, "log_%d_%02d_%02d_%02d_%02d_%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        std::cout << (std::string(name) + "\n") << std::flush;
        _logger = CreateLogger(name);
    }
    ~NewPrinterImp() override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _fanCallback = nullptr;
        _temperaturesCallback = nullptr;
        _stateCallback = nullptr;
        _communication.reset();
        _io.reset();
    }

    void Connect(std::string const& port, unsigned baud) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _CheckDisconnect();
        if (_communication)
        {
            _communication->Disconnect();
            _communication.reset();
            _io.reset();
        }
        _io = std::make_unique<IOAdapter>(*_logger, port, baud, _vendor == EVendor::Repetier, _locations.sysfsRoot,
                                          _locations.devRoot);
        _communication = CreateRepetierPrinterCommunication(*_logger, *_io, _timings);
        if (_stateCallback)
            _communication->SetStateChangedCallback(_stateCallback);
        if (_temperaturesCallback)
            _communication->SetGetTemperaturesCallback(_temperaturesCallback);
        if (_fanCallback)
            _communication->SetGetFanSpeedCallback(_fanCallback);
        std::string failure = _io->OpenFailure();
        if (!_communication->Start(_vendor) && failure.empty())
            failure = "The printer on " + port + " " + _communication->GetStartFailure() + ".";
        std::lock_guard<std::mutex> failureLock(_failureMutex);
        _connectFailure = _communication->GetState() == EState::Idle ? std::string() : failure;
    }
    std::string GetConnectFailure() override
    {
        std::lock_guard<std::mutex> lock(_failureMutex);
        return _connectFailure;
    }
    void Disconnect() override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_communication)
        {
            _communication->Disconnect();
            _communication.reset();
            _io.reset();
        }
    }
    EState GetState() override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_communication)
            return EState::Disconnected;
        EState const s = _communication->GetState();
        return s == EState::None ? EState::Disconnected : s;
    }
    void SetStateChangedCallback(std::function<void(EState)> callback) override
    {
        _LockedExecute([&] { _communication->SetStateChangedCallback(callback); }, [&] { _stateCallback = callback; });
    }
    void ResetStateChangedCallback() override
    {
        _LockedExecute([&] { _communication->ResetStateChangedCallback(); });
    }
    void SetNozzleTemperature(float celsius, unsigned long tool) override
    {
        _Command(CommandText("M104 T" + std::to_string(tool)).Add(" S", celsius));
    }
    void SetBedTemperature(float celsius) override { _Command(CommandText("M140").Add(" S", celsius)); }
    void InvokeGetTemperatures() override {}
    void SetGetTemperaturesCallback(std::function<void(Temperatures)> callback) override
    {
        _LockedExecute([&] { _communication->SetGetTemperaturesCallback(callback); },
                       [&] { _temperaturesCallback = callback; });
    }
    void ResetGetTemperaturesCallback() override
    {
        _LockedExecute([&] { _communication->ResetGetTemperaturesCallback(); }, [&] { _temperaturesCallback = nullptr; });
    }
    void SetFanSpeed(float percent) override
    {
        float const value = percent > 100 ? 255.0f : std::max(percent, 0.0f) * 2.55f;
        if (!std::isfinite(value))
            return _DropNonFinite("M106");
        _Send("M106 S" + std::to_string(static_cast<int>(std::lround(value))));
    }
    void SetGetFanSpeedCallback(std::function<void(float)> callback) override
    {
        _LockedExecute([&] { _communication->SetGetFanSpeedCallback(callback); }, [&] { _fanCallback = callback; });
    }
    void ResetGetFanSpeedCallback() override
    {
        _LockedExecute([&] { _communication->ResetGetFanSpeedCallback(); }, [&] { _fanCallback = nullptr; });
    }
    void Home(bool x, bool y, bool z) override
    {
        if (!x && !y && !z)
            return;
        _Send(std::string("G28") + (x ? " X" : "") + (y ? " Y" : "") + (z ? " Z" : ""));
    }
    void Move(float x, float y, float z, bool absolute) override
    {
        if (!absolute && x == 0 && y == 0 && z == 0)
            return;
        CommandText move("G1 ");
        move.Add(" X", x).Add(" Y", y).Add(" Z", z).Add(" F", _feedRate);
        if (!move.Valid())
            return _DropNonFinite(move.Text());
        _Send(absolute ? "G90" : "G91");
        _Send(move.Text());
    }
    void ResetAbsolutePosition(float x, float y, float z, float e) override
    {
        _Command(CommandText("G92").Add(" X", x).Add(" Y", y).Add(" Z", z).Add(" E", e));
    }
    void SetSpeed(float feedRate) override { _feedRate = feedRate; }
    void InvokeGetPosition() override {}
    void SetGetPositionCallback(std::function<void(float, float, float)>) override {}
    void ResetGetPositionCallback() override {}
    void ExtrudeFilament(float length, float speed, unsigned long tool) override
    {
        CommandText move("G1 ");
        // The tool is selected by the line before; the move names only length and speed.
        move.Add(" E", length).Add(" F", std::max(speed, 1.0f));
        if (!move.Valid())
            return _DropNonFinite(move.Text());
        _Send("T" + std::to_string(tool));
        _Send("G91");
        _Send(move.Text());
        _Send("G90");
    }
    void CalibrateXYOffset(float x, float y, unsigned long) override
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return _DropNonFinite("calibration offset");
        if (_vendor == EVendor::Repetier)
        {
            _Send("M206 T2 P331 S" + std::to_string(static_cast<long>(std::trunc(x))));
            _Send("M206 T2 P335 S" + std::to_string(static_cast<long>(std::trunc(y))));
        }
        else if (_vendor == EVendor::Marlin)
        {
            _Command(CommandText("M50").Add(" X", x).Add(" Y", y));
            _Send("M500");
        }
    }
    void CalibratePlatform(float x, float y) override
    {
        CommandText move("G1 ");
        move.Add(" X", x).Add(" Y", y).Add(" F", _feedRate);
        if (!move.Valid())
            return _DropNonFinite(move.Text());
        _Send("G90");
        _Send(move.Text());
    }
    bool GetXYOffsets(float& x, float& y) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_communication)
            return false;
        float const unknown = std::numeric_limits<float>::max();
        float const cx = _communication->GetEepromValue(kEepromXOffset);
        float const cy = _communication->GetEepromValue(kEepromYOffset);
        if (cx == unknown || cy == unknown)
            return false;
        _communication->ClearEepromValue(kEepromXOffset);
        _communication->ClearEepromValue(kEepromYOffset);
        x = cx;
        y = cy;
        return true;
    }
    void EmergencyStop() override
    {
        _LockedExecute([&] { _communication->EmergencyStop(); });
    }
    void PrintGCodeFile(IGCodeFile& file, std::function<void(float, bool)> callback) override
    {
        _SetFailure("");
        bool const sent = _LockedExecute([&] {
            std::vector<std::string> lines;
            file.GetGCodes(lines);
            // The cause is taken from the connection before the end is reported: a lost connection
            // is torn down soon after, and its cause with it.
            IPrinterCommunication* const communication = _communication.get();
            _communication->Print(lines, [this, communication, callback](float value, bool final) {
                // Taken here, on the connection's own thread, so that the callback can read them without
                // the mutex: a thread tearing down a lost connection holds it while it waits for this one.
                _remainingTime = communication->GetRemainingPrintingTime();
                _remainingFilament = communication->GetRemainingFilament();
                // A stop (0) may have a reason too: the printer's own cancel.
                if (final && value <= 0)
                    _SetFailure(communication->GetPrintFailure());
                if (callback)
                    callback(value, final);
            });
        });
        if (!sent)
        {
            _SetFailure("The printer is not connected.");
            if (callback)
                callback(-1, true);
        }
    }
    std::string GetPrintFailure() override
    {
        std::lock_guard<std::mutex> lock(_failureMutex);
        return _failure;
    }
    HeatingWait GetHeatingWait() override
    {
        HeatingWait wait;
        _LockedExecute([&] { wait = _communication->GetHeatingWait(); });
        return wait;
    }
    void StopPrintingGCodeFile() override
    {
        _LockedExecute([&] { _communication->StopPrinting(); });
    }
    void PausePrintingGCodeFile() override
    {
        _LockedExecute([&] { _communication->PausePrinting(); });
    }
    void ResumePrintingGCodeFile() override
    {
        _LockedExecute([&] { _communication->ResumePrinting(); });
    }
    void ExecuteManualCommand(char const* command) override
    {
        if (command)
            _Send(command);
    }
    /// The figures of the last progress report, without the mutex (see PrintGCodeFile).
    double GetRemainingPrintingTime() override { return _remainingTime * 1.08; }
    double GetRemainingFilament() override { return _remainingFilament; }
    void SetVendorId(EVendor vendor) override { _vendor = vendor; }
    void SetTool(unsigned long tool) override { _Send("T" + std::to_string(tool)); }
    void SetPrinterCommunicationCallback(std::function<void(LogData const&)> callback) override
    {
        _logger->SetPrinterCommunicationCallback(std::move(callback));
    }
    void ResetPrinterCommunicationCallback() override { _logger->ResetPrinterCommunicationCallback(); }

private:
    // Runs `action` on a live connection under the mutex; `always` runs under the mutex first
    // in any case. False when there was no connection.
    template <class A> bool _LockedExecute(A const& action)
    {
        return _LockedExecute(action, [] {});
    }
    template <class A, class B> bool _LockedExecute(A const& action, B const& always)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        always();
        _CheckDisconnect();
        if (!_communication)
            return false;
        action();
        return true;
    }

    void _CheckDisconnect()
    {
        if (_communication && _communication->GetState() != EState::Disconnected &&
            _communication->GetState() != EState::None)
            return;
        if (_communication)
        {
            _communication->Disconnect();
            _communication.reset();
            _logger->Log("Error connecting to existing printer", ILog::Information);
        }
        if (_io)
        {
            _io.reset();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }

    void _Send(std::string const& command)
    {
        _LockedExecute([&] { _communication->ManualCommand(command); });
    }
    void _Command(CommandText const& command)
    {
        if (!command.Valid())
            return _DropNonFinite(command.Text());
        _Send(command.Text());
    }
    void _SetFailure(std::string text)
    {
        std::lock_guard<std::mutex> lock(_failureMutex);
        _failure = std::move(text);
    }
    void _DropNonFinite(std::string const& command)
    {
        _logger->Log("Dropped a command with a value that is not a number: " + command, ILog::Information);
    }

    std::unique_ptr<ILog> _logger;
    std::unique_ptr<IOAdapter> _io;
    std::mutex _mutex;
    std::unique_ptr<IPrinterCommunication> _communication;
    std::atomic<float> _feedRate{1000};
    std::atomic<EVendor> _vendor{EVendor::Other};
    std::function<void(EState)> _stateCallback;
    std::function<void(Temperatures)> _temperaturesCallback;
    std::function<void(float)> _fanCallback;
    PortLocations _locations;
    CommunicationTimings _timings;
    std::atomic<float> _remainingTime{0};
    std::atomic<float> _remainingFilament{0};
    std::mutex _failureMutex; // the causes of the last failed print and connect, kept past their connection
    std::string _failure;
    std::string _connectFailure; // why the last Connect failed
};
} // namespace

std::unique_ptr<IPrinter> CreateNewPrinter(PortLocations locations, CommunicationTimings timings)
{
    return std::make_unique<NewPrinterImp>(std::move(locations), timings);
}

} // namespace Fabrivo::Printer
