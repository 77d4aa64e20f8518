// The client's jobs on a recording channel: queuing, the start message, status reports, pause, resume,
// cancel, copies and the loss of the build processor.
#include "JobTestSupport.h"
#include "PropertyPath.h"

#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/JobTable.h"
#include "app/printer/OperationCopyGCode.h"
#include "app/printer/PrintJobViewModel.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterStateModel.h"

#include "testsupport/Command.h"

#include <QQmlEngine>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;
using Printer::PrinterStateModel;
using PState = PrinterStateModel::EPrinterState;

// Derived from the client so that the tests can call its own start and loss steps directly. The
// client then runs on whatever channel the test hands in, and the test plays the build processor
// by delivering messages to that channel.
class ChannelClient final : public Printer::DuzedIzirovora
{
public:
    using DuzedIzirovora::DuzedIzirovora;
    void StartOn(TrevSDK::IPC::ICommunicationChannel& channel, std::string const& userData,
                 PrinterPreferences& preferences, INetworkService& network)
    {
        // The folders and message handlers come before the start, so that anything the start sets
        // off already finds its folder and a receiver for its answer.
        _PrepareFolders(userData);
        _RegisterMessageHandlers(channel);
        _StartOnChannel(channel, preferences, network);
    }
    // Calls the client's reaction to a killed process directly, so a test can lose the build
    // processor without having one to kill.
    void Lose() { _OnProcessKilled(); }
};

// Reads the bytes unchanged because of the binary mode. A file that can't be opened gives an empty
// string rather than an error, so a comparison with non-empty content also fails when the file is
// missing.
std::string ReadAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds everything the client is given by reference, so the order of the members matters: what is
// declared first outlives what is built on it. The constructor starts the client on the recording
// channel. A test then makes a request, waits for its message, delivers a status in answer and
// drains the queue until the job's operation is complete.
struct JobOperationsTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    // Declared before the property set, which is created on this engine's root context and must go
    // before it.
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    // Wraps a map that lives in the property set, so it has to follow that set in the declaration
    // order.
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::LockedChannel channel;
    PrinterTest::Logger logger;
    PrinterTest::WarningRecorder warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    PrinterTest::NullScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<ChannelClient> client;
    std::string empty;
    // These two choices turn up in a start message's "parameters" list, in this order. The tests
    // that pass them compare or search for that text, so a change here has to be repeated there.
    Printer::SelectedBuildParameters chosen{{{"Fabrivo.ProfileSlice", "Fine"}, {"Fabrivo.ProfileMaterial", "PLA"}}};

    JobOperationsTest()
    {
        client = std::make_unique<ChannelClient>(folder.string(),
                                                 Printer::ClientServices{parts, operations, scene, logger, queue.Get(),
                                                                         warnings, selected});
        client->StartOn(channel, (folder / "data").string(), preferences, *network);
        // Drops what the start itself may have sent. From here on WaitSent(1) and the message
        // counts refer to the messages of the test's own requests.
        channel.inner.Clear();
    }
    ~JobOperationsTest() override
    {
        // The client was started with a reference to the network service, so it goes first, while
        // the service and the fixture's other members still exist.
        client.reset();
        network.reset();
    }
    // The model belongs to the client, so the reference is good for as long as the client lives.
    PrinterStateModel& State() { return client->GetPrinterControlModel().GetPrinterStateModel(); }
    /// Walks the state model to `target` through accepted changes.
    void Reach(PState target)
    {
        // Each path begins at Disconnected, the state of a new client. For example, Paused takes
        // six changes: Connecting, Idle, Starting, Printing, Pausing, Paused. A target without an
        // entry makes at() throw, so a new target needs its own path here.
        std::map<PState, std::vector<PState>> const paths{
            {PrinterStateModel::Idle, {PrinterStateModel::Connecting, PrinterStateModel::Idle}},
            {PrinterStateModel::Printing,
             {PrinterStateModel::Connecting, PrinterStateModel::Idle, PrinterStateModel::Starting,
              PrinterStateModel::Printing}},
            {PrinterStateModel::Paused,
             {PrinterStateModel::Connecting, PrinterStateModel::Idle, PrinterStateModel::Starting,
              PrinterStateModel::Printing, PrinterStateModel::Pausing, PrinterStateModel::Paused}},
        };
        // The assertion stops this helper at the first refused change, but it does not stop the
        // calling test, which runs on with the printer in the last state reached.
        for (PState step : paths.at(target))
            ASSERT_TRUE(State().SetPrinterState(step)) << step;
    }
    // Gives the platform something visible to export, since a job without that fails before it
    // sends anything. It waits for the import to complete and then clears the channel, so that a
    // later count starts at zero.
    void ImportCube()
    {
        StlImporter(parts, operations, logger, false).ImportStl(PrinterTest::WriteCube(folder / "cube.stl", 20));
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
        channel.inner.Clear();
    }
    // An empty list counts as complete, so a wait on this means something only after a request has
    // added its operation.
    bool AllComplete()
    {
        for (auto const& operation : operations.GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }
    // The newest operation, which right after a request is that request's job. The list must not
    // be empty.
    IOperation& Last() { return *operations.GetItems().back(); }
    // Plays the build processor's report for one job. Progress, times and filament are fixed, so
    // the tests can compare with 0.25, 100, 60 and 1.5. The extra text goes in just before the
    // closing brace, so it must start with a comma. A single drain may not be enough to finish a
    // job, which is why the tests follow a final status with DrainUntil.
    void Status(OperationID id, int status, std::string const& extra = "")
    {
        ASSERT_TRUE(channel.inner.Deliver(PrinterTest::Json(
            "Job.Status", "{\"job_id\":" + std::to_string(id) + ",\"status\":" + std::to_string(status) +
                              ",\"progress\":0.25,\"message\":\"Slicing\",\"estimated\":100,\"remaining\":60,"
                              "\"filament\":1.5" + extra + "}")));
        queue.Drain();
    }
    /// Queues a calibration print (which exports nothing) and waits until its start message is out.
    OperationID StartCalibration(std::string const& path = "/data/cal.gcode")
    {
        // The printer has to be idle before the request: a print asked for while disconnected ends
        // without a message, and the wait below would then have nothing to find.
        Reach(PrinterStateModel::Idle);
        client->PrintCalibrationParts(path);
        // Needs an empty channel beforehand. With an older message still recorded, the wait would
        // be satisfied before the new job has sent its own.
        channel.WaitSent(1);
        return Last().GetID();
    }
};

TEST_F(JobOperationsTest, CalibrationJobSendsTheGivenFileWithNoChoices)
{
    OperationID const id = StartCalibration();
    auto const sent = channel.WaitSent(1);
    ASSERT_EQ(sent.size(), 1u);
    // Compares the whole message, so a new, missing or reordered field fails the test; the keys
    // stand in alphabetical order. The given path travels as qrx_input_file, while gcode_file and
    // output_file stay empty.
    EXPECT_EQ(sent[0], PrinterTest::Json("DuzedIzirovora.Job.Start",
                                         "{\"gcode_file\":\"\",\"job_id\":" + std::to_string(id) +
                                             ",\"job_name\":\"Print calibration parts.\",\"job_type\":2,"
                                             "\"output_file\":\"\",\"parameters\":[],\"print_mode\":6,"
                                             "\"qrx_input_file\":\"/data/cal.gcode\",\"selected_materials\":[],"
                                             "\"selected_printer\":\"\"}"));
    EXPECT_TRUE(client->GetJobs().Contains(id));
    // Sending the job has already moved the printer from Idle to Starting, before any status has
    // come back.
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Starting);
    EXPECT_FALSE(Last().GetProgressComplete());
    EXPECT_EQ(Last().GetOutputFilePath(), "");
}

// With one calibration print open, each of the five requests must be refused on the spot: one
// warning with number 14, no new operation, no new entry in the job table and no message.
TEST_F(JobOperationsTest, EveryJobAndCopyWaitsForTheOpenOne)
{
    StartCalibration();
    Printer::JobSettings settings{chosen, {"PLA"}, {}};
    alignas(std::max_align_t) char previewStandIn[64] = {};
    std::vector<std::pair<char const*, std::function<void()>>> const requests{
        {"GenerateFile", [&] { client->GenerateFile("/tmp/out.gcode", settings); }},
        {"PrintProject", [&] { client->PrintProject(settings); }},
        {"PrintCalibrationParts", [&] { client->PrintCalibrationParts("/data/other.gcode"); }},
        {"GeneratePrintPreviewFile",
         [&] {
             // The view model is only handed on, never used, when nothing is queued.
             client->GeneratePrintPreviewFile("/tmp/p.gcode", settings,
                                              *reinterpret_cast<PrintPreviewViewModel*>(&previewStandIn),
                                              "/tmp/p.bin");
         }},
        {"CopyGCodeFile", [&] { client->CopyGCodeFile("/tmp/a.gcode", "/tmp/b.gcode"); }},
    };
    for (auto const& [name, request] : requests)
    {
        // Cleared for each request, so that the comparison below proves exactly one warning from
        // this request and none left over from the one before.
        warnings.shown.clear();
        request();
        queue.Drain();
        EXPECT_EQ(warnings.shown, std::vector<int>{14}) << name;
        EXPECT_EQ(operations.GetItems().size(), 1u) << name;
        EXPECT_EQ(client->GetJobs().Size(), 1u) << name;
    }
    // The one message is the calibration print's own start; a second one would mean that a refused
    // request had still reached the build processor.
    EXPECT_EQ(channel.Sent().size(), 1u);
}

TEST_F(JobOperationsTest, RunningStatusUpdatesThenFinalStatusCompletesOnce)
{
    OperationID const id = StartCalibration();
    // As these tests use the numbers, status 1 is a running report that leaves the job open, 2
    // ends it successfully and 3 ends it with an error.
    Status(id, 1);
    // The report carries 0.25, so a threshold of 0.2 shows that it has arrived without comparing
    // floats for equality.
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return Last().GetProgressValue() > 0.2f; }));
    EXPECT_EQ(Last().GetProgressMessage(), "Slicing");
    EXPECT_FLOAT_EQ(Last().GetEstimatedExecutionTime(), 100.0f);
    EXPECT_FLOAT_EQ(Last().GetRemainingExecutionTime(), 60.0f);
    EXPECT_FLOAT_EQ(Last().GetRemainingFilament(), 1.5f);
    EXPECT_FALSE(Last().GetProgressComplete());
    EXPECT_TRUE(client->GetJobs().Contains(id));

    // A final status does three things at once: it completes the operation, takes the job out of
    // the table and returns the printer from Starting to Idle.
    Status(id, 2);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return Last().GetProgressComplete(); }));
    EXPECT_EQ(Last().GetErrorMessage(), "");
    EXPECT_FALSE(client->GetJobs().Contains(id));
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Idle);
    EXPECT_TRUE(logger.Has("trace: Job Status : completed success."));

    // The log keeps its lines, so the warning's absence is checked first. Its presence further
    // down can then come only from the second final status.
    EXPECT_FALSE(logger.Has("warning: Error BP_Message_JobStatus::Started. Invalid JOB ID"));
    // The same id once more, but its job has left the table, so the status ends in a warning
    // instead of completing the job again.
    Status(id, 2);
    EXPECT_TRUE(logger.Has("warning: Error BP_Message_JobStatus::Started. Invalid JOB ID"));
}

TEST_F(JobOperationsTest, FailedAndUnknownStatuses)
{
    OperationID const id = StartCalibration();
    // A number outside the known ones must neither complete nor drop the job, so the real final
    // status that follows can still find it.
    Status(id, 7);
    EXPECT_TRUE(client->GetJobs().Contains(id)) << "an unknown status leaves the job open";
    EXPECT_TRUE(logger.Has("warning: Job.Status: 7 is not a job status; the job stays open"));

    // The error text becomes the operation's error message, while its progress message stays the
    // one from the report, "Slicing".
    Status(id, 3, ",\"error_message\":\"Out of filament\"");
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return Last().GetProgressComplete(); }));
    EXPECT_EQ(Last().GetErrorMessage(), "Out of filament");
    EXPECT_EQ(Last().GetProgressMessage(), "Slicing");
    EXPECT_FALSE(client->GetJobs().Contains(id));
}

TEST_F(JobOperationsTest, AFailedPrintJobTellsWhyToTheStateListeners)
{
    std::vector<std::string> failures;
    // Declared after the vector, so it is destroyed first, while the list that its handler writes
    // to still exists.
    std::unique_ptr<Listener> listener;
    State().Event_Failure().AddManagedHandler(listener, [&](PrinterStateModel::EFailure what, std::string const& text) {
        EXPECT_EQ(what, PrinterStateModel::EFailure::Print);
        failures.push_back(text);
    });
    OperationID const id = StartCalibration();
    Status(id, 3, ",\"error_message\":\"The printer stopped: Error:Printer halted. kill() called!\"");
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return Last().GetProgressComplete(); }));
    // Exactly one entry, with the build processor's text unchanged: the failure is neither
    // repeated nor reworded on its way to the listener.
    EXPECT_EQ(failures, std::vector<std::string>{"The printer stopped: Error:Printer halted. kill() called!"});
}

TEST_F(JobOperationsTest, PrintWhileDisconnectedFailsWithoutSending)
{
    // With a cube on the platform there is something to export, so the missing connection is the
    // reason left for the job to fail.
    ImportCube();
    Printer::JobSettings settings{chosen, {}, {}};
    client->PrintProject(settings);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Last().GetProgressMessage(), "You can do print job only when connected");
    EXPECT_TRUE(channel.Sent().empty());
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnected);
}

// Writing a G-code file needs no printer, unlike a print. The job exports the project, sends its
// start message and can be completed while the printer stays disconnected.
TEST_F(JobOperationsTest, GenerateFileWhileDisconnectedExportsSendsAndKeepsTheProject)
{
    ImportCube();
    // The mode is given as a plain number, and the same 2 is expected as print_mode in the
    // message.
    Printer::JobSettings settings{chosen, {"PLA", "PVA"}, static_cast<Printer::OperationPrintJob::EPrintMode>(2)};
    client->GenerateFile("/out/cube.gcode", settings);
    auto const sent = channel.WaitSent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnected) << "starting is refused, not the job";
    // A file export travels as job type 0, whereas the calibration print above is sent as type 2.
    EXPECT_NE(sent[0].find("\"job_type\":0"), std::string::npos);
    EXPECT_NE(sent[0].find("\"output_file\":\"/out/cube.gcode\""), std::string::npos);
    EXPECT_NE(sent[0].find("\"parameters\":[{\"name\":\"Fabrivo.ProfileSlice\",\"selected_value\":\"Fine\"},"
                           "{\"name\":\"Fabrivo.ProfileMaterial\",\"selected_value\":\"PLA\"}]"),
              std::string::npos)
        << sent[0];
    EXPECT_NE(sent[0].find("\"selected_materials\":[\"PLA\",\"PVA\"]"), std::string::npos);
    EXPECT_NE(sent[0].find("\"print_mode\":2"), std::string::npos);
    // The operation reports the folder of the output file, here "/out" for "/out/cube.gcode"; the
    // full path appears in the closing message instead.
    EXPECT_EQ(Last().GetOutputFilePath(), "/out");
    // Cuts the exported project's path out of the message: from just after the marker up to the
    // next quote. This relies on the path containing no quote itself.
    std::string const marker = "\"qrx_input_file\":\"";
    auto const start = sent[0].find(marker) + marker.size();
    std::string const project = sent[0].substr(start, sent[0].find('"', start) - start);
    // file_size throws if the file is missing, so this line fails both for an absent project and
    // for an empty one.
    EXPECT_TRUE(std::filesystem::file_size(project) > 0) << project;

    Status(Last().GetID(), 2);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_TRUE(std::filesystem::exists(project)) << "the exported project stays in the temporary folder";
    EXPECT_EQ(Last().GetProgressMessage(), "Saved to /out/cube.gcode") << "the row names the file written";
}

// Nothing is imported here, so the export itself fails. The job then ends without a message to the
// build processor and carries the same text as its progress and as its error.
TEST_F(JobOperationsTest, NothingVisibleToExportFailsTheJob)
{
    Printer::JobSettings settings{chosen, {}, {}};
    client->GenerateFile("/out/cube.gcode", settings);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Last().GetProgressMessage(), "Could not export the platform.");
    EXPECT_EQ(Last().GetErrorMessage(), "Could not export the platform.");
    EXPECT_TRUE(channel.Sent().empty());
}

// A pause is sent while printing and a resume while paused; in the other states tried, both do
// nothing. A cancel is sent even while disconnected, where the state stays as it is, and during a
// print it takes the printer straight to Idle without waiting for an answer.
TEST_F(JobOperationsTest, PauseResumeAndCancelFollowThePrinterState)
{
    struct Case
    {
        char const* what;
        PState from;
        void (Printer::DuzedIzirovora::*request)();
        char const* sent; ///< the message sent, or null
        PState after;
    };
    Case const cases[] = {
        {"pause while idle", PrinterStateModel::Idle, &Printer::DuzedIzirovora::PauseJob, nullptr,
         PrinterStateModel::Idle},
        {"pause while printing", PrinterStateModel::Printing, &Printer::DuzedIzirovora::PauseJob,
         "DuzedIzirovora.Job.Pause", PrinterStateModel::Pausing},
        {"resume while printing", PrinterStateModel::Printing, &Printer::DuzedIzirovora::ResumeJob, nullptr,
         PrinterStateModel::Printing},
        {"resume while paused", PrinterStateModel::Paused, &Printer::DuzedIzirovora::ResumeJob,
         "DuzedIzirovora.Job.Resume", PrinterStateModel::Resuming},
        {"cancel while printing", PrinterStateModel::Printing, &Printer::DuzedIzirovora::CancelJob,
         "DuzedIzirovora.Job.Cancel", PrinterStateModel::Idle},
        {"cancel while disconnected", PrinterStateModel::Disconnected, &Printer::DuzedIzirovora::CancelJob,
         "DuzedIzirovora.Job.Cancel", PrinterStateModel::Disconnected},
    };
    for (Case const& c : cases)
    {
        // Reach walks its paths from Disconnected, so each case goes back there first. The result
        // is not asserted, because the first case already starts in that state.
        State().SetPrinterState(PrinterStateModel::Disconnected);
        if (c.from != PrinterStateModel::Disconnected)
            Reach(c.from);
        // Removes anything recorded on the way to the starting state, so that the comparison sees
        // just the messages of the request itself.
        channel.inner.Clear();
        ((*client).*c.request)();
        auto const sent = channel.Sent();
        // A case without a message expects an empty list, so an unwanted message fails it just as
        // a missing one would.
        EXPECT_EQ(sent, c.sent ? std::vector<std::string>{PrinterTest::Json(c.sent)} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(State().GetPrinterState(), c.after) << c.what;
    }
}

TEST_F(JobOperationsTest, LostBuildProcessorFailsTheOpenJob)
{
    OperationID const id = StartCalibration();
    client->Lose();
    // Drops the calibration print's start message. The check for an empty channel at the end then
    // proves that nothing was sent after the loss.
    channel.inner.Clear();
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Last().GetErrorMessage(), "Build processor stopped.");
    EXPECT_FALSE(client->GetJobs().Contains(id));
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnected);

    // A job asked for afterwards ends at once instead of waiting for an answer that never comes.
    Printer::JobSettings settings{chosen, {}, {}};
    // The second round shows that the first failed job did not stay open: otherwise the request
    // would be refused with a warning, as it is while another job runs.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        warnings.shown.clear();
        client->GenerateFile("/out/cube.gcode", settings);
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); })) << attempt;
        // No part is imported in this test, yet the error names the stopped build processor and
        // not a failed export, so the loss takes precedence.
        EXPECT_EQ(Last().GetErrorMessage(), "Build processor stopped.") << attempt;
        EXPECT_TRUE(warnings.shown.empty()) << attempt;
    }
    EXPECT_TRUE(channel.Sent().empty());
}

/// A print as the print page and the operations list show it, with the build processor's reports.
struct PrintPageTest : JobOperationsTest
{
    // Built on the state model that the client owns. As a member of the derived fixture it is
    // created after the base has started the client and destroyed before the base destroys it.
    Printer::PrintJobViewModel page{*set, operations, State(), queue.Get()};

    // Like Status, but with a message and a progress of the test's choice. The message goes into
    // the JSON as it is, so it must not contain quotes or backslashes. The remaining time of 6000
    // and the filament of 2063 are what the page is expected to show.
    void Report(OperationID id, int status, std::string const& message, double progress,
                std::string const& extra = "")
    {
        ASSERT_TRUE(channel.inner.Deliver(PrinterTest::Json(
            "Job.Status", "{\"job_id\":" + std::to_string(id) + ",\"status\":" + std::to_string(status) +
                              ",\"progress\":" + std::to_string(progress) + ",\"message\":\"" + message +
                              "\",\"estimated\":9000,\"remaining\":6000,\"filament\":2063" + extra + "}")));
        queue.Drain();
    }
    // Reads one value under m_print_job. The property interface given as T decides the returned
    // type, so it has to match the kind of the property named.
    template <class T> auto Shown(char const* name)
    {
        return PrinterTest::Node<T>(*set, {"m_print_job", name}).GetValue();
    }
};

// Follows three prints in a row over the same page: one that is paused, resumed and finished, one
// that fails and one that succeeds. The later ones check that no result or failure flag is carried
// over.
TEST_F(PrintPageTest, APrintShowsItsProgressAndItsPauseOnThePageAndInItsRowAndSaysHowItEnded)
{
    EXPECT_FALSE(Shown<IPropertyBool>("m_active"));
    OperationID const id = StartCalibration();
    // The page is brought up to date through the UI queue, so each change has to be drained before
    // its properties are read.
    queue.Drain();
    EXPECT_TRUE(Shown<IPropertyBool>("m_active"));
    EXPECT_EQ(Shown<IPropertyString>("m_stage"), "Starting…");
    ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing));
    Report(id, 1, "Printing", 0.25);
    queue.Drain();
    EXPECT_EQ(Shown<IPropertyString>("m_stage"), "Printing");
    EXPECT_DOUBLE_EQ(Shown<IPropertyReal>("m_progress"), 0.25);
    EXPECT_DOUBLE_EQ(Shown<IPropertyReal>("m_time_left"), 6000.0);
    EXPECT_DOUBLE_EQ(Shown<IPropertyReal>("m_filament_left"), 2063.0);

    struct Step
    {
        char const* what;
        std::function<void()> act;
        char const* stage; ///< on the page
        char const* row;   ///< the job's row
    };
    // The steps build on one another and can't be reordered. While the printer is pausing, paused
    // or resuming, its state decides the text, so the late report at 0.26 with the message
    // "Printing" must not replace "Paused".
    Step const steps[] = {
        {"pause", [&] { client->PauseJob(); }, "Pausing…", "Pausing…"},
        {"paused", [&] { ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Paused)); }, "Paused",
         "Paused"},
        {"a report that comes in after the pause", [&] { Report(id, 1, "Printing", 0.26); }, "Paused",
         "Paused"},
        {"resume", [&] { client->ResumeJob(); }, "Resuming…", "Resuming…"},
        {"printing again", [&] { ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing)); },
         "Printing", "Printing"},
        {"the next report", [&] { Report(id, 1, "Printing", 0.5); }, "Printing", "Printing"},
    };
    for (Step const& step : steps)
    {
        step.act();
        queue.Drain();
        EXPECT_EQ(Shown<IPropertyString>("m_stage"), step.stage) << step.what;
        // The job's row is checked next to the page, since both have to tell the same stage at
        // each step.
        EXPECT_EQ(Last().GetProgressMessage(), step.row) << step.what;
        EXPECT_TRUE(Shown<IPropertyBool>("m_active")) << step.what;
    }
    EXPECT_DOUBLE_EQ(Shown<IPropertyReal>("m_progress"), 0.5);
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "");

    // The final message moves from the stage to the result. With no print running, the stage is
    // empty and the time left reads -1 instead of a number of seconds.
    Report(id, 2, "Succesfully printed GCode file.", 1.0);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_FALSE(Shown<IPropertyBool>("m_active"));
    EXPECT_EQ(Shown<IPropertyString>("m_stage"), "");
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "Succesfully printed GCode file.");
    EXPECT_FALSE(Shown<IPropertyBool>("m_failed"));
    EXPECT_DOUBLE_EQ(Shown<IPropertyReal>("m_time_left"), -1.0);

    // The next print starts without the last one's outcome, and a failure says its error.
    ASSERT_EQ(State().GetPrinterState(), PrinterStateModel::Idle);
    // The first print's start message is still recorded. Without this, the wait below would return
    // at once, perhaps before the new job has sent anything.
    channel.inner.Clear();
    client->PrintCalibrationParts("/data/cal.gcode");
    channel.WaitSent(1);
    OperationID const next = Last().GetID();
    queue.Drain();
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "");
    // The report carries both a general message and an error. The page must show the error as the
    // result, not "Job execution failed."
    Report(next, 3, "Job execution failed. ", 0.1,
           ",\"error_message\":\"The printer stopped: Error:Printer halted.\"");
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "The printer stopped: Error:Printer halted.");
    EXPECT_TRUE(Shown<IPropertyBool>("m_failed"));

    // The print after a failed one shows no failure until it ends.
    channel.inner.Clear();
    client->PrintCalibrationParts("/data/cal.gcode");
    channel.WaitSent(1);
    OperationID const third = Last().GetID();
    queue.Drain();
    EXPECT_TRUE(Shown<IPropertyBool>("m_active"));
    EXPECT_FALSE(Shown<IPropertyBool>("m_failed"));
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "");
    Report(third, 2, "Succesfully printed GCode file.", 1.0);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_FALSE(Shown<IPropertyBool>("m_failed"));
}

// A heating wait before the first line is a stage of its own, on the page and in the row, at 0 % of the
// print; a pause asked for meanwhile says that it waits for the heating.
TEST_F(PrintPageTest, AHeatingWaitShowsItsHeaterAndThePrintStartsAtNoneDone)
{
    OperationID const id = StartCalibration();
    queue.Drain();
    Report(id, 1, "Parsing", 0.05);
    // The message ends in a separator with nothing after it. The row is expected to drop that
    // ending and show "Printing GCode".
    Report(id, 1, "Printing GCode .", 0.1);
    EXPECT_EQ(Last().GetProgressMessage(), "Printing GCode") << "no separator without its detail";
    ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing));
    queue.Drain();

    struct Step
    {
        char const* what;
        std::function<void()> act;
        char const* stage; ///< on the page and in the job's row
        double share;      ///< of the print, on the page
    };
    // The share is the part of the print itself, with 0.1 of the job's progress counting as its
    // start: 0.1 gives 0, and 0.55 gives (0.55 - 0.1) / (1 - 0.1) = 0.5. A pause asked for during
    // the wait is appended to the heating text, survives the next temperature report and becomes
    // "Pausing…" once the heating is over.
    Step const steps[] = {
        {"the wait", [&] { Report(id, 1, "Heating nozzle 1: 111 / 190 °C", 0.1); },
         "Heating nozzle 1: 111 / 190 °C", 0.0},
        {"a pause during the wait", [&] { client->PauseJob(); },
         "Heating nozzle 1: 111 / 190 °C, then pausing", 0.0},
        {"warmer", [&] { Report(id, 1, "Heating nozzle 1: 150 / 190 °C", 0.1); },
         "Heating nozzle 1: 150 / 190 °C, then pausing", 0.0},
        {"the wait is over", [&] { Report(id, 1, "Printing", 0.1); }, "Pausing…", 0.0},
        {"paused", [&] { ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Paused)); }, "Paused", 0.0},
        {"resumed", [&] { client->ResumeJob(); }, "Resuming…", 0.0},
        {"printing", [&] { ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing)); }, "Printing",
         0.0},
        {"half printed", [&] { Report(id, 1, "Printing", 0.55); }, "Printing", 0.5},
    };
    for (Step const& step : steps)
    {
        step.act();
        queue.Drain();
        EXPECT_EQ(Shown<IPropertyString>("m_stage"), step.stage) << step.what;
        EXPECT_EQ(Last().GetProgressMessage(), step.stage) << step.what;
        EXPECT_NEAR(Shown<IPropertyReal>("m_share"), step.share, 1e-6) << step.what;
    }
    // The same last report read two ways: 0.55 of the whole job, but 0.5 of the print.
    EXPECT_NEAR(Shown<IPropertyReal>("m_progress"), 0.55, 1e-6) << "the job's own progress stays as reported";
}

// The user's Stop, the printer's own cancel and an emergency stop end the print as asked: the job keeps the
// build processor's error, and the page says a stop or a halt, not a failure, and no failure is told.
TEST_F(PrintPageTest, AStopOrAnEmergencyStopEndsAsAskedAndAnyOtherEndFails)
{
    struct Row
    {
        char const* what;
        std::function<void()> stop;
        char const* error; ///< the build processor's
        char const* ending;
        bool failed;
        char const* row; ///< how the job's row says it ended as asked
    };
    // The first and last rows end with the same error text, so it is the user's request that makes
    // one a stop and the other a failure. The printer's cancel has no request from the client
    // either; there the error text alone sets it apart from the last row.
    Row const rows[] = {
        {"Stop", [&] { client->CancelJob(); }, "Job was manually aborted.", "stopped", false,
         "Stopped as you asked."},
        {"the printer's cancel", [] {}, "The print was stopped at the printer.", "stopped at the printer",
         false, "Stopped at the printer."},
        {"emergency stop", [&] { client->GetPrinterControlModel().EmergencyStop(); },
         "Job was manually aborted.", "halted", false, "Halted by the emergency stop."},
        {"no stop", [] {}, "Job was manually aborted.", "", true, ""},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        // StartCalibration walks the printer up from Disconnected, so each row has to begin there.
        // The check avoids asserting a change to the state the printer is already in.
        if (State().GetPrinterState() != PrinterStateModel::Disconnected)
            ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Disconnected));
        channel.inner.Clear();
        // The list and its listener are new for each row, so the count at the end belongs to this
        // print alone.
        std::vector<std::string> told;
        std::unique_ptr<Listener> listener;
        State().Event_Failure().AddManagedHandler(
            listener, [&](PrinterStateModel::EFailure, std::string const& text) { told.push_back(text); });
        OperationID const id = StartCalibration();
        queue.Drain();
        ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing));
        Report(id, 1, "Printing", 0.3);
        // Comes after the print is running and before its final status, because a stop has to be
        // known by the time the end is judged.
        row.stop();
        Report(id, 3, "Job execution failed. ", 1.0, std::string(",\"error_message\":\"") + row.error + "\"");
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
        EXPECT_EQ(Last().GetErrorMessage(), row.error);
        // The wording for an end as asked stands beside the error message and does not replace it;
        // for a real failure it is empty.
        EXPECT_EQ(Last().GetEndedAsAsked(), row.row);
        EXPECT_EQ(Shown<IPropertyString>("m_result"), row.error);
        EXPECT_EQ(Shown<IPropertyString>("m_ending"), row.ending);
        EXPECT_EQ(Shown<IPropertyBool>("m_failed"), row.failed);
        EXPECT_EQ(told.size(), row.failed ? 1u : 0u) << "a failure told only of a failed print";
    }
}

// A stop asked for while nothing printed counts for no later print: that print's failure is a failure.
TEST_F(PrintPageTest, AStopAskedBeforeAPrintDoesNotEndItAsAsked)
{
    Reach(PrinterStateModel::Idle);
    client->CancelJob();
    std::vector<std::string> told;
    std::unique_ptr<Listener> listener;
    State().Event_Failure().AddManagedHandler(
        listener, [&](PrinterStateModel::EFailure, std::string const& text) { told.push_back(text); });
    // Drops whatever the early cancel may have sent, so that the wait below is for the print's own
    // start message.
    channel.inner.Clear();
    // Asked for directly, because the printer is already idle and StartCalibration would walk it
    // there a second time.
    client->PrintCalibrationParts("/data/cal.gcode");
    channel.WaitSent(1);
    OperationID const id = Last().GetID();
    queue.Drain();
    ASSERT_TRUE(State().SetPrinterState(PrinterStateModel::Printing));
    // The text is the one an asked-for stop ends with, but nobody stopped this print, so it has to
    // count as a failure and be told once.
    Report(id, 3, "Job execution failed. ", 0.3, ",\"error_message\":\"Job was manually aborted.\"");
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Last().GetEndedAsAsked(), "");
    EXPECT_TRUE(Shown<IPropertyBool>("m_failed"));
    EXPECT_EQ(told.size(), 1u);
}

// An export runs through the same job table and status messages as a print, but it must neither
// make the page active nor leave a result there when it ends.
TEST_F(PrintPageTest, AGCodeExportIsNoPrintForThePage)
{
    ImportCube();
    Printer::JobSettings settings{chosen, {}, {}};
    client->GenerateFile("/out/cube.gcode", settings);
    channel.WaitSent(1);
    queue.Drain();
    EXPECT_FALSE(Shown<IPropertyBool>("m_active"));
    Status(Last().GetID(), 2);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Shown<IPropertyString>("m_result"), "");
}

struct CopyGCodeTest : JobOperationsTest
{
    std::filesystem::path source = folder / "made.gcode";
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the first copy. The source path is ready by then, since members are initialized
    // before the constructor's body.
    CopyGCodeTest() { std::ofstream(source) << "G28\nG1 X10\n"; }
    // Copies and waits for the end, whether good or bad. The warnings are cleared first, so
    // afterwards they are those of this copy.
    void Copy(std::string const& from, std::filesystem::path const& to)
    {
        warnings.shown.clear();
        client->CopyGCodeFile(from, to.string());
        ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    }
};

TEST_F(CopyGCodeTest, CopiesAndReplaces)
{
    std::filesystem::create_directories(folder / "out");
    // The first pass creates the target and the second finds it there, so the same expectations
    // cover a new file and a replaced one.
    for (bool existing : {false, true})
    {
        Copy(source.string(), folder / "out" / "cube.gcode");
        EXPECT_EQ(ReadAll(folder / "out" / "cube.gcode"), "G28\nG1 X10\n") << existing;
        EXPECT_EQ(Last().GetErrorMessage(), "");
        EXPECT_EQ(Last().GetOutputFilePath(), (folder / "out").string());
        EXPECT_EQ(Last().GetProgressMessage(), "Saved to " + (folder / "out" / "cube.gcode").string());
        EXPECT_TRUE(warnings.shown.empty());
    }
    // A finished copy leaves no entry in the job table, so it can't block the next job.
    EXPECT_EQ(client->GetJobs().Size(), 0u);
}

TEST_F(CopyGCodeTest, FailedCopyWarnsAndKeepsTheOldFile)
{
    std::filesystem::path const locked = folder / "locked";
    std::filesystem::create_directories(locked);
    std::ofstream(locked / "cube.gcode") << "old";
    std::ofstream(folder / "plain") << "a file, not a folder";
    // Without write permission, nothing can be created, renamed or removed in the folder, yet the
    // old file itself stays writable for its owner. The first case therefore demands a copy that
    // does not simply write over the old file in place.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    // The checksum is taken before the failed copies and again after them, so any change to the
    // old file's bytes shows, whichever case caused it.
    std::string const sha1 = "sha1sum '" + (locked / "cube.gcode").string() + "'";
    std::string const before = TrevTest::CommandOutput(sha1);
    struct Case
    {
        char const* what;
        std::string from;
        std::filesystem::path to;
        bool needsPermissions; ///< root writes into read-only folders: run as an unprivileged user
    };
    Case const cases[] = {
        {"read-only folder", source.string(), locked / "cube.gcode", true},
        {"new file in a read-only folder", source.string(), locked / "new.gcode", true},
        {"missing source over an old file", (folder / "none.gcode").string(), locked / "cube.gcode", false},
        {"folder that is a file", source.string(), folder / "plain" / "cube.gcode", false},
    };
    // Returns one bool instead of using expectations, because the child process below can report
    // its outcome only through an exit code. It wants warning 3 exactly once, a completed
    // operation with an error, and the old content untouched.
    auto const failsAsExpected = [&](Case const& c) {
        Copy(c.from, c.to);
        return warnings.shown == std::vector<int>{3} && !Last().GetErrorMessage().empty() &&
               Last().GetProgressComplete() && ReadAll(locked / "cube.gcode") == "old";
    };
    for (Case const& c : cases)
    {
        // Folder permissions don't hold root back, so under root these cases run in a child
        // process that gives up its rights first. It exits with 0 if the copy failed as expected,
        // 1 if not and 3 if the rights could not be given up. The group is changed before the
        // user, since after the change of user the process may no longer change its group.
        if (c.needsPermissions && geteuid() == 0)
        {
            // In this style the child starts the test program afresh and runs the test up to this
            // point, instead of going on from a plain fork in a process that may have other
            // threads.
            GTEST_FLAG_SET(death_test_style, "threadsafe");
            EXPECT_EXIT(
                {
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        std::_Exit(3);
                    std::_Exit(failsAsExpected(c) ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "")
                << c.what;
            continue;
        }
        EXPECT_TRUE(failsAsExpected(c)) << c.what << ": " << Last().GetErrorMessage();
    }
    EXPECT_EQ(TrevTest::CommandOutput(sha1), before);
    EXPECT_FALSE(std::filesystem::exists(locked / "new.gcode"));
    // Gives the owner full rights again; without them the files in this folder could not be
    // removed when the scratch folder is cleared away.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// The jobs are built but never run, so the folder must be known from construction alone. A bare
// file name and an empty path both give an empty folder, and a file directly under the root gives
// "/".
TEST(OperationPrintJobTest, OutputFolderIsTheParentOfTheOutputPath)
{
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterStateModel state(queue.Get(), channel, logger);
    PartDatabase parts;
    Printer::SelectedBuildParameters none;
    std::vector<std::string> materials;
    std::string const name = "Generating GCode file.", input, printer = "M1";
    for (auto const& [output, expected] : std::vector<std::pair<std::string, std::string>>{
             {"/a/b/c.gcode", "/a/b"}, {"c.gcode", ""}, {"", ""}, {"/c.gcode", "/"}})
    {
        Printer::OperationPrintJob job({channel, parts, name, input, output, none, materials, {}, printer,
                                        TrevSDK::IPC::BP_Message_JobStart::EGenerateFile, state});
        EXPECT_EQ(job.GetOutputFilePath(), expected) << output;
    }
}

// While Add is still waiting for the database to hand out an id, a status for that id may already
// arrive on another thread. The lookup must then wait until the entry is stored instead of
// reporting an unknown job.
TEST(JobTableTest, AStatusLookedUpWhileAJobIsQueuedWaitsForItsEntry)
{
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterStateModel state(queue.Get(), channel, logger);
    PartDatabase parts;
    Printer::SelectedBuildParameters none;
    std::vector<std::string> materials;
    std::string const name = "Print calibration parts.", input = "/cal.gcode", output, printer;
    auto job = std::make_shared<Printer::OperationPrintJob>(Printer::OperationPrintJob::Parameters{
        channel, parts, name, input, output, none, materials, {}, printer,
        TrevSDK::IPC::BP_Message_JobStart::EPrintFile, state});
    Printer::JobTable table;
    bool found = false;
    std::thread status;
    OperationID const id = table.Add(job, [&] {
        // The build processor answers before the database has even returned the id.
        status = std::thread([&] { found = table.Use(1, [](Printer::OperationPrintJob&) { return false; }); });
        // Gives the other thread time to reach its lookup while Add is still busy. Joining it here
        // instead would hang, because that lookup waits for Add to finish.
        std::this_thread::sleep_for(50ms);
        return OperationID{1};
    });
    // The other thread writes the flag, so it has to be joined before the flag is read.
    status.join();
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(found);
    EXPECT_TRUE(table.Contains(1));
    // A callback that returns true takes the entry out of the table, as a final status does; false
    // leaves it in.
    EXPECT_TRUE(table.Use(1, [](Printer::OperationPrintJob&) { return true; }));
    EXPECT_FALSE(table.Contains(1));

    // The table does not keep a job alive: one the database dropped is not found.
    table.Add(job, [] { return OperationID{2}; });
    // Gives up the test's own pointer, the last one that kept the job alive. The lookup of id 2
    // must then fail without calling its callback on a dead job, and afterwards the table counts
    // no entry.
    job.reset();
    EXPECT_FALSE(table.Use(2, [](Printer::OperationPrintJob&) { return true; }));
    EXPECT_EQ(table.Size(), 0u);
}

} // namespace
