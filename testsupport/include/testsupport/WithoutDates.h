#pragma once

// Written project and job files compared without the lines that change with the time of writing.

#include <sstream>
#include <string>

namespace TrevTest
{

/// The text without the lines that carry the time of writing ("Date", "date" or "Time" in them).
inline std::string WithoutDates(std::string const& text)
{
    std::istringstream in(text);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("Date") == std::string::npos && line.find("date") == std::string::npos &&
            line.find("Time") == std::string::npos)
            kept += line + '\n';
    return kept;
}

} // namespace TrevTest
