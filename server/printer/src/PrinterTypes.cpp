/*
 * Maps the driver's detailed connection states to the few that callers see, and says which step
 * from one detailed state to another is legal. Both functions depend on their arguments alone, so
 * the caller keeps the current state and applies the result.
 */
#include "server/printer/PrinterTypes.h"

namespace Fabrivo::Printer
{

EState PublicStateOf(EStateInternal state, EState previous)
{
    switch (state)
    {
    case EStateInternal::Disconnected:
    case EStateInternal::ConnectionLost:
        return EState::Disconnected;
    case EStateInternal::Connected:
        return EState::Idle;
    case EStateInternal::Heating:
    case EStateInternal::Printing:
        return EState::Printing;
    case EStateInternal::Paused:
        return EState::Paused;
    case EStateInternal::Halted:
        return EState::Halted;
    // States in passing, such as PauseRequested, keep what was shown before: a print goes on
    // reading Printing until Paused is reached.
    default:
        return previous;
    }
}

bool IsTransitionAllowed(EStateInternal current, EStateInternal requested)
{
    using S = EStateInternal;
    // Pausing and resuming go through their request states, so a direct step from Printing to
    // Paused is refused. Halted can be left only for Disconnecting or ConnectionLost, so a halted
    // printer has to be connected anew.
    switch (requested)
    {
    case S::Disconnected:
        return current == S::Disconnecting || current == S::ConnectionLost;
    case S::Connected:
        return current == S::Disconnected || current == S::Stopping;
    case S::Heating:
        return current == S::Printing;
    case S::Printing:
        return current == S::Connected || current == S::Heating || current == S::ResumeRequested;
    case S::Paused:
        return current == S::PauseRequested;
    case S::Stopping:
        return current == S::Heating || current == S::Printing || current == S::Paused;
    case S::PauseRequested:
        return current == S::Printing;
    case S::ResumeRequested:
        return current == S::Paused;
    case S::Disconnecting:
    case S::ConnectionLost:
        return current != S::Disconnected;
    case S::Halted:
        return current != S::Disconnected && current != S::Disconnecting && current != S::ConnectionLost &&
               current != S::Halted;
    }
    return false;
}

} // namespace Fabrivo::Printer
