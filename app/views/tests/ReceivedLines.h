#pragma once
// What the scripted printer's log of arrived lines says about how a host stopped: whether every line it
// sent was whole and checksummed.

#include <filesystem>
#include <string>

namespace ViewsTest
{

/// Writes an end mark to the printer's `port` (after the program has closed it) and waits for the mark in the
/// printer's log of arrived lines, `received`. Returns the first line before the mark that is neither a whole
/// numbered line with its checksum ("N<n> <command>*<xor>") nor one of the commands the firmware takes
/// without a number (M105, M110, M112), or a line that says why the log cannot tell; empty when every line
/// was whole. A line the host left half-written arrives joined to the mark.
std::string FirstUnwholeLine(std::filesystem::path const& received, std::string const& port);

} // namespace ViewsTest
