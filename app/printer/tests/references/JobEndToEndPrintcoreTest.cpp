// Jobs with the real build processor checked with Printrun: the exported cube read by gcoder, and printcore
// printing it through the fake firmware.
#include "JobEndToEndFixture.h"

namespace
{
using namespace JobEndToEnd;

TEST_F(JobEndToEndTest, ExportedCubeReadsBackWithGcoder)
{
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    ImportCube();
    ASSERT_FALSE(HasFatalFailure());
    std::filesystem::path const output = folder / "cube.gcode";
    Export(output);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(operations.GetItems().back()->GetOutputFilePath(), folder.string());
    EXPECT_EQ(client->GetJobs().Size(), 0u);
    PlatformInfo const bed = client->GetPrinterSelectionModel().GetPlatformInfo();
    double const* v = bed.values;

    std::string report;
    int const status = TrevTest::RunCommand(
        PrinterTest::Python3() + std::string(" ") + Quoted(std::filesystem::path(PRINTER_TEST_SCRIPTS) / "check_export.py") +
            " " + Quoted(output) + " --bed " + std::to_string(v[1]) + " " + std::to_string(v[3]) + " " +
            std::to_string(v[5]) + " --height 20 --size 20 --gcoder 2>&1",
        &report);
    std::cout << "export check: " << report;
    EXPECT_EQ(status, 0) << report;
}

TEST_F(JobPrintEndToEndTest, PrintcoreStreamsTheExportedCommandsThroughTheFakeFirmware)
{
    StartFirmware();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::filesystem::path const exported = folder / "cube.gcode";
    Launch();
    ASSERT_FALSE(HasFatalFailure());
    // A Marlin printer with direct communication, added as the printer editor does.
    auto& printers = client->GetPrinterSelectionModel();
    std::string const marlin = "Bench Marlin";
    printers.AddPrinter(marlin, 1, false, 200, 200, 200, Printer::PrinterSelectionModel::EFirmware(1), 115200, true);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return printers.GetPrinterList().count(marlin) != 0; }, 20s));
    printers.SelectPrinter(marlin);
    ASSERT_EQ(printers.GetSelectedPrinter(), marlin);
    ImportCube();
    ASSERT_FALSE(HasFatalFailure());
    Export(exported);
    ASSERT_FALSE(HasFatalFailure());

    // printcore prints the file through the firmware, which checks the firmware.
    ASSERT_TRUE(TrevTest::HaveTool("printcore")) << "printcore is not installed (bench/references/run.sh installs it)";
    std::string printcore;
    int status = TrevTest::RunCommand("timeout 300 printcore -s " + Quoted(firmware->Port()) + " " + Quoted(exported) +
                                          " >/dev/null 2>&1",
                                      &printcore);
    ASSERT_EQ(status, 0) << "printcore";
    std::string report = Compare(exported, 0, false, status);
    std::cout << "printcore through the fake: " << report;
    ASSERT_EQ(status, 0) << report;
}

} // namespace
