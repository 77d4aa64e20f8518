// The print-file job against Printrun's printcore: sending the same file to the same fake printer, printcore
// gets the same lines accepted.

#include "PrintJobFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace PrintJobTest;

TEST_F(PrintFixture, PrintcoreGetsTheSameLinesAcceptedAsThePrintFileJob)
{
    PrinterTest::FakePrinter fake("fabrivo-print-ok");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("print.gcode", 300);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(11, "print", path));
    ASSERT_FALSE(statuses.empty());
    ASSERT_EQ(statuses.back().status, Status::ECompletedSuccessfully);
    std::vector<std::string> received;
    for (auto const& line : fake.Recorded())
        if (line != "M80" && line != "M110" && line.rfind("M105", 0) != 0)
            received.push_back(line);

    // Printrun's printcore, sending the same file to the same fake printer, gets the same lines accepted.
    std::string const printcoreRecord = TrevTest::ScratchPath("printcore.txt");
    auto const run = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + FABRIVO_TEST_TOOLS +
                                       "/printcore_record.py '" + path + "' '" + printcoreRecord + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> byPrintcore;
    std::ifstream in(printcoreRecord);
    for (std::string line; std::getline(in, line);)
        if (line != "M80" && line != "M110" && line.rfind("M105", 0) != 0)
            byPrintcore.push_back(line);
    EXPECT_EQ(received, byPrintcore);
}
} // namespace
