/*
 * Keeps the printer's state behind one mutex and lets it change only along permitted transitions,
 * testing and applying each change under the same lock.
 */
#include "server/fabrivo/printer/PrinterState.h"

namespace Fabrivo::Server
{

using State = TrevSDK::IPC::Message_PrinterState;

bool IsPrinterStateChangeAllowed(State::EFinalState from, State::EFinalState to)
{
    // Setting the current state again succeeds, and SetState notifies for it too.
    if (from == to)
        return true;
    switch (to) {
    case State::EDisconnected:
    case State::EIdle: return true;
    case State::EGenerating: return from == State::EIdle || from == State::EPaused;
    case State::EPrinting: return from == State::EIdle || from == State::EGenerating || from == State::EPaused;
    case State::EPaused: return from == State::EGenerating || from == State::EPrinting;
    default: return false;
    }
}

PrinterState::EFinalState PrinterState::GetState() const
{
    std::lock_guard lock(_mutex);
    return _state;
}

bool PrinterState::SetState(EFinalState state)
{
    std::lock_guard lock(_mutex);
    if (!IsPrinterStateChangeAllowed(_state, state))
        return false;
    EFinalState const old = _state;
    _state = state;
    // Notified with the lock still held, so the notifications follow the order of the changes.
    _changed.NotifyChanged(old, state);
    return true;
}

} // namespace Fabrivo::Server
