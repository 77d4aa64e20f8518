/*
 * Drives the build processor client without a child process, on a channel that records what is
 * sent and lets a test play the answers. The fixture starts the client on that channel; Deliver
 * then hands a JSON message to the handler the client registered and drains the UI queue, so the
 * effects are in place when it returns. Tests compare the sent messages, the models, the scene's
 * call list and the log lines. The client holds references to nearly everything else in the
 * fixture, so it is built last and destroyed first.
 */
#include "HoldingScene.h"
#include "PrinterTestSupport.h"
#include "WarningRecorder.h"

#include "app/core/CameraInfo.h"
#include "app/core/ICameraInteraction.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/operations/Autoplacement.h"
#include "app/printer/BuildParameterModel.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterStateModel.h"

#include <QQmlEngine>

#include <fstream>
#include <map>
#include <thread>

namespace
{

using namespace std::chrono_literals;

using NoWarnings = PrinterTest::WarningRecorder;

/// Keeps the items added to it and records additions and removals.
class ItemScene final : public PrinterTest::StandInScene
{
public:
    // Logs the call, keeps the item under a fresh id and returns that id. Ids only count up, so a
    // replaced platform gets a new one: the first two calls return 7 and 8.
    unsigned long AddItem(std::unique_ptr<ISceneItem> item, bool fit) override
    {
        calls.push_back("add " + std::to_string(_next) + (fit ? " fit" : ""));
        items[_next] = std::move(item);
        return _next++;
    }
    void RemoveItem(unsigned long id) override
    {
        calls.push_back("remove " + std::to_string(id));
        // Destroys the item. An unknown id changes nothing here but still shows up in the call
        // list, where the test would notice it.
        items.erase(id);
    }

    std::map<unsigned long, std::unique_ptr<ISceneItem>> items;
    std::vector<std::string> calls;

private:
    // Starts at 7, so an expected "remove 7" matches only if the client passes back the id that
    // AddItem returned.
    unsigned long _next = 7;
};

/// The client on a recording channel instead of a child's.
class ChannelClient final : public Printer::DuzedIzirovora
{
public:
    using DuzedIzirovora::DuzedIzirovora;
    // Does the steps of a launch that need no process. The folders come first because the
    // configuration names a file in them, and the handlers are registered before the first request
    // goes out, so that an answer finds its handler.
    void StartOn(TrevSDK::IPC::ICommunicationChannel& channel, std::string const& userData,
                 PrinterPreferences& preferences, INetworkService& network)
    {
        _PrepareFolders(userData);
        _RegisterMessageHandlers(channel);
        _StartOnChannel(channel, preferences, network);
    }
    // Calls the hook for an ended child directly, since there is no process here that could die.
    void Lose() { _OnProcessKilled(); }
};

// Members are declared so that each one comes after those it refers to; the client is only created
// in the constructor body, once all of them exist.
struct DuzedIzirovoraTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    NoWarnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    ItemScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<ChannelClient> client;
    std::string userData = (folder / "data").string();
    // Where the client is expected to look for its profile database: "Profiles/fdm.bpprof" below
    // the user data folder.
    std::string profile = userData + "/Profiles/fdm.bpprof";

    DuzedIzirovoraTest()
    {
        client = std::make_unique<ChannelClient>(folder.string(),
                                                 Printer::ClientServices{parts, operations, scene, logger, queue.Get(),
                                                                         warnings, selected});
        client->StartOn(channel, userData, preferences, *network);
    }
    ~DuzedIzirovoraTest() override
    {
        // The client goes before the network service it was started with, and while the queue,
        // scene and logger still exist.
        client.reset();
        network.reset();
    }
    // Fails if the message has no registered handler. The assertion leaves only this helper, so
    // the calling test goes on after such a failure.
    void Deliver(std::string const& name, std::string const& parameters = "")
    {
        ASSERT_TRUE(channel.Deliver(PrinterTest::Json(name, parameters))) << name;
        // Runs what the handler posted for the UI thread; without it the models would still show
        // the state before the message.
        queue.Drain();
    }
};

TEST_F(DuzedIzirovoraTest, StartRegistersHandlersCreatesFoldersAndConfiguresLast)
{
    for (char const* name : {"System.Configure.Response", "DuzedIzirovora.PrinterInfo.Response",
                             "DuzedIzirovora.GetParameters.Response",
                             "DuzedIzirovora.Monitoring.Temperature.Response", "DuzedIzirovora.PrinterList.Response"})
        EXPECT_TRUE(channel.HasHandler(name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(userData + "/Profiles"));
    EXPECT_TRUE(std::filesystem::is_directory(userData + "/OEMData"));
    // The program folder holds no default database in this test, so there is nothing that could be
    // put in place.
    EXPECT_FALSE(std::filesystem::exists(profile)) << "the client never makes the profile database";
    ASSERT_FALSE(channel.sent.empty());
    // Only the last message is compared, so others may be sent before it, but none after the
    // configuration request.
    EXPECT_EQ(channel.sent.back(),
              PrinterTest::Json("System.Configure.Request",
                                "{\"log_file_path\":\"\",\"oem_data_path\":\"" + userData + "/OEMData/printers.xml\"}"));
    EXPECT_EQ(client->GetProfilePath(), profile);
}

// A profile database that cannot be read is set aside and the default one put in its place: the user is
// told, and the new database counts as just provided, as a first start's copy does.
TEST_F(DuzedIzirovoraTest, AnUnreadableProfileDatabaseIsSetAsideAndTheUserIsTold)
{
    // The fixture's client started without any database and gave no warning: a missing file is not
    // treated as a damaged one.
    EXPECT_TRUE(warnings.shown.empty());
    std::string const other = (folder / "other").string();
    std::filesystem::create_directories(other + "/Profiles");
    // Both files have to be there before the start: the damaged database in the user data and the
    // default one in the program folder, from which the replacement is taken.
    std::ofstream(other + "/Profiles/fdm.bpprof") << "damaged";
    std::ofstream(folder / "fdm.bpprof") << "<FabrivoBuildParameterFile/>";
    PrinterTest::RecordingChannel otherChannel;
    ChannelClient second(folder.string(), Printer::ClientServices{parts, operations, scene, logger,
                                                                  queue.Get(), warnings, selected});
    second.StartOn(otherChannel, other, preferences, *network);
    // Compares the whole list, so the warning has to be shown exactly once and be the only one.
    EXPECT_EQ(warnings.shown, std::vector<int>{static_cast<int>(EWarningCode::ProfilesSetAside)});
    // The damaged file is kept beside the new one, with ".damaged" put before its extension.
    EXPECT_TRUE(std::filesystem::exists(other + "/Profiles/fdm.damaged.bpprof"));
    EXPECT_TRUE(second.GetDefaultProfiles().justProvided);
}

TEST_F(DuzedIzirovoraTest, ConfigurationAnswerAsksForInfoThenOwnParameters)
{
    // Drops the messages of the start, so that the comparison below covers exactly what the answer
    // sets off, in order.
    channel.Clear();
    Deliver("System.Configure.Response");
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{PrinterTest::Json("DuzedIzirovora.PrinterInfo.Request"),
                                        PrinterTest::Json("DuzedIzirovora.GetParameters.Request",
                                                          "{\"duzedizirovora_profile\":\"" + profile + "\"}")}));
    EXPECT_TRUE(logger.Has("trace: BP_MessageHandler_System_Configure_Response received:"));

    channel.Clear();
    // Asks for the parameters of another file just once: the path goes into the request, while the
    // client's own profile path stays as it was.
    client->RequestBuildParameters("/other/place.bpprof");
    EXPECT_EQ(channel.sent, (std::vector<std::string>{PrinterTest::Json(
                                "DuzedIzirovora.GetParameters.Request",
                                "{\"duzedizirovora_profile\":\"/other/place.bpprof\"}")}));
    EXPECT_EQ(client->GetProfilePath(), profile);
}

TEST_F(DuzedIzirovoraTest, PrinterInfoIsStoredAndLogged)
{
    Deliver("DuzedIzirovora.PrinterInfo.Response",
            R"({"name":"Fabrivo \u00e9","version_major":3,"version_minor":12})");
    Printer::PrinterInfo const info = client->GetPrinterInfo();
    EXPECT_EQ(info.name, "Fabrivo \xc3\xa9");
    EXPECT_EQ(info.versionMajor, 3);
    EXPECT_EQ(info.versionMinor, 12);
    EXPECT_TRUE(logger.Has("trace: BP_MessageHandler_GetPrinterInfoResponse received: name = Fabrivo \xc3\xa9; "
                           "version major = 3; version minor = 12"));
}

TEST_F(DuzedIzirovoraTest, ParameterListsReplaceTheStoredOneAndTellTheModel)
{
    int changes = 0;
    client->GetBuildParameterModel().Event_BuildParametersChanged().AddHandler([&] { ++changes; });
    struct Case
    {
        std::string parameters;
        Printer::BuildParameters expected;
    };
    // The second case is empty on purpose: after a list of two parameters it shows that the old
    // entries are replaced and not merged.
    std::vector<Case> const cases{
        {R"([{"name":"quality","options":["Fine","Draft \u00fc"]},{"name":"material","options":[]}])",
         {{"quality", {"Fine", "Draft \xc3\xbc"}}, {"material", {}}}},
        {"[]", {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        Deliver("DuzedIzirovora.GetParameters.Response", "{\"parameters\":" + cases[i].parameters + "}");
        Printer::BuildParameters const got = client->GetBuildParameters();
        // Stops the test on a length mismatch, because the loop below indexes both lists.
        ASSERT_EQ(got.size(), cases[i].expected.size()) << i;
        for (std::size_t k = 0; k < got.size(); ++k)
        {
            EXPECT_EQ(got[k].name, cases[i].expected[k].name);
            EXPECT_EQ(got[k].options, cases[i].expected[k].options);
        }
        // One notification per message: 1 after the first list, 2 after the empty one.
        EXPECT_EQ(changes, static_cast<int>(i) + 1) << "the model hears every list, the empty one too";
    }
}

TEST_F(DuzedIzirovoraTest, TemperaturesReachTheControlModelInOrder)
{
    std::vector<float> got;
    client->GetPrinterControlModel().SetCurrentTemperaturesListener(
        [&](Printer::PrinterControlModel::TemperatureData const& t) {
            got = {t.bed, t.nozzle1, t.nozzle2, t.bedTarget, t.nozzle1Target, t.nozzle2Target};
        });
    // All six values differ, so two swapped fields would show, and each has an exact float form,
    // which allows comparing without a tolerance.
    Deliver("DuzedIzirovora.Monitoring.Temperature.Response",
            R"({"temperature_bed":60.25,"temperature_nozzle_1":200.5,"temperature_nozzle_2":21.0,)"
            R"("temperature_bed_target":65.0,"temperature_nozzle_1_target":210.0,"temperature_nozzle_2_target":0.0})");
    EXPECT_EQ(got, (std::vector<float>{60.25F, 200.5F, 21.0F, 65.0F, 210.0F, 0.0F}));
}

TEST_F(DuzedIzirovoraTest, PlatformSpansTheBuildBoxAndReplacesThePreviousItem)
{
    struct Case
    {
        PlatformInfo info; // x min, x max, y min, y max, z min, z max
        std::vector<std::string> calls;
        unsigned long id;
    };
    // The expected calls add up, because the scene's list is not cleared between cases: the second
    // case repeats "add 7 fit" and then wants the old item removed before the new one is added.
    std::vector<Case> const cases{
        {{{-100, 100, -50, 150, 0, 180}}, {"add 7 fit"}, 7},
        {{{0, 200, 0, 210, 0, 190}}, {"add 7 fit", "remove 7", "add 8 fit"}, 8},
    };
    for (auto const& c : cases)
    {
        client->SetPlatform(c.info);
        EXPECT_EQ(scene.calls, c.calls);
        // At no check may more than one platform be in the scene, and it has to be stored under
        // the id of the latest add.
        ASSERT_EQ(scene.items.size(), 1U);
        ASSERT_TRUE(scene.items.count(c.id));
        BoundingBox const box = scene.items[c.id]->GetBoundingBox();
        EXPECT_DOUBLE_EQ(box.minX, c.info.values[0]);
        EXPECT_DOUBLE_EQ(box.maxX, c.info.values[1]);
        EXPECT_DOUBLE_EQ(box.minY, c.info.values[2]);
        EXPECT_DOUBLE_EQ(box.maxY, c.info.values[3]);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(selected.values[k], c.info.values[k]) << "the placement reads the selected platform";
    }
    // The scene outlives the client here, so an item left behind would still be in the map.
    client.reset();
    EXPECT_TRUE(scene.items.empty()) << "the client takes its platform out of the scene";
}

TEST_F(DuzedIzirovoraTest, LostBuildProcessorSendsNothingAndDisconnects)
{
    Printer::PrinterStateModel& state = client->GetPrinterControlModel().GetPrinterStateModel();
    // Walks the state model to Printing one step at a time; each call has to report that the
    // change was accepted, otherwise the loss would be tested from the wrong state.
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Connecting));
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Idle));
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Starting));
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Printing));
    client->Lose();
    EXPECT_EQ(state.GetPrinterState(), Printer::PrinterStateModel::Disconnected);
    // Only the start of the line is compared, so the message may go on with details.
    bool error = false;
    for (auto const& line : logger.Lines())
        error = error || line.rfind("error: The build processor stopped", 0) == 0;
    EXPECT_TRUE(error);

    // From here on anything sent is a failure: a request, an emergency stop and two stops all have
    // to end without a message.
    channel.Clear();
    client->RequestParameters();
    client->GetPrinterControlModel().EmergencyStop();
    client->Stop();
    client->Stop();
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_TRUE(logger.Has("warning: Build processor stopped; not sent: DuzedIzirovora.GetParameters.Request"));
}

} // namespace

namespace
{

TEST_F(DuzedIzirovoraTest, ReportsPostedBeforeTheClientWentAreDropped)
{
    // The reports come from another thread, as the build processor's do, so they are posted to the
    // queue. Joining makes sure that both are waiting there before the client is destroyed.
    std::thread([&] {
        client->UpdateTemperatures(1, 2, 3, 4, 5, 6);
        client->SetParameters({{"quality", {"Fine"}}});
    }).join();
    client.reset();
    queue.Drain(); // would reach the destroyed client's models
    // There is no value to compare: the test passes if draining the queue returns without touching
    // the destroyed client.
    SUCCEED();
}

} // namespace
