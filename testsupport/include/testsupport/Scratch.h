#pragma once

// Scratch files of the running test and the shell tools the tests call, with their output.

#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace TrevTest
{

/// A fresh path in the test binary's scratch folder (or TEST_TMPDIR), named after the running test, so
/// tests that run side by side never share a file; any file already there is removed.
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

/// The exit status of a shell command and its output (stdout and stderr).
struct CommandResult
{
    int status = -1;
    std::string output;
};

inline CommandResult RunTool(std::string const& command)
{
    CommandResult result;
    result.status = RunCommand(command + " 2>&1", &result.output);
    return result;
}

/// The whole file as bytes (empty when it cannot be read).
inline std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace TrevTest
