// Printing through the real program and build processor to the scripted printer in Repetier's binary mode
// over a line that damages packets now and then: the printer executes every command of the sliced file
// once and in order.
#include "PreviewSupport.h"
#include "PrintedFileSupport.h"
#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"

#include "DecodedCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace ViewsTest
{
namespace
{

TEST(PrinterRepetierScenario, APrintOverDamagedPacketsExecutesEveryCommandOnce)
{
    std::filesystem::path const folder = std::filesystem::path(ScratchFolder()) / "repetier-printer";
    std::filesystem::path const record = folder / "record.txt";
    // One packet in a hundred has a bit flipped on its way, anywhere in it.
    ScriptedPrinter printer(
        folder, 1000.0, 0,
        {"--mode", "repetier", "--corrupt", "0.01", "--seed", "3", "--record", record.string()});
    if (!printer.error.empty())
        GTEST_SKIP() << printer.error;
    std::string const stl = ScratchFolder() + "repetier-box.stl";
    WriteBox(stl, 30, 30, 10);
    TemporaryFolderOfTheTest const temporary(folder / "tmp");
    int const result = RunProgram([&](ProgramDriver& driver) {
        ASSERT_NO_FATAL_FAILURE(StartPrinting(driver, printer, stl, 1));
        auto const state = [&] { return Evaluate(driver, "m_printer_state.m_value").toInt(); };
        EXPECT_TRUE(driver.WaitFor([&] { return state() == 4; }, 300000))
            << "the print ends; state " << state();
        std::filesystem::path const sliced = SlicedFile(temporary.Folder());
        ASSERT_FALSE(sliced.empty()) << "the sliced file in the build processor's temporary folder";
        // The printer records the commands as it decoded them from the packets.
        std::vector<std::string> file;
        for (auto const& command : FileCommands(sliced))
            file.push_back(PrinterTest::AsDecoded(command));
        std::vector<std::string> const printed = WithoutPolls(RecordedLines(record));
        std::cerr << file.size() << " commands in the sliced file\n";
        ExpectTheFileOnceAfterTheGreeting(printed, file);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace ViewsTest
