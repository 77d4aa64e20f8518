#pragma once
// Finding the lines a growing log file gained since a known line.

#include <optional>
#include <string>
#include <vector>

namespace Printer
{

/// The complete lines of the file at `path` (each ended by a newline) that follow the last line equal to
/// `lastLine`, found by searching back from the end; every complete line of the file when `lastLine` is
/// empty, is not found (the first line is never compared) or the file is shorter than 10 bytes. Reads
/// only the end of the file that the search needs. Empty when the file cannot be read.
std::optional<std::vector<std::string>> ReadLinesAfter(std::string const& path, std::string const& lastLine);

} // namespace Printer
