#pragma once
// The editor's command line: two pipe descriptors from the main program, or
// "out:" and a path for a headless export of the default profiles.

#include <string>

/// Writes the default database, one profile named "Default" in every group,
/// to `path` (UTF-8); false when the file could not be written.
bool ExportDefaultDatabase(std::string const& path);

/// Handles the command line. True when the program must end at once, with
/// `exitCode`: after a headless export (0, or 1 when the file could not be
/// written, with a line on standard error). The "out:" of the last argument
/// holding one names the path; the program path itself is not searched.
bool HandleArguments(int argc, char** argv, int& exitCode);
