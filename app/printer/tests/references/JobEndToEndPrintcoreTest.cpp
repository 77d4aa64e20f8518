// Jobs with the real build processor checked with Printrun: the exported cube read by gcoder, and printcore
// printing it through the fake firmware.
#include "JobEndToEndFixture.h"

namespace
{
using namespace JobEndToEnd;

TEST_F(JobEndToEndTest, ExportedCubeReadsBackWithGcoder)
{
    ExportCubeAndCheck(" --gcoder");
}

TEST_F(JobPrintEndToEndTest, PrintcoreStreamsTheExportedCommandsThroughTheFakeFirmware)
{
    StartFirmware();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::filesystem::path const exported = folder / "cube.gcode";
    ExportForBenchMarlin(exported);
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
