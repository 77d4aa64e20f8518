// The server context with the real printer against the printer host's fake printer, and jobs from
// their start message to their last report.
#include "server/fabrivo/Context.h"
#include "server/fabrivo/handlers/Registration.h"

#include "BuildProcessingTestSupport.h"
#include "FakePrinter.h"
#include "ServerTestSupport.h"
#include "am/qrxfileio/FileIO.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/JobMessages.h"
#include "ipc/messages/PrinterControlMessages.h"
#include "ipc/messages/PrinterListMessages.h"
#include "ipc/messages/SystemMessages.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

using namespace TrevSDK::IPC;
using Fabrivo::Server::Context;
using FabrivoTest::CapturingLogger;
using FabrivoTest::ServerChannel;
using FabrivoTest::WaitUntil;
namespace P = FabrivoBuildParameters::Properties;

/// The user's choice of the first variant of the dual extruder's calibration print.
Message_CalibrationFinishCalibration_Request FirstVariantOfTheDualExtruder()
{
    Message_CalibrationFinishCalibration_Request finish;
    finish.xIndex = 0;
    finish.yIndex = 0;
    // The two calibration tests connect under this same name.
    finish.printerName = "Nordax dual extruder";
    return finish;
}

/// A context whose printer finds its ports in the fake printer's fixture tree, configured and knowing
/// one Marlin printer "Bench" with a 200 mm box.
struct LiveContext
{
    // The tests declare the logger and the fake printer ahead of this object, so it is destroyed
    // first, while both still exist. A null fake leaves the port locations at their defaults; the
    // tests that pass null never connect.
    LiveContext(CapturingLogger& log, PrinterTest::FakePrinter* fake)
    {
        auto owned = std::make_unique<ServerChannel>();
        channel = owned.get();
        std::unique_ptr<ICommunicationChannel> base(owned.release());
        Fabrivo::Server::PrinterSetup setup;
        if (fake != nullptr)
            setup.ports = Fabrivo::Printer::PortLocations{fake->Sys(), fake->Dev()};
        setup.timings = PrinterTest::QuickTimings();
        context = std::make_unique<Context>(base, "/usr/bin/Fabrivo", log.Get(), std::move(setup));
        // Registered before the first Deliver, so the configuration and the printer list below
        // find their handlers.
        Fabrivo::Server::RegisterMessageHandlers(*context);
        channel->Deliver(BP_Message_SystemConfigureRequest{});
        BP_Message_UpdatePrinterList bench;
        bench.name = "Bench";
        bench.fw = 1;
        bench.br = 115200;
        bench.noz = 2;
        // The G-code check of the generated cube is given the same 200 mm as its limits in X and
        // Y.
        bench.hbx = bench.hby = bench.hbz = 200;
        channel->Deliver(bench);
    }

    // Takes the last state message sent so far. -1 stands for none yet and equals neither of the
    // states the tests expect here, 1 and 2.
    int LastState() const
    {
        auto const states = channel->Sent<Message_PrinterState>();
        return states.empty() ? -1 : states.back()->state;
    }

    bool Connect(std::string const& port, std::string const& printerName = "Bench")
    {
        // The answer is read straight after Deliver without a wait, so this relies on the handler
        // having replied by the time Deliver returns.
        channel->Deliver(Message_PrinterConnection_Request(true, port, printerName));
        auto const responses = channel->Sent<Message_PrinterConnection_Response>();
        return !responses.empty() && responses.back()->success && responses.back()->connected;
    }

    /// The job's reports once its final one has gone out.
    std::vector<BP_Message_JobStatus const*> WaitForJob(int jobId)
    {
        // Collects afresh at each poll, since the channel holds the reports of every job and more
        // arrive while the test waits.
        auto mine = [&] {
            std::vector<BP_Message_JobStatus const*> found;
            for (auto const* s : channel->Sent<BP_Message_JobStatus>())
                if (s->jobId == jobId)
                    found.push_back(s);
            return found;
        };
        // EXPECT, because ASSERT cannot be used in a function that returns a value. On a timeout
        // the failure is recorded and the reports found so far are returned, which may be none.
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto const s = mine();
                return !s.empty() && s.back()->GetStatus() != BP_Message_JobStatus::ERunning;
            },
            std::chrono::seconds(120)));
        return mine();
    }

    // Belongs to the context once it is built. The tests that reset the context look at the log or
    // the fake printer afterwards, no longer at the channel.
    ServerChannel* channel = nullptr;
    std::unique_ptr<Context> context;
};

void ExpectOneFinalReportWithRisingProgress(std::vector<BP_Message_JobStatus const*> const& statuses)
{
    // Leaves this helper only; the calling test goes on after it.
    ASSERT_FALSE(statuses.empty());
    // Below any real progress, so a first report of 0 passes. Equal neighbours pass too: 0, 0.3,
    // 0.3, 1 is accepted.
    double last = -1;
    int finals = 0;
    for (auto const* s : statuses)
    {
        EXPECT_GE(s->progress, last) << s->message;
        // Keeps the highest value so far, so after 0.5 both 0.4 and 0.45 are reported as falling
        // back.
        last = std::max(last, s->progress);
        // The comparison adds 1 for a report that is not a running one, so a second end report is
        // counted, not hidden by the first.
        finals += s->GetStatus() != BP_Message_JobStatus::ERunning;
    }
    EXPECT_EQ(finals, 1);
}

std::vector<std::string> Matching(std::vector<std::string> const& lines, std::string const& prefix)
{
    std::vector<std::string> found;
    // rfind with position 0 tests the beginning of the line only: "M104 T1" finds "M104 T1
    // S210.00" but not a line that holds it further on.
    for (auto const& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

TEST(ContextWithFakePrinter, ConnectsHomesHeatsAndZeroesTheHeatersBeforeItDisconnects)
{
    CapturingLogger log("ContextFakePrinter");
    PrinterTest::FakePrinter fake("fabrivo-context-live");
    LiveContext live(log, &fake);
    ASSERT_TRUE(live.Connect(fake.Port()));
    EXPECT_TRUE(log.Has("TRACE:Successfully connected to the printer."));
    // Connect returns with the response, while the state message may follow later.
    ASSERT_TRUE(WaitUntil([&] { return live.LastState() == 2; }));

    // Three axes asked for in one request come out as three separate G28 lines, checked below.
    live.channel->Deliver(Message_PrinterHeadToHome_Request(true, true, true));
    Message_NozzleUpdateTargetTemperature_Request heat;
    heat.nozzleIndex = 1;
    heat.targetTemperature = 210;
    live.channel->Deliver(heat);
    // The heating was requested last, so the check of the homing lines relies on their being
    // recorded by the time this line is.
    ASSERT_TRUE(WaitUntil([&] { return !Matching(fake.Recorded(), "M104 T1").empty(); }));
    EXPECT_EQ(Matching(fake.Recorded(), "G28"), (std::vector<std::string>{"G28 X", "G28 Y", "G28 Z"}));
    EXPECT_EQ(Matching(fake.Recorded(), "M104 T1"), std::vector<std::string>{"M104 T1 S210.00"});

    live.channel->Deliver(Message_PrinterConnection_Request(false, fake.Port(), "Bench"));
    // The three heaters go to 0 before the line closes: they are the last heater lines the printer got.
    // The fake printer may still be reading the last of them when the request returns.
    ASSERT_TRUE(WaitUntil([&] { return !Matching(fake.Recorded(), "M104 T1 S0.00").empty(); }));
    // One copy for the whole search: Recorded is called once, so the iterators below belong to the
    // same vector.
    auto const recorded = fake.Recorded();
    // The search for the closing zeros starts behind this line, so heater lines from the time of
    // connecting do not count.
    auto const heated = std::find(recorded.begin(), recorded.end(), "M104 T1 S210.00");
    ASSERT_NE(heated, recorded.end());
    std::vector<std::string> after;
    for (auto line = heated + 1; line != recorded.end(); ++line)
        if (line->rfind("M104", 0) == 0 || line->rfind("M140", 0) == 0)
            after.push_back(*line);
    // Compares the full list, so the order matters: bed, nozzle 0, nozzle 1, and no other heater
    // line after the 210.
    EXPECT_EQ(after, (std::vector<std::string>{"M140 S0.00", "M104 T0 S0.00", "M104 T1 S0.00"}));
    EXPECT_EQ(live.LastState(), 1);
    // The line above checks what the main program was told, this one the printer object itself.
    EXPECT_EQ(live.context->GetPrinter().GetState(), Fabrivo::Printer::EState::Disconnected);
}

TEST(ContextWithFakePrinter, StopsInOrderWhileConnectedAndACalibrationWaits)
{
    CapturingLogger log("ContextFakeRepetier");
    PrinterTest::FakePrinter fake("fabrivo-context-repetier", {"--mode", "repetier"});
    LiveContext live(log, &fake);
    ASSERT_TRUE(live.Connect(fake.Port(), "Nordax dual extruder"));
    auto const finish = FirstVariantOfTheDualExtruder();
    live.channel->Deliver(finish);
    // The M205 line shows that the calibration has reached the printer, so the stop request
    // arrives while it is under way.
    ASSERT_TRUE(WaitUntil([&] { return !Matching(fake.Recorded(), "M205").empty(); }));
    bool quit = false;
    live.channel->Deliver(std::make_unique<BP_Message_System_StopClientRequest>(), &quit);
    EXPECT_TRUE(quit);
    // The time covers both the exit and the destruction of the context; a calibration that held up
    // either would break the limit of 10 s.
    auto const start = std::chrono::steady_clock::now();
    live.context->StartAndWaitForExit();
    live.context.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(log.Has("TRACE:Temperature reset before exit."));
}

TEST(ContextWithFakePrinter, ASecondCalibrationReplacesTheOneStillWaiting)
{
    CapturingLogger log("ContextFakeRepetier");
    PrinterTest::FakePrinter fake("fabrivo-context-repetier", {"--mode", "repetier"});
    LiveContext live(log, &fake);
    ASSERT_TRUE(live.Connect(fake.Port(), "Nordax dual extruder"));
    auto const finish = FirstVariantOfTheDualExtruder();
    live.channel->Deliver(finish);
    // Waits for exactly one line, so the second one awaited below must come from the second
    // request.
    ASSERT_TRUE(WaitUntil([&] { return Matching(fake.Recorded(), "M205").size() == 1; }));
    live.channel->Deliver(finish);
    ASSERT_TRUE(WaitUntil([&] { return Matching(fake.Recorded(), "M205").size() == 2; }));
    bool quit = false;
    live.channel->Deliver(std::make_unique<BP_Message_System_StopClientRequest>(), &quit);
    EXPECT_TRUE(quit);
    // Exit and destruction must also come to an end after one calibration has taken the place of
    // another.
    live.context->StartAndWaitForExit();
    live.context.reset();
}

/// A saved cube project and the profile database its job reads, as the main program names them.
struct SavedProject
{
    /// A box of the given height on a square of the given side, its corner at (60, 60).
    explicit SavedProject(double height = 20, double side = 20)
    {
        // With the defaults the part reaches from (60, 60, 0) to (80, 80, 20), inside the 200 mm
        // box of "Bench". It names its nozzle explicitly, though the generator treats a part
        // without this property as not on nozzle 2.
        build.AddBoxPart("cube", 60, 60, 0, 60 + side, 60 + side, height)
            ->GetQRXProperties()
            ->SetProperty<std::string>(P::SelectedNozzle, "Nozzle 1");
        // The name must match the one in selectedMaterials: the generator looks the material up by
        // name and fails the job if it is not in the database.
        build.profiles.GetMaterial().GetProfile("Mat", true);
        project = TrevTest::ScratchPath("context-cube.TrevQRX");
        profiles = TrevTest::ScratchPath("context-profiles.bpprof");
        // EXPECT here too, as ASSERT is not available in a constructor.
        EXPECT_TRUE(TrevAM::FileIO::WriteTrevQRX(project, build.database));
        EXPECT_TRUE(build.profiles.Save(profiles, false));
    }

    // The tests pass type 0 to generate and 3 for a preview. Print jobs are put together by hand,
    // because their input is a G-code file instead of the project.
    BP_Message_JobStart Start(int id, int type, std::string const& output) const
    {
        BP_Message_JobStart start;
        start.jobId = id;
        start.jobType = type;
        start.qrxInputFile = project;
        start.outputFile = output;
        start.selectedPrinter = "Bench";
        start.selectedMaterials = {"Mat"};
        // The keys are the property names under which the generator puts the chosen profiles onto
        // the platform.
        for (auto [key, value] : {std::pair{P::ProfileSlice, "Slice"}, std::pair{P::ProfileSupport, "Support"},
                                  std::pair{P::ProfileStrategy, "Strategy"}})
        {
            BP_Message_JobStart::SelectedParameter parameter;
            parameter.name = key;
            parameter.selectedValue = value;
            start.AddParameter(parameter);
        }
        return start;
    }

    /// Has the context read the profile database.
    void LoadProfilesInto(LiveContext& live) const
    {
        // Each test sends this before its first job, which needs the material "Mat" from this
        // database.
        BP_Message_GetParametersRequest parameters;
        parameters.duzedizirovoraProfile = profiles;
        live.channel->Deliver(parameters);
    }

    BuildProcessingTest::Build build;
    std::string project;
    std::string profiles;
};

TEST(ContextJobs, GenerateThenPrintTheFileAndCancelItHalfway)
{
    CapturingLogger log("ContextJobsLive");
    PrinterTest::FakePrinter fake("fabrivo-context-jobs");
    LiveContext live(log, &fake);
    SavedProject saved;
    saved.LoadProfilesInto(live);

    std::string const gcode = TrevTest::ScratchPath("context-cube.gcode");
    live.channel->Deliver(saved.Start(41, 0, gcode));
    auto const generated = live.WaitForJob(41);
    ExpectOneFinalReportWithRisingProgress(generated);
    ASSERT_EQ(generated.back()->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully) << generated.back()->errorMessage;
    // The limits repeat the fixture's numbers: height 20 from the default cube and 0 to 200 from
    // the box of "Bench". The filament is the job's own final figure, so the report is checked
    // against the file.
    auto const check = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + FABRIVO_TEST_TOOLS +
                                         "/check_job_gcode.py '" + gcode + "' --height 20 --box 0,200,0,200 --filament " +
                                         std::to_string(generated.back()->filament));
    EXPECT_EQ(check.status, 0) << check.output;

    ASSERT_TRUE(live.Connect(fake.Port()));
    BP_Message_JobStart print;
    print.jobId = 42;
    print.jobType = 2;
    // A print job reads its G-code from the input field. The other field gets a name that is no
    // file, so a job that used it would fail.
    print.qrxInputFile = gcode;
    print.gcodeFile = "not this one";
    live.channel->Deliver(std::move(print));
    // Halfway through the print the main program cancels it.
    ASSERT_TRUE(WaitUntil([&] {
        // Looks at the job number first: the last report may still be that of job 41, whose
        // progress must not count as half of the print.
        auto const s = live.channel->Sent<BP_Message_JobStatus>();
        return !s.empty() && s.back()->jobId == 42 && s.back()->progress >= 0.5;
    }, std::chrono::seconds(120)));
    EXPECT_EQ(live.context->GetPrinterState().GetState(), 4);
    live.channel->Deliver<BP_Message_JobCancel>();
    auto const printed = live.WaitForJob(42);
    ExpectOneFinalReportWithRisingProgress(printed);
    // A cancelled print ends with the failure status, not with a status of its own.
    EXPECT_EQ(printed.back()->GetStatus(), BP_Message_JobStatus::ECompletedWithFailure);
    EXPECT_TRUE(WaitUntil([&] { return live.context->GetPrinterState().GetState() == 2; }));
    // Read without a wait, which relies on the state message being sent during the change:
    // SetState notifies under the lock that GetState takes.
    EXPECT_EQ(live.LastState(), 2);
}

TEST(ContextJobs, AStopRequestDuringAPrintEndsItBetweenTwoLinesAndTheExitTurnsTheHeatersOff)
{
    CapturingLogger log("ContextJobsStop");
    // Moves of 2 ms: the print of the cube takes some seconds.
    PrinterTest::FakePrinter fake("fabrivo-context-stop", {"--move-time", "0.002"});
    LiveContext live(log, &fake);
    SavedProject saved;
    saved.LoadProfilesInto(live);
    std::string const gcode = TrevTest::ScratchPath("context-stop-cube.gcode");
    live.channel->Deliver(saved.Start(51, 0, gcode));
    // The print below needs the finished file, so the test ends here if the generation failed.
    ASSERT_EQ(live.WaitForJob(51).back()->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully);

    ASSERT_TRUE(live.Connect(fake.Port()));
    BP_Message_JobStart print;
    print.jobId = 52;
    print.jobType = 2;
    print.qrxInputFile = gcode;
    live.channel->Deliver(std::move(print));
    // A fifth of the print is enough to have moves on record, with most of the file still to come
    // for the comparison below.
    ASSERT_TRUE(WaitUntil([&] {
        auto const s = live.channel->Sent<BP_Message_JobStatus>();
        return !s.empty() && s.back()->jobId == 52 && s.back()->progress >= 0.2;
    }, std::chrono::seconds(120)));

    // The main program quits: the stop request ends the print, and the exit comes without waiting for its end.
    bool quit = false;
    live.channel->Deliver(std::make_unique<BP_Message_System_StopClientRequest>(), &quit);
    EXPECT_TRUE(quit);
    live.context->StartAndWaitForExit();
    live.context.reset();
    EXPECT_TRUE(log.Has("TRACE:Temperature reset before exit."));
    // The fake printer may still be reading when the context is gone, so the record is copied only
    // after this zero has arrived.
    ASSERT_TRUE(WaitUntil([&] { return !Matching(fake.Recorded(), "M104 T1 S0.00").empty(); }));
    auto const recorded = fake.Recorded();
    // The space in the prefix keeps out commands that merely begin with G1, such as G10.
    std::size_t const moves = Matching(recorded, "G1 ").size();
    // Counts with the same prefix as above, so the two numbers compare like with like.
    std::size_t const inFile = [&] {
        std::ifstream in(gcode);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.rfind("G1 ", 0) == 0;
        return count;
    }();
    EXPECT_LT(moves, inFile) << "the print was stopped, not run to its end";
    // The heaters go to 0 after the last move the printer got (when the print stops, and again before the
    // exit), and nothing heats them again.
    auto const lastMove = std::find_if(recorded.rbegin(), recorded.rend(),
                                       [](std::string const& line) { return line.rfind("G1 ", 0) == 0; });
    std::vector<std::string> after;
    // base() of a reverse iterator points one element behind the line it found, so the loop starts
    // right after the last move.
    for (auto line = lastMove.base(); line != recorded.end(); ++line)
        if (line->rfind("M104", 0) == 0 || line->rfind("M140", 0) == 0)
            after.push_back(*line);
    // At least three, not exactly three, because the stop and the exit may each send a zero for
    // every heater.
    ASSERT_GE(after.size(), 3u);
    // The last six characters are compared: "M104 T1 S0.00" ends in " S0.00", while "M104 T1
    // S210.00" ends in "210.00" and would fail.
    for (auto const& line : after)
        EXPECT_EQ(line.substr(line.size() - 6), " S0.00") << line;
    // Every heater gets its zero: the stop's lines and the exit's may reach the printer in either order.
    for (char const* heater : {"M140 S0.00", "M104 T0 S0.00", "M104 T1 S0.00"})
        EXPECT_NE(std::find(after.begin(), after.end(), heater), after.end()) << heater;
}

TEST(ContextJobs, AnEmergencyStopEndsAGenerationThoughNoPrinterIsConnected)
{
    CapturingLogger log("ContextJobsEmergency");
    LiveContext live(log, nullptr);
    SavedProject saved;
    saved.LoadProfilesInto(live);
    // The job's first report, which it sends while it generates, holds it until the pause is asked for;
    // every report is followed by a check, however quickly the generation runs.
    auto const held = live.channel->HoldSendersOf<BP_Message_JobStatus>();
    live.channel->Deliver(saved.Start(51, 0, TrevTest::ScratchPath("context-stopped.gcode")));
    // One held sender means that the job has started and is waiting inside its first report.
    ASSERT_TRUE(WaitUntil([&] { return live.channel->HeldSenders() == 1; }, std::chrono::seconds(120)));
    // Asked for while the job is still held, so the request is there before the job reaches its
    // next check.
    live.channel->Deliver<BP_Message_JobPause>();
    live.channel->ReleaseSenders();
    // The job is held at its next check, then stopped there.
    ASSERT_TRUE(WaitUntil([&] { return log.Has("TRACE:S_PAUSED"); }, std::chrono::seconds(120)));
    // Sent once the log shows the pause, so this covers stopping a job that is waiting, not one
    // that is working.
    live.channel->Deliver<BP_Message_EmergencyStop>();
    auto const statuses = live.WaitForJob(51);
    ExpectOneFinalReportWithRisingProgress(statuses);
    EXPECT_EQ(statuses.back()->GetStatus(), BP_Message_JobStatus::ECompletedWithFailure);
    // The status alone would not do, since a failed generation has the same one; the text shows
    // that the job was aborted.
    EXPECT_EQ(statuses.back()->errorMessage, "Job was manually aborted.");
}

TEST(ContextJobs, AGenerateJobWritesOnlyItsOutputAndAPreviewJobItsGCodeAndItsPreview)
{
    CapturingLogger log("ContextJobsFiles");
    LiveContext live(log, nullptr);
    SavedProject saved;
    saved.LoadProfilesInto(live);

    // Generate file: the G-code goes to "output_file"; "gcode_file" is not the generate job's.
    std::string const output = TrevTest::ScratchPath("generated.gcode");
    std::string const notUsed = TrevTest::ScratchPath("not-used.gcode");
    // A file left by an earlier run would make the check for its absence fail.
    std::filesystem::remove(notUsed);
    BP_Message_JobStart generate = saved.Start(61, 0, output);
    generate.gcodeFile = notUsed;
    live.channel->Deliver(std::move(generate));
    auto const generated = live.WaitForJob(61);
    ASSERT_EQ(generated.back()->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully)
        << generated.back()->errorMessage;
    // The size asks for real content; a file that was merely created would not pass.
    EXPECT_GT(TrevTest::ReadBytes(output).size(), 1000u);
    EXPECT_FALSE(std::filesystem::exists(notUsed));

    // Print preview: the G-code to "gcode_file", the preview (a project of the processed slices) to
    // "output_file".
    std::string const gcode = TrevTest::ScratchPath("previewed.gcode");
    std::string const preview = TrevTest::ScratchPath("preview.TrevQRX");
    // Both outputs are removed first, so what is read below was written by this job.
    std::filesystem::remove(gcode);
    std::filesystem::remove(preview);
    BP_Message_JobStart previewJob = saved.Start(62, 3, preview);
    // The roles are swapped against the generate job: this field now names a file that must be
    // written.
    previewJob.gcodeFile = gcode;
    live.channel->Deliver(std::move(previewJob));
    auto const previewed = live.WaitForJob(62);
    ASSERT_EQ(previewed.back()->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully)
        << previewed.back()->errorMessage;
    EXPECT_NE(TrevTest::ReadBytes(gcode).find("G1 "), std::string::npos);
    std::string const slices = TrevTest::ReadBytes(preview);
    // An empty preview would pass the search for moves below, so it is ruled out first.
    ASSERT_GT(slices.size(), 0u);
    EXPECT_EQ(slices.find("G1 "), std::string::npos) << "the preview is no G-code";
}

} // namespace
