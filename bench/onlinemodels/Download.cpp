// TrevBuilder.OnlineModels.Download download BASE_URL ID | import FILE
// "download" signs in to the service at BASE_URL, downloads model ID through the "DownloadModel" command
// and waits until its part is imported; "import" imports FILE as a part the same way. Prints the part's
// triangle count; exit status 0 on success, 1 on failure, 2 on bad arguments.
#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/onlinemodels/OnlineModelServices.h"
#include "app/operations/OperationStlImport.h"
#include "common/logging/ILogger.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

// Defined because the framework needs this function at link time. main builds its
// ApplicationContext directly, so a call that arrives here is a mistake and throws.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    throw std::logic_error("the download program makes its own context");
}

namespace
{

// Drops trace and info messages and sends the rest to stderr, which keeps them apart from the
// triangle count on stdout.
struct QuietLogger final : TrevSDK::Common::Logging::ILogger
{
    using LogMessage = TrevSDK::Common::Logging::LogMessage;
    void Trace(LogMessage const&) override {}
    void Info(LogMessage const&) override {}
    void Warning(LogMessage const& m) override { std::fprintf(stderr, "warning: %s\n", m.ToString().c_str()); }
    void Error(LogMessage const& m) override { std::fprintf(stderr, "error: %s\n", m.ToString().c_str()); }
    void Flush() override {}
};

// Stands in for the UI loop: runs the queued updates on the calling thread, then tests done, so a
// change made by those updates is seen in the same turn. Gives up with false after five minutes.
bool Pump(ApplicationContext& context, std::function<bool()> const& done)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < end)
    {
        context.GetUIUpdateManager().ProcessMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// True once a part exists and no operation is still running. The part test is needed because an
// empty operation list would pass the loop, and the wait would end before the import had begun.
bool Imported(ApplicationContext& context)
{
    if (context.GetPartDatabase().GetItems().empty())
        return false;
    for (auto const& operation : context.GetOperationDatabase().GetItems())
        if (!operation->GetProgressComplete())
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    if (!((mode == "download" && argc == 4) || (mode == "import" && argc == 3)))
    {
        std::fprintf(stderr, "usage: %s download BASE_URL ID | import FILE\n", argv[0]);
        return 2;
    }
    // Qt reads this when the application object is constructed, so it has to be set first; it lets
    // the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    auto properties = CreatePropertySet(*engine.rootContext());
    QuietLogger logger;
    // Import mode sends neither LogIn nor DownloadModel, but CreateOnlineModels takes an address
    // in both modes.
    std::string const base = mode == "download" ? argv[2] : "http://127.0.0.1:1/";
    auto context = std::make_unique<ApplicationContext>(
        "/", [&](ApplicationContext& c, ApplicationContext::Members& m, std::vector<IService*>&) {
            m.logger = &logger;
            m.uiUpdateManager = CreateUIUpdateManager([] {});
            // A second interface of the object that uiUpdateManager owns, not a separate one. The
            // operation database dereferences it two lines below, so this order matters.
            m.uiQueue = dynamic_cast<IUIUpdateQueue*>(m.uiUpdateManager.get());
            m.partDatabase = std::make_shared<PartDatabase>();
            m.operationDatabase = std::make_shared<OperationDatabase>(*m.uiQueue, logger);
            m.commandManager = CreateCommandManager(c, logger);
            m.networkService = CreateNetworkService({});
            // Receives m itself, so it comes after the members above have been filled in.
            ModelHarbor::CreateOnlineModels(m, *properties, {base, "c2FtcGxlOnZhbHVlcQ=="});
        });
    if (mode == "download")
    {
        context->GetCommandManager().InvokeCommand(R"({"name":"LogIn","parameters":{"userName":"u","password":"p"}})");
        // The login completes through later updates, so the download command has to wait until the
        // service reports it.
        if (!Pump(*context, [&] { return context->GetModelHarbor().IsLoggedIn(); }))
            return 1;
        // The ID goes in without quotes, as a JSON number: 42 gives "modelID":42.
        context->GetCommandManager().InvokeCommand(std::string(R"({"name":"DownloadModel","parameters":{"modelID":)") +
                                                   argv[3] + "}}");
    }
    else
        StlImporter(context->GetPartDatabase(), context->GetOperationDatabase(), logger, false).ImportStl(argv[2]);
    if (!Pump(*context, [&] { return Imported(*context); }))
        return 1;
    // Imported has just returned true, so the list has a first item.
    std::printf("\ntriangles=%llu\n", static_cast<unsigned long long>(context->GetPartDatabase().GetItems()[0]->GetNumberOfTriangles()));
    // Destroys the context while the logger, the property set, the engine and the application it
    // was built on still exist.
    context.reset();
    return 0;
}
