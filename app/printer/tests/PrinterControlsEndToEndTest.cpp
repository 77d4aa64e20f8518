// The printer controls from the property tree to the firmware: the printer client and its view models, the
// build processor's server (in this process, on a real pipe pair) and the printer host's fake Marlin
// printer on a pseudo-terminal, whose transcript holds what reached the printer.
#include "FakePrinter.h"
#include "WarningRecorder.h"
#include "HoldingScene.h"
#include "PrinterTestSupport.h"
#include "PropertyPath.h"

#include "app/core/CameraInfo.h"
#include "app/core/IScene3D.h"
#include "app/core/ISceneItem.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/operations/Autoplacement.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/DuzedIzirovoraViewModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "ipc/ProcessChanneled.h"
#include "server/fabrivo/Context.h"
#include "server/fabrivo/handlers/Registration.h"

#include <QQmlEngine>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using PrinterTest::Node;

using Warnings = PrinterTest::WarningRecorder;

using NullScene = PrinterTest::HoldingScene;

// Runs the client's start steps on a channel the test hands in. The channel is borrowed, so the
// client has to be stopped before the channel's owner frees it.
class ChannelClient final : public Printer::DuzedIzirovora
{
public:
    using DuzedIzirovora::DuzedIzirovora;
    void StartOn(TrevSDK::IPC::ICommunicationChannel& channel, std::string const& userData,
                 PrinterPreferences& preferences, INetworkService& network)
    {
        // Handlers are registered before the channel starts, so no message can arrive without one;
        // Start() therefore comes last.
        _PrepareFolders(userData);
        _RegisterMessageHandlers(channel);
        _StartOnChannel(channel, preferences, network);
        channel.Start();
    }
};

/// The build processor's server on its own thread, on the far ends of two pipes.
class InProcessServer
{
public:
    // One pipe for each direction. Index 0 is the reading end and 1 the writing end, so the server
    // reads toServer[0] and writes toClient[1], while the client reads toClient[0] and writes
    // toServer[1].
    InProcessServer(std::string const& executable, TrevSDK::Common::Logging::ILogger& logger,
                    PrinterTest::FakePrinter const& fake)
    {
        int toServer[2];
        int toClient[2];
        // The flag keeps the descriptors out of programs started later. An inherited writing end
        // would hold the pipe open, and the end of file that Stop() relies on would not come.
        if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(toClient, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        auto serverChannel =
            TrevSDK::IPC::ConnectClient(std::to_string(toServer[0]).c_str(), std::to_string(toClient[1]).c_str());
        clientChannel =
            TrevSDK::IPC::ConnectClient(std::to_string(toClient[0]).c_str(), std::to_string(toServer[1]).c_str());
        Fabrivo::Server::PrinterSetup setup;
        // Ports are looked for in the fake's own folders, so devices attached to the machine
        // running the test do not show up.
        setup.ports = Fabrivo::Printer::PortLocations{fake.Sys(), fake.Dev()};
        setup.timings = PrinterTest::QuickTimings();
        _context = std::make_unique<Fabrivo::Server::Context>(serverChannel, executable, logger, std::move(setup));
        // Done before the thread starts, so the server does not run without its handlers.
        Fabrivo::Server::RegisterMessageHandlers(*_context);
        // The thread works on _context through `this`, so the context may be freed only after the
        // join.
        _thread = std::thread([this] { _context->StartAndWaitForExit(); });
    }
    /// The client's channel goes first: its end of file ends the server's run.
    void Stop()
    {
        clientChannel.reset();
        // Checking joinable() lets Stop() run twice: the test calls it, and the destructor calls
        // it again.
        if (_thread.joinable())
            _thread.join();
        _context.reset();
    }
    // Covers a test that returns early on a failed ASSERT; destroying a thread that is still
    // joinable would end the whole process.
    ~InProcessServer() { Stop(); }

    std::unique_ptr<TrevSDK::IPC::ICommunicationChannel> clientChannel;

private:
    std::unique_ptr<Fabrivo::Server::Context> _context;
    std::thread _thread;
};

// Returns the lines that start with `prefix`, in their recorded order. rfind with position 0 tries
// only the start of the line, so "M112" in the middle of a line does not count.
std::vector<std::string> Matching(std::vector<std::string> const& lines, std::string const& prefix)
{
    std::vector<std::string> found;
    for (auto const& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

struct PrinterControlsEndToEnd : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    std::string userData = (folder / "data").string();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterTest::Logger logger;
    // The server logs from its own thread, apart from the client's logger.
    PrinterTest::Logger serverLogger;
    // Refers to the property set and the logger, so both are declared above it.
    std::unique_ptr<IPreferenceRoot> preferences =
        CreatePreferences((folder / "preferences.xml").string(), *set->AddMap("m_preferences"), logger);
    PrinterTest::UIQueue queue;
    Warnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    NullScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});

    /// Runs the UI queue until `done` holds, for at most 15 s.
    bool DrainUntil(std::function<bool()> const& done)
    {
        auto const until = std::chrono::steady_clock::now() + 15s;
        while (!done() && std::chrono::steady_clock::now() < until)
        {
            // Work for the UI runs on this thread and only here, so a wait without draining would
            // never see its result.
            queue.Drain();
            std::this_thread::sleep_for(10ms);
        }
        // Picks up what was queued during the last sleep. `done` is then asked once more, so a
        // condition met right at the deadline still counts and a timeout gives false.
        queue.Drain();
        return done();
    }
    template <class T> T& At(std::vector<std::string> const& path) { return Node<T>(*set, path); }
    void Invoke(std::vector<std::string> const& path) { At<IPropertyAction>(path).Invoke(); }
};

TEST_F(PrinterControlsEndToEnd, ConnectHeatMoveHomeSendALineAndStop)
{
    PrinterTest::FakePrinter fake("printer-controls-e2e");
    // The fake is declared before the server, the client after it and the view model last. If an
    // ASSERT ends the test early, they are destroyed in the reverse order, so nothing loses what
    // it still uses.
    InProcessServer server((folder / "Fabrivo").string(), serverLogger, fake);
    auto client = std::make_unique<ChannelClient>(
        folder.string(), Printer::ClientServices{parts, operations, scene, logger, queue.Get(), warnings, selected});
    client->StartOn(*server.clientChannel, userData, preferences->GetPrinterPreferences(), *network);
    auto viewModel = std::make_unique<Printer::DuzedIzirovoraViewModel>(
        *client, *set, logger, *preferences, warnings, queue.Get(), operations, userData + "/Profiles");

    // A Marlin printer with direct communication, made on the printer page, becomes the selected one.
    At<IPropertyString>({"m_printer_creation_view_model", "m_name"}).SetValue("Bench");
    At<IPropertyOption>({"m_printer_creation_view_model", "m_firmware"}).SetSelectedOptionByIndex(0);
    At<IPropertyOption>({"m_printer_creation_view_model", "m_number_of_extruders"}).SetSelectedOptionByIndex(0);
    At<IPropertyInteger>({"m_printer_creation_view_model", "m_baudrate"}).SetValue(115200);
    At<IPropertyBool>({"m_printer_creation_view_model", "m_direct_communication"}).SetValue(true);
    for (char const* axis : {"m_x_size", "m_y_size", "m_z_size"})
        At<IPropertyInteger>({"m_printer_creation_view_model", axis}).SetValue(200);
    Invoke({"m_printer_creation_view_model", "m_create_printer"});
    // The new printer is sent to the server and comes back in a list, so it can be selected only
    // after this wait.
    ASSERT_TRUE(DrainUntil([&] { return client->GetPrinterSelectionModel().GetPrinterList().count("Bench") == 1; }));
    client->GetPrinterSelectionModel().SelectPrinter("Bench");
    // The first entry of the extruder option stands for one nozzle, so the count must become 1.
    ASSERT_TRUE(DrainUntil([&] { return At<IPropertyInteger>({"m_printer_control", "m_number_of_nozzles"}).GetValue() == 1; }));

    // The fake's port is listed and connected.
    IPropertyOption& ports = At<IPropertyOption>({"m_printer_control", "m_ports"});
    Invoke({"m_printer_control", "m_refresh_ports_list"});
    ASSERT_TRUE(DrainUntil([&] { return ports.GetNumberOfOptions() > 0; }));
    ports.SetSelectedOption(fake.Port());
    ASSERT_EQ(ports.GetSelectedOption(), fake.Port());
    Invoke({"m_printer_control", "m_printer_connect"});
    IPropertyInteger& state = At<IPropertyInteger>({"m_printer_state"});
    // Connecting runs through the server and the printer host, so the state is awaited, and the
    // steps below need the connection. On failure the state that was reached is printed.
    ASSERT_TRUE(DrainUntil([&] { return state.GetValue() == 4; })) << "state " << state.GetValue();
    // Live temperatures: the fake's heaters start at room temperature.
    EXPECT_TRUE(DrainUntil([&] {
        return At<IPropertyInteger>({"m_printer_control", "m_platform_bed", "m_current_temperature"}).GetValue() >= 20;
    }));

    // Heat (targets chosen while the heaters are off go out when they are switched on), move, home X, a
    // typed line, the emergency stop.
    At<IPropertyInteger>({"m_printer_control", "m_nozzles", "0", "m_target_temperature"}).SetValue(205);
    At<IPropertyInteger>({"m_printer_control", "m_platform_bed", "m_target_temperature"}).SetValue(55);
    At<IPropertyBool>({"m_printer_control", "m_nozzles", "0", "m_heating_enabled"}).SetValue(true);
    At<IPropertyBool>({"m_printer_control", "m_platform_bed", "m_heating_enabled"}).SetValue(true);
    // Entry 1 of the printer head is Y and entry 0 is X: the move must show Y10 and the homing G28
    // X.
    At<IPropertyInteger>({"m_printer_control", "m_printer_head", "1", "m_distance"}).SetValue(10);
    Invoke({"m_printer_control", "m_printer_head", "1", "m_action_increase"});
    Invoke({"m_printer_control", "m_printer_head", "0", "m_action_home"});
    At<IPropertyString>({"m_printer_control", "m_manual_gcode"}).SetValue("M117 Hello");
    Invoke({"m_printer_control", "m_execute_manuel_gcode"});
    // Waits until the typed line has arrived before sending the stop, so the stop cannot overtake
    // the lines checked below.
    ASSERT_TRUE(DrainUntil([&] { return !Matching(fake.Recorded(), "M117").empty(); }));
    Invoke({"m_printer_control", "m_action_emergency_stop"});
    ASSERT_TRUE(DrainUntil([&] { return !Matching(fake.Recorded(), "M112").empty(); }));

    // One copy for all checks below, so that they look at the same transcript and the iterators
    // stay valid.
    std::vector<std::string> const recorded = fake.Recorded();
    EXPECT_EQ(Matching(recorded, "M104").front(), "M104 T0 S205.00");
    EXPECT_EQ(Matching(recorded, "M140").front(), "M140 S55.00");
    // The move counts only if it follows G91, which switches to relative positioning; otherwise
    // Y10 would mean a place and not a distance. The space in "G1 " keeps out codes such as G10.
    auto const relative = std::find(recorded.begin(), recorded.end(), "G91");
    ASSERT_NE(relative, recorded.end());
    auto const move = std::find_if(relative, recorded.end(), [](std::string const& l) { return l.rfind("G1 ", 0) == 0; });
    ASSERT_NE(move, recorded.end());
    EXPECT_NE(move->find("Y10"), std::string::npos) << *move;
    EXPECT_EQ(Matching(recorded, "G28"), std::vector<std::string>{"G28 X"});
    EXPECT_EQ(Matching(recorded, "M117"), std::vector<std::string>{"M117 Hello"});
    // The fake writes the stop's arrival time on a line of its own after the command.
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "M112"), 1);

    // The view model uses the client, and the client uses the server's channel. So the view model
    // goes first and the client is stopped before server.Stop() frees the channel.
    viewModel.reset();
    client->Stop();
    server.Stop();
    client.reset();
}

} // namespace
