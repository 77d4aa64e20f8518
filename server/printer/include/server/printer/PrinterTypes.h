#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace Fabrivo::Printer
{

/// Printer firmware; chooses framing, in-flight limit and calibration commands.
enum class EVendor : int32_t
{
    Marlin = 0,
    Repetier = 1,
    Other = 2,
};

/// Public printer state as callers see it (0 before the first transition).
enum class EState : int32_t
{
    None = 0,
    Disconnected = 1,
    Idle = 2,
    Printing = 3,
    Paused = 4,
    Halted = 5, ///< stopped by an emergency stop or a firmware halt; only a new connection leaves it
};

/// The text that shows a halted printer.
inline constexpr char const* kHaltedText = "halted: reset the printer";
/// Why a print ended whose printer went away (unplugged, switched off, a port that failed).
inline constexpr char const* kConnectionLostText = "The connection to the printer was lost.";
/// Why a print ended that the printer's own control cancelled ("//action:cancel"); the app tells it as a
/// stop, not as a failure.
inline constexpr char const* kStoppedAtThePrinterText = "The print was stopped at the printer.";

/// Bed current/target, nozzle 0 current/target, nozzle 1 current/target, degrees Celsius.
struct Temperatures
{
    std::array<float, 6> values{};
    float BedCurrent() const { return values[0]; }
    float BedTarget() const { return values[1]; }
    float Nozzle0Current() const { return values[2]; }
    float Nozzle0Target() const { return values[3]; }
    float Nozzle1Current() const { return values[4]; }
    float Nozzle1Target() const { return values[5]; }
};

/// The heater a print waits for before it takes its next line (a blocking heating command), with that
/// heater's last reported temperature and target.
struct HeatingWait
{
    enum EHeater : int32_t
    {
        None = -1,
        Nozzle0 = 0,
        Nozzle1 = 1,
        Bed = 2,
    };
    EHeater heater = None;
    float current = 0;
    float target = 0;
};

/// One communication-log entry as the server receives it.
struct LogData
{
    std::string text;                            ///< line ends removed
    int32_t kind = 0;                            ///< 1 sent, 2 received, 3 information, 0 other
    std::chrono::system_clock::time_point time;  ///< when the line was logged
};

/// Connection state of one printer communication object.
enum class EStateInternal : int32_t
{
    Disconnected = 0,
    Connected = 1,
    Heating = 2,
    Printing = 3,
    Paused = 4,
    Stopping = 5,
    PauseRequested = 6,
    ResumeRequested = 7,
    Disconnecting = 8,
    ConnectionLost = 9,
    Halted = 10, ///< the printer stopped itself or was stopped at once; nothing more is sent
};

/// The public state an internal state shows; `previous` for the states that keep it.
EState PublicStateOf(EStateInternal state, EState previous);
/// Whether a transition to `requested` is allowed from `current`.
bool IsTransitionAllowed(EStateInternal current, EStateInternal requested);

} // namespace Fabrivo::Printer
