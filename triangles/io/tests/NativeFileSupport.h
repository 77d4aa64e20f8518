#pragma once

// Scratch files and the outside tools of the native-file and project-file tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "testsupport/Command.h"

namespace NativeTest
{

/// A fresh path in the test binary's scratch folder.
inline std::string ScratchPath(std::string const& name)
{
    char const* folder = std::getenv("TEST_TMPDIR");
    std::string base = folder != nullptr && *folder != '\0' ? folder : TREV_TEST_BINARY_DIR;
    if (base.back() != '/')
        base += '/';
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : stem)
        if (c == '/')
            c = '_';
    std::string const path = base + stem + "." + name;
    std::remove(path.c_str());
    return path;
}

struct CommandResult
{
    int status = -1;
    std::string output;
};

/// Runs a shell command, collecting stdout and stderr.
inline CommandResult RunTool(std::string const& command)
{
    CommandResult result;
    result.status = TrevTest::RunCommand(command + " 2>&1", &result.output);
    return result;
}

inline bool HaveTool(std::string const& tool)
{
    return TrevTest::HaveTool(tool);
}

/// Runs a python3 script given as text (written to a scratch file) with the arguments.
inline CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const path = ScratchPath("check.py");
    std::ofstream(path) << script;
    return RunTool(std::string(TREV_PYTHON3) + " " + path + " " + arguments);
}

inline std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace NativeTest
