// The print-preview job on a recording channel: its start message, and what its end queues.
#include "JobTestSupport.h"

#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "app/scene/Scene3D.h"

#include <QQmlEngine>

namespace
{

using namespace std::chrono_literals;

// Opens the client's own start steps to the test, so that it runs on a channel handed in instead
// of one it sets up itself. The handlers are registered before the start, so an answer to anything
// sent while starting already finds its handler.
class ChannelClient final : public Printer::DuzedIzirovora
{
public:
    using DuzedIzirovora::DuzedIzirovora;
    void StartOn(TrevSDK::IPC::ICommunicationChannel& channel, std::string const& userData,
                 PrinterPreferences& preferences, INetworkService& network)
    {
        _PrepareFolders(userData);
        _RegisterMessageHandlers(channel);
        _StartOnChannel(channel, preferences, network);
    }
};

// Takes what the preview context registers and does nothing with it; the tests start jobs by
// calling the client.
class NoCommands final : public ICommandManager
{
public:
    void InvokeCommand(std::string const&) override {}
    void RegisterCommand(std::string const&, CommandHandler) override {}
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
};

// Ignores requests to create a preview file, so the jobs in the database are those that Start
// made.
class NoSettings final : public IPrintPreviewBuildParameters
{
public:
    void CreatePrintPreviewFile(PrintPreviewViewModel&) override {}
    void SetIsPrintPreview(bool) override {}
};

/// What the build processor would have written; its content does not matter here (reading it is the
/// parse operation's business, checked with the scene library).
void WritePreview(std::string const& path)
{
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns.
    std::ofstream(path) << "written by the build processor";
}

// The client is declared after the channel, queue, databases and scene it is given, so these exist
// before it and outlive it. The channel is the locked one because a job's start message may come
// from the operation worker.
struct PrintPreviewJobTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::LockedChannel channel;
    PrinterTest::Logger logger;
    PrinterTest::WarningRecorder warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    std::unique_ptr<IScene3D> scene = CreateScene3D(logger);
    NoCommands commands;
    NoSettings settings;
    PrintPreviewContext preview{parts, *set, logger, settings, *scene, commands, queue.Get()};
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<ChannelClient> client;
    Printer::SelectedBuildParameters chosen{{{"Fabrivo.ProfileSlice", "Fine"}}};

    // Brings every test to the same point: a started client, one imported cube and an empty
    // message list. The Clear at the end matters, since Start takes the first message in the list
    // for the job's start message.
    PrintPreviewJobTest()
    {
        client = std::make_unique<ChannelClient>(
            folder.string(),
            Printer::ClientServices{parts, operations, *scene, logger, queue.Get(), warnings, selected});
        client->StartOn(channel, (folder / "data").string(), preferences, *network);
        StlImporter(parts, operations, logger, false)
            .ImportStl(PrinterTest::WriteCube(folder / "cube.stl", 20));
        EXPECT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
        channel.inner.Clear();
    }
    // The client goes before the network service it was started with.
    ~PrintPreviewJobTest() override
    {
        client.reset();
        network.reset();
    }
    // Also true when there are no operations at all.
    bool AllComplete()
    {
        for (auto const& operation : operations.GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    }
    /// Starts a preview job and returns its start message.
    std::string Start(std::string const& output, std::string const& gcode)
    {
        // WaitSent blocks without draining the UI queue, so the start message has to go out
        // without the queue's help. If nothing comes within ten seconds, the size check fails and
        // an empty text is returned, so the caller does not read past the end.
        client->GeneratePrintPreviewFile(output, Printer::JobSettings{chosen, {}, {}}, preview.GetViewModel(),
                                         gcode);
        auto const sent = channel.WaitSent(1);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? "" : sent[0];
    }
    // Plays the build processor's status message for one job and drains at once, so whatever the
    // handler queued has run on return. The tests use 2 for a finished job and 3 for a failed one;
    // progress and text stay the same, so the status alone makes the difference.
    void Status(OperationID id, int status)
    {
        ASSERT_TRUE(channel.inner.Deliver(PrinterTest::Json(
            "Job.Status", "{\"job_id\":" + std::to_string(id) + ",\"status\":" + std::to_string(status) +
                              ",\"progress\":1,\"message\":\"Done\"}")));
        queue.Drain();
    }
    // Counts rather than searches, so that a parse queued twice is noticed; each comparison adds 0
    // or 1.
    std::size_t Parses()
    {
        std::size_t n = 0;
        for (auto const& operation : operations.GetItems())
            n += operation->GetName() == "Parsing print preview";
        return n;
    }
};

TEST_F(PrintPreviewJobTest, TheStartMessageNamesBothFilesInUtf8)
{
    std::string const output = (folder / "aperçu.TrevQRX").string();
    std::string const gcode = (folder / "aperçu.gcode").string();
    std::string const sent = Start(output, gcode);
    EXPECT_NE(sent.find("\"job_type\":3"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"output_file\":\"" + output + "\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"gcode_file\":\"" + gcode + "\""), std::string::npos) << sent;
    EXPECT_EQ(operations.GetItems().back()->GetName(), "Generating print preview file.");
}

TEST_F(PrintPreviewJobTest, AFailedJobQueuesNoParse)
{
    std::string const output = (folder / "failed.TrevQRX").string();
    // The output exists here on purpose, so the missing parse can come from the failed status and
    // not from a missing file.
    WritePreview(output);
    Start(output, (folder / "failed.gcode").string());
    Status(operations.GetItems().back()->GetID(), 3);
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return AllComplete(); }));
    EXPECT_EQ(Parses(), 0u);
    EXPECT_FALSE(preview.GetViewModel().IsActive());
    EXPECT_TRUE(preview.GetModel().layers.empty());
}

TEST_F(PrintPreviewJobTest, ADoneJobQueuesTheParseOfItsOutput)
{
    std::string const output = (folder / "done.TrevQRX").string();
    WritePreview(output);
    Start(output, (folder / "done.gcode").string());
    // Taken before the first status: that one queues the parse, which then becomes the last
    // operation in place of the job.
    OperationID const job = operations.GetItems().back()->GetID();
    Status(job, 2);
    Status(job, 2); // a repeated final status changes nothing
    // Both conditions are needed: the operations can all be complete for a moment before the parse
    // is queued, and a queued parse may still be running.
    ASSERT_TRUE(PrinterTest::DrainUntil(queue, [&] { return Parses() == 1 && AllComplete(); }));
    EXPECT_EQ(Parses(), 1u);
    IOperation const& parse = *operations.GetItems().back();
    EXPECT_EQ(parse.GetName(), "Parsing print preview");
    // Not a QRX project: the preview stays off with the parse's error.
    EXPECT_EQ(parse.GetErrorMessage(), "Failed Parsing Print Preview");
    EXPECT_FALSE(preview.GetViewModel().IsActive());
    // The output is removed although it could not be parsed, so a failed parse leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace
