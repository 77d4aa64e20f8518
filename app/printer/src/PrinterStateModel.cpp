/*
 * Holds the printer's state and lets it change only along permitted steps. Requests from the
 * program and reports from the printer both end in SetPrinterState, which checks, stores and
 * announces a change under one lock. While a connect answer is awaited, the latest report is held
 * back and applied together with that answer. Failures and the halted flag travel beside the state
 * as events of their own.
 */
#include "app/printer/PrinterStateModel.h"

#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/PrinterControlMessages.h"

#include <utility>

namespace Printer
{
namespace
{

using TrevSDK::IPC::Message_PrinterState;

class Message_PrinterState_ResponseHandler final
    : public TrevSDK::IPC::MessageHandlerBase<Message_PrinterState>
{
public:
    Message_PrinterState_ResponseHandler(PrinterStateModel& model, IUIUpdateQueue& queue)
        : _model(model), _queue(queue)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        // Read out here, so that the queued closure does not depend on the message.
        int const reported = GetMessage()->GetState();
        PrinterStateModel& model = _model;
        _queue.RunOnUIThread([&model, reported] { model._ApplyReportedState(reported); });
    }

private:
    PrinterStateModel& _model;
    IUIUpdateQueue& _queue;
};

} // namespace

PrinterStateModel::PrinterStateModel(IUIUpdateQueue& queue, TrevSDK::IPC::ICommunicationChannel& channel,
                                     TrevSDK::Common::Logging::ILogger& logger)
    : _queue(queue), _channel(channel), _logger(logger)
{
    auto handler = std::make_unique<Message_PrinterState_ResponseHandler>(*this, _queue);
    _channel.AddMessageHandler(handler);
}

bool PrinterStateModel::_IsAllowed(EPrinterState from, EPrinterState to)
{
    // A repeated state counts as no change, so it is not announced twice. The range test relies on
    // Disconnected being the lowest state and Resuming the highest.
    if (to == from || to < Disconnected || to > Resuming)
        return false;
    switch (to)
    {
    // A connection can end at any moment, so each other state may lead here.
    case Disconnected:
        return true;
    case Connecting:
        return from == Disconnected;
    case Disconnecting:
        return from == Idle;
    // Leaving Disconnected has to pass through Connecting, so Disconnected to Idle is refused.
    case Idle:
        return from != Disconnected;
    case Starting:
        return from == Idle;
    case Generating:
        return from == Starting || from == Pausing || from == Resuming;
    case Printing:
        return from == Starting || from == Generating || from == Pausing || from == Resuming;
    case Pausing:
        return from == Generating || from == Printing;
    // Paused is reached only through Pausing, which is why _ApplyReportedState inserts that step.
    case Paused:
        return from == Pausing;
    case Resuming:
        return from == Paused;
    }
    return false;
}

bool PrinterStateModel::_IsValidStateChange(EPrinterState state) const
{
    return _IsAllowed(GetPrinterState(), state);
}

bool PrinterStateModel::SetPrinterState(EPrinterState state)
{
    // Check and store form one step, so two threads cannot both act on the same old state.
    // Handlers run with the lock held and thus see the changes in the order they were made.
    std::lock_guard const lock(_changeMutex);
    EPrinterState const old = _state.load();
    if (!_IsAllowed(old, state))
        return false;
    _state.store(state);
    _changed.NotifyChanged(old, state);
    // Losing the connection ends the halt; the exchange lets only a flag that was set cause an
    // event.
    if (state == Disconnected && _halted.exchange(false))
        _haltedChanged.NotifyChanged(false);
    return true;
}

void PrinterStateModel::ReportFailure(EFailure what, std::string const& text)
{
    // The exchange uses up the stop request, so the next print failure is reported again. Connect
    // and connection failures leave the request in place.
    if (what == EFailure::Print && _stopRequested.exchange(false))
    {
        _logger.Trace(TrevSDK::Common::Logging::LogMessage("Print stopped as the user asked: ") << text);
        return;
    }
    _failed.NotifyChanged(what, text);
}

void PrinterStateModel::SetHalted()
{
    std::lock_guard const lock(_changeMutex);
    // A halt without a connection is ignored, and a repeated one raises no second event. The lock
    // keeps a halt from slipping in after a disconnect has cleared the flag.
    if (GetPrinterState() == Disconnected || _halted.exchange(true))
        return;
    _haltedChanged.NotifyChanged(true);
}

// Must run before the answer can arrive, because _ApplyConnectAnswer ignores an answer nobody
// awaits. A held report of 0 means there is none.
void PrinterStateModel::NoteConnectRequested()
{
    _connectAnswerAwaited = true;
    _heldReport = 0;
}

void PrinterStateModel::_ApplyConnectAnswer(bool connected)
{
    if (!_connectAnswerAwaited)
        return;
    // Cleared first, or _ApplyReportedState would hold the same report back again.
    _connectAnswerAwaited = false;
    if (int const held = std::exchange(_heldReport, 0); held != 0)
        _ApplyReportedState(held);
    // The answer decides only if the held report did not. A held idle report has already led to
    // Idle, while a held printing report is refused from Connecting, so a positive answer then
    // gives Idle.
    if (GetPrinterState() == Connecting)
        SetPrinterState(connected ? Idle : Disconnected);
}

void PrinterStateModel::_ApplyReportedState(int reported)
{
    // The state may have left connecting without the answer (the build processor was lost).
    if (_connectAnswerAwaited && GetPrinterState() == Connecting)
    {
        // Only the latest report is kept; an earlier one is overwritten.
        _heldReport = reported;
        return;
    }
    _connectAnswerAwaited = false;
    EPrinterState mapped;
    switch (reported)
    {
    case Message_PrinterState::EDisconnected:
        mapped = Disconnected;
        break;
    case Message_PrinterState::EIdle:
        mapped = Idle;
        break;
    case Message_PrinterState::EGenerating:
        mapped = Generating;
        break;
    case Message_PrinterState::EPrinting:
        mapped = Printing;
        break;
    case Message_PrinterState::EPaused:
        mapped = Paused;
        break;
    default:
        return;
    }
    // The printer paused or resumed a print by itself (its own knob): the change passes through the step
    // that the user's Pause or Resume would have taken.
    EPrinterState const current = GetPrinterState();
    // A direct change would be refused: Printing becomes Pausing and then Paused, and Paused
    // becomes Resuming and then Printing. Listeners are told of both steps.
    if (mapped == Paused && current == Printing)
        SetPrinterState(Pausing);
    else if (mapped == Printing && current == Paused)
        SetPrinterState(Resuming);
    // A refused change is dropped silently, as when the printer repeats its current state.
    SetPrinterState(mapped);
}

std::string PrinterStateModel::GetPrinterStateName(int state)
{
    static char const* const names[] = {"disconnected", "connecting", "disconnecting", "idle",   "starting",
                                        "generating",   "printing",   "pausing",       "paused", "resuming"};
    if (state < Disconnected || state > Resuming)
        return "invalid";
    // The table follows the order of the states, which count from 1: state 4 reads entry 3,
    // "idle".
    return names[state - 1];
}

std::string PrinterStateModel::GetPrintStageText(int state)
{
    static char const* const texts[] = {"Starting…", "Generating G-code…", "Printing", "Pausing…",
                                        "Paused",    "Resuming…"};
    // States before Starting belong to no print and have an empty text.
    if (state < Starting || state > Resuming)
        return {};
    return texts[state - Starting];
}

} // namespace Printer
