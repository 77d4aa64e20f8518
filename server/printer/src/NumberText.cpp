/*
 * Converts numbers to and from text without reporting errors: text that doesn't start with a
 * number gives 0, and anything after the number is ignored.
 */
#include "server/printer/PrinterData.h"

#include <cstdio>
#include <cstdlib>

namespace Fabrivo::Printer
{

int ParseInt(std::string const& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

double ParseDouble(std::string const& text)
{
    return std::strtod(text.c_str(), nullptr);
}

std::string IntegerToTrevString(int value)
{
    return std::to_string(value);
}

std::string DoubleToTrevString(double value)
{
    char buffer[64];
    // %g keeps six significant digits: 1234.567 becomes 1234.57.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace Fabrivo::Printer
