/*
 * Turns printer commands into messages on the IPC channel and passes what comes back to listeners.
 * The message handlers copy the fields they need and queue the rest for the UI thread, where the
 * model updates its ports, its connection records and the printer state. A connection takes two
 * steps: Connect records the request and sends it, and _OnConnectionAnswer later settles it. Each
 * kind of report has a single listener, so setting a new one replaces the old.
 */
#include "app/printer/PrinterControlModel.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/JobMessages.h"
#include "ipc/messages/MonitoringMessages.h"
#include "ipc/messages/PrinterControlMessages.h"

#include <algorithm>
#include <optional>

namespace Printer
{

using namespace TrevSDK::IPC;

// Holds the model's data. The reference members belong to others and must outlive the model, while
// the printer state and the connection records live and die with it.
class PrinterControlModel::Implementation
{
public:
    Implementation(TrevSDK::Common::Logging::ILogger& logger, ICommunicationChannel& channel,
                   IUIUpdateQueue& queue, IUINotificationService& notifications,
                   PrinterPreferences& preferences)
        : channel(channel), logger(logger), notifications(notifications), preferences(preferences),
          state(queue, channel, logger)
    {
    }

    // The channel takes the pointer by reference and so needs a named variable; the by-value
    // parameter provides one and lets callers pass a temporary.
    void Send(std::unique_ptr<IMessage> message) { channel._SendMessage(message); }

    // The list received last; Connect accepts no port outside it.
    std::vector<std::string> ports;
    // The suggested choice for the port list. It starts as the stored preference, before any list
    // has come, and is empty when a list has no ports.
    std::string selectedPort;
    ICommunicationChannel& channel;
    TrevSDK::Common::Logging::ILogger& logger;
    IUINotificationService& notifications;
    PrinterPreferences& preferences;
    PrinterStateModel state;
    /// The connect asked for and not answered yet; `connected` and `error` unused.
    std::optional<ConnectAnswer> asked;
    /// The connect that succeeded last, while its connection is thought open.
    std::optional<ConnectAnswer> open;
    // The listeners are tested before each call, so an empty function switches one off.
    ConnectAnswerListener connectAnswerListener;
    ConnectAnswerListener connectionLostListener;
    PortsListener portsListener;
    TemperaturesListener temperaturesListener;
    FanSpeedListener fanSpeedListener;
    // Declared after the state whose event it listens to, so it is destroyed first. Its handler
    // captures this object.
    std::unique_ptr<Listener> stateListener;
};

namespace
{

// Receives the answers to connect and disconnect requests as well as the news of a lost
// connection; the model tells them apart.
class Message_PrinterConnection_ResponseHandler final
    : public MessageHandlerBase<Message_PrinterConnection_Response>
{
public:
    Message_PrinterConnection_ResponseHandler(ICommunicationChannel& channel, IUIUpdateQueue& queue,
                                              PrinterControlModel& model)
        : _channel(channel), _queue(queue), _model(model)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        bool const connected = GetMessage()->connected;
        bool const failed = !GetMessage()->success;
        // Copied out so that the queued call does not depend on how long the handler keeps its
        // message.
        std::string const error = StringConversion::ConvertUTF8ToNativeString(GetMessage()->error);
        // Capturing these references reaches the objects themselves and not the locals or this
        // handler, so the queued call stays valid after Execute returns, provided that the model
        // and the channel still exist.
        ICommunicationChannel& channel = _channel;
        PrinterControlModel& model = _model;
        _queue.RunOnUIThread([&channel, &model, connected, failed, error] {
            model._OnConnectionAnswer(connected, failed, error);
            if (!connected)
                return;
            // Asks for the temperature reports once the model has taken the answer. The
            // counterpart with false is sent by the state listener in the model's constructor.
            std::unique_ptr<IMessage> start = std::make_unique<Message_Monitoring_Request>(true);
            channel._SendMessage(start);
        });
    }

private:
    ICommunicationChannel& _channel;
    IUIUpdateQueue& _queue;
    PrinterControlModel& _model;
};

class Message_PrinterPorts_ResponseHandler final : public MessageHandlerBase<Message_PrinterPorts_Response>
{
public:
    Message_PrinterPorts_ResponseHandler(IUIUpdateQueue& queue, PrinterControlModel& model)
        : _queue(queue), _model(model)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        // Converted here, then moved into the queued call, which owns the list until the UI thread
        // runs it.
        std::vector<std::string> ports;
        for (std::string const& port : GetMessage()->ports)
            ports.push_back(StringConversion::ConvertUTF8ToTrevString(port));
        PrinterControlModel& model = _model;
        _queue.RunOnUIThread([&model, ports = std::move(ports)] { model.SetPrinterPorts(ports); });
    }

private:
    IUIUpdateQueue& _queue;
    PrinterControlModel& _model;
};

class Message_FanSpeed_UpdateHandler final : public MessageHandlerBase<Message_FanSpeed_Update>
{
public:
    Message_FanSpeed_UpdateHandler(IUIUpdateQueue& queue, PrinterControlModel& model)
        : _queue(queue), _model(model)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        float const speed = static_cast<float>(GetMessage()->fanSpeed);
        PrinterControlModel& model = _model;
        _queue.RunOnUIThread([&model, speed] { model.SetCurrentFanSpeed(speed); });
    }

private:
    IUIUpdateQueue& _queue;
    PrinterControlModel& _model;
};

// Only builds the message. Both a new target and the heating switch use it, the switch sending 0
// for off.
std::unique_ptr<IMessage> NozzleTarget(int temperature, int nozzle)
{
    auto message = std::make_unique<Message_NozzleUpdateTargetTemperature_Request>();
    message->targetTemperature = temperature;
    message->nozzleIndex = nozzle;
    return message;
}

std::unique_ptr<IMessage> BedTarget(int temperature)
{
    auto message = std::make_unique<Message_PlatformBedUpdateTargetTemperature_Request>();
    message->targetTemperature = temperature;
    return message;
}

} // namespace

PrinterControlModel::PrinterControlModel(TrevSDK::Common::Logging::ILogger& logger,
                                         ICommunicationChannel& channel, IUIUpdateQueue& queue,
                                         IUINotificationService& notifications,
                                         PrinterPreferences& preferences)
{
    // The handlers are registered before the ports request goes out below, so that its answer
    // finds one waiting.
    auto connection = std::make_unique<Message_PrinterConnection_ResponseHandler>(channel, queue, *this);
    channel.AddMessageHandler(connection);
    auto ports = std::make_unique<Message_PrinterPorts_ResponseHandler>(queue, *this);
    channel.AddMessageHandler(ports);
    auto fan = std::make_unique<Message_FanSpeed_UpdateHandler>(queue, *this);
    channel.AddMessageHandler(fan);

    _implementation = std::make_unique<Implementation>(logger, channel, queue, notifications, preferences);
    Implementation& impl = *_implementation;
    // Stands in as the selection until the first ports list arrives and is checked against it.
    impl.selectedPort = preferences.selected_connection.Get();
    impl.Send(std::make_unique<Message_PrinterPorts_Request>());
    // A failed connection attempt or a lost connection stops the temperature reports; an ordinary
    // disconnect has already ended them on the server's side.
    impl.state.Event_PrinterStateChanged().AddManagedHandler(
        impl.stateListener,
        [&impl](PrinterStateModel::EPrinterState from, PrinterStateModel::EPrinterState to) {
            // Connecting to Disconnected sends the request, while Disconnecting to Disconnected
            // sends nothing.
            if (to == PrinterStateModel::Disconnected && from != PrinterStateModel::Disconnecting)
                impl.Send(std::make_unique<Message_Monitoring_Request>(false));
        });
}

// Defined here because the unique pointer needs the complete Implementation type to delete it.
PrinterControlModel::~PrinterControlModel() = default;

// Only starts the attempt; the outcome arrives later through _OnConnectionAnswer. Nothing is
// recorded or sent unless the port is in the current list and the state model accepts Connecting.
void PrinterControlModel::Connect(std::string const& port, std::string const& printer)
{
    Implementation& impl = *_implementation;
    if (std::find(impl.ports.begin(), impl.ports.end(), port) == impl.ports.end())
    {
        impl.logger.Trace(TrevSDK::Common::Logging::LogMessage("Connect refused: port not listed: ") << port);
        return;
    }
    // A refusal returns before `asked` is written, so a request still waiting for its answer is
    // not overwritten.
    if (!impl.state.SetPrinterState(PrinterStateModel::Connecting))
        return;
    impl.state.NoteConnectRequested();
    // Recorded before the message is sent, since an answer that finds no request is taken for
    // something other than a connect.
    impl.asked = ConnectAnswer{port, printer, false, {}};
    // Stored at the attempt and not at its success, so a failed port is still the preferred one
    // when the next list comes.
    impl.preferences.selected_connection.Set(port);
    impl.Send(std::make_unique<Message_PrinterConnection_Request>(
        true, StringConversion::ConvertNativeToUTF8(port), StringConversion::ConvertNativeToUTF8(printer)));
}

void PrinterControlModel::SetConnectAnswerListener(ConnectAnswerListener listener)
{
    _implementation->connectAnswerListener = std::move(listener);
}

void PrinterControlModel::SetConnectionLostListener(ConnectAnswerListener listener)
{
    _implementation->connectionLostListener = std::move(listener);
}

// Sorts an answer by whether a connect was waiting and whether it connected or failed. Waiting and
// connected opens the connection; waiting and failed reports a connect failure; failed with
// nothing waiting and a text means a lost connection; neither connected nor failed belongs to a
// disconnect. The records are brought up to date before the listeners run.
void PrinterControlModel::_OnConnectionAnswer(bool connected, bool failed, std::string const& error)
{
    Implementation& impl = *_implementation;
    // A disconnect's answer is neither connected nor failed.
    std::optional<ConnectAnswer> answer;
    // Read now, because `asked` is cleared below and the later branches still need to know.
    bool const connectAsked = impl.asked.has_value();
    // A disconnect's answer that arrives while a connect is waiting leaves the request in place
    // for its own answer.
    if (impl.asked && (connected || failed))
    {
        answer = std::move(impl.asked);
        // Moving out of an optional leaves it holding a value, so it must be reset to count as
        // answered.
        impl.asked.reset();
        answer->connected = connected;
        answer->error = error;
        impl.state._ApplyConnectAnswer(connected);
    }
    // A connect that failed says why (the port not found, in use, no answer). A failed answer to no connect
    // is a connection lost, and a disconnect's answer with a text warns of its heaters.
    if (!connected && !error.empty())
        impl.state.ReportFailure(failed && connectAsked ? PrinterStateModel::EFailure::Connect
                                                        : PrinterStateModel::EFailure::Connection,
                                 error);
    // A connection that ended other than asked: the one opened last, with the build processor's reason.
    std::optional<ConnectAnswer> lost;
    // Must run before `open` is cleared, as it takes the port and printer from there; with no open
    // record both stay empty. A failure without a text is not passed on as a loss.
    if (failed && !connectAsked && !error.empty())
        lost = ConnectAnswer{impl.open ? impl.open->port : std::string(),
                             impl.open ? impl.open->printer : std::string(), false, error};
    // A connected answer that nobody asked for leaves `open` as it was, while any answer that is
    // not connected clears it.
    if (answer && answer->connected)
        impl.open = answer;
    else if (!connected)
        impl.open.reset();
    // `asked` is already cleared and not touched again below, so a new request recorded by the
    // listener is kept.
    if (answer && impl.connectAnswerListener)
        impl.connectAnswerListener(*answer);
    if (lost && impl.connectionLostListener)
        impl.connectionLostListener(*lost);
}

// Leaves `open` alone: the answer to this request clears it, because that answer is not connected.
void PrinterControlModel::Disconnect()
{
    Implementation& impl = *_implementation;
    if (!impl.state.SetPrinterState(PrinterStateModel::Disconnecting))
        return;
    impl.Send(std::make_unique<Message_PrinterConnection_Request>(false, "", ""));
}

// The list comes back later, through SetPrinterPorts.
void PrinterControlModel::RequestPrinterPortsList()
{
    _implementation->Send(std::make_unique<Message_PrinterPorts_Request>());
}

std::vector<std::string> const& PrinterControlModel::GetPrinterPorts() const
{
    return _implementation->ports;
}

// Selects the stored port if it is listed, otherwise the first one, or none for an empty list. The
// preference is not changed: with COM4 stored, the list COM1, COM3 selects COM1, and a later list
// that has COM4 again selects COM4.
void PrinterControlModel::SetPrinterPorts(std::vector<std::string> const& ports)
{
    Implementation& impl = *_implementation;
    // Handing back the result of GetPrinterPorts copies nothing but still selects and notifies
    // again.
    if (&ports != &impl.ports)
        impl.ports = ports;
    std::string const stored = impl.preferences.selected_connection.Get();
    if (impl.ports.empty())
        impl.selectedPort.clear();
    else if (std::find(impl.ports.begin(), impl.ports.end(), stored) != impl.ports.end())
        impl.selectedPort = stored;
    else
        impl.selectedPort = impl.ports.front();
    // Called after the selection is settled, because the view model's listener reads
    // GetSelectedPort.
    if (impl.portsListener)
        impl.portsListener(impl.ports);
}

std::string const& PrinterControlModel::GetSelectedPort() const
{
    return _implementation->selectedPort;
}

void PrinterControlModel::SetPrinterPortsListener(PortsListener listener)
{
    _implementation->portsListener = std::move(listener);
}

void PrinterControlModel::NozzleUpdateTargetTemperature(int temperature, int nozzle)
{
    Implementation& impl = *_implementation;
    // Tested before anything is stored, since any index but 0 would otherwise end up in the second
    // nozzle's preference.
    if (nozzle != 0 && nozzle != 1)
        return;
    (nozzle == 0 ? impl.preferences.temperature_0 : impl.preferences.temperature_1).Set(temperature);
    impl.Send(NozzleTarget(temperature, nozzle));
}

// Leaves the stored temperature alone, so it survives switching off: at 210, on sends 210 and off
// sends 0.
void PrinterControlModel::NozzleUpdateHeatingEnabled(bool enabled, int nozzle, int temperature)
{
    _implementation->Send(NozzleTarget(enabled ? temperature : 0, nozzle));
}

// Stores the target as well as sending it. The range is not tested here; the view model does that
// before it calls.
void PrinterControlModel::PlatformBedUpdateTargetTemperature(int temperature)
{
    _implementation->preferences.temperature_bed.Set(temperature);
    _implementation->Send(BedTarget(temperature));
}

// Off is sent as a target of 0, without changing the stored bed temperature.
void PrinterControlModel::PlatformBedUpdateHeatingEnabled(bool enabled, int temperature)
{
    _implementation->Send(BedTarget(enabled ? temperature : 0));
}

void PrinterControlModel::NozzleMove(double distance, double speed, int nozzle)
{
    auto message = std::make_unique<Message_NozzleUpdatePosition_Request>();
    message->nozzleIndex = nozzle;
    message->nozzleDistance = distance;
    message->nozzleSpeed = speed;
    _implementation->Send(std::move(message));
}

// The view model passes a signed step for one axis and 0 for the other two.
void PrinterControlModel::PrinterHeadMove(int x, int y, int z)
{
    _implementation->Send(std::make_unique<Message_PrinterHeadUpdatePosition_Request>(
        static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)));
}

void PrinterControlModel::PrinterHeadMoveToOrigin(bool x, bool y, bool z)
{
    _implementation->Send(std::make_unique<Message_PrinterHeadToHome_Request>(x, y, z));
}

void PrinterControlModel::SetTargetFanSpeed(float speed)
{
    _implementation->Send(std::make_unique<Message_SetFanSpeed_Request>(static_cast<double>(speed)));
}

// The speed is passed on and not kept, so a report that comes while no listener is set is lost.
void PrinterControlModel::SetCurrentFanSpeed(float speed)
{
    if (_implementation->fanSpeedListener)
        _implementation->fanSpeedListener(speed);
}

void PrinterControlModel::SetFanSpeedListener(FanSpeedListener listener)
{
    _implementation->fanSpeedListener = std::move(listener);
}

// Bundles one report for the listener; like the fan speed, it is not stored.
void PrinterControlModel::SetCurrentTemperatures(float bed, float nozzle1, float nozzle2, float bedTarget,
                                                 float nozzle1Target, float nozzle2Target)
{
    if (_implementation->temperaturesListener)
        _implementation->temperaturesListener(
            TemperatureData{bed, nozzle1, nozzle2, bedTarget, nozzle1Target, nozzle2Target});
}

void PrinterControlModel::SetCurrentTemperaturesListener(TemperaturesListener listener)
{
    _implementation->temperaturesListener = std::move(listener);
}

// Returns false only for a refused line. An empty line counts as done although nothing is sent.
bool PrinterControlModel::ManualCommand(std::string const& line)
{
    if (line.empty())
        return true;
    // The length of 3 is given because the text would otherwise end at the NUL and leave it out of
    // the search. Refusing these characters keeps a command to one line.
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    {
        _implementation->logger.Warning(
            "Manual G-code refused: it holds a line break, carriage return or NUL");
        return false;
    }
    auto message = std::make_unique<Message_ManualCommand>();
    message->gcode = StringConversion::ConvertTrevStringToMultiByteString(line);
    _implementation->Send(std::move(message));
    return true;
}

// Notes the request before the message goes out and sets the halted state right after, without
// waiting for an answer.
void PrinterControlModel::EmergencyStop()
{
    _implementation->state.NoteStopRequested();
    _implementation->Send(std::make_unique<BP_Message_EmergencyStop>());
    _implementation->state.SetHalted();
}

// The state belongs to the model, so the reference is valid only as long as the model is.
PrinterStateModel& PrinterControlModel::GetPrinterStateModel()
{
    return _implementation->state;
}

} // namespace Printer
