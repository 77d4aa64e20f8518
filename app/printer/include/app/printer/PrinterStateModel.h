#pragma once
// What the printer is doing, from "disconnected" to "printing" or "paused", with the table of the changes
// that are allowed.

#include "common/shared/Event.h"

#include <atomic>
#include <mutex>
#include <string>

class IUIUpdateQueue;

namespace TrevSDK::Common::Logging
{
class ILogger;
}
namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

/// The printer state of the client. Every change is checked against a fixed transition table; listeners
/// hear each accepted change as (old, new) on the thread that made it. Changes from any thread are
/// serialised under one lock; the value itself is atomic, so readers never take that lock.
class PrinterStateModel
{
public:
    enum EPrinterState : int
    {
        Disconnected = 1,
        Connecting = 2,
        Disconnecting = 3,
        Idle = 4,
        Starting = 5,
        Generating = 6,
        Printing = 7,
        Pausing = 8,
        Paused = 9,
        Resuming = 10,
    };
    using StateChangedEvent = Event<EPrinterState, EPrinterState>;
    /// What failed: a print (or print job), a connect, or a connection that ended other than asked (an
    /// idle printer lost, a disconnect that may have left its heaters on).
    enum class EFailure
    {
        Print,
        Connect,
        Connection,
    };
    using FailureEvent = Event<EFailure, std::string>;
    using HaltedEvent = Event<bool>;

    /// State 1. Registers the handler of the build processor's "Printer.State.Response" on `channel`
    /// (with its message type); its reports are applied on the UI thread through `queue`. The channel
    /// must not deliver after the model is gone.
    PrinterStateModel(IUIUpdateQueue& queue, TrevSDK::IPC::ICommunicationChannel& channel,
                      TrevSDK::Common::Logging::ILogger& logger);
    PrinterStateModel(PrinterStateModel const&) = delete;
    PrinterStateModel& operator=(PrinterStateModel const&) = delete;

    /// Moves to `state` when the table allows it: stores it, notifies (old, new) and returns true.
    /// Otherwise changes nothing, notifies nothing and returns false. Any thread.
    bool SetPrinterState(EPrinterState state);
    /// Whether SetPrinterState(state) would be accepted now.
    bool _IsValidStateChange(EPrinterState state) const;
    EPrinterState GetPrinterState() const { return _state.load(); }
    /// "disconnected" … "resuming" for the current state.
    std::string GetPrinterStateName() const { return GetPrinterStateName(GetPrinterState()); }
    /// The name of any value: "invalid" outside 1 to 10.
    static std::string GetPrinterStateName(int state);
    /// What a print job is doing in `state`, as the user reads it: "Starting…", "Generating G-code…",
    /// "Printing", "Pausing…", "Paused" or "Resuming…" for 5 to 10; empty for the states without a job.
    static std::string GetPrintStageText(int state);
    /// True from idle (4) upwards.
    bool IsConnected() const { return GetPrinterState() > Disconnecting; }
    /// Add handlers on the UI thread before changes start to come from other threads.
    StateChangedEvent& Event_PrinterStateChanged() { return _changed; }
    /// Tells the listeners why a print (or print job) ended without printing or a connect did not
    /// connect, in the build processor's words: a halt with the printer's text, a restart, the
    /// connection lost; the port not found, in use, no answer. A print that ends after the user asked
    /// it to stop (NoteStopRequested) ended as asked: its text is logged, the listeners hear nothing,
    /// and the request is used up. Any thread.
    void ReportFailure(EFailure what, std::string const& text);
    /// The user asked the print under way to stop (Stop, or an emergency stop). Any thread.
    void NoteStopRequested() { _stopRequested.store(true); }
    /// Whether a stop was asked for that no ended print has used up yet.
    bool IsStopRequested() const { return _stopRequested.load(); }
    /// Forgets a stop asked for while no print ran, so that it cannot silence the next print's
    /// failure; called as a print job starts. Any thread.
    void ForgetStopRequest() { _stopRequested.store(false); }
    /// Add handlers on the UI thread before failures can be reported.
    FailureEvent& Event_Failure() { return _failed; }
    /// Marks the printer halted (an emergency stop was sent): it takes nothing until it is reset, which
    /// the user does by reconnecting. The mark goes with the next disconnect. Any thread.
    void SetHalted();
    bool IsHalted() const { return _halted.load(); }
    /// Hears every change of the mark, on the thread that made it.
    HaltedEvent& Event_HaltedChanged() { return _haltedChanged; }

    /// A connect was asked for and the state is connecting: until its answer is applied
    /// (_ApplyConnectAnswer), the build processor's state reports are held back, the last one kept, so
    /// that the state leaves connecting together with the answer and its reason. UI thread.
    void NoteConnectRequested();
    /// Applies the answer to the connect asked for: the report held back meanwhile, then, while the state
    /// is still connecting, idle for a printer that connected and disconnected for one that did not.
    /// Nothing when no connect waits for its answer. UI thread.
    void _ApplyConnectAnswer(bool connected);

    /// Applies a state of the build processor's scale (1 to 5; anything else is ignored) through the
    /// table; held back while a connect waits for its answer. A print the printer paused or resumed
    /// itself (paused reported while printing, printing while paused) passes through pausing or
    /// resuming. UI thread (the report handler posts it there).
    void _ApplyReportedState(int reported);

private:
    static bool _IsAllowed(EPrinterState from, EPrinterState to);

    StateChangedEvent _changed;
    FailureEvent _failed;
    HaltedEvent _haltedChanged;
    std::atomic<bool> _halted{false};
    std::atomic<bool> _stopRequested{false};
    std::atomic<EPrinterState> _state{Disconnected};
    bool _connectAnswerAwaited = false; // UI thread
    int _heldReport = 0;                // the last report held back while the answer is awaited; UI thread
    std::mutex _changeMutex; // one change (check, store, notify) at a time
    IUIUpdateQueue& _queue;
    TrevSDK::IPC::ICommunicationChannel& _channel;
    TrevSDK::Common::Logging::ILogger& _logger;
};

} // namespace Printer
