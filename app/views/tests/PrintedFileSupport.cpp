/*
 * Starts a print through the program's pages and compares the commands the printer recorded with
 * those of the sliced file. StartPrinting returns once the job prints, and WaitForThePark then
 * rereads the record until it ends in the parking commands. The two sides are brought to one form
 * before ExpectTheFileOnceAfterTheGreeting compares them: WithoutPolls drops the temperature polls
 * from the record, and FileCommands strips the file down to bare commands.
 */
#include "PrintedFileSupport.h"

#include "PreviewSupport.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace ViewsTest
{

// A record that does not exist yet gives an empty list, so this can be polled from the start. A
// last line still being written comes back as far as it goes.
std::vector<std::string> RecordedLines(std::filesystem::path const& record)
{
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Polls fall between the file's commands at moments the file does not set, so an exact comparison
// needs them gone.
std::vector<std::string> WithoutPolls(std::vector<std::string> const& record)
{
    std::vector<std::string> lines;
    for (auto const& line : record)
        if (line.rfind("M105", 0) != 0)
            lines.push_back(line);
    return lines;
}

std::vector<std::string> FileCommands(std::filesystem::path const& file)
{
    std::vector<std::string> commands;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        // The comment goes first, as cutting it can leave blanks at the end: "  G1 X5 ; wall"
        // becomes "  G1 X5 " and then "G1 X5". Without a semicolon the whole line is kept.
        line = line.substr(0, line.find(';'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty())
            continue;
        // The heating commands that wait are listed in their form without waiting, as they are
        // expected in the record: "M109 S200" becomes "M104 S200".
        if (line.rfind("M109", 0) == 0)
            line.replace(0, 4, "M104");
        else if (line.rfind("M190", 0) == 0)
            line.replace(0, 4, "M140");
        commands.push_back(line);
    }
    return commands;
}

// Picks the file with the most "G1 " lines in the folder and below it. The first one met wins a
// tie, and the path is empty if no file has a move or the folder cannot be read.
std::filesystem::path SlicedFile(std::filesystem::path const& folder)
{
    std::filesystem::path best;
    std::size_t most = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream in(it->path());
        std::size_t moves = 0;
        for (std::string line; std::getline(in, line);)
            moves += line.rfind("G1 ", 0) == 0 ? 1 : 0;
        if (moves > most)
        {
            most = moves;
            best = it->path();
        }
    }
    return best;
}

void ExpectTheFileOnceAfterTheGreeting(std::vector<std::string> const& printed,
                                       std::vector<std::string> const& file)
{
    // The greeting is the run of M110 and M80 lines at the front; the first other command must be
    // the file's first.
    auto const fileStart = std::find_if(printed.begin(), printed.end(), [](std::string const& l) {
        return l.rfind("M110", 0) != 0 && l != "M80";
    });
    // Must be fatal: with fewer commands left than the file holds, `fileEnd` would lie past the
    // end of the list.
    ASSERT_GE(printed.end() - fileStart, static_cast<std::ptrdiff_t>(file.size()))
        << "the printer executed fewer commands than the file holds";
    auto const fileEnd = fileStart + static_cast<std::ptrdiff_t>(file.size());
    auto const differ = std::mismatch(fileStart, fileEnd, file.begin());
    EXPECT_TRUE(differ.first == fileEnd)
        << "the printer executed \"" << *differ.first << "\" as the file's command "
        << differ.second - file.begin() + 1 << " of " << file.size() << ", which is \"" << *differ.second
        << "\"";
    // Other commands may follow the file, but no "G1 " line. The park has one, so a list that
    // still carries it after the file's commands fails here.
    EXPECT_TRUE(std::none_of(fileEnd, printed.end(), [](std::string const& l) {
        return l.rfind("G1 ", 0) == 0;
    })) << "a move after the end of the file";
}

// A failed ASSERT returns from this function only, so the caller has to check for a fatal failure
// before it goes on.
void StartPrinting(ProgramDriver& driver, ScriptedPrinter const& printer, std::string const& stl,
                   int firmware)
{
    ApplicationContext& context = driver.Session().context;
    ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver, 1, firmware));
    ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, stl));
    ProvideProfiles(driver, context);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
    QQuickItem* print = driver.WaitForItem("printButton", 30000);
    ASSERT_TRUE(
        driver.WaitFor([&] { return print != nullptr && print->isVisible() && print->isEnabled(); }, 60000))
        << "the print button is offered";
    ASSERT_TRUE(driver.Click(print));
    ASSERT_TRUE(
        driver.WaitFor([&] { return Evaluate(driver, "m_printer_state.m_value").toInt() == 7; }, 300000))
        << "printing; state " << Evaluate(driver, "m_printer_state.m_value").toInt();
}

bool WaitForThePark(ProgramDriver& driver, std::filesystem::path const& record, std::vector<std::string>& taken)
{
    std::vector<std::string> const park = {"G4 P0", "G91", "G1 Z10 F800", "G28 X Y"};
    return driver.WaitFor(
        [&] {
            taken = WithoutPolls(RecordedLines(record));
            // The size check keeps `end() - 4` inside a short list. The 4 is the length of `park`
            // and has to change with it. `taken` is refilled on each check, so after a timeout it
            // holds the last reading.
            return taken.size() >= park.size() && std::equal(park.begin(), park.end(), taken.end() - 4);
        },
        60000);
}

} // namespace ViewsTest
