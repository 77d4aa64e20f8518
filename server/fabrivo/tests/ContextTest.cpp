/*
 * Exercises the server context at its two edges: messages go in through a recording channel, and
 * the answers sent, the calls made on a recording printer and the lines logged are compared with
 * expected ones. The fixture hands both doubles to the context and keeps plain pointers to them,
 * so a rebuilt context comes with a new channel and printer while the log carries on. Jobs and the
 * Repetier calibration finish on other threads, so their tests wait for a report, a call or a log
 * line before they check. Printer states are often compared as numbers: 1 disconnected, 2 idle, 3
 * generating, 4 printing, 5 paused.
 */
#include "server/fabrivo/Context.h"
#include "server/fabrivo/handlers/MonitoringHandler.h"
#include "server/fabrivo/handlers/Registration.h"

#include "GenerateJobSupport.h"
#include "ServerTestSupport.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "ipc/messages/BuildProcessorMessages.h"
#include "ipc/messages/JobMessages.h"
#include "ipc/messages/PrinterControlMessages.h"
#include "ipc/messages/PrinterListMessages.h"
#include "ipc/messages/SystemMessages.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

namespace
{

using namespace TrevSDK::IPC;
using Fabrivo::Server::Context;
using FabrivoTest::CapturingLogger;
using FabrivoTest::RecordingPrinter;
using FabrivoTest::ServerChannel;
using FabrivoTest::WaitUntil;
using EState = Fabrivo::Printer::EState;

/// A context over a recording channel and a recording printer, with every handler registered.
struct ContextFixture : ::testing::Test
{
    // The context goes first in TearDown, while the log and the strings it was built from are
    // still there. The members would also go in that order by themselves, since context is
    // declared last; keep it last if fields are added.
    void SetUp() override { Make(); }
    void TearDown() override { context.reset(); }

    // Builds a fresh context from the current values of executable and ports, so a test that
    // changes either must call this again. Called while a context still lives, it constructs the
    // new one first and destroys the old one on assignment: channel and printer already point to
    // the new doubles by then, but what the old context logs as it ends lands in the shared log.
    // Tests that care call context.reset() beforehand.
    void Make()
    {
        // The plain pointer is taken before ownership moves on, here and for the printer below.
        // Both pointers are for looking only; use after context.reset() is valid again once Make
        // has replaced them.
        auto ownedChannel = std::make_unique<ServerChannel>();
        channel = ownedChannel.get();
        auto ownedPrinter = std::make_unique<RecordingPrinter>();
        printer = ownedPrinter.get();
        // A unique_ptr cannot be copied, so the context receives this named one by reference. It
        // has the interface's type, hence the release from the ServerChannel pointer and the new
        // wrapping.
        std::unique_ptr<ICommunicationChannel> base(ownedChannel.release());
        Fabrivo::Server::PrinterSetup setup;
        setup.printer = std::move(ownedPrinter);
        setup.ports = ports;
        context = std::make_unique<Context>(base, executable, log.Get(), std::move(setup));
        // Registration is a step of its own after construction, since the handlers are given the
        // finished context. Without it Deliver would find no handler for the messages the tests
        // send.
        Fabrivo::Server::RegisterMessageHandlers(*context);
    }

    /// Sets the server's printer state through reports, as a printer would.
    void ReachState(Message_PrinterState::EFinalState state)
    {
        // A fresh context starts disconnected, so there is nothing to do. The helper counts on
        // that start and is called right after Make or SetUp. Its ASSERT lines end this function
        // alone, not the calling test, which goes on with the failure recorded.
        if (state == Message_PrinterState::EDisconnected)
            return;
        printer->Report(EState::Idle);
        // Generating is the server's own state and no printer report leads to it, so it is set
        // directly. A pause is reached by way of it: idle, then generating, then paused, each step
        // checked by the result of SetState.
        if (state == Message_PrinterState::EGenerating || state == Message_PrinterState::EPaused) {
            ASSERT_TRUE(context->GetPrinterState().SetState(Message_PrinterState::EGenerating));
        }
        if (state == Message_PrinterState::EPrinting)
            printer->Report(EState::Printing);
        if (state == Message_PrinterState::EPaused) {
            ASSERT_TRUE(context->GetPrinterState().SetState(Message_PrinterState::EPaused));
        }
        ASSERT_EQ(context->GetPrinterState().GetState(), state);
    }

    // Gives -1 when no state message was recorded, a value outside the states 1 to 5, so that a
    // missing message fails a comparison instead of passing as some state.
    int LastSentState() const
    {
        auto const states = channel->Sent<Message_PrinterState>();
        return states.empty() ? -1 : states.back()->state;
    }

    // Declared before context and so destroyed after it: lines logged while a context shuts down
    // can still be read. It is not renewed by Make, which is why tests that build several contexts
    // call Clear before looking for a line.
    CapturingLogger log{"ContextTest"};
    std::string executable = "/opt/fabrivo/bin/Fabrivo";
    Fabrivo::Printer::PortLocations ports; ///< where the context lists serial ports
    ServerChannel* channel = nullptr;
    RecordingPrinter* printer = nullptr;
    std::unique_ptr<Context> context;
};

TEST_F(ContextFixture, RegistersTheTwentyFiveMessagesInTheirOrderAndNothingElse)
{
    // Compared as a sequence, for the handlers and for the message factory alike. A new message
    // has to be registered in both and entered here at the same place, or the two comparisons
    // below fail.
    std::vector<std::string> const expected = {
        "DuzedIzirovora.Monitoring.Request", "System.ConnectionLost", "System.Configure.Request",
        "DuzedIzirovora.Job.Start", "DuzedIzirovora.Job.Cancel", "DuzedIzirovora.Job.Pause",
        "DuzedIzirovora.Job.Resume", "DuzedIzirovora.EmergencyStop", "System.StopClient.Request",
        "DuzedIzirovora.GetParameters.Request", "DuzedIzirovora.PrinterInfo.Request",
        "DuzedIzirovora.PrinterList.Request", "DuzedIzirovora.Update.PrinterList",
        "PrinterHead.Position.Update.Request", "PrinterHead.Position.Home.Request", "Nozzle.Update.Position.Request",
        "Nozzle.TargetTemperature.Update.Request", "PlatformBed.TargetTemperature.Update.Request",
        "Printer.Execute.ManualCommand", "Printer.SetFanSpeed.Request", "Calibration.SettingsList.Request",
        "Calibration.HeaderPosition.Adjust.Request", "Calibration.FinishCalibration.Request",
        "Printer.Connection.Request", "Printer.Ports.Request"};
    EXPECT_EQ(channel->HandlerNames(), expected);
    EXPECT_EQ(channel->FactoryNames(), expected);
    // A message the server only sends reaches no handler.
    EXPECT_FALSE(channel->Deliver<Message_PrinterState>());
    // A name without a registration gives a null pointer from the factory, not an exception or an
    // empty message.
    EXPECT_EQ(channel->_GetMessageFactory().CreateMessageForName("Printer.State.Response"), nullptr);

    // A message made by name has to come out with defined default values, since it exists before
    // any received content is put into it. The dynamic_cast proves that the name leads to the
    // right class.
    auto created = channel->_GetMessageFactory().CreateMessageForName("DuzedIzirovora.Job.Start");
    auto const* start = dynamic_cast<BP_Message_JobStart const*>(created.get());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->jobId, 0);
    EXPECT_EQ(start->GetJobType(), BP_Message_JobStart::EGenerateFile);
    EXPECT_EQ(start->printMode, 0);
    EXPECT_TRUE(start->qrxInputFile.empty() && start->selectedMaterials.empty() && start->GetParameters().empty());
    EXPECT_NE(start->GetMessageParameterSet(), nullptr);
    // Asking twice must give the same object: the parameter set belongs to the message and is not
    // built anew for each call. A message without parameters, such as the cancel below, gives
    // null.
    EXPECT_EQ(start->GetMessageParameterSet(), start->GetMessageParameterSet());
    EXPECT_EQ(channel->_GetMessageFactory().CreateMessageForName("DuzedIzirovora.Job.Cancel")->GetMessageParameterSet(),
              nullptr);
    EXPECT_TRUE(log.Has("TRACE:Exe path : /opt/fabrivo/bin/Fabrivo"));
    EXPECT_EQ(context->GetDirectoryPath(), "/opt/fabrivo/bin");
}

TEST_F(ContextFixture, ConfigureSendsThePrinterListThenItsResponseAndTheDatabaseIsSavedAtTheEnd)
{
    std::string const path = TrevTest::ScratchPath("printers.xml");
    // A file left by an earlier run would be read in place of the built-in printers and could
    // change the count of 5, so it goes before the configuration.
    std::filesystem::remove(path);
    BP_Message_SystemConfigureRequest request;
    request.oemDataPath = path;
    request.logFilePath = "ignored.log";
    ASSERT_TRUE(channel->Deliver(std::move(request)));
    EXPECT_EQ(channel->SentNames(),
              (std::vector<std::string>{"DuzedIzirovora.PrinterList.Response", "System.Configure.Response"}));
    // The list is copied out by value, so it does not depend on the recorded message, which
    // belongs to the channel.
    auto const list = channel->Sent<BP_Message_GetPrinterListResponse>().at(0)->GetPrinterList();
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.count("Nordax dual extruder"), 1u);
    // Ending the context is what writes the database; the file is read back into a separate object
    // to see what is really on disk.
    context.reset();
    Fabrivo::Printer::PrinterDatabase saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_EQ(saved.GetNumberOfPrinters(), 5u);
}

// The main program kills this process a moment after the stop's answer, and the exit of a connected
// printer can take longer: the settings chosen are on disk by the time the answer goes.
TEST_F(ContextFixture, TheStopRequestSavesThePrinterSettingsBeforeItsAnswer)
{
    std::string const path = TrevTest::ScratchPath("stopped-printers.xml");
    std::filesystem::remove(path);
    BP_Message_SystemConfigureRequest configure;
    configure.oemDataPath = path;
    ASSERT_TRUE(channel->Deliver(std::move(configure)));
    BP_Message_UpdatePrinterList chosen;
    chosen.name = "Nordax Tarvik 2.0";
    // The message counts firmwares differently from the stored data: here 1 is Marlin and 2
    // Repetier, while PrinterData and the printer's vendor call use 0 for Marlin and 1 for
    // Repetier.
    chosen.fw = 1; // Marlin
    chosen.br = 250000;
    chosen.noz = 1;
    chosen.hbx = 236;
    chosen.hby = 245;
    chosen.hbz = 235;
    chosen.dc = true;
    ASSERT_TRUE(channel->Deliver(chosen));
    // The update changes the database in memory alone. This check makes the later load meaningful:
    // the file found then can only have been written by the stop request.
    ASSERT_FALSE(std::filesystem::exists(path)) << "nothing is saved before the stop";

    bool quit = false;
    // The second argument receives whether the handler wants the receive loop to end. It is not
    // checked here; the test on stopping the client does that.
    ASSERT_TRUE(channel->Deliver(std::make_unique<BP_Message_System_StopClientRequest>(), &quit));
    ASSERT_EQ(channel->SentNames().back(), "System.StopClient.Response");
    // The context still lives, as a process killed now would.
    Fabrivo::Printer::PrinterDatabase saved;
    ASSERT_TRUE(saved.Load(path));
    auto const list = saved.GetPrinterSettingsMap();
    // The lookup with at throws when the printer is missing, so a saved list without the chosen
    // name also fails the test.
    EXPECT_EQ(list.at("Nordax Tarvik 2.0").GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareMarlin);
    EXPECT_EQ(list.at("Nordax Tarvik 2.0").baudRate, 250000);
}

// The firmware and baud rate chosen in one run are what the next run shows and connects with: the
// database saved at the end of the first context is read back by the next one's configuration.
TEST_F(ContextFixture, TheNextRunShowsAndConnectsWithTheFirmwareChosenInTheLastOne)
{
    std::string const path = TrevTest::ScratchPath("chosen-printers.xml");
    std::filesystem::remove(path);
    BP_Message_SystemConfigureRequest configure;
    configure.oemDataPath = path;
    // A temporary copy is delivered because the same request is needed again for the second and
    // the third context; moving from configure would leave its path in an unspecified state.
    ASSERT_TRUE(channel->Deliver(BP_Message_SystemConfigureRequest(configure)));
    BP_Message_UpdatePrinterList chosen;
    chosen.name = "Nordax dual extruder";
    chosen.fw = 1; // Marlin
    chosen.br = 250000;
    chosen.noz = 2;
    chosen.hbx = 240;
    chosen.hby = 205;
    chosen.hbz = 235;
    chosen.dc = true;
    ASSERT_TRUE(channel->Deliver(chosen));
    context.reset(); // quits: the database is saved

    Make();
    ASSERT_TRUE(channel->Deliver(BP_Message_SystemConfigureRequest(configure)));
    EXPECT_EQ(channel->SentNames(),
              (std::vector<std::string>{"DuzedIzirovora.PrinterList.Response", "System.Configure.Response"}))
        << "one list, with the saved settings";
    auto const list = channel->Sent<BP_Message_GetPrinterListResponse>().at(0)->GetPrinterList();
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.at("Nordax dual extruder").GetFirmware(),
              BP_Message_GetPrinterListResponse::EFirmwareMarlin);
    EXPECT_EQ(list.at("Nordax dual extruder").baudRate, 250000);
    // A printer that was not changed keeps its built-in firmware after the trip through the file,
    // so the choice did not spread to its neighbours.
    EXPECT_EQ(list.at("Nordax Tarvik 2.0").GetFirmware(),
              BP_Message_GetPrinterListResponse::EFirmwareRepetier);
    // With a failure text set, the recording printer refuses the connection but still records what
    // it was asked. That is enough here: the message's firmware 1 must arrive as vendor 0, Marlin,
    // with the chosen 250000 in place of the built-in 115200.
    printer->connectFailure = "The printer on ttyACM0 did not answer.";
    channel->Deliver(Message_PrinterConnection_Request(true, "ttyACM0", "Nordax dual extruder"));
    EXPECT_EQ(printer->Calls(), (std::vector<std::string>{"Vendor 0", "Connect ttyACM0 250000"}));
    // The log has not been cleared since the test began, so this also covers the first
    // configuration, when the file did not exist: a missing file is no reason for the warning.
    EXPECT_FALSE(log.Has("WARNING:Could not read the printer settings"));

    // A file that cannot be read is said, and the built-in settings are used.
    context.reset();
    // The old context has to be gone before this write, because its end saves the database and
    // would replace the broken text with a whole file. The stream is a temporary and closes at the
    // end of the statement, so the cut-off XML is on disk before the next configuration reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<PrinterSettings><Printer";
    Make();
    ASSERT_TRUE(channel->Deliver(BP_Message_SystemConfigureRequest(configure)));
    EXPECT_EQ(channel->Sent<BP_Message_GetPrinterListResponse>()
                  .at(0)
                  ->GetPrinterList()
                  .at("Nordax dual extruder")
                  .GetFirmware(),
              BP_Message_GetPrinterListResponse::EFirmwareRepetier);
    EXPECT_TRUE(log.Has("WARNING:Could not read the printer settings of <<" + path +
                        ">>; the built-in ones are used."));
}

// Saving at the end depends on a configured path. The first half ends a context that was never
// configured and must log no error; the second gives a path in a folder that does not exist, where
// the failed save is logged and the shutdown carries on.
TEST_F(ContextFixture, WithoutAConfiguredPathNothingIsSavedOrLogged)
{
    context.reset();
    // The test of rfind with position 0 is a prefix test: it looks for the text at the start of
    // the line alone. Lines of other levels are allowed.
    for (auto const& line : log.Lines())
        EXPECT_EQ(line.rfind("ERROR:", 0), std::string::npos) << line;

    Make();
    BP_Message_SystemConfigureRequest request;
    request.oemDataPath = "/nonexistent-folder-h/printers.xml";
    // The folder is missing, so nothing can be read either, yet the request is served. The error
    // asserted below belongs to the save when the context ends.
    channel->Deliver(std::move(request));
    context.reset();
    EXPECT_TRUE(log.Has("ERROR:Could not save printer database to <</nonexistent-folder-h/printers.xml>>."));
}

TEST_F(ContextFixture, StopClientAnswersFirstThenTheQueueStopsAndTheReceiveLoopEnds)
{
    bool quit = false;
    ASSERT_TRUE(channel->Deliver(std::make_unique<BP_Message_System_StopClientRequest>(), &quit));
    EXPECT_TRUE(quit);
    EXPECT_EQ(channel->SentNames(), std::vector<std::string>{"System.StopClient.Response"});
    // This call blocks until the queue's worker has ended. The stop was requested before, so it
    // starts the channel, finds the queue told to stop and comes back; without the earlier stop
    // request the test would hang here.
    context->StartAndWaitForExit(); // returns: the worker has ended
    EXPECT_TRUE(channel->Started());
    EXPECT_TRUE(log.Has("TRACE:Stop Processing"));
    // A lost connection stops the same way, and its handler ends nothing else.
    context.reset();
    // The second context has its own queue and an empty list of sent messages, so what the final
    // check sees comes from the lost connection.
    Make();
    ::testing::internal::CaptureStdout();
    // The flag still holds true from the first half, so the false expected below has to be written
    // by this delivery. The handler also prints to standard output, which is why the output is
    // captured around it.
    ASSERT_TRUE(channel->Deliver(std::make_unique<Message_System_ConnectionLost>(), &quit));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("ConnectionLost"), std::string::npos);
    EXPECT_FALSE(quit);
    context->StartAndWaitForExit();
    // The lost connection goes through the same stop operation, answer included, even though the
    // handler leaves the receive loop alone.
    EXPECT_EQ(channel->SentNames(), std::vector<std::string>{"System.StopClient.Response"});
}

// The handler picks the job by number: 0 generates a file, 1 prints a project, 2 prints a file, 3
// generates a print preview. The values 7 and -1 lie outside on either side and must log an error
// and queue nothing. The input files do not exist, so every real job fails quickly and its final
// report shows which job it was.
TEST_F(ContextFixture, JobStartPicksTheJobByItsTypeAndAnUnknownTypeStartsNothing)
{
    struct Row
    {
        int type;
        char const* line; ///< trace line of the handler
        char const* start; ///< trace line of the context, or null
        char const* name;  ///< the job's own name in its reports, whatever the message calls it
    };
    int id = 30;
    for (Row const row :
         {Row{7, "ERROR:Unknown job type.", nullptr, nullptr},
          Row{-1, "ERROR:Unknown job type.", nullptr, nullptr},
          Row{2, "TRACE:EJobType::EPrintFile:", "TRACE:Starting print file job.", "Print file job"},
          Row{0, "TRACE:EJobType::EGenerateFile:", "TRACE:Starting generate file job.", "Generate file job"},
          Row{1, "TRACE:EJobType::EPrintProject:", "TRACE:Starting print project job.", "Print project job"},
          Row{3, "TRACE:EJobType::EGeneratePrintPreviewFile:", "TRACE:Starting generate file job.",
              "Generate print preview file job"}})
    {
        SCOPED_TRACE(row.type);
        // Types 0 and 3 share the context's trace line, so lines and reports of the row before
        // have to go, or they would satisfy this row's checks.
        channel->ClearSent();
        log.Clear();
        BP_Message_JobStart start;
        // The ids run from 31 to 36, one for each row, so a late report of an earlier job cannot
        // pass for the current one.
        start.jobId = ++id;
        start.jobType = row.type;
        start.jobName = "a name of its own";
        // The two paths differ in name so that the error text tells which of them the job opened.
        start.qrxInputFile = TrevTest::ScratchPath("absent-input");
        start.gcodeFile = TrevTest::ScratchPath("absent-gcode");
        start.selectedPrinter = "Nordax dual extruder";
        channel->Deliver(std::move(start));
        EXPECT_TRUE(log.Has(row.line));
        if (row.start == nullptr)
        {
            // There is no event to wait for when nothing should happen. The pause gives a job
            // started by mistake time to send a report before the list is found empty.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_TRUE(channel->Sent<BP_Message_JobStatus>().empty());
            continue;
        }
        EXPECT_TRUE(log.Has(row.start));
        // Every job fails on the missing input, with exactly one final report.
        ASSERT_TRUE(WaitUntil([&] {
            // Running reports may come first, so the wait looks at the last report until its
            // status is another one. The job works on another thread, so nothing is asserted about
            // reports before this.
            auto const s = channel->Sent<BP_Message_JobStatus>();
            return !s.empty() && s.back()->GetStatus() != BP_Message_JobStatus::ERunning;
        }));
        auto const last = channel->Sent<BP_Message_JobStatus>().back();
        EXPECT_EQ(last->jobId, id);
        EXPECT_EQ(last->GetStatus(), BP_Message_JobStatus::ECompletedWithFailure);
        EXPECT_FALSE(last->errorMessage.empty());
        EXPECT_EQ(last->name, row.name);
        if (row.type == 2) // a file to print comes from the input key, not from the G-code key
            EXPECT_NE(last->errorMessage.find("absent-input"), std::string::npos) << last->errorMessage;
    }
}

// Follows the settings of a start message into a real job: files, profiles, materials, mode and
// the printer's box. The order of setup matters: the configuration brings in the built-in
// printers, then the parameter request loads the profiles the job names.
TEST_F(ContextFixture, AJobStartGivesTheJobItsFilesAndThePrintersBox)
{
    // A cube on nozzle 1 and a bar on nozzle 2 that lies beyond 100 mm: it fits the chosen printer's box,
    // not the 100 mm box of a printer the database does not hold.
    GenerateJobTest::Project project(true);
    std::string const profiles = TrevTest::ScratchPath("profiles.bpprof");
    ASSERT_TRUE(project.build.profiles.Save(profiles, false));
    // Without the configuration the database would not hold the chosen printer and the box would
    // fall back to 0 to 100 on each axis, too small for the second part.
    channel->Deliver(BP_Message_SystemConfigureRequest{});
    BP_Message_GetParametersRequest load;
    load.duzedizirovoraProfile = profiles;
    channel->Deliver(std::move(load));
    struct Row
    {
        int type;
        char const* error; ///< the failure starts so, or null for success
        bool gcodeKey;     ///< a file is written at the message's "gcode_file"
        bool outputKey;    ///< a file is written at its "output_file"
    };
    int id = 70;
    // Type 0 writes the output file alone, type 3 the G-code and the output. Type 1 wants to
    // print, and since no printer has reported in this test it fails before either file is
    // written.
    for (Row const& row : {Row{0, nullptr, false, true}, Row{3, nullptr, true, true},
                           Row{1, "The printer is not ready to print", false, false}})
    {
        SCOPED_TRACE(row.type);
        channel->ClearSent();
        BP_Message_JobStart start;
        start.jobId = ++id;
        start.jobType = row.type;
        start.printMode = 1;
        start.qrxInputFile = project.path;
        // The id is part of both names, so the files of one row cannot satisfy the existence
        // checks of the next: row one uses start-71, row two start-72.
        std::string const gcode = TrevTest::ScratchPath("start-" + std::to_string(id) + ".gcode");
        std::string const output = TrevTest::ScratchPath("start-" + std::to_string(id) + ".out");
        start.gcodeFile = gcode;
        start.outputFile = output;
        start.selectedPrinter = "Nordax dual extruder";
        start.selectedMaterials = {"Mat", "Mat"};
        for (auto const& [key, value] :
             std::vector<std::pair<char const*, char const*>>{{"Fabrivo.ProfileSlice", "Slice"},
                                                              {"Fabrivo.ProfileSupport", "Support"},
                                                              {"Fabrivo.ProfileStrategy", "Strategy"}})
        {
            // The profiles are chosen by key and name, as the main program sends them. The names
            // must match those in the database saved above.
            BP_Message_JobStart::SelectedParameter parameter;
            parameter.name = key;
            parameter.selectedValue = value;
            start.AddParameter(parameter);
        }
        channel->Deliver(std::move(start));
        ASSERT_TRUE(WaitUntil([&] {
            auto const s = channel->Sent<BP_Message_JobStatus>();
            return !s.empty() && s.back()->GetStatus() != BP_Message_JobStatus::ERunning;
        }));
        auto const last = channel->Sent<BP_Message_JobStatus>().back();
        // A row without an error text expects success and shows the job's message if that fails.
        // Otherwise only the start of the text is compared, leaving its rest free to change.
        if (row.error == nullptr)
            EXPECT_EQ(last->GetStatus(), BP_Message_JobStatus::ECompletedSuccessfully) << last->errorMessage;
        else
            EXPECT_EQ(last->errorMessage.rfind(row.error, 0), 0u) << last->errorMessage;
        EXPECT_EQ(std::filesystem::exists(gcode), row.gcodeKey);
        EXPECT_EQ(std::filesystem::exists(output), row.outputKey);
    }
}

// Compares the whole sequence of states sent, not just the last. A project print shows 3 while it
// generates and 2 when it fails; a file print that fails sends 2; without a printer nothing is
// sent, so a failed job cannot turn disconnected into idle; a job that just generates a file
// leaves the state alone.
TEST_F(ContextFixture,
       AProjectPrintShowsGeneratingUntilItEndsAndAFailedPrintLeavesTheStateIdleUnlessDisconnected)
{
    struct Row
    {
        char const* what;
        int type;
        bool connected;
        std::vector<int> states; ///< the printer states sent while the job runs
    };
    int id = 50;
    for (Row const& row :
         {Row{"a project print", 1, true, {3, 2}}, Row{"a file print", 2, true, {2}},
          Row{"a file print without a printer", 2, false, {}}, Row{"a generated file", 0, true, {}}})
    {
        SCOPED_TRACE(row.what);
        context.reset();
        Make();
        if (row.connected)
            printer->Report(EState::Idle);
        // The idle report above has itself sent a state message; it is dropped here so that the
        // list holds only what the job causes.
        channel->ClearSent();
        // Each round waits for the same trace line, so one left from the round before would end
        // the wait at once, with the new job still running.
        log.Clear();
        BP_Message_JobStart start;
        start.jobId = ++id;
        start.jobType = row.type;
        start.qrxInputFile = TrevTest::ScratchPath("absent-input");
        start.gcodeFile = TrevTest::ScratchPath("absent-gcode");
        start.selectedPrinter = "Nordax dual extruder";
        channel->Deliver(std::move(start));
        // The queue's trace line comes once the job and its completion are done.
        ASSERT_TRUE(WaitUntil([&] { return log.Has("TRACE:JOB DONE"); }));
        // Collected after the wait, as the state that follows a failure is sent by the job's
        // completion and may come later than the job's own last report.
        std::vector<int> sent;
        for (auto const* state : channel->Sent<Message_PrinterState>())
            sent.push_back(state->state);
        EXPECT_EQ(sent, row.states);
    }
}

// Shows how the settings are put together: profile names come from the parameters by key,
// materials from the list with the material profile as fallback, the mode if it is in range, and
// the box from the printer database.
TEST_F(ContextFixture, BuildSettingsComeFromTheChosenProfilesMaterialsModeAndPrinter)
{
    context->UpdatePrinterListRemove("none"); // no printer list yet: only the built-ins once configured
    BP_Message_SystemConfigureRequest configure;
    channel->Deliver(std::move(configure));
    using Parameter = BP_Message_JobStart::SelectedParameter;
    auto parameter = [](char const* key, char const* value) {
        Parameter p;
        p.name = key;
        p.selectedValue = value;
        return p;
    };
    // The slice key appears twice and the later entry wins, giving "second". A key the settings do
    // not know is passed over without harm to the rest.
    std::vector<Parameter> const two = {parameter("Fabrivo.ProfileSlice", "first"),
                                        parameter("Fabrivo.ProfileSlice", "second"),
                                        parameter("Fabrivo.ProfileMaterial", "Both"), parameter("Other.Key", "x")};
    Context::SelectedParameters refs(two.begin(), two.end());

    // One material for two nozzles: PLA goes to nozzle 1 and the material profile "Both" fills
    // nozzle 2. Mode 9 is outside the known ones and becomes 0.
    auto settings = context->_GetBuildSettings(refs, {"PLA"}, static_cast<Context::EPrintMode>(9), "Nordax dual extruder");
    EXPECT_EQ(settings.slicingProfile, "second");
    EXPECT_EQ(settings.nozzle1Material, "PLA");
    EXPECT_EQ(settings.nozzle2Material, "Both");
    EXPECT_EQ(settings.printMode, 0);
    // The box is indexed by axis and then by lower and upper bound, so these are the upper ends of
    // X and Z.
    EXPECT_EQ(settings.box[0][1], 240);
    EXPECT_EQ(settings.box[2][1], 235);

    // An unknown printer is a warning, not a failure: settings still come back, with a box of 0 to
    // 100 on each axis. Names that were not chosen stay empty, and mode 3 is in range and kept.
    settings = context->_GetBuildSettings({}, {}, static_cast<Context::EPrintMode>(3), "Unknown printer");
    EXPECT_TRUE(log.Has("WARNING:Could not find printer <<Unknown printer>>."));
    EXPECT_TRUE(settings.slicingProfile.empty() && settings.supportProfile.empty() &&
                settings.strategyProfile.empty() && settings.nozzle1Material.empty() && settings.nozzle2Material.empty());
    EXPECT_EQ(settings.printMode, 3);
    for (auto const& axis : settings.box)
    {
        EXPECT_EQ(axis[0], 0);
        EXPECT_EQ(axis[1], 100);
    }

    // The second material goes to nozzle 2, over the profile's; mode 5 is the last one kept.
    settings = context->_GetBuildSettings(refs, {"PLA", "ABS"}, static_cast<Context::EPrintMode>(5),
                                          "Nordax dual extruder");
    EXPECT_EQ(settings.nozzle1Material, "PLA");
    EXPECT_EQ(settings.nozzle2Material, "ABS");
    EXPECT_EQ(settings.printMode, 5);
}

// The context is not configured here, so the database starts empty and the list holds just what
// the messages put there. The same message object is changed and sent again, which turns the first
// delivery into an addition and the following ones into changes of the same name.
TEST_F(ContextFixture, PrinterListUpdatesAddChangeAndRemoveAndEachSendsTheList)
{
    BP_Message_UpdatePrinterList add;
    add.name = "Mine";
    // Firmware 3 is not one of the two known numbers, 1 for Marlin and 2 for Repetier, and is
    // listed as other; further down 0 gives the same result.
    add.fw = 3;
    add.br = 250000;
    add.noz = 2;
    add.mid = 632;
    // The six bounds all differ, so a bound stored on the wrong axis or at the wrong end shows up
    // in the checks below.
    add.lbx = -5;
    add.hbx = 150;
    add.hby = 160;
    add.hbz = 170;
    add.lby = -6;
    add.lbz = 1.5;
    add.swn = true;
    add.ihp = true;
    add.dc = true;
    channel->Deliver(add);
    auto lists = channel->Sent<BP_Message_GetPrinterListResponse>();
    ASSERT_EQ(lists.size(), 1u);
    // Taken by value: the variable is filled again after each change, from the newest of the lists
    // recorded so far.
    auto mine = lists.back()->GetPrinterList().at("Mine");
    EXPECT_EQ(mine.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareOther);
    EXPECT_EQ(mine.baudRate, 250000);
    EXPECT_EQ(mine.numberOfNozzles, 2);
    EXPECT_EQ(mine.machineId, 632);
    EXPECT_EQ(mine.xLower, -5);
    EXPECT_EQ(mine.xUpper, 150);
    EXPECT_EQ(mine.yLower, -6);
    EXPECT_EQ(mine.yUpper, 160);
    EXPECT_EQ(mine.zLower, 1.5);
    EXPECT_EQ(mine.zUpper, 170);
    EXPECT_TRUE(mine.switchedNozzles);
    EXPECT_TRUE(mine.invertedHome);
    EXPECT_TRUE(mine.directCommunication);

    // Each flag on its own, and the two known firmwares.
    add.fw = 1;
    // Two flags are cleared while the inverted home stays set, and the next message does it the
    // other way round. With equal values a mix-up between the flags would go unnoticed.
    add.swn = false;
    add.dc = false;
    channel->Deliver(add);
    lists = channel->Sent<BP_Message_GetPrinterListResponse>();
    ASSERT_EQ(lists.size(), 2u);
    mine = lists.back()->GetPrinterList().at("Mine");
    EXPECT_EQ(mine.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareMarlin);
    EXPECT_FALSE(mine.switchedNozzles);
    EXPECT_TRUE(mine.invertedHome);
    EXPECT_FALSE(mine.directCommunication);
    add.fw = 2;
    add.ihp = false;
    add.dc = true;
    channel->Deliver(add);
    mine = channel->Sent<BP_Message_GetPrinterListResponse>().back()->GetPrinterList().at("Mine");
    EXPECT_EQ(mine.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareRepetier);
    EXPECT_FALSE(mine.invertedHome);
    EXPECT_TRUE(mine.directCommunication);
    add.fw = 0;
    channel->Deliver(add);
    mine = channel->Sent<BP_Message_GetPrinterListResponse>().back()->GetPrinterList().at("Mine");
    EXPECT_EQ(mine.GetFirmware(), BP_Message_GetPrinterListResponse::EFirmwareOther);

    BP_Message_UpdatePrinterList remove;
    // The name and the removal flag decide; the firmware number sent along must not add or change
    // a printer. Five lists have been sent by then: one for the addition, three for the changes
    // and one for this removal. The plain request makes it six.
    remove.name = "Mine";
    remove.rem = true;
    remove.fw = 1;
    channel->Deliver(remove);
    lists = channel->Sent<BP_Message_GetPrinterListResponse>();
    ASSERT_EQ(lists.size(), 5u);
    EXPECT_TRUE(lists.back()->GetPrinterList().empty());
    channel->Deliver<BP_Message_GetPrinterListRequest>();
    EXPECT_EQ(channel->Sent<BP_Message_GetPrinterListResponse>().size(), 6u);

    // A change of a printer the database holds keeps its calibration data, which the message does not carry.
    Fabrivo::Printer::PrinterData calibrated;
    calibrated.headCalibration = Fabrivo::Printer::HeadCalibrationData(0, 0, "cal.gcode", {200}, {-100});
    calibrated.platformCalibration.AddCoordinate(10.5, 20);
    // The data is put in directly, since the update message has no fields for calibration. The
    // message that follows then changes an existing entry and must merge into it instead of
    // replacing it.
    context->UpdatePrinterListUpdate("Calibrated", calibrated);
    add.name = "Calibrated";
    channel->Deliver(add);
    channel->ClearSent();
    Message_CalibrationSettingsList_Request settings;
    settings.printer = "Calibrated";
    // The calibration list is the way to see the stored data from outside: the G-code name and the
    // one platform point have to survive the change.
    channel->Deliver(settings);
    auto const sent = channel->Sent<Message_CalibrationSettingsList_Response>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->gcode, "cal.gcode");
    EXPECT_EQ(sent[0]->GetCalibrationSettings().size(), 1u);
}

// The answer lists the four profile kinds whether or not profiles are loaded, and a failed load
// costs nothing that was held before. The same missing file is requested twice: first with nothing
// held, which gives empty options, and last with profiles held, which gives them unchanged.
TEST_F(ContextFixture, ParametersListTheFourProfileKindsAndAFailedLoadKeepsTheHeldDatabase)
{
    // Clearing first makes the check for one response count this request alone. The options are
    // copied into plain pairs, so a result can be compared after the next call has cleared the
    // recorded messages.
    auto request = [&](std::string const& path) {
        channel->ClearSent();
        BP_Message_GetParametersRequest message;
        message.duzedizirovoraProfile = path;
        channel->Deliver(std::move(message));
        auto const responses = channel->Sent<BP_Message_GetParametersResponse>();
        EXPECT_EQ(responses.size(), 1u);
        std::vector<std::pair<std::string, std::vector<std::string>>> listed;
        for (auto const& p : const_cast<BP_Message_GetParametersResponse*>(responses.at(0))->GetParameters())
            listed.emplace_back(p.get().name, p.get().options);
        return listed;
    };
    using Listed = std::vector<std::pair<std::string, std::vector<std::string>>>;
    Listed const empty = {{"Fabrivo.ProfileMaterial", {}}, {"Fabrivo.ProfileSlice", {}},
                          {"Fabrivo.ProfileStrategy", {}}, {"Fabrivo.ProfileSupport", {}}};
    EXPECT_EQ(request(TrevTest::ScratchPath("no-such.bpprof")), empty);
    EXPECT_TRUE(log.Has("ERROR:Parameter database reading failed."));

    // The names go in out of order, PLA before ABS and fine before Draft, and the expected list
    // has them sorted.
    FabrivoBuildParameters::ParameterDatabase profiles;
    profiles.GetMaterial().GetProfile("PLA", true);
    profiles.GetMaterial().GetProfile("ABS", true);
    profiles.GetSlicing().GetProfile("fine", true);
    profiles.GetSlicing().GetProfile("Draft", true);
    profiles.GetStrategy().GetProfile("S", true);
    // The two support profiles store an adhesion strategy; the checks after loading look at the
    // separate Enabled flags that follow from it.
    profiles.GetSupport().GetProfile("brim", true)->AdhesionStrategy =
        GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Brim;
    profiles.GetSupport().GetProfile("raft", true)->AdhesionStrategy =
        GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Raft;
    std::string const path = TrevTest::ScratchPath("profiles.bpprof");
    ASSERT_TRUE(profiles.Save(path, false));
    Listed const full = {{"Fabrivo.ProfileMaterial", {"ABS", "PLA"}}, {"Fabrivo.ProfileSlice", {"Draft", "fine"}},
                         {"Fabrivo.ProfileStrategy", {"S"}}, {"Fabrivo.ProfileSupport", {"brim", "raft"}}};
    log.Clear();
    EXPECT_EQ(request(path), full);
    EXPECT_TRUE(log.Has("TRACE:Parameter database reading success. Path : " + path));
    EXPECT_TRUE(log.Has("TRACE:sending parameters"));
    EXPECT_TRUE(log.Has("TRACE:sending parameters done"));
    // A copy of the database is taken, so looking at profiles here does not touch the one the
    // context uses for its jobs.
    auto held = context->_CopyParameterDatabase();
    using Generic = GenericBuildParametersFDM::ParametersSupportAndRaft;
    // The flags are read through the generic base class. Each profile must have its own kind of
    // adhesion switched on and the other one off, so Brim gives true and false, Raft false and
    // true.
    auto const& brim = static_cast<Generic const&>(*held.GetSupport().GetProfile("brim"));
    auto const& raft = static_cast<Generic const&>(*held.GetSupport().GetProfile("raft"));
    EXPECT_TRUE(brim.Brim.Enabled);
    EXPECT_FALSE(brim.Raft.Enabled);
    EXPECT_TRUE(raft.Raft.Enabled);
    EXPECT_FALSE(raft.Brim.Enabled);

    // A file that cannot be read leaves the loaded profiles in place.
    EXPECT_EQ(request(TrevTest::ScratchPath("no-such.bpprof")), full);
}

TEST_F(ContextFixture, AnEmptyProfilePathLoadsTheDefaultDatabaseBesideTheProgram)
{
    std::filesystem::path const folder = TrevTest::ScratchPath("installed");
    std::filesystem::create_directories(folder);
    // The default database path is made from the folder of the executable, so the program is
    // placed in a scratch folder. The context gets this string when it is built, hence the new
    // Make.
    executable = (folder / "Fabrivo").string();
    context.reset();
    Make();
    EXPECT_EQ(context->GetDefaultProfileDatabasePath(), (folder / "fdm.bpprof").string());
    FabrivoBuildParameters::ParameterDatabase profiles;
    profiles.GetSlicing().GetProfile("Default", true);
    profiles.GetMaterial().GetProfile("Default", true);
    // Saved after the context was made: the database is read when a request asks for it, not at
    // construction.
    ASSERT_TRUE(profiles.Save((folder / "fdm.bpprof").string(), false));

    BP_Message_GetParametersRequest message;
    message.duzedizirovoraProfile = "";
    channel->Deliver(std::move(message));
    auto const responses = channel->Sent<BP_Message_GetParametersResponse>();
    ASSERT_EQ(responses.size(), 1u);
    auto const parameters = const_cast<BP_Message_GetParametersResponse*>(responses[0])->GetParameters();
    ASSERT_EQ(parameters.size(), 4u);
    // The entries come in the order material, slice, strategy, support, as in the test before, so
    // the first two are the kinds that were given a profile above.
    EXPECT_EQ(parameters[0].get().options, std::vector<std::string>{"Default"});
    EXPECT_EQ(parameters[1].get().options, std::vector<std::string>{"Default"});
    EXPECT_TRUE(log.Has("TRACE:Parameter database reading success. Path : " + (folder / "fdm.bpprof").string()));
    EXPECT_FALSE(log.Has("ERROR:Parameter database reading failed."));
}

// Three simple requests. The port test that follows checks the list itself; here the default
// locations are used and what they hold depends on the machine, so the number of answers is what
// counts.
TEST_F(ContextFixture, PrinterInfoAndPortsAndMonitoring)
{
    channel->Deliver<BP_Message_GetPrinterInfoRequest>();
    EXPECT_TRUE(log.Has("TRACE:sending printer info"));
    auto const info = channel->Sent<BP_Message_GetPrinterInfoResponse>();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0]->name, "Fabrivo");
    EXPECT_EQ(info[0]->versionMajor, 0);
    EXPECT_EQ(info[0]->versionMinor, 1);
    log.Clear();
    channel->Deliver<Message_PrinterPorts_Request>();
    EXPECT_EQ(channel->Sent<Message_PrinterPorts_Response>().size(), 1u);
    EXPECT_TRUE(log.Has("TRACE:Received request to list the available printer ports."));

    channel->ClearSent();
    log.Clear();
    // Monitoring switched on and off again sends no message and logs no line, even without a
    // connected printer.
    channel->Deliver(Message_Monitoring_Request(true));
    channel->Deliver(Message_Monitoring_Request(false));
    EXPECT_TRUE(channel->SentNames().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContextFixture, PortsAreListedInTheOrderTheEnumerationGivesThem)
{
    // Two serial devices and a tty without a device (a console), in a folder of their own.
    std::filesystem::path const root = TrevTest::ScratchPath("ports");
    // A tty counts as a serial port when its folder has a device entry, so tty1 is left out.
    // ttyACM1 is created first although ttyACM0 is expected first: the order of creation plays no
    // part.
    for (char const* tty : {"ttyACM1/device", "ttyACM0/device", "tty1"})
        std::filesystem::create_directories(root / "sys/class/tty" / tty);
    // The first location is searched for ports, the second is put in front of the names found. The
    // files under dev are not created, and the paths are listed all the same.
    ports = {(root / "sys").string(), (root / "dev").string()};
    context.reset();
    Make();
    channel->Deliver<Message_PrinterPorts_Request>();
    auto const sent = channel->Sent<Message_PrinterPorts_Response>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->ports,
              (std::vector<std::string>{(root / "dev/ttyACM0").string(), (root / "dev/ttyACM1").string()}));
}

TEST_F(ContextFixture, StoppingMonitoringWithoutAWorkerOnlyLogsEachTime)
{
    // A handler of its own on the same context, beside the registered one, so that StopMonitoring
    // can be called directly. With no worker to end, a repeated stop has to return and log its
    // line again.
    Fabrivo::Server::Message_Monitoring_RequestHandler handler(*context);
    log.Clear();
    handler.StopMonitoring();
    handler.StopMonitoring();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"TRACE:Stop monitoring...", "TRACE:Stop monitoring..."}));
    EXPECT_TRUE(channel->SentNames().empty());
}

// A report moves the server state and may cost the printer a clean-up. Going idle from printing or
// paused switches off bed, both nozzles and the fan and selects tool 0; going idle from
// disconnected sends nothing. A halt gives idle without calls, a lost connection gives
// disconnected without calls, and a value outside the known states changes nothing.
TEST_F(ContextFixture, PrinterStateReportsMoveTheServerState)
{
    struct Row
    {
        char const* what;
        Message_PrinterState::EFinalState before;
        EState report;
        int after;
        std::vector<std::string> calls; ///< what the context asks of the printer
    };
    using S = Message_PrinterState;
    for (Row const& row : std::vector<Row>{
             {"print ended", S::EPrinting, EState::Idle, 2, {"Bed 0", "Nozzle 0 0", "Nozzle 0 1", "Tool 0", "Fan 0"}},
             {"stopped while paused", S::EPaused, EState::Idle, 2,
              {"Bed 0", "Nozzle 0 0", "Nozzle 0 1", "Tool 0", "Fan 0"}},
             {"lost while generating", S::EGenerating, EState::Disconnected, 1, {}},
             // The print job ends by itself with the lost connection; a cancel would make it the user's abort.
             {"lost while printing", S::EPrinting, EState::Disconnected, 1, {}},
             {"halted", S::EPrinting, EState::Halted, 2, {}},
             {"connected", S::EDisconnected, EState::Idle, 2, {}},
             {"report outside the states", S::EIdle, static_cast<EState>(7), 2, {}}})
    {
        SCOPED_TRACE(row.what);
        context.reset();
        Make();
        // Reaching the starting state causes calls, messages and lines itself; the three clears
        // that follow remove them, so that the row's report alone is judged.
        ReachState(row.before);
        printer->ClearCalls();
        channel->ClearSent();
        log.Clear();
        printer->Report(row.report);
        EXPECT_EQ(context->GetPrinterState().GetState(), row.after);
        EXPECT_EQ(printer->Calls(), row.calls);
        // An unknown report must also send no state message, which the last sent state alone could
        // not show.
        if (row.report == static_cast<EState>(7)) {
            EXPECT_TRUE(channel->SentNames().empty());
        } else {
            EXPECT_EQ(LastSentState(), row.after);
        }
        if (row.report == EState::Disconnected)
        {
            // The cancel line may appear for the generating row and must be absent for the
            // printing one, so both sides are compared as booleans.
            EXPECT_EQ(log.Has("TRACE:Cancel job after (unexpected) disconnect..."), row.before == S::EGenerating);
            EXPECT_TRUE(log.Has("TRACE:Stop monitoring..."));
            EXPECT_TRUE(log.Has("TRACE:Printer state changed from " + S::GetPrinterStateName(row.before) +
                                " to disconnected."));
        }
    }
}

// Guards against crossed wiring: each message has to log the line of its operation and none of the
// other three. The rows are functions because the message type is a template argument of Deliver.
TEST_F(ContextFixture, EachJobControlMessageReachesItsOperation)
{
    struct Row
    {
        char const* line;
        std::function<bool()> deliver;
    };
    for (Row const& row : std::vector<Row>{
             {"TRACE:Cancel job.", [&] { return channel->Deliver<BP_Message_JobCancel>(); }},
             {"TRACE:Pause job.", [&] { return channel->Deliver<BP_Message_JobPause>(); }},
             {"TRACE:Resume job.", [&] { return channel->Deliver<BP_Message_JobResume>(); }},
             {"TRACE:Emergency stop.", [&] { return channel->Deliver<BP_Message_EmergencyStop>(); }}})
    {
        log.Clear();
        EXPECT_TRUE(row.deliver()) << row.line;
        EXPECT_TRUE(log.Has(row.line)) << row.line;
        for (auto const& other :
             {"TRACE:Cancel job.", "TRACE:Pause job.", "TRACE:Resume job.", "TRACE:Emergency stop."})
            if (std::string(other) != row.line)
                EXPECT_FALSE(log.Has(other)) << row.line << " also ran " << other;
    }
}

// The operation goes by what the printer says, not by the server's state. With an idle printer the
// server changes its own state: pause gives 5, resume 3, cancel 2. With a printing or paused
// printer it passes the request on and keeps its state, which moves when the printer reports. An
// emergency stop calls the printer if there is one and leaves the state alone.
TEST_F(ContextFixture, JobControlsFollowWhatThePrinterReports)
{
    struct Row
    {
        char const* what;
        Message_PrinterState::EFinalState before;
        EState printerSays;
        void (Context::*operation)();
        int after;
        std::vector<std::string> calls;
    };
    using S = Message_PrinterState;
    for (Row const& row : std::vector<Row>{
             {"pause while generating", S::EGenerating, EState::Idle, &Context::PauseJob, 5, {}},
             {"resume after that", S::EPaused, EState::Idle, &Context::ResumeJob, 3, {}},
             {"pause while printing", S::EPrinting, EState::Printing, &Context::PauseJob, 4, {"PausePrinting"}},
             {"resume a paused print", S::EPaused, EState::Paused, &Context::ResumeJob, 5, {"ResumePrinting"}},
             {"cancel while idle", S::EGenerating, EState::Idle, &Context::CancelJob, 2, {}},
             {"cancel while paused", S::EPaused, EState::Idle, &Context::CancelJob, 2, {}},
             {"cancel a print", S::EPrinting, EState::Printing, &Context::CancelJob, 4, {"StopPrinting"}},
             {"cancel a paused print", S::EPaused, EState::Paused, &Context::CancelJob, 5, {"StopPrinting"}},
             {"cancel when disconnected", S::EDisconnected, EState::Disconnected, &Context::CancelJob, 1, {}},
             {"emergency stop", S::EPrinting, EState::Printing, &Context::EmergencyStop, 4, {"EmergencyStop"}},
             {"emergency stop, no printer", S::EGenerating, EState::Disconnected, &Context::EmergencyStop, 3, {}}})
    {
        SCOPED_TRACE(row.what);
        context.reset();
        Make();
        ReachState(row.before);
        // Set on the double without a report, so the server hears nothing and keeps the state from
        // ReachState. This is how the two can differ, as in the row with the server generating and
        // the printer idle.
        printer->state = row.printerSays;
        printer->ClearCalls();
        (context.get()->*row.operation)();
        EXPECT_EQ(context->GetPrinterState().GetState(), row.after);
        EXPECT_EQ(printer->Calls(), row.calls);
    }
}

TEST_F(ContextFixture, CancelAndResumeReachTheRunningJob)
{
    // The job's first report holds it; the request is made meanwhile, and its next check sees it. The
    // file to print is missing, so a job that goes on fails on opening it.
    struct Row
    {
        char const* what;
        std::function<void()> request;
        char const* error; ///< the final report's error text starts so
    };
    int id = 70;
    for (Row const& row : std::vector<Row>{
             {"cancel", [&] { context->CancelJob(); }, "Job was manually aborted."},
             {"pause, then resume",
              [&] {
                  context->PauseJob();
                  channel->ReleaseSenders();
                  ASSERT_TRUE(WaitUntil([&] { return log.Has("TRACE:S_PAUSED"); }));
                  context->ResumeJob();
              },
              "Could not open the G-code file"}})
    {
        SCOPED_TRACE(row.what);
        context.reset();
        Make();
        log.Clear();
        // From here on a thread that sends a job status is stopped inside the send. The object is
        // kept in a named variable so that the hold lasts through the round.
        auto const held = channel->HoldSendersOf<BP_Message_JobStatus>();
        context->StartPrintFileJob(++id, "print", TrevTest::ScratchPath("absent.gcode"));
        // One held sender means the job has begun and stands at its first report, so the request
        // below falls into a running job and not before it.
        ASSERT_TRUE(WaitUntil([&] { return channel->HeldSenders() == 1; }));
        row.request();
        // For the cancel row this lets the job go on to its next check; the pause row has done it
        // already.
        channel->ReleaseSenders();
        ASSERT_TRUE(WaitUntil([&] {
            auto const s = channel->Sent<BP_Message_JobStatus>();
            return !s.empty() && s.back()->GetStatus() != BP_Message_JobStatus::ERunning;
        }));
        auto const last = channel->Sent<BP_Message_JobStatus>().back();
        EXPECT_EQ(last->jobId, id);
        EXPECT_EQ(last->GetStatus(), BP_Message_JobStatus::ECompletedWithFailure);
        // The text tells the two outcomes apart, as both end with the failure status: the
        // cancelled job names the abort, the resumed one gets as far as opening the file.
        EXPECT_EQ(last->errorMessage.rfind(row.error, 0), 0u) << last->errorMessage;
    }
}

// A job paused while the printer prints goes on when the printer reports printing again: the report
// resumes the queue. The file to print is missing, so the job that goes on fails on opening it.
TEST_F(ContextFixture, APrintingReportWhilePrintingResumesAPausedJob)
{
    ReachState(Message_PrinterState::EPrinting);
    // The double has to say printing too, or PauseJob would treat the printer as idle and move the
    // server to paused. As it is, the queue pauses while the server's state stays at printing,
    // which the check before the report confirms.
    printer->state = EState::Printing;
    auto const held = channel->HoldSendersOf<BP_Message_JobStatus>();
    context->StartPrintFileJob(80, "print", TrevTest::ScratchPath("absent.gcode"));
    ASSERT_TRUE(WaitUntil([&] { return channel->HeldSenders() == 1; }));
    context->PauseJob();
    channel->ReleaseSenders();
    ASSERT_TRUE(WaitUntil([&] { return log.Has("TRACE:S_PAUSED"); }));
    ASSERT_EQ(context->GetPrinterState().GetState(), Message_PrinterState::EPrinting);

    // The state does not change with this report, printing to printing. It still has to reach the
    // queue: without the resume the job would stay paused and the wait below would run out.
    printer->Report(EState::Printing);
    ASSERT_TRUE(WaitUntil([&] {
        auto const s = channel->Sent<BP_Message_JobStatus>();
        return !s.empty() && s.back()->GetStatus() != BP_Message_JobStatus::ERunning;
    }));
    auto const last = channel->Sent<BP_Message_JobStatus>().back();
    EXPECT_EQ(last->jobId, 80);
    EXPECT_EQ(last->errorMessage.rfind("Could not open the G-code file", 0), 0u) << last->errorMessage;
}

// One table for the direct printer commands. A request is passed on with its numbers, cut down, or
// refused with a warning and no call. Refused are values that are not numbers, nozzles other than
// 0 and 1, and temperatures below zero; a move of zero and a target of 0 are valid and go through.
TEST_F(ContextFixture, PrinterHandlersLogPassOnOrRefuse)
{
    struct Row
    {
        char const* what;
        std::function<void()> deliver;
        std::vector<std::string> calls;
        std::string line; ///< a line the handler logs
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    auto nozzleMove = [&](int index, double distance, double speed) {
        Message_NozzleUpdatePosition_Request m;
        m.nozzleIndex = index;
        m.nozzleDistance = distance;
        m.nozzleSpeed = speed;
        // The function keeps its own copy of the message, as the local one is gone by the time the
        // row runs. The channel is reached through this.
        return [this, m] { channel->Deliver(m); };
    };
    auto nozzleHeat = [&](int index, int temperature) {
        Message_NozzleUpdateTargetTemperature_Request m;
        m.nozzleIndex = index;
        m.targetTemperature = temperature;
        return [this, m] { channel->Deliver(m); };
    };
    auto bedHeat = [&](int temperature) {
        Message_PlatformBedUpdateTargetTemperature_Request m;
        m.targetTemperature = temperature;
        return [this, m] { channel->Deliver(m); };
    };
    auto manual = [&](std::string text) {
        Message_ManualCommand m;
        m.gcode = std::move(text);
        return [this, m] { channel->Deliver(m); };
    };
    auto move = [&](double x, double y, double z) {
        return [this, x, y, z] { channel->Deliver(Message_PrinterHeadUpdatePosition_Request(x, y, z)); };
    };
    auto fan = [&](double speed) { return [this, speed] { channel->Deliver(Message_SetFanSpeed_Request(speed)); }; };
    auto home = [&](bool x, bool y, bool z) {
        return [this, x, y, z] { channel->Deliver(Message_PrinterHeadToHome_Request(x, y, z)); };
    };
    std::string const refused = "WARNING:Refused printer request: ";
    // Worth noting in the rows: homing all three axes makes three calls, one axis at a time, while
    // X and Z together make one. A manual command ends at the first line feed or carriage return,
    // so "M104 S200" is sent and the M140 after it is dropped. An empty line text means that the
    // row does not check the log.
    for (Row const& row : std::vector<Row>{
             {"move", move(0.1, -2, 0), {"Move 0.1 -2 0 0"},
              "TRACE:Received message : printer head adjust request, moving x by 0.1, y by -2 and z by 0."},
             {"move by nothing", move(0, 0, 0), {"Move 0 0 0 0"},
              "TRACE:Received message : printer head adjust request, moving x by 0, y by 0 and z by 0."},
             {"move by NaN", move(nan, 0, 0), {}, refused + "a head move by a distance that is not a number."},
             {"move by NaN in z", move(0, 0, nan), {}, refused + "a head move by a distance that is not a number."},
             {"home all", home(true, true, true), {"Home 1 0 0", "Home 0 1 0", "Home 0 0 1"},
              "TRACE:Received message : printer head send all axes home request."},
             {"home x and z", home(true, false, true), {"Home 1 0 1"},
              "TRACE:Received message : printer head send X axis home request."},
             {"home y", home(false, true, false), {"Home 0 1 0"},
              "TRACE:Received message : printer head send Y axis home request."},
             {"home z", home(false, false, true), {"Home 0 0 1"},
              "TRACE:Received message : printer head send Z axis home request."},
             {"extrude", nozzleMove(1, 5.5, 300), {"Extrude 5.5 300 1"},
              "TRACE:Received message : adjust request for nozzle by 5.5mm."},
             {"extrude nozzle 2", nozzleMove(2, 5, 300), {}, refused + "nozzle 2 does not exist."},
             {"extrude at NaN", nozzleMove(0, 5, nan), {},
              refused + "a filament move by a distance or at a speed that is not a number."},
             {"heat nozzle 1", nozzleHeat(1, 210), {"Nozzle 210 1"},
              "TRACE:Received request to update the target temperature for nozzle 1 to 210."},
             {"heat nozzle -1", nozzleHeat(-1, 210), {}, refused + "nozzle -1 does not exist."},
             {"nozzle heater off", nozzleHeat(0, 0), {"Nozzle 0 0"},
              "TRACE:Received request to update the target temperature for nozzle 0 to 0."},
             {"cool below zero", nozzleHeat(0, -5), {}, refused + "a nozzle temperature of -5."},
             {"heat bed", bedHeat(60), {"Bed 60"},
              "TRACE:Received request to update the target temperature for the platform bed to 60."},
             {"bed heater off", bedHeat(0), {"Bed 0"},
              "TRACE:Received request to update the target temperature for the platform bed to 0."},
             {"bed below zero", bedHeat(-1), {}, refused + "a bed temperature of -1."},
             {"fan", fan(50), {"Fan 50"}, ""},
             {"fan NaN", fan(nan), {}, refused + "a fan speed that is not a number."},
             {"manual", manual("G28 X"), {"Manual G28 X"}, "TRACE:Execute manual G-code command : G28 X"},
             {"manual of two lines", manual("M104 S200\nM140 S300"), {"Manual M104 S200"}, ""},
             {"manual of two lines split by a carriage return", manual("M104 S200\rM140 S300"),
              {"Manual M104 S200"}, ""}})
    {
        SCOPED_TRACE(row.what);
        printer->ClearCalls();
        log.Clear();
        row.deliver();
        EXPECT_EQ(printer->Calls(), row.calls);
        if (!row.line.empty()) {
            EXPECT_TRUE(log.Has(row.line)) << (log.Lines().empty() ? "" : log.Lines().front());
        }
        // The fan request is the one that is passed on without a trace line, so its empty text in
        // the table is backed by a check here. The NaN row has another name and is judged by its
        // warning.
        if (std::string(row.what) == "fan") {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
    log.Clear();
    // A home request without an axis must not log a line; the trace lines are chosen by axis and
    // none applies.
    home(false, false, false)();
    EXPECT_TRUE(log.Lines().empty());
    // Homing X and Z together is told by the line of the first axis alone.
    home(true, false, true)();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"TRACE:Received message : printer head send X axis home request."}));
    log.Clear();
    home(false, true, true)();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"TRACE:Received message : printer head send Y axis home request."}));
}

// Walks through a calibration in its order: the settings list, the platform points one by one,
// then the finish with the chosen steps. A finish for Marlin is done within the call, without
// asking the printer for offsets.
TEST_F(ContextFixture, CalibrationStepsUseThePrintersData)
{
    channel->Deliver(BP_Message_SystemConfigureRequest{});
    Fabrivo::Printer::PrinterData marlin;
    // Stored firmware 0 is Marlin. The two step lists are for X and Y, and the finish picks one
    // entry from each by index.
    marlin.firmware = 0;
    marlin.headCalibration = Fabrivo::Printer::HeadCalibrationData(0, 0, "cal.gcode", {200, 0}, {-100, 0});
    marlin.platformCalibration.AddCoordinate(10.5, 20);
    marlin.platformCalibration.AddCoordinate(30, 40);
    context->UpdatePrinterListUpdate("Marlin dual", marlin);

    Message_CalibrationSettingsList_Request settings;
    settings.printer = "Marlin dual";
    channel->Deliver(settings);
    auto const sent = channel->Sent<Message_CalibrationSettingsList_Response>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->gcode, "cal.gcode");
    ASSERT_EQ(sent[0]->GetCalibrationSettings().size(), 2u);
    EXPECT_EQ(sent[0]->GetCalibrationSettings()[0].x, 10.5);

    struct Row
    {
        int index;
        std::vector<std::string> calls;
    };
    // The first point homes all axes before moving; later points rely on that and just move. There
    // are two points, so index 2 is one past the end, and it and -1 lead to no call.
    for (Row const& row : std::vector<Row>{{0, {"Home 1 1 1", "CalibratePlatform 10.5 20"}},
                                           {1, {"CalibratePlatform 30 40"}}, {2, {}}, {-1, {}}})
    {
        printer->ClearCalls();
        // As the calibration page asks for each point.
        Message_CalibrationAdjustHeaderPosition_Request adjust;
        adjust.index = row.index;
        adjust.printerName = "Marlin dual";
        channel->Deliver(adjust);
        EXPECT_EQ(printer->Calls(), row.calls) << row.index;
    }
    EXPECT_TRUE(log.Has("TRACE:Updating head position to (10.5,20)."));

    printer->ClearCalls();
    context->FinishCalibration(0, 0, "Marlin dual");
    ASSERT_EQ(printer->Calls().size(), 1u);
    // The numbers are read back from the recorded text and compared with a tolerance, as they are
    // floating-point results. Step 200 comes out near 3 and -100 near -1.5, which is 0.015 for
    // each step.
    float x = 0, y = 0;
    unsigned long tool = 0;
    ASSERT_EQ(std::sscanf(printer->Calls()[0].c_str(), "CalibrateXY %f %f %lu", &x, &y, &tool), 3);
    EXPECT_NEAR(x, 2.9999, 1e-3);
    EXPECT_NEAR(y, -1.4999, 1e-3);
    // The head's own offsets are added, each to its own axis.
    marlin.headCalibration = Fabrivo::Printer::HeadCalibrationData(0.5, -0.25, "cal.gcode", {200, 0}, {-100, 0});
    context->UpdatePrinterListUpdate("Marlin offset", marlin);
    printer->ClearCalls();
    context->FinishCalibration(0, 0, "Marlin offset");
    ASSERT_EQ(printer->Calls().size(), 1u);
    ASSERT_EQ(std::sscanf(printer->Calls()[0].c_str(), "CalibrateXY %f %f %lu", &x, &y, &tool), 3);
    EXPECT_NEAR(x, 3.4999, 1e-3);
    EXPECT_NEAR(y, -1.7499, 1e-3);

    // The finishing request passes its x and its y index on in that order.
    printer->ClearCalls();
    // The two orders of the indices are recorded first and must differ: (1, 0) picks 0 and -100,
    // (0, 1) picks 200 and 0. Only then does the comparison with the delivered message prove that
    // X and Y were not exchanged.
    context->FinishCalibration(1, 0, "Marlin dual");
    auto const turned = printer->Calls();
    printer->ClearCalls();
    context->FinishCalibration(0, 1, "Marlin dual");
    auto const direct = printer->Calls();
    ASSERT_NE(direct, turned);
    printer->ClearCalls();
    Message_CalibrationFinishCalibration_Request finish;
    finish.xIndex = 0;
    finish.yIndex = 1;
    finish.printerName = "Marlin dual";
    channel->Deliver(finish);
    EXPECT_EQ(printer->Calls(), direct);
    EXPECT_EQ(tool, 1u);
    printer->ClearCalls();
    // Both step lists have two entries, so 2 and -1 are out of range, one on each axis. The
    // request is dropped without a call.
    context->FinishCalibration(2, 0, "Marlin dual");
    context->FinishCalibration(0, -1, "Marlin dual");
    EXPECT_TRUE(printer->Calls().empty());
}

// Repetier needs the printer's current offsets before the new ones can be set, so the finish asks
// with M205 and polls on a thread of its own. The test covers the wait being cut short, then the
// wait being answered.
TEST_F(ContextFixture, ARepetierCalibrationWaitsBoundedlyAndEndsWithTheContext)
{
    channel->Deliver(BP_Message_SystemConfigureRequest{});
    // The built-in dual printer speaks Repetier: the offsets are asked for until the printer knows them.
    printer->offsetsKnown = false;
    context->FinishCalibration(0, 6, "Nordax dual extruder");
    // Seeing the first poll proves that the thread is at work; the reset below then meets it in
    // the middle of its wait.
    ASSERT_TRUE(WaitUntil([&] {
        auto const calls = printer->Calls();
        return calls.size() >= 2 && calls[1] == "GetXYOffsets";
    }));
    EXPECT_EQ(printer->Calls()[0], "Manual M205");
    auto const start = std::chrono::steady_clock::now();
    context.reset(); // the waiting thread is stopped and joined before the printer goes
    // The offsets are still unknown, so the thread could not have finished by itself. Less than a
    // second means that the end of the context woke it instead of sitting out the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    Make();
    channel->Deliver(BP_Message_SystemConfigureRequest{});
    printer->offsetsKnown = true;
    context->FinishCalibration(0, 6, "Nordax dual extruder");
    // Three calls make up a run: the manual M205, the question for the offsets and the calibration
    // itself, which is therefore at index 2.
    ASSERT_TRUE(WaitUntil([&] { return printer->Calls().size() >= 3; }));
    // Steps -23 and -23, plus the offsets 1 and 2 that the printer reported.
    EXPECT_EQ(printer->Calls()[2], "CalibrateXY -22 -21 1");

    // Steps of their own on each axis: x 200 and y -100, each with its own reported offset.
    Fabrivo::Printer::PrinterData repetier;
    // Stored firmware 1 is Repetier. Its steps are used as they are and not scaled as for Marlin:
    // 200 + 1 = 201 and -100 + 2 = -98.
    repetier.firmware = 1;
    repetier.headCalibration = Fabrivo::Printer::HeadCalibrationData(0, 0, "cal.gcode", {200}, {-100});
    context->UpdatePrinterListUpdate("Repetier own", repetier);
    printer->ClearCalls();
    context->FinishCalibration(0, 0, "Repetier own");
    ASSERT_TRUE(WaitUntil([&] { return printer->Calls().size() >= 3; }));
    EXPECT_EQ(printer->Calls()[2], "CalibrateXY 201 -98 1");
}

TEST_F(ContextFixture, ShutDownZeroesHeatersAndDisconnectsAConnectedPrinter)
{
    printer->Report(EState::Idle);
    // The stop comes first so that StartAndWaitForExit can return. The calls are cleared after it,
    // which leaves the heater lines and the disconnect to the shutdown itself.
    ASSERT_TRUE(channel->Deliver<BP_Message_System_StopClientRequest>());
    printer->ClearCalls();
    context->StartAndWaitForExit();
    EXPECT_TRUE(log.Has("TRACE:Temperature reset before exit."));
    // The order matters: the heaters are set to zero while the connection still exists, and the
    // disconnect is last.
    EXPECT_EQ(printer->Calls(), (std::vector<std::string>{"Bed 0", "Nozzle 0 0", "Nozzle 0 1", "Disconnect"}));
}

// A disconnect holds until the sent-line records show bed, nozzle 0 and nozzle 1 set to zero in
// one run. Each case puts in lines that resemble part of that run or spoil it: a heating line, a
// last nozzle at 5, a nozzle line without its tool. Counting three lines, or looking at values
// without tools, would disconnect too early.
TEST_F(ContextFixture, ADisconnectWaitsUntilTheRecordsShowAWholeZeroingRun)
{
    // The records come on the log's own thread after their lines went out, so lines sent before the
    // request can still be on their way when the zeroing starts. Ours come last, the last of them late.
    struct Case
    {
        char const* name;
        std::vector<std::string> onTheirWay;
    };
    for (auto const& row : std::vector<Case>{
             {"a heating line just before", {"N10 M104 T1 S210.00 *28"}},
             {"a run that ends on another value", {"N10 M140 S0.00 *88", "N11 M104 T0 S0.00 *26", "N12 M104 T1 S5.00 *31"}},
             {"a nozzle line without a tool", {"N10 M140 S0.00 *88", "N11 M104 T0 S0.00 *26", "N12 M104 S0.00 *31"}},
         })
    {
        SCOPED_TRACE(row.name);
        Make();
        // An idle printer makes the server wait for the records; with a disconnected one there
        // would be nothing to wait for.
        printer->state = EState::Idle;
        // The delivery below blocks until the disconnect is done, so the records have to come from
        // another thread. It starts once the three zeroing calls are recorded, so its lines fall
        // into the wait.
        std::thread records([&] {
            if (!WaitUntil([&] { return printer->Calls().size() >= 3; }))
                return;
            for (auto const& text : row.onTheirWay)
                printer->RecordSent(text);
            printer->RecordSent("N20 M140 S0.00 *80");
            printer->RecordSent("N21 M104 T0 S0.00 *18");
            // The delay keeps the last line back while the rest of the run is there. A disconnect
            // that did not wait for it would be recorded ahead of the line and fail the order
            // check.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            printer->RecordSent("N22 M104 T1 S0.00 *17");
        });
        channel->Deliver(Message_PrinterConnection_Request(false, "ttyACM0", "x"));
        // Joined before the calls are read, and within the round, because the thread uses the row
        // and the printer by reference.
        records.join();
        auto const calls = printer->Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "Disconnect");
        // The entry just before the disconnect must be the delayed line, which shows that the wait
        // ended with it and not sooner.
        EXPECT_EQ(calls[calls.size() - 2], "Sent N22 M104 T1 S0.00 *17");
        EXPECT_FALSE(log.Has("WARNING:The printer did not take the heater lines before the disconnect; check that its "
                             "heaters are off."));
    }
}

// Three requests in a row on one context: a refused connection, an accepted one and a disconnect.
// Each is answered with success and connected as separate values, so a disconnect that worked
// gives true and false.
TEST_F(ContextFixture, ConnectAndDisconnectRequests)
{
    channel->Deliver(BP_Message_SystemConfigureRequest{});
    channel->ClearSent();
    // A printer that does not answer stays disconnected, and the main program is told why.
    printer->connectFailure = "The printer on ttyACM0 did not answer.";
    channel->Deliver(Message_PrinterConnection_Request(true, "ttyACM0", "Nordax dual extruder"));
    // The built-in printer is Repetier, vendor 1, at 115200; the vendor is set before the
    // connection is opened.
    EXPECT_EQ(printer->Calls(), (std::vector<std::string>{"Vendor 1", "Connect ttyACM0 115200"}));
    EXPECT_TRUE(log.Has("TRACE:Received request to connect to the printer on port ttyACM0."));
    EXPECT_TRUE(log.Has("TRACE:Attempting to connect to the printer..."));
    EXPECT_TRUE(log.Has("WARNING:Could not connect to the printer. The printer on ttyACM0 did not answer."));
    // After a failure the state goes out ahead of the answer, so the main program already has the
    // disconnected state when the reason arrives.
    EXPECT_EQ(channel->SentNames(),
              (std::vector<std::string>{"Printer.State.Response", "Printer.Connection.Response"}));
    auto response = channel->Sent<Message_PrinterConnection_Response>().back();
    EXPECT_FALSE(response->success);
    EXPECT_FALSE(response->connected);
    EXPECT_EQ(response->error, "The printer on ttyACM0 did not answer.");
    EXPECT_EQ(LastSentState(), 1);

    // A printer that answers: the success is logged and answered.
    printer->state = EState::Idle;
    channel->ClearSent();
    channel->Deliver(Message_PrinterConnection_Request(true, "ttyACM0", "Nordax dual extruder"));
    EXPECT_TRUE(log.Has("TRACE:Successfully connected to the printer."));
    response = channel->Sent<Message_PrinterConnection_Response>().back();
    EXPECT_TRUE(response->success);
    EXPECT_TRUE(response->connected);
    printer->state = EState::Disconnected; // the recording printer sends no heater records to wait for

    // The server's own state goes back to disconnected, and the monitoring ends.
    ASSERT_TRUE(context->GetPrinterState().SetState(Message_PrinterState::EIdle));
    printer->ClearCalls();
    channel->ClearSent();
    log.Clear();
    channel->Deliver(Message_PrinterConnection_Request(false, "ttyACM0", "x"));
    EXPECT_EQ(printer->Calls(), (std::vector<std::string>{"Bed 0", "Nozzle 0 0", "Nozzle 0 1", "Disconnect"}));
    response = channel->Sent<Message_PrinterConnection_Response>().back();
    EXPECT_TRUE(response->success);
    EXPECT_FALSE(response->connected);
    EXPECT_EQ(context->GetPrinterState().GetState(), 1);
    EXPECT_TRUE(log.Has("TRACE:Stop monitoring..."));
    EXPECT_TRUE(log.Has("TRACE:Received request to disconnect from the printer."));
    EXPECT_TRUE(log.Has("TRACE:Attempting to disconnect from the printer..."));
}

// A connection that ends other than the user asked is answered with its cause: an idle printer lost, and a
// disconnect that could not switch the heaters off; an ordinary disconnect and a print's loss (which its
// job reports) are not.
TEST_F(ContextFixture, AConnectionThatEndsOtherThanAskedIsAnsweredWithItsCause)
{
    struct Row
    {
        char const* what;
        EState printerState; ///< what the printer says while the request is served
        // The functions reach the printer and the channel through the fixture when they run, not
        // when the table is built. That is why the table can stand before the loop although Make
        // replaces both in each round.
        std::function<void()> end;
        bool success;
        char const* error; ///< the start of the answer's text; null when no answer may come
    };
    Row const rows[] = {
        {"an idle printer lost", EState::Idle, [&] { printer->Report(EState::Disconnected); }, false,
         "The connection to the printer was lost. Check that it is switched on"},
        {"a printer lost while it prints", EState::Printing,
         [&] {
             printer->Report(EState::Printing);
             printer->Report(EState::Disconnected);
         },
         false, nullptr},
        {"an ordinary disconnect", EState::Disconnected,
         [&] {
             channel->Deliver(Message_PrinterConnection_Request(false, "ttyACM0", "x"));
             printer->Report(EState::Disconnected);
         },
         true, ""},
        // The zeroing lines never show in the records: the disconnect waits for them as long as it may.
        {"a disconnect whose heater lines do not go out", EState::Idle,
         [&] { channel->Deliver(Message_PrinterConnection_Request(false, "ttyACM0", "x")); }, true,
         "The printer did not take the heater lines before the disconnect; check that its heaters are off."},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        Make();
        printer->Report(EState::Idle);
        // The idle report has set the server's state; this changes what the printer says without
        // telling the server. Disconnected spares the ordinary disconnect the wait for heater
        // records, idle makes the last row wait until its limit.
        printer->state = row.printerState;
        channel->ClearSent();
        row.end();
        auto const answers = channel->Sent<Message_PrinterConnection_Response>();
        if (row.error == nullptr)
        {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        // One answer and no more: in the ordinary disconnect the printer's own report follows the
        // answered request and must not add a second.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.back()->success, row.success);
        EXPECT_FALSE(answers.back()->connected);
        EXPECT_EQ(answers.back()->error.rfind(row.error, 0), 0u) << answers.back()->error;
        // The prefix test above passes for any text when the expected start is empty, so this line
        // adds that an answer has a text exactly when one is expected.
        EXPECT_EQ(std::string(row.error).empty(), answers.back()->error.empty()) << answers.back()->error;
    }
}

} // namespace
