#pragma once
// What the printer scenarios compare: the commands the scripted printer recorded, the commands of the file
// the build processor sliced (kept in a temporary folder of the test), and the start of a print from the
// print page.

#include "PrinterScenarioSupport.h"
#include "ProgramDriver.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ViewsTest
{

/// The lines of the scripted printer's record, in order.
std::vector<std::string> RecordedLines(std::filesystem::path const& record);
/// The lines of `record` without the host's temperature polls.
std::vector<std::string> WithoutPolls(std::vector<std::string> const& record);
/// The commands of a G-code file as the printer is to execute them: comments and blank lines left out,
/// M109 and M190 as the host sends them (M104 and M140: it waits for the heaters itself).
std::vector<std::string> FileCommands(std::filesystem::path const& file);
/// The G-code file the build processor sliced into `folder` (its temporary folder): the file there with the
/// most lines that start with "G1 "; empty when there is none.
std::filesystem::path SlicedFile(std::filesystem::path const& folder);

/// Expects `printed` (the commands the printer executed, polls left out) to hold the host's greeting (M110
/// and M80), then every command of `file` once and in order, then only what the program sends once a job has
/// ended (heaters off, tool 0, fan off): no move of the file again.
void ExpectTheFileOnceAfterTheGreeting(std::vector<std::string> const& printed,
                                       std::vector<std::string> const& file);

/// Imports a box, gives the build processor profiles, connects to a bench printer of the printer editor's
/// `firmware` (0 Marlin, 1 Repetier) and starts printing from the print page; returns once the printer prints
/// (state 7). Call under ASSERT_NO_FATAL_FAILURE.
void StartPrinting(ProgramDriver& driver, ScriptedPrinter const& printer, std::string const& stl,
                   int firmware = 0);

/// Points TMPDIR at a folder of the test while it lives, so that the build processor the program starts
/// keeps its temporary files (the sliced G-code) where the test can read them. The test's own folders
/// (TEST_TMPDIR) stay where they were.
class TemporaryFolderOfTheTest
{
public:
    explicit TemporaryFolderOfTheTest(std::filesystem::path folder) : _folder(std::move(folder))
    {
        std::filesystem::create_directories(_folder);
        _oldTmp = Get("TMPDIR");
        _oldTestTmp = Get("TEST_TMPDIR");
        if (!_oldTestTmp)
            ::setenv("TEST_TMPDIR",
                     (std::filesystem::temp_directory_path().string() + "/TrevBuilder.Views/").c_str(), 1);
        ::setenv("TMPDIR", _folder.c_str(), 1);
    }
    ~TemporaryFolderOfTheTest()
    {
        Restore("TMPDIR", _oldTmp);
        Restore("TEST_TMPDIR", _oldTestTmp);
    }
    TemporaryFolderOfTheTest(TemporaryFolderOfTheTest const&) = delete;
    TemporaryFolderOfTheTest& operator=(TemporaryFolderOfTheTest const&) = delete;
    std::filesystem::path const& Folder() const { return _folder; }

private:
    static std::optional<std::string> Get(char const* name)
    {
        char const* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(char const* name, std::optional<std::string> const& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path _folder;
    std::optional<std::string> _oldTmp;
    std::optional<std::string> _oldTestTmp;
};

/// Waits (a minute at most) until the last lines the printer took, polls left out, are the park of a pause
/// (a dwell, relative moves, the head lifted by 10 mm and homed in x and y); `taken` then holds every line
/// taken so far, the park the last four. False when the head was not parked in time.
bool WaitForThePark(ProgramDriver& driver, std::filesystem::path const& record, std::vector<std::string>& taken);

} // namespace ViewsTest
