/*
 * Gives zip tests a scratch folder, reproducible input bytes, and a way to run shell commands or
 * Python scripts and capture their status and output. A fixture derived from TempFolderTest builds
 * its paths with Path, fills them through WriteFile, then checks the results in process or with an
 * outside tool. HaveTool and HavePython let a test find out first whether that tool is present.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include "testsupport/Command.h"

namespace ZipTestSupport
{

// A fresh private folder per test, removed afterwards.
class TempFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trev-zip-test-XXXXXX").string();
        // mkdtemp replaces the X characters inside `pattern` itself, so the real name is known
        // only after the call. On failure ASSERT_NE leaves SetUp and `_folder` stays empty.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(_folder, ignored);
    }
    std::string Path(std::string const& name) const { return (_folder / name).string(); }
    std::filesystem::path const& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
};

// A test-case name from the `what` field of a table row, spaces made underscores.
template <typename Row> std::string CaseName(testing::TestParamInfo<Row> const& info)
{
    // GoogleTest accepts only letters, digits and underscores here, and names must be unique
    // within a suite. "empty file" becomes "empty_file"; other punctuation is passed through, so
    // keep it out of `what`.
    std::string name = info.param.what;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

inline std::string ReadFile(std::string const& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic bytes: random (hard to compress) or a repeating text.
inline std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

inline std::string TextBytes(std::size_t n)
{
    static char const kText[] = "The quick brown fox jumps over the lazy dog. ";
    std::string bytes;
    bytes.reserve(n);
    // The modulus leaves out the terminating NUL, giving a period of 45 characters: n = 50 yields
    // the whole sentence followed by "The q".
    while (bytes.size() < n)
        bytes.push_back(kText[bytes.size() % (sizeof(kText) - 1)]);
    return bytes;
}

struct CommandResult
{
    int status = -1;    // exit status of the command
    std::string output; // what it wrote to stdout and stderr
};

inline CommandResult RunCommand(std::string const& command)
{
    CommandResult result;
    result.status = TrevTest::RunCommand(command + " 2>&1", &result.output);
    return result;
}

inline bool HaveTool(std::string const& tool)
{
    return TrevTest::HaveTool(tool);
}

// Runs `script` with Debian's python3; the arguments are passed quoted.
inline CommandResult RunPython(std::string const& scriptPath, std::string const& script,
                               std::vector<std::string> const& args)
{
    WriteFile(scriptPath, script);
    // Single quotes keep spaces and dollar signs literal, so neither the paths nor the arguments
    // may contain a single quote themselves.
    std::string command = std::string("'") + TREV_PYTHON3 + "' '" + scriptPath + "'";
    for (std::string const& arg : args)
        command += " '" + arg + "'";
    return RunCommand(command);
}

inline bool HavePython()
{
    return std::string(TREV_PYTHON3).size() > 0 && std::filesystem::exists(TREV_PYTHON3);
}

} // namespace ZipTestSupport
