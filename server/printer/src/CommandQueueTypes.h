#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace Fabrivo::Printer
{

/// An element of the input queues and of the pending queue.
struct Command
{
    std::string line;    ///< the command text, without number or checksum; empty for the end marker
    float progress = 0;  ///< fraction of the file done when written
    float time = 0;      ///< this line's share of the printing time, s
    float filament = 0;  ///< this line's share of the filament, mm
    bool priority = false; ///< priority commands leave the progress alone
    uint64_t fileLine = 0; ///< the line of the file it comes from, counted from 1; 0 for priority commands
};

/// The heating wait record.
struct TemperatureInfo
{
    bool nozzle0 = false;
    bool nozzle1 = false;
    bool bed = false;
    float nozzle0Temperature = 0;
    float nozzle1Temperature = 0;
    float bedTemperature = 0;
    float target = 0;

    std::string GetLog() const
    {
        std::ostringstream out;
        out << "target temperature " << target << (bed ? " B-on " : " B-off ") << (nozzle0 ? " T0-on " : " T0-off ")
            << (nozzle1 ? " T1-on " : " T1-off ") << " b:" << bedTemperature << "t0:" << nozzle0Temperature
            << "t1:" << nozzle1Temperature;
        return out.str();
    }
    void Clear() { nozzle0 = nozzle1 = bed = false; }
};

/// The number after the first `letter` of `command`; false (value unchanged) when the letter is
/// missing or ends the text. What is there is read as a number, 0 when it is none.
template <class T> bool ExtractValueAfter(std::string const& command, char letter, T& value)
{
    std::size_t const at = command.find(letter);
    if (at == std::string::npos || at + 1 >= command.size())
        return false;
    std::istringstream in(command.substr(at + 1));
    T v{};
    in >> v;
    value = in.fail() ? T{} : v;
    return true;
}

/// Removes a comment, carriage returns and surrounding blanks; the text-mode form of a line.
std::string StripCommand(std::string const& line);

} // namespace Fabrivo::Printer
