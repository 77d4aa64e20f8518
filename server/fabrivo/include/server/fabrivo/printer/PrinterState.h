#pragma once

#include "common/shared/Event.h"
#include "ipc/messages/PrinterControlMessages.h"

#include <mutex>

namespace Fabrivo::Server
{

/// The server's record of the printer state (1 disconnected, 2 idle, 3 generating, 4 printing,
/// 5 paused; starts at 1). It refuses changes the printer cannot make and tells its listeners of
/// every accepted one, on the caller's thread, before SetState returns. Safe to call from several
/// threads; changes are applied and announced one at a time, and a handler may set the state again.
class PrinterState
{
public:
    using EFinalState = TrevSDK::IPC::Message_PrinterState::EFinalState;
    using StateChangedEvent = ::Event<EFinalState, EFinalState>;

    EFinalState GetState() const;
    /// True when `state` was accepted (and the event raised with the old and the new state; also
    /// when they are equal), false when refused (nothing stored, nothing raised).
    bool SetState(EFinalState state);
    /// The state-changed event; its handlers take the old and the new state.
    StateChangedEvent& Event_PrinterStateChanged() { return _changed; }

private:
    mutable std::recursive_mutex _mutex;
    EFinalState _state = TrevSDK::IPC::Message_PrinterState::EDisconnected;
    StateChangedEvent _changed;
};

/// Whether the printer state may go from `from` to `to`.
bool IsPrinterStateChangeAllowed(TrevSDK::IPC::Message_PrinterState::EFinalState from,
                                 TrevSDK::IPC::Message_PrinterState::EFinalState to);

} // namespace Fabrivo::Server
