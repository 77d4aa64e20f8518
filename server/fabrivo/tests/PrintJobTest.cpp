#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/JobPrintFile.h"

#include "FakePrinter.h"
#include "QueueTestSupport.h"
#include "common/logging/Logging.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <thread>

namespace
{

using Fabrivo::Printer::CommunicationTimings;
using Fabrivo::Printer::EState;
using Fabrivo::Printer::EVendor;
using Fabrivo::Printer::IPrinter;
using Fabrivo::Server::JobPrintFile;
using Fabrivo::Server::JobQueue;
using FabrivoTest::RecordingChannel;
using Status = TrevSDK::IPC::BP_Message_JobStatus;

/// A small G-code file of `moves` extruding moves.
std::string WriteGCode(std::string const& name, int moves)
{
    std::string const path = TrevTest::ScratchPath(name);
    std::ofstream out(path);
    out << "; test print\nG21\nG90\nM82\nG28\nG92 E0\n";
    for (int i = 1; i <= moves; ++i)
        out << "G1 X" << (i % 100) << " Y" << (i % 50) << " E" << i * 0.05 << " F1800\n";
    out << "M84\n";
    return path;
}

struct PrintFixture : ::testing::Test
{
    void TearDown() override { TrevSDK::Common::Logging::ClearLoggers(); }

    std::unique_ptr<IPrinter> Connected(PrinterTest::FakePrinter& fake)
    {
        CommunicationTimings timings;
        timings.replyWaitMs = 20;
        timings.handshakeReadMs = 1000;
        auto printer = Fabrivo::Printer::CreateNewPrinter(Fabrivo::Printer::PortLocations{fake.Sys(), fake.Dev()}, timings);
        printer->SetVendorId(EVendor::Marlin);
        printer->Connect(fake.Port(), 115200);
        for (int i = 0; i < 500 && printer->GetState() != EState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(printer->GetState(), EState::Idle);
        return printer;
    }

    /// Runs one job through a queue and returns once its final status has gone out.
    std::vector<RecordingChannel::Status> Run(IPrinter& printer, std::unique_ptr<Fabrivo::Server::IJob> job,
                                              std::function<void(JobQueue&)> during = {})
    {
        return RunOn(channel, printer, std::move(job), std::move(during));
    }
    static std::vector<RecordingChannel::Status> RunOn(RecordingChannel& channel, IPrinter& printer,
                                                       std::unique_ptr<Fabrivo::Server::IJob> job,
                                                       std::function<void(JobQueue&)> during = {})
    {
        JobQueue queue(channel, printer, TrevSDK::Common::Logging::GetLogger("PrintJobTest"));
        queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
        queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
        queue.StartJob(job);
        if (during)
            during(queue);
        for (int i = 0; i < 6000; ++i) {
            auto const statuses = channel.Statuses();
            if (!statuses.empty() && statuses.back().status != Status::ERunning)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        queue.StopProcessing();
        queue.WaitForExit();
        return channel.Statuses();
    }

    RecordingChannel channel;
};

TEST_F(PrintFixture, PrintFileJobStreamsEveryLineWithRisingProgress)
{
    PrinterTest::FakePrinter fake("fabrivo-print-ok");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("print.gcode", 300);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(11, "print", path));

    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, Status::ECompletedSuccessfully);
    EXPECT_EQ(statuses.back().message, "Succesfully printed GCode file.");
    EXPECT_DOUBLE_EQ(statuses.back().progress, 1.0);
    int finals = 0;
    bool sawDone = false;
    double last = 0;
    for (auto const& s : statuses) {
        EXPECT_GE(s.progress, last) << s.message;
        EXPECT_LE(s.progress, 1.0);
        last = s.progress;
        finals += s.status != Status::ERunning;
        sawDone = sawDone || s.message == "Done printing file.";
    }
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(sawDone);

    // What the printer accepted, its own polls left out, is the file's command lines.
    auto file = Fabrivo::Printer::CreateGCodeFile();
    FabrivoTest::Latch parsed;
    file->Parse(path, [&](float, bool done) {
        if (done)
            parsed.Open();
    });
    ASSERT_TRUE(parsed.WaitOpen());
    file->StopParsing(); // the parser thread is done with the latch before it goes
    std::vector<std::string> expected;
    file->GetGCodes(expected);
    std::vector<std::string> received;
    for (auto const& line : fake.Recorded())
        if (line != "M80" && line != "M110" && line.rfind("M105", 0) != 0)
            received.push_back(line);
    EXPECT_EQ(received, expected);

    // Printrun's printcore, sending the same file to the same fake printer, gets the same lines accepted.
    std::string const printcoreRecord = TrevTest::ScratchPath("printcore.txt");
    auto const run = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + FABRIVO_TEST_TOOLS +
                                       "/printcore_record.py '" + path + "' '" + printcoreRecord + "'");
    if (run.status == 77 * 256 || run.status == 77) {
        std::cout << "printcore is not installed; its comparison is left out\n";
        return;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> byPrintcore;
    std::ifstream in(printcoreRecord);
    for (std::string line; std::getline(in, line);)
        if (line != "M80" && line != "M110" && line.rfind("M105", 0) != 0)
            byPrintcore.push_back(line);
    EXPECT_EQ(received, byPrintcore);
}

TEST_F(PrintFixture, PrintFileJobFailsAtOnceNamingWhatIsWrong)
{
    struct Row
    {
        char const* what;
        bool connect;
        bool fileExists;
        char const* error;
    };
    for (Row const row : {Row{"missing file", true, false, "Could not open the G-code file "},
                          Row{"no printer", false, true, "The printer is not ready to print"}}) {
        SCOPED_TRACE(row.what);
        RecordingChannel rowChannel;
        std::unique_ptr<PrinterTest::FakePrinter> fake;
        std::unique_ptr<IPrinter> printer;
        if (row.connect) {
            fake = std::make_unique<PrinterTest::FakePrinter>("fabrivo-print-fail");
            printer = Connected(*fake);
        } else {
            printer = Fabrivo::Printer::CreateNewPrinter();
        }
        std::string path = row.fileExists ? WriteGCode("fail.gcode", 5) : TrevTest::ScratchPath("absent.gcode");
        auto const statuses = RunOn(rowChannel, *printer, std::make_unique<JobPrintFile>(12, "print", path));
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
        EXPECT_EQ(statuses.back().message, "Job execution failed. ");
        EXPECT_EQ(statuses.back().error.rfind(row.error, 0), 0u) << statuses.back().error;
    }
}

TEST_F(PrintFixture, ACancelMidPrintEndsWithOneFailureStatus)
{
    PrinterTest::FakePrinter fake("fabrivo-print-cancel");
    auto printer = Connected(fake);
    std::string const path = WriteGCode("long.gcode", 20000);
    auto const statuses = Run(*printer, std::make_unique<JobPrintFile>(13, "print", path), [&](JobQueue& queue) {
        // As the server context does on a cancel: flag the job, then stop the printer.
        for (int i = 0; i < 3000; ++i) {
            auto const s = channel.Statuses();
            if (!s.empty() && s.back().message == "Printing")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        queue.CancelJob();
        printer->StopPrintingGCodeFile();
    });
    ASSERT_FALSE(statuses.empty());
    int finals = 0;
    for (auto const& s : statuses)
        finals += s.status != Status::ERunning;
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
    EXPECT_EQ(statuses.back().error, "Job was manually aborted.");
}

} // namespace
