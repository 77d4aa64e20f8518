// The client with the real build processor as its child.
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

#include "testsupport/Command.h"

#include <QQmlEngine>

#include <unistd.h>

#include <fstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

using Warnings = PrinterTest::WarningRecorder;

// Counts platform items without keeping them: the item passed to AddItem is destroyed when the
// call returns. The pre-increment makes 1 the first id, so 0 is not handed out.
class CountingScene final : public PrinterTest::StandInScene
{
public:
    unsigned long AddItem(std::unique_ptr<ISceneItem>, bool) override { return ++added; }
    void RemoveItem(unsigned long) override { ++removed; }
    unsigned long added = 0;
    unsigned long removed = 0;
};

TEST(DuzedIzirovoraLaunchTest, HandshakeWithTheBuildProcessorThenOrderlyStop)
{
    // Fetched first because a QQmlEngine needs an application object to exist before it is
    // created.
    QGuiApplication& app = PrinterTest::App();
    (void)app;
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    // The preferences wrap a map that lives in the property set, which itself sits on the engine's
    // root context, so the three are declared in this order and destroyed in reverse.
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    Warnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    CountingScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    {
        // The inner scope ends the client before the network service is reset and before the
        // queue, logger and scene it was given references to.
        Printer::DuzedIzirovora client(FABRIVO_PROGRAM_DIR,
                                       {parts, operations, scene, logger, queue.Get(), warnings, selected});
        client.Launch(preferences, *network, (folder / "data").string());
        int updates = 0;
        client.GetBuildParameterModel().Event_BuildParametersChanged().AddHandler([&] { ++updates; });

        // Ends as soon as both the name and a first parameter list are in. A processor that stays
        // silent costs 20 s and then fails the expectations below instead of hanging the run.
        auto const until = std::chrono::steady_clock::now() + 20s;
        while ((client.GetPrinterInfo().name.empty() || updates == 0) && std::chrono::steady_clock::now() < until)
        {
            // This thread plays the UI thread, so work the client has posted to the queue runs
            // only when it is drained here.
            queue.Drain();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(client.GetPrinterInfo().name, "Fabrivo");
        EXPECT_GE(updates, 1) << "the parameters arrive after the configuration was taken";
        EXPECT_TRUE(logger.Has("trace: BP_MessageHandler_System_Configure_Response received:"));
        EXPECT_TRUE(std::filesystem::is_directory(folder / "data" / "OEMData"));

        auto const started = std::chrono::steady_clock::now();
        client.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the build processor answers the stop";
        // A second stop has to be harmless, and a request made after it is dropped with a logged
        // warning that names the message.
        client.Stop();
        client.RequestParameters();
        EXPECT_TRUE(logger.Has("warning: Build processor stopped; not sent: DuzedIzirovora.GetParameters.Request"));
    }
    network.reset();
}

TEST(DuzedIzirovoraLaunchTest, DestroyingARunningClientEndsItsChild)
{
    QGuiApplication& app = PrinterTest::App();
    (void)app;
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    Warnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    CountingScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    // Lists the command names of this process's direct children, without a header line.
    std::string const children = "ps -o comm= --ppid " + std::to_string(::getpid());
    {
        // Held by pointer and left running at the end of the scope: the destructor alone has to
        // end the child, as Stop is not called.
        auto client = std::make_unique<Printer::DuzedIzirovora>(
            FABRIVO_PROGRAM_DIR, Printer::ClientServices{parts, operations, scene, logger, queue.Get(), warnings,
                                                         selected});
        client->Launch(preferences, *network, (folder / "data").string());
        // Answers may be on their way while the client goes.
        client->RequestParameters();
        // Proves that the child was there; without it the check after the scope would also pass if
        // nothing had been started.
        EXPECT_NE(TrevTest::CommandOutput(children).find("Fabrivo"), std::string::npos);
    }
    // A child that has exited but was not waited for is still listed by ps under its name, so a
    // missing name means that it was also reaped.
    EXPECT_EQ(TrevTest::CommandOutput(children).find("Fabrivo"), std::string::npos) << "the child was reaped";
    network.reset();
}

TEST(DuzedIzirovoraLaunchTest, ABuildProcessorThatAsksToStopLeavesNothingToSendThrough)
{
    QGuiApplication& app = PrinterTest::App();
    (void)app;
    std::filesystem::path const folder = PrinterTest::ScratchFolder();
    std::filesystem::path const program = folder / "Fabrivo";
    // The exec replaces the shell with Python, so the client's child is the script itself, and
    // "$@" passes on the client's arguments. Streaming a path adds double quotes, which keeps a
    // folder with spaces in one piece. The temporary stream closes at the end of the statement, so
    // the file is complete before it is run.
    std::ofstream(program) << "#!/bin/sh\nexec " << PrinterTest::Python3() << " "
                           << (std::filesystem::path(PRINTER_TEST_SCRIPTS) / "stop_child.py") << " asks "
                           << (folder / "record") << " \"$@\"\n";
    // A newly written file has no execute permission, and the client could not start it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    Warnings warnings;
    PartDatabase parts;
    OperationDatabase operations{queue.Get(), logger};
    CountingScene scene;
    PlatformInfo selected;
    std::unique_ptr<INetworkService> network = CreateNetworkService({}, {20s});
    {
        Printer::DuzedIzirovora client(folder.string(),
                                       {parts, operations, scene, logger, queue.Get(), warnings, selected},
                                       {2s, 1s});
        client.Launch(preferences, *network, (folder / "data").string());
        std::string const dropped = "warning: Build processor stopped; not sent: DuzedIzirovora.PrinterInfo.Request";
        auto const until = std::chrono::steady_clock::now() + 10s;
        // The moment at which the client notices the stop is not known, so requests are repeated
        // until one is refused. Those made earlier still go to the child and leave no such
        // warning.
        while (!logger.Has(dropped) && std::chrono::steady_clock::now() < until)
        {
            queue.Drain();
            client.RequestPrinterInfo();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(logger.Has(dropped));
        // Stopping has to return as well when the build processor has already gone by its own
        // wish.
        client.Stop();
    }
    network.reset();
}

} // namespace
