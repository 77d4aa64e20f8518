/*
 * Writes small G-code files, connects a real printer object to a simulated device, and runs one
 * job through a fresh JobQueue until its final status is recorded. A test first obtains a
 * connected printer, then hands it over with a job, and gets back the statuses the channel
 * collected. An optional callback can act on the queue while the job runs. The waits are bounded
 * polls, so a stuck job shows up as a missing final status and not as an endless loop.
 */
#pragma once
// A printer connected to the fake printer and a queue that runs one print job on it, for the print-file
// job tests.

#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/JobPrintFile.h"

#include "FakePrinter.h"
#include "QueueTestSupport.h"
#include "common/logging/Logging.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace PrintJobTest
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
inline std::string WriteGCode(std::string const& name, int moves)
{
    std::string const path = TrevTest::ScratchPath(name);
    std::ofstream out(path);
    // M82 makes E absolute, so the E values below are running totals: three moves give 0.05, 0.1
    // and 0.15. X starts over every 100 moves and Y every 50.
    out << "; test print\nG21\nG90\nM82\nG28\nG92 E0\n";
    for (int i = 1; i <= moves; ++i)
        out << "G1 X" << (i % 100) << " Y" << (i % 50) << " E" << i * 0.05 << " F1800\n";
    out << "M84\n";
    // The stream closes as the function returns, so the file is complete when the caller gets the
    // path.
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
        // Connect may return before the printer is ready, so its state is polled for up to about
        // five seconds.
        for (int i = 0; i < 500 && printer->GetState() != EState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // An ASSERT cannot be used in a function that returns a value. A failed connection is
        // recorded and the printer is returned all the same.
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
        // The queue refers to the channel and the printer, and both must outlive this call.
        JobQueue queue(channel, printer, TrevSDK::Common::Logging::GetLogger("PrintJobTest"));
        queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
        queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
        queue.StartJob(job);
        // Called on this thread right after the start, so the job may not have begun yet or may
        // already be over.
        if (during)
            during(queue);
        // Up to about 60 seconds. The last status decides, so the channel must not hold a final
        // status from an earlier run, or the loop would end at once and the stop below would hit
        // the new job.
        for (int i = 0; i < 6000; ++i) {
            auto const statuses = channel.Statuses();
            if (!statuses.empty() && statuses.back().status != Status::ERunning)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        queue.StopProcessing();
        // The worker has ended before the statuses are copied, so the returned list is complete.
        queue.WaitForExit();
        return channel.Statuses();
    }

    RecordingChannel channel;
};
} // namespace PrintJobTest
