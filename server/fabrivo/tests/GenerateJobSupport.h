#pragma once
// A saved cube project, a queue that runs one job of it, and the generate cases, for the generate-job
// tests.

#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/ProjectJobs.h"

#include "BuildProcessingTestSupport.h"
#include "QueueTestSupport.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/qrxfileio/FileIO.h"
#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace GenerateJobTest
{
using Fabrivo::Server::BuildSettings;
using Fabrivo::Server::JobGenerateFile;
using Fabrivo::Server::JobQueue;
using FabrivoTest::RecordingChannel;
using Status = TrevSDK::IPC::BP_Message_JobStatus;
namespace P = FabrivoBuildParameters::Properties;

/// A saved project of a 20 mm cube (and, for two nozzles, a bracket-like bar on nozzle 2), with the
/// profiles a job of it needs.
struct Project
{
    explicit Project(bool secondNozzle, char const* cubeNozzle = "Nozzle 1")
    {
        build.AddBoxPart("cube", 60, 60, 0, 80, 80, 20)
            ->GetQRXProperties()
            ->SetProperty<std::string>(P::SelectedNozzle, cubeNozzle);
        if (secondNozzle)
            build.AddBoxPart("bar", 110, 60, 0, 150, 70, 6)
                ->GetQRXProperties()
                ->SetProperty<std::string>(P::SelectedNozzle, "Nozzle 2");
        build.profiles.GetMaterial().GetProfile("Mat", true);
        path = TrevTest::ScratchPath("project.TrevQRX");
        EXPECT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, build.database));
        settings.Select(P::ProfileSlice, "Slice");
        settings.Select(P::ProfileSupport, "Support");
        settings.Select(P::ProfileStrategy, "Strategy");
        settings.Select(P::ProfileMaterial, "Mat");
        for (auto& axis : settings.box) {
            axis[0] = 0;
            axis[1] = 200;
        }
    }

    BuildProcessingTest::Build build;
    std::string path;
    BuildSettings settings;
};

inline std::vector<RecordingChannel::Status> RunJob(RecordingChannel& channel, std::unique_ptr<Fabrivo::Server::IJob> job,
                                                    Fabrivo::Printer::IPrinter* given = nullptr)
{
    auto own = Fabrivo::Printer::CreateNewPrinter();
    Fabrivo::Printer::IPrinter* printer = given != nullptr ? given : own.get();
    JobQueue queue(channel, *printer, TrevSDK::Common::Logging::GetLogger("GenerateJobTest"));
    queue.SetJobStartListener([](Fabrivo::Server::JobType) {});
    queue.SetJobCompletionListener([](Fabrivo::Server::JobStatus, Fabrivo::Server::JobType) {});
    queue.StartJob(job);
    for (int i = 0; i < 12000; ++i) {
        auto const s = channel.Statuses();
        if (!s.empty() && s.back().status != Status::ERunning)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    queue.StopProcessing();
    queue.WaitForExit();
    return channel.Statuses();
}

struct GenerateCase
{
    char const* name;
    bool secondNozzle;
    int printMode;
    bool preview;
};

class GenerateJob : public ::testing::TestWithParam<GenerateCase>
{
protected:
    void TearDown() override { TrevSDK::Common::Logging::ClearLoggers(); }
};
} // namespace GenerateJobTest
