#pragma once

#include "server/printer/PrinterTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace Fabrivo::Printer
{

/// One line the printer sent, classified once when it is made.
class Response
{
public:
    enum EKind : int32_t
    {
        Other = 0,
        Empty = 1,       ///< exactly "\n"
        Ok = 2,          ///< begins with "ok"
        Resend = 3,      ///< begins with "Resend:" or "rs N"
        Temperature = 4, ///< begins with "T:" or " T:" (autoreports, heating waits)
        Skip = 5,        ///< begins with "skip"
        Wait = 6,        ///< begins with "wait"
        Error = 7,       ///< begins with "Error:"
        Eeprom = 8,      ///< begins with "EPR:"
    };

    /// A temperature pair: current, then target.
    using Pair = std::array<float, 2>;

    explicit Response(std::string text);

    std::string const& GetText() const { return _text; }
    int32_t GetKind() const { return _kind; }
    /// The line number an acknowledgement, resend request or skip names; -1 when none.
    int32_t GetNumber() const { return _number; }

    /// Fills the three pairs from a temperature-bearing reply; false when it carries none for
    /// this vendor. Marlin and other text firmware take acknowledgements and reports, Repetier
    /// reports only; a single-hotend "T:" stands for nozzle 0 when "T0:" is missing.
    bool GetTemperatures(EVendor vendor, Pair& nozzle0, Pair& nozzle1, Pair& bed) const;
    /// Position and value of an EEPROM line; false unless the kind is Eeprom.
    bool GetEeprom(unsigned long& position, float& value) const;
    /// An "Error:" line that says the firmware has stopped (halted, killed, thermal runaway,
    /// "Printer stopped"): it takes no more commands until it is reset.
    bool IsFirmwareStop() const;
    /// The start banner a printer sends when it boots: "start" alone on its line, behind any noise
    /// bytes (not printable) that the reset left in front of it.
    bool IsStartBanner() const;
    /// The word of a host action ("//action:pause" gives "pause"); empty when the line is none.
    std::string GetHostAction() const;

private:
    void _Parse();

    std::string _text;
    int32_t _kind = 0;
    int32_t _number = -1;
};

} // namespace Fabrivo::Printer
