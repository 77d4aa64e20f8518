#pragma once

#include <string>

namespace Fabrivo::Printer
{

/// Helpers for the text protocol of RepRap-style firmware.
struct RepRapHelpers
{
    /// "N<number> <command>*<checksum>\r\n", the checksum the XOR of "N<number> <command>".
    static std::string NormaliseCommand(std::string const& command, int lineNumber);
    /// The line number a resend request names (first digits after its last ':'), or -1.
    static int GetLineNumber(std::string const& reply);
    /// The number right after the first `key` in `reply`; -1000 (and *found false) when missing.
    static float GetFloatResponse(std::string const& reply, std::string const& key, bool* found = nullptr);
    /// Recommended baud rate by USB vendor id; 0 for an unknown vendor.
    static unsigned GetRecommendBaudRate(unsigned vendorId, unsigned productId);
};

} // namespace Fabrivo::Printer
