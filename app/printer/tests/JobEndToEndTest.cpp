// Jobs with the real build processor: a G-code export of a 20 mm cube read by a tool nobody here wrote, and
// printing it through a fake firmware.
#include "JobEndToEndFixture.h"

namespace
{
using namespace JobEndToEnd;

TEST_F(JobEndToEndTest, ExportedCubeReadsBackWithTheStatisticsScript)
{
    ExportCubeAndCheck("");
}

TEST_F(JobPrintEndToEndTest, PrintingStreamsTheExportedCommandsAndPausesResumesAndCancels)
{
    // Has to precede ExportForBenchMarlin, which launches the build processor that inherits the
    // firmware's device paths.
    StartFirmware();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::filesystem::path const exported = folder / "cube.gcode";
    ExportForBenchMarlin(exported);
    ASSERT_FALSE(HasFatalFailure());

    // The firmware answers as Marlin does.
    EXPECT_EQ(firmware->Answer("N-1 M110*15\n"), "ok\n") << "line numbers reset";
    EXPECT_EQ(firmware->Answer("N0 G28*99\n"), "Error:checksum mismatch, Last Line: -1\nResend: 0\nok\n")
        << "a bad checksum is refused with a resend";
    // rfind with position 0 can match at the start alone, so this checks the prefix and leaves the
    // temperatures open.
    EXPECT_EQ(firmware->Answer("M105\n").rfind("ok T:", 0), 0u) << "temperature report";
    // The three commands above are in the record too; their count lets Compare skip them.
    std::size_t const afterChecks = firmware->Lines();
    int status = 0;
    std::string report;

    WatchState();
    auto& control = client->GetPrinterControlModel();
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] {
        auto const& ports = control.GetPrinterPorts();
        return std::find(ports.begin(), ports.end(), firmware->Port()) != ports.end();
    }, 20s)) << "the build processor lists the firmware's port";
    control.Connect(firmware->Port(), client->GetPrinterSelectionModel().GetSelectedPrinter());
    ASSERT_TRUE(WaitFor(4, 30s)) << "connected";

    // A whole print streams the exported commands.
    Printer::JobSettings settings{chosen, {}, {}};
    client->PrintProject(settings);
    // Waiting for the printing state first matters: the finished export alone already satisfies
    // AllComplete, so the next wait could end before the print began.
    ASSERT_TRUE(WaitFor(7, 120s)) << "printing";
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }, 300s)) << "the print ends";
    EXPECT_EQ(operations.GetItems().back()->GetErrorMessage(), "");
    EXPECT_TRUE(WaitFor(4, 10s));
    report = Compare(exported, afterChecks, true, status);
    std::cout << "print through the build processor: " << report;
    EXPECT_EQ(status, 0) << report;

    // A second print is paused, resumed and cancelled.
    states.assign(1, Shown());
    // The record was restarted with the current state as its single entry, so the first print's
    // states stay out of the sequence checked below.
    client->PrintProject(settings);
    ASSERT_TRUE(WaitFor(7, 120s));
    client->PauseJob();
    ASSERT_TRUE(WaitFor(9, 120s)) << "paused";
    client->ResumeJob();
    ASSERT_TRUE(WaitFor(7, 120s)) << "printing again";
    client->CancelJob();
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }, 60s)) << "the cancelled job ends";
    // Drains once more so that state changes still queued when the job completed are recorded
    // before the sequence is read.
    queue.Drain();
    std::vector<int> const tail(std::find(states.begin(), states.end(), 8), states.end());
    // Pausing shows 8 and then 9, resuming 10 and then 7, and cancelling returns to 4. If 8 was
    // not shown, the tail is empty and the comparison fails.
    EXPECT_EQ(tail, (std::vector<int>{8, 9, 10, 7, 4}));
    std::string shown;
    for (int s : states)
        shown += std::to_string(s) + " ";
    std::cout << "m_printer_state during the second print: " << shown << "\n";
}

} // namespace
