/*
 * Checks what the user interface sees of the build processor client, by reading the published
 * property set instead of the view models. A test plays an answer through LockedChannel, whose
 * handler runs on a thread of its own; Deliver then drains the UI queue, which carries the result
 * into the models and on to the properties. Connection attempts are followed in the operations
 * list and in the status text made from it. The view model refers to the client and the client to
 * the channel and services, so they are built in that order and taken down in reverse.
 */
#include "HoldingScene.h"
#include "WarningRecorder.h"
#include "PrinterTestSupport.h"
#include "PropertyPath.h"

#include "app/core/CameraInfo.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/Preferences.h"
#include "app/framework/OperationsStatus.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/operations/Autoplacement.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/DuzedIzirovoraViewModel.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterStateModel.h"
#include "app/printer/QuillmarkStub.h"

#include <QQmlEngine>

#include <fstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using PrinterTest::FindProperty;
using PrinterTest::Json;
using PrinterTest::Node;

using Warnings = PrinterTest::WarningRecorder;

/// A scene that takes the platform item and shows nothing.
using NullScene = PrinterTest::HoldingScene;

/// Records what is sent, from any thread (the profile editor's requests come from its receive thread).
class LockedChannel final : public TrevSDK::IPC::ICommunicationChannel
{
public:
    // Nothing to start: there is no transport behind this channel, and messages come in through
    // Deliver.
    void Start() override {}
    // Takes the message over: the caller's pointer is empty afterwards. The text is made before
    // the lock is taken, so the lock is held only for the append.
    void _SendMessage(std::unique_ptr<TrevSDK::IPC::IMessage>& message) override
    {
        std::string text = TrevSDK::IPC::MessageSerializer().ToJson(*message);
        std::lock_guard const lock(_lock);
        _sent.push_back(std::move(text));
        message.reset();
    }
    void _AddMessageHandler(std::string name, std::unique_ptr<TrevSDK::IPC::IMessageHandler>& handler) override
    {
        // A later handler of the same name replaces the earlier one.
        _handlers[name] = std::move(handler);
    }
    TrevSDK::IPC::IMessageFactory& _GetMessageFactory() override { return _factory; }
    // Plays one incoming message. Returns false if the text does not give a message or if nobody
    // registered for its name, so a misspelt name fails the test.
    bool Deliver(std::string const& json)
    {
        std::unique_ptr<TrevSDK::IPC::IMessage> message = TrevSDK::IPC::MessageSerializer().FromJson(json, _factory);
        // A null message is mapped to the end iterator, which spares a second check before the
        // name is read.
        auto const found = message ? _handlers.find(message->GetName()) : _handlers.end();
        if (found == _handlers.end())
            return false;
        // Runs the handler off the test's thread, as a real receive thread would. After the join
        // the handler is finished, but whatever it posted to the UI queue still waits for a drain.
        std::thread([&] {
            found->second->AttachMessage(message);
            found->second->Execute();
        }).join();
        return true;
    }
    /// The sent texts that start like `json` without its closing braces.
    std::vector<std::string> Sent(std::string const& name)
    {
        // Returns copies made under the lock, so a test can look at them while another thread goes
        // on sending.
        std::lock_guard const lock(_lock);
        std::vector<std::string> found;
        // Looks for the quoted name member anywhere in the text. The closing quote is part of the
        // search, so "GetParameters.Request" does not also match a longer name that begins the
        // same way.
        for (auto const& text : _sent)
            if (text.find("\"name\":\"" + name + "\"") != std::string::npos)
                found.push_back(text);
        return found;
    }

private:
    // Guards the sent texts only; the handlers are registered during the start, before the first
    // message is delivered.
    std::mutex _lock;
    std::vector<std::string> _sent;
    TrevSDK::IPC::MessageFactory _factory;
    std::map<std::string, std::unique_ptr<TrevSDK::IPC::IMessageHandler>> _handlers;
};

class ChannelClient final : public Printer::DuzedIzirovora
{
public:
    using DuzedIzirovora::DuzedIzirovora;
    // Folders, handlers, then the start: the handlers have to be known before the first request
    // can be answered.
    void StartOn(TrevSDK::IPC::ICommunicationChannel& channel, std::string const& userData,
                 PrinterPreferences& preferences, INetworkService& network)
    {
        _PrepareFolders(userData);
        _RegisterMessageHandlers(channel);
        _StartOnChannel(channel, preferences, network);
    }
};

// Builds one entry of a printer list with a build box from 0 to 200 on each axis. The name is
// inserted as it is, so it must not contain quotes or backslashes.
std::string PrinterRecord(std::string const& name, int nozzles)
{
    return "{\"name\":\"" + name + "\",\"noz\":" + std::to_string(nozzles) +
           ",\"swn\":false,\"ihp\":false,\"fw\":1,\"br\":115200,\"dc\":true,\"cn\":false,\"cp\":false,"
           "\"lbx\":0,\"lby\":0,\"lbz\":0,\"hbx\":200,\"hby\":200,\"hbz\":200}";
}

// Unlike a bare client, this needs the full preferences, which are kept in a file in the scratch
// folder so that a run does not depend on the user's own settings.
struct DuzedIzirovoraViewModelTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    std::string userData = (folder / "data").string();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::Logger logger;
    std::unique_ptr<IPreferenceRoot> preferences =
        CreatePreferences((folder / "preferences.xml").string(), *set->AddMap("m_preferences"), logger);
    PrinterTest::UIQueue queue;
    LockedChannel channel;
    Warnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    NullScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    std::unique_ptr<ChannelClient> client;
    std::unique_ptr<Printer::DuzedIzirovoraViewModel> viewModel;

    DuzedIzirovoraViewModelTest()
    {
        client = std::make_unique<ChannelClient>(
            folder.string(), Printer::ClientServices{parts, operations, scene, logger, queue.Get(), warnings, selected});
        client->StartOn(channel, userData, preferences->GetPrinterPreferences(), *network);
        // Created after the client has started, because it is given the client by reference.
        viewModel = std::make_unique<Printer::DuzedIzirovoraViewModel>(
            *client, *set, logger, *preferences, warnings, queue.Get(), operations, userData + "/Profiles");
    }
    ~DuzedIzirovoraViewModelTest() override
    {
        // Reverse of the construction: the view model still refers to the client, and the client
        // to the network service.
        viewModel.reset();
        client.reset();
        network.reset();
    }
    void Deliver(std::string const& name, std::string const& parameters)
    {
        ASSERT_TRUE(channel.Deliver(Json(name, parameters))) << name;
        queue.Drain();
    }
    // Number of entries in the published list at the given path, counted from the root set.
    int Count(std::vector<std::string> const& path) { return Node<IPropertyList>(*set, path).Count(); }
};

TEST_F(DuzedIzirovoraViewModelTest, EveryViewModelPublishesInTheRootSet)
{
    for (char const* name :
         {"m_printer_control", "m_buildparameter_viewmodel", "m_platform_calibration_view_model",
          "m_head_calibration_view_model", "m_printer_state", "m_communication_log",
          "m_printer_selection_view_model", "m_temperature_history", "m_print_job"})
        EXPECT_NE(FindProperty(*set, {name}), nullptr) << name;
    // 1 stands for disconnected, the state before any connect.
    EXPECT_EQ(Node<IPropertyInteger>(*set, {"m_printer_state"}).GetValue(), 1);
}

TEST_F(DuzedIzirovoraViewModelTest, HeatingReportsFillTheTemperatureHistoryUntilADisconnect)
{
    // Goes through Connecting first, so that the idle report below is taken as the end of a
    // connect.
    ASSERT_TRUE(client->GetPrinterControlModel().GetPrinterStateModel().SetPrinterState(
        Printer::PrinterStateModel::Connecting));
    Deliver("Printer.State.Response", "{\"state\":2}"); // idle: connected
    // The numbers in the messages are not those of the property: state 2 in the report is
    // published as 4.
    ASSERT_EQ(Node<IPropertyInteger>(*set, {"m_printer_state"}).GetValue(), 4);
    // 120 reports from the build processor's receive thread: the nozzle heats from 25 to 210 °C, the bed
    // from 25 to 60 °C.
    for (int i = 0; i < 120; ++i)
    {
        // Runs from 0 at the first report to exactly 1 at the last (119 / 119), so the end values
        // below are met.
        double const f = i / 119.0;
        Deliver("DuzedIzirovora.Monitoring.Temperature.Response",
                "{\"temperature_bed\":" + std::to_string(25 + 35 * f) + ",\"temperature_nozzle_1\":" +
                    std::to_string(25 + 185 * f) + ",\"temperature_nozzle_2\":0,\"temperature_bed_target\":60,"
                    "\"temperature_nozzle_1_target\":210,\"temperature_nozzle_2_target\":0}");
    }
    // Each report has to give one entry; none may be merged or dropped, even though they arrive in
    // quick succession.
    ASSERT_EQ(Count({"m_temperature_history"}), 120);
    auto value = [&](int i, char const* name) {
        return Node<IPropertyInteger>(*set, {"m_temperature_history", std::to_string(i), name}).GetValue();
    };
    for (int i = 1; i < 120; ++i)
    {
        // Times may be equal, because several reports can fall into the same tick. The nozzle
        // rises by 185 / 119, about 1.55 degrees, per report, so even as whole numbers its values
        // have to grow strictly. The bed rises by only about 0.29 and would repeat values, which
        // is why it is checked at the end alone.
        EXPECT_GE(value(i, "m_time"), value(i - 1, "m_time")) << i;
        EXPECT_GT(value(i, "m_nozzle_1"), value(i - 1, "m_nozzle_1")) << "in order: " << i;
    }
    EXPECT_EQ(value(0, "m_nozzle_1"), 25);
    EXPECT_EQ(value(119, "m_nozzle_1"), 210);
    EXPECT_EQ(value(119, "m_bed"), 60);
    EXPECT_EQ(value(119, "m_nozzle_1_target"), 210);

    Deliver("Printer.State.Response", "{\"state\":1}"); // the printer went away
    EXPECT_EQ(Count({"m_temperature_history"}), 0) << "a disconnect starts a fresh plot";
}

// Each answered connect is a row of the operations list, ended at once (a job is refused while an operation
// is incomplete, and the worker may be busy): a failure with its reason, a success with printer and port.
TEST_F(DuzedIzirovoraViewModelTest, EachAnsweredConnectIsARowEndedAtOnce)
{
    operations.StopWorker(); // rows that waited for the worker would stay open
    // Makes the port known that the connects below name.
    Deliver("Printer.Ports.Response", R"({"ports":["/dev/ttyACM0"]})");
    auto& control = client->GetPrinterControlModel();
    struct Row
    {
        char const* answer;
        char const* error; ///< the row's error, "" for a success
    };
    // Three answers: a failure with its own reason, a failure without one, which gets a general
    // text, and a success, whose error stays empty.
    for (Row const row :
         {Row{R"({"connected":false,"error":"The printer on /dev/ttyACM0 did not answer.","success":false})",
              "The printer on /dev/ttyACM0 did not answer."},
          Row{R"({"connected":false,"success":false})", "The printer did not connect."},
          Row{R"({"connected":true,"success":true})", ""}})
    {
        // Read anew for each answer, since the rows of the earlier ones stay in the list.
        std::size_t const before = operations.GetItems().size();
        control.Connect("/dev/ttyACM0", "Bench");
        EXPECT_EQ(operations.GetItems().size(), before) << "no row before the answer";
        Deliver("Printer.Connection.Response", row.answer);
        // Ends the test if the row is missing, as the last entry would then belong to an earlier
        // connect.
        ASSERT_EQ(operations.GetItems().size(), before + 1) << row.answer;
        IOperation const& added = *operations.GetItems().back();
        EXPECT_EQ(added.GetName(), "Connecting to the printer.");
        EXPECT_TRUE(added.GetProgressComplete()) << row.answer;
        EXPECT_EQ(added.GetErrorMessage(), row.error);
        // The row names the printer and port given to Connect, for failures too; the answer itself
        // carries neither as a field.
        EXPECT_EQ(added.GetProgressMessage(), "Bench on /dev/ttyACM0");
    }
}

// A connection that ends other than asked is a failed row of its own, so that the status bar tells the loss
// rather than the connect before it; a disconnect the user asked for, with or without its heater warning, is
// none.
TEST_F(DuzedIzirovoraViewModelTest, AConnectionLostIsAFailedRowThatTheStatusBarTells)
{
    operations.StopWorker(); // rows that waited for the worker would stay open
    OperationsStatus const status(operations);
    Deliver("Printer.Ports.Response", R"({"ports":["/dev/ttyACM0"]})");
    auto& control = client->GetPrinterControlModel();
    std::string const lost =
        "The connection to the printer was lost. Check that it is switched on and its cable is "
        "plugged in, then connect again.";
    // The first round loses the connection, the second ends it on request. The second also starts
    // after a failed row, so its check of the status text shows that a new successful connect
    // takes the failure's place.
    for (int round = 0; round < 2; ++round)
    {
        control.Connect("/dev/ttyACM0", "Bench");
        Deliver("Printer.Connection.Response", R"({"connected":true,"success":true})");
        Deliver("Printer.State.Response", R"({"state":2})");
        EXPECT_EQ(status.GetSummary().text, "Connecting to the printer: done");
        std::size_t const before = operations.GetItems().size();
        if (round == 0)
        {
            // Has the same form as the answer to a failed connect. It counts as a loss because the
            // connection was already up and nothing had been asked, hence the different row name
            // below.
            Deliver("Printer.Connection.Response",
                    R"({"connected":false,"success":false,"error":")" + lost + R"("})");
            Deliver("Printer.State.Response", R"({"state":1})");
            // Both the connection message and the state report tell of the loss, yet together they
            // may add only one row.
            ASSERT_EQ(operations.GetItems().size(), before + 1) << "the loss has a row";
            IOperation const& added = *operations.GetItems().back();
            EXPECT_EQ(added.GetName(), "Printer connection.");
            EXPECT_TRUE(added.GetProgressComplete());
            EXPECT_EQ(added.GetErrorMessage(), lost);
            EXPECT_EQ(added.GetProgressMessage(), "Bench on /dev/ttyACM0");
            // The status text is made from the row: the name without its final dot, then "failed"
            // and the error.
            EXPECT_EQ(status.GetSummary().text, "Printer connection failed: " + lost);
            EXPECT_TRUE(status.GetSummary().failed);
        }
        else
        {
            // The request has to come before the answer, because it is what marks the coming end
            // as wanted.
            control.Disconnect();
            Deliver(
                "Printer.Connection.Response",
                R"({"connected":false,"success":true,"error":"The printer did not take the heater lines."})");
            Deliver("Printer.State.Response", R"({"state":1})");
            // The answer carries an error text, but since the disconnect was asked for, the text
            // alone must not make a row.
            EXPECT_EQ(operations.GetItems().size(), before) << "an asked disconnect has no row";
            // Without a new row the last one is still that of the connect, so the status text
            // stays as it was.
            EXPECT_EQ(status.GetSummary().text, "Connecting to the printer: done");
        }
    }
}

TEST_F(DuzedIzirovoraViewModelTest, APrinterListReachesTheControlsAndTheChoosers)
{
    Deliver("DuzedIzirovora.PrinterList.Response", "{\"printer_data\":[" + PrinterRecord("Dual", 2) + "]}");
    // A record with two nozzles has to arrive in both places: in the controls, where index 1 is
    // the second nozzle, and in the choosers for the build parameters.
    EXPECT_EQ(Node<IPropertyInteger>(*set, {"m_printer_control", "m_number_of_nozzles"}).GetValue(), 2);
    EXPECT_TRUE(Node<IPropertyBool>(*set, {"m_printer_control", "m_nozzles", "1", "m_is_available"}).GetValue());
    EXPECT_EQ(Count({"m_buildparameter_viewmodel", "m_nozzles"}), 2);
    Deliver("DuzedIzirovora.GetParameters.Response",
            R"({"parameters":[{"name":"Fabrivo.ProfileMaterial","options":["PLA"]},)"
            R"({"name":"Fabrivo.ProfileSlice","options":["Fine","Draft"]}]})");
    // Two parameters arrive but the general list holds one: the material is offered per nozzle
    // instead, as the next check shows, and only the slice profile stays in the list.
    EXPECT_EQ(Count({"m_buildparameter_viewmodel", "m_parameter_list"}), 1);
    EXPECT_EQ(Node<IPropertyOption>(*set, {"m_buildparameter_viewmodel", "m_nozzles", "0", "m_material"})
                  .GetOptionAtIndex(0),
              "PLA");
}

TEST_F(DuzedIzirovoraViewModelTest, AProfileSavedInTheEditorRefreshesTheChoosers)
{
    std::filesystem::path const record = folder / "record";
    // The space and the accented letter check that such a path comes through the editor's message
    // and the following request unchanged.
    std::string const saved = userData + "/Profiles/fdm \xc3\xa9.bpprof";
    std::filesystem::path const editor = folder / "Quillmark";
    // A script in place of the editor: it gets the record file and the path it is to report as
    // saved, then the arguments it is started with. The saved path is a plain string and gets no
    // quotes from the stream, so it is put in single quotes; otherwise its space would split it in
    // two.
    std::ofstream(editor) << "#!/bin/sh\nexec " << PrinterTest::Python3() << " "
                          << (std::filesystem::path(PRINTER_TEST_SCRIPTS) / "quillmark_standin.py") << " " << record
                          << " '" << saved << "' \"$@\"\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    auto stub = Printer::CreateQuillmarkStub(folder.string(), queue.Get(), logger, *client);
    // The start may already have asked for parameters, so only what comes on top of this count is
    // judged.
    std::size_t const before = channel.Sent("DuzedIzirovora.GetParameters.Request").size();

    // Showing the editor twice may still lead to only one further request for parameters.
    stub->ShowEditor("Dual");
    stub->ShowEditor("Dual");
    std::vector<std::string> requests;
    // Waits without draining the queue, because the request is sent from the editor's receive
    // thread and not from the UI thread.
    for (auto const until = std::chrono::steady_clock::now() + 10s;
         requests.size() <= before && std::chrono::steady_clock::now() < until;)
    {
        std::this_thread::sleep_for(10ms);
        requests = channel.Sent("DuzedIzirovora.GetParameters.Request");
    }
    std::this_thread::sleep_for(200ms); // a second request would have come by now
    requests = channel.Sent("DuzedIzirovora.GetParameters.Request");
    ASSERT_EQ(requests.size(), before + 1);
    // The request has to name the file the editor saved, not the client's own profile.
    EXPECT_EQ(requests.back(),
              Json("DuzedIzirovora.GetParameters.Request", "{\"duzedizirovora_profile\":\"" + saved + "\"}"));

    Deliver("DuzedIzirovora.GetParameters.Response",
            R"({"parameters":[{"name":"Fabrivo.ProfileSlice","options":["Edited"]}]})");
    EXPECT_EQ(Node<IPropertyOption>(*set, {"m_buildparameter_viewmodel", "m_parameter_list", "0", "m_options"})
                  .GetOptionAtIndex(0),
              "Edited");
    // The record is read only after the editor was stopped.
    stub->Stop();
    std::ifstream in(record);
    std::vector<std::string> names;
    // Keeps the part of each recorded line before the first quote followed by a comma, which
    // contains the message name; a line without one is kept whole.
    for (std::string line; std::getline(in, line);)
        names.push_back(line.substr(0, line.find("\",")));
    // Needed before the indexing below. Further lines are allowed, but the printer has to be told
    // before the window is shown.
    ASSERT_GE(names.size(), 2u);
    EXPECT_NE(names[0].find("Quillmark.PrinterChanged"), std::string::npos);
    EXPECT_NE(names[1].find("Quillmark.ShowWindow"), std::string::npos);
}

} // namespace
