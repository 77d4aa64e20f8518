#pragma once
// What the server context is tested against: a channel that records what is registered and sent and
// hands messages to its handlers as the receive thread would, a logger that keeps its lines, and a
// printer that records its calls.

#include "common/logging/Logging.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/MessageFactory.h"
#include "server/printer/IPrinter.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace FabrivoTest
{

/// Keeps the names registered with it.
class NamingFactory : public TrevSDK::IPC::IMessageFactory
{
public:
    std::unique_ptr<TrevSDK::IPC::IMessage> CreateMessageForName(std::string const& name) const override
    {
        std::lock_guard lock(_mutex);
        auto const found = _creators.find(name);
        return found == _creators.end() ? nullptr : std::unique_ptr<TrevSDK::IPC::IMessage>(found->second());
    }
    void RegisterMessage(std::string const& name, TrevSDK::IPC::MessageCreator creator) override
    {
        std::lock_guard lock(_mutex);
        _names.push_back(name);
        _creators[name] = std::move(creator);
    }
    std::vector<std::string> Names() const
    {
        std::lock_guard lock(_mutex);
        return _names;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _names;
    std::map<std::string, TrevSDK::IPC::MessageCreator> _creators;
};

/// Records registrations and sent messages; Deliver runs a message's handler. Safe from any thread.
/// A test may hold the threads that send messages of one class (HoldSendersOf): such a sender records
/// its message and then waits inside the send until ReleaseSenders, so the test decides when it goes on.
class ServerChannel : public TrevSDK::IPC::ICommunicationChannel
{
public:
    void Start() override { _started = true; }
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        std::unique_lock lock(_mutex);
        bool const hold = _holds && _holds(*message);
        _sent.push_back(std::move(message));
        if (!hold)
            return;
        ++_held;
        _released.wait(lock, [this] { return !_holds; });
        --_held;
    }
    /// Lets the held senders go when it goes, so that a test that ends early leaves no thread waiting.
    class SenderRelease
    {
    public:
        explicit SenderRelease(ServerChannel& channel) : _channel(channel) {}
        ~SenderRelease() { _channel.ReleaseSenders(); }
        SenderRelease(SenderRelease const&) = delete;
        SenderRelease& operator=(SenderRelease const&) = delete;

    private:
        ServerChannel& _channel;
    };
    /// From now on, every sender of a message of class M is held after recording it, until
    /// ReleaseSenders or the end of the returned object (keep it in a scope the channel outlives).
    template <typename M> [[nodiscard]] SenderRelease HoldSendersOf()
    {
        std::lock_guard lock(_mutex);
        _holds = [](TrevSDK::IPC::IMessage const& m) { return dynamic_cast<M const*>(&m) != nullptr; };
        return SenderRelease(*this);
    }
    /// Lets the held senders go on and holds no more.
    void ReleaseSenders()
    {
        std::lock_guard lock(_mutex);
        _holds = nullptr;
        _released.notify_all();
    }
    /// The number of senders held now.
    int HeldSenders() const
    {
        std::lock_guard lock(_mutex);
        return _held;
    }
    void _AddMessageHandler(std::string name, std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler) override
    {
        std::lock_guard lock(_mutex);
        _handlerNames.push_back(name);
        _handlers[name] = std::move(handler);
    }
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return _factory; }

    /// Runs the handler of the message's name as the receive thread does; false when none is
    /// registered. `quit` gets the handler's IsQuitMessage.
    bool Deliver(std::unique_ptr<TrevSDK::IPC::IMessage> message, bool* quit = nullptr)
    {
        TrevSDK::IPC::IMessageHandler* handler = nullptr;
        {
            std::lock_guard lock(_mutex);
            auto const found = _handlers.find(message->GetName());
            if (found == _handlers.end())
                return false;
            handler = found->second.get();
        }
        handler->AttachMessage(message);
        handler->Execute();
        if (quit != nullptr)
            *quit = handler->IsQuitMessage();
        return true;
    }
    template <typename M> bool Deliver(M message = {})
    {
        std::unique_ptr<TrevSDK::IPC::IMessage> owned = std::make_unique<M>(std::move(message));
        return Deliver(std::move(owned));
    }

    std::vector<std::string> HandlerNames() const
    {
        std::lock_guard lock(_mutex);
        return _handlerNames;
    }
    std::vector<std::string> FactoryNames() const { return _factory.Names(); }

    /// The names of the messages sent, in order.
    std::vector<std::string> SentNames() const
    {
        std::lock_guard lock(_mutex);
        std::vector<std::string> names;
        for (auto const& m : _sent)
            names.push_back(m->GetName());
        return names;
    }
    /// The sent messages of class M, in order; valid while the channel lives.
    template <typename M> std::vector<M const*> Sent() const
    {
        std::lock_guard lock(_mutex);
        std::vector<M const*> found;
        for (auto const& m : _sent)
            if (auto const* typed = dynamic_cast<M const*>(m.get()))
                found.push_back(typed);
        return found;
    }
    void ClearSent()
    {
        std::lock_guard lock(_mutex);
        _sent.clear();
    }
    bool Started() const { return _started; }

private:
    mutable std::mutex _mutex;
    std::condition_variable _released;
    std::function<bool(TrevSDK::IPC::IMessage const&)> _holds;
    int _held = 0;
    std::vector<std::unique_ptr<TrevSDK::IPC::IMessage>> _sent;
    std::vector<std::string> _handlerNames;
    std::map<std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>> _handlers;
    NamingFactory _factory;
    bool _started = false;
};

/// A logger of its own name whose lines ("LEVEL:text") are kept.
class CapturingLogger
{
public:
    explicit CapturingLogger(std::string name) : _name(std::move(name))
    {
        using namespace TrevSDK::Common::Logging;
        _id = GetLoggerConfiguration(_name).AddHandler(
            ILoggerConfiguration::LogTypeTrace,
            [this](LogInfo const& info) {
                static char const* const levels[] = {"TRACE", "INFO", "WARNING", "ERROR"};
                std::lock_guard lock(_mutex);
                _lines.push_back(std::string(levels[info.type & 3]) + ":" + info.message);
            },
            false);
    }
    ~CapturingLogger() { TrevSDK::Common::Logging::GetLoggerConfiguration(_name).RemoveHandler(_id); }

    TrevSDK::Common::Logging::ILogger& Get() { return TrevSDK::Common::Logging::GetLogger(_name); }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool Has(std::string const& line) const
    {
        for (auto const& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    std::string _name;
    unsigned long long _id = 0;
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

/// Records every call as a text ("Home 1 0 0"); GetState gives `state`; callbacks are kept so a test
/// can report printer states.
class RecordingPrinter : public Fabrivo::Printer::IPrinter
{
public:
    using EState = Fabrivo::Printer::EState;

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    void ClearCalls()
    {
        std::lock_guard lock(_mutex);
        _calls.clear();
    }
    /// Reports `report` through the state callback, as the printer's threads do.
    void Report(EState report)
    {
        std::function<void(EState)> callback;
        {
            std::lock_guard lock(_mutex);
            callback = _stateCallback;
        }
        if (callback)
            callback(report);
    }
    /// Reports temperatures and a fan speed through their callbacks, as the printer's threads do.
    void ReportTemperatures(Fabrivo::Printer::Temperatures const& temperatures)
    {
        std::function<void(Fabrivo::Printer::Temperatures)> callback;
        {
            std::lock_guard lock(_mutex);
            callback = _temperaturesCallback;
        }
        if (callback)
            callback(temperatures);
    }
    void ReportFanSpeed(float percent)
    {
        std::function<void(float)> callback;
        {
            std::lock_guard lock(_mutex);
            callback = _fanCallback;
        }
        if (callback)
            callback(percent);
    }
    bool HasStateCallback() const
    {
        std::lock_guard lock(_mutex);
        return static_cast<bool>(_stateCallback);
    }

    EState state = EState::Disconnected;
    bool offsetsKnown = false;
    std::string connectFailure; ///< what GetConnectFailure answers

    void Connect(std::string const& port, unsigned baud) override { _Call("Connect", port, baud); }
    void Disconnect() override { _Call("Disconnect"); }
    EState GetState() override { return state; }
    void SetStateChangedCallback(std::function<void(EState)> callback) override
    {
        std::lock_guard lock(_mutex);
        _stateCallback = std::move(callback);
    }
    void ResetStateChangedCallback() override
    {
        std::lock_guard lock(_mutex);
        _stateCallback = nullptr;
    }
    void SetNozzleTemperature(float celsius, unsigned long tool) override { _Call("Nozzle", celsius, tool); }
    void SetBedTemperature(float celsius) override { _Call("Bed", celsius); }
    void InvokeGetTemperatures() override {}
    void SetGetTemperaturesCallback(std::function<void(Fabrivo::Printer::Temperatures)> callback) override
    {
        std::lock_guard lock(_mutex);
        _temperaturesCallback = std::move(callback);
    }
    void ResetGetTemperaturesCallback() override
    {
        std::lock_guard lock(_mutex);
        _temperaturesCallback = nullptr;
    }
    void SetFanSpeed(float percent) override { _Call("Fan", percent); }
    void SetGetFanSpeedCallback(std::function<void(float)> callback) override
    {
        std::lock_guard lock(_mutex);
        _fanCallback = std::move(callback);
    }
    void ResetGetFanSpeedCallback() override
    {
        std::lock_guard lock(_mutex);
        _fanCallback = nullptr;
    }
    void Home(bool x, bool y, bool z) override { _Call("Home", x, y, z); }
    void Move(float x, float y, float z, bool absolute) override { _Call("Move", x, y, z, absolute); }
    void ResetAbsolutePosition(float, float, float, float) override {}
    void SetSpeed(float) override {}
    void InvokeGetPosition() override {}
    void SetGetPositionCallback(std::function<void(float, float, float)>) override {}
    void ResetGetPositionCallback() override {}
    void ExtrudeFilament(float length, float speed, unsigned long tool) override
    {
        _Call("Extrude", length, speed, tool);
    }
    void CalibrateXYOffset(float x, float y, unsigned long tool) override { _Call("CalibrateXY", x, y, tool); }
    void CalibratePlatform(float x, float y) override { _Call("CalibratePlatform", x, y); }
    bool GetXYOffsets(float& x, float& y) override
    {
        _Call("GetXYOffsets");
        x = 1;
        y = 2;
        return offsetsKnown;
    }
    void EmergencyStop() override { _Call("EmergencyStop"); }
    void PrintGCodeFile(Fabrivo::Printer::IGCodeFile&, std::function<void(float, bool)> callback) override
    {
        callback(-1, true);
    }
    std::string GetPrintFailure() override { return {}; }
    std::string GetConnectFailure() override { return connectFailure; }
    void StopPrintingGCodeFile() override { _Call("StopPrinting"); }
    void PausePrintingGCodeFile() override { _Call("PausePrinting"); }
    void ResumePrintingGCodeFile() override { _Call("ResumePrinting"); }
    void ExecuteManualCommand(char const* command) override { _Call("Manual", std::string(command)); }
    double GetRemainingPrintingTime() override { return 0; }
    double GetRemainingFilament() override { return 0; }
    void SetVendorId(Fabrivo::Printer::EVendor vendor) override { _Call("Vendor", static_cast<int>(vendor)); }
    void SetTool(unsigned long tool) override { _Call("Tool", tool); }
    void SetPrinterCommunicationCallback(std::function<void(Fabrivo::Printer::LogData const&)> callback) override
    {
        std::lock_guard lock(_mutex);
        _recordCallback = std::move(callback);
    }
    void ResetPrinterCommunicationCallback() override { SetPrinterCommunicationCallback(nullptr); }

    /// Passes the record of a sent line to the communication callback, as the log's thread does, and
    /// notes it among the calls ("Sent <text>").
    void RecordSent(std::string const& text)
    {
        std::function<void(Fabrivo::Printer::LogData const&)> callback;
        {
            std::lock_guard lock(_mutex);
            callback = _recordCallback;
        }
        _Call("Sent", text);
        Fabrivo::Printer::LogData record;
        record.text = text;
        record.kind = 1;
        if (callback)
            callback(record);
    }

private:
    template <typename... T> void _Call(std::string const& what, T const&... values)
    {
        std::ostringstream text;
        text << what;
        ((text << ' ' << values), ...);
        std::lock_guard lock(_mutex);
        _calls.push_back(text.str());
    }

    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
    std::function<void(EState)> _stateCallback;
    std::function<void(Fabrivo::Printer::Temperatures)> _temperaturesCallback;
    std::function<void(float)> _fanCallback;
    std::function<void(Fabrivo::Printer::LogData const&)> _recordCallback;
};

/// Waits until `done` holds, at most `limit`; returns its last value.
inline bool WaitUntil(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace FabrivoTest
