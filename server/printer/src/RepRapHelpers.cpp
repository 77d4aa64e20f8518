/*
 * Builds numbered, checksummed command lines and picks numbers out of the printer's replies,
 * without any state of its own.
 */
#include "server/printer/RepRapHelpers.h"

#include <cctype>
#include <cstdlib>

namespace Fabrivo::Printer
{

std::string RepRapHelpers::NormaliseCommand(std::string const& command, int lineNumber)
{
    std::string const body = "N" + std::to_string(lineNumber) + " " + command;
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return body + "*" + std::to_string(sum) + "\r\n";
}

int RepRapHelpers::GetLineNumber(std::string const& reply)
{
    std::size_t const last = reply.find_last_not_of(" \n\r\t");
    if (last == std::string::npos)
        return -1;
    // The last colon counts, so "Error: checksum, Last Line: 41" gives 41.
    std::size_t const colon = reply.rfind(':', last);
    if (colon == std::string::npos)
        return -1;
    for (std::size_t i = colon + 1; i < reply.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(reply[i])))
            return std::atoi(reply.c_str() + i);
    return -1;
}

float RepRapHelpers::GetFloatResponse(std::string const& reply, std::string const& key, bool* found)
{
    if (found)
        *found = false;
    if (reply.empty() || key.empty())
        return -1000;
    std::size_t const at = reply.find(key);
    if (at == std::string::npos || at + key.size() >= reply.size())
        return -1000;
    if (found)
        *found = true;
    // The first match of the key counts, and atof stops where the number ends: "T:" in "ok T:201.5
    // /210.0" gives 201.5.
    return static_cast<float>(std::atof(reply.c_str() + at + key.size()));
}

unsigned RepRapHelpers::GetRecommendBaudRate(unsigned vendorId, unsigned)
{
    switch (vendorId)
    {
    case 0x0403:
        return 115200;
    case 0x2341:
        return 256000;
    default:
        // 0 tells the caller that there is no suggestion for this vendor id.
        return 0;
    }
}

} // namespace Fabrivo::Printer
