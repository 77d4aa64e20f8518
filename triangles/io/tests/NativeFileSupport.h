#pragma once

// Scratch files and the outside tools of the native-file and project-file tests.
#include <fstream>
#include <string>
#include "testsupport/Scratch.h"

namespace NativeTest
{

using TrevTest::CommandResult;
using TrevTest::HaveTool;
using TrevTest::ReadBytes;
using TrevTest::RunTool;
using TrevTest::ScratchPath;
using TrevTest::WriteBytes;

/// Runs a python3 script given as text (written to a scratch file) with the arguments.
inline CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const path = ScratchPath("check.py");
    std::ofstream(path) << script;
    return RunTool(std::string(TREV_PYTHON3) + " " + path + " " + arguments);
}

} // namespace NativeTest
