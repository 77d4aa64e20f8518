/*
 * Builds the program's services into the members of an ApplicationContext, in the order in which
 * they need one another. Preferences come first because they name the log directory; the logger
 * they received earlier is connected once the logging context exists. Services with a place in the
 * service list are appended as they are made, so the build order is also the list order. The
 * optional parts, namely scene, online models, printer client and operation pages, come from hooks
 * in the settings, and an empty hook leaves its part out. At the end a closure is stored that
 * stops the child processes.
 */
#include "app/coreqt/TrevBuilderContext.h"

#include "app/core/ApplicationState.h"
#include "app/core/ApplicationStateSelection.h"
#include "app/core/IQuillmarkStub.h"
#include "app/core/ICommandManager.h"
#include "app/core/IScene3D.h"
#include "app/core/OEM.h"
#include "app/core/OperationDatabase.h"
#include "app/core/ProjectState.h"
#include "app/coreqt/ApplicationProperties.h"
#include "app/coreqt/NewVersionService.h"
#include "app/coreqt/Preferences.h"
#include "app/operations/Autoplacement.h"
#include "app/coreqt/ProjectStateViewModel.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/ILoggingContext.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/IResourceLoader.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/ThreadManager.h"
#include "app/frameworkqt/UINotificationService.h"

#include <iostream>
#include <stdexcept>
#include <utility>

namespace
{

// Fills `m` step by step, so a step may use just those members that earlier steps have set. The
// hooks rely on this too: createScene runs while there is no network service yet, and
// createPrinterClient runs before the state manager is made. Moving a step changes what the hooks
// find. An exception thrown here leaves through the context's construction.
void Build(ApplicationContext& context, ApplicationContext::Members& m, std::vector<IService*>& services,
           IPropertySet& properties, std::function<void()> const& wakeUp, TrevBuilderContextSettings const& settings)
{
    properties.AddString("m_dir_exe", context.GetApplicationDirectory());
    m.notificationService = CreateUINotificationService(properties);
    m.applicationProperties = std::make_shared<ApplicationProperties>(properties);

    std::string folder = settings.userDataFolder;
    // An empty setting selects the platform's own data folder; a folder given by the caller is
    // used as it stands, which lets the tests work in a scratch folder.
    if (folder.empty())
        folder = PlatformServices::GetUserDataFolder(true) + "Trevalis";
    std::string const preferencesFolder = folder + "/" + OEM::_GetUserDataFolderName();
    if (!PlatformServices::CreateDirectoryT(preferencesFolder))
        throw std::runtime_error("Could not create the user data folder " + preferencesFolder + ".");

    // The preferences log through the logging context, which they configure and which goes before them:
    // they get a logger that forwards to it while it exists and to the standard error stream otherwise.
    struct ForwardingLogger final : TrevSDK::Common::Logging::ILogger
    {
        // Null before the logging context exists and again once its destruction begins. In that
        // state traces and infos are dropped, while warnings and errors still reach the standard
        // error stream.
        TrevSDK::Common::Logging::ILogger* target = nullptr;
        using LogMessage = TrevSDK::Common::Logging::LogMessage;
        void Trace(LogMessage const& message) override { if (target) target->Trace(message); }
        void Info(LogMessage const& message) override { if (target) target->Info(message); }
        void Warning(LogMessage const& message) override
        {
            if (target)
                target->Warning(message);
            else
                std::cerr << "warning: " << message.ToString() << '\n';
        }
        void Error(LogMessage const& message) override
        {
            if (target)
                target->Error(message);
            else
                std::cerr << "error: " << message.ToString() << '\n';
        }
        void Flush() override { if (target) target->Flush(); }
    };
    auto forwarding = std::make_shared<ForwardingLogger>();
    auto preferences = CreatePreferences(preferencesFolder + "/preferences.xml",
                                         m.applicationProperties->GetPreferencesMap(), *forwarding);
    // The deleter's captured copy of `forwarding` keeps the logger alive until the preferences are
    // deleted, since they hold a plain reference to it and may log while they go.
    m.preferences = std::shared_ptr<IPreferenceRoot>(preferences.release(), [forwarding](IPreferenceRoot* root) {
        delete root;
    });

    auto logging = CreateLoggingContext(m.preferences->GetLoggingPreferences().GetDirectory());
    m.loggingContext = std::shared_ptr<ILoggingContext>(logging.release(), [forwarding](ILoggingContext* context) {
        // The target goes first: the logger belongs to the context about to be deleted, and
        // preferences that outlive it would otherwise forward into a destroyed object.
        forwarding->target = nullptr;
        delete context;
    });
    // The list holds plain pointers; the shared pointers in `m` own the services.
    services.push_back(m.loggingContext.get());
    m.logger = &m.loggingContext->GetLogger();
    // From here on the messages of the preferences reach the real log.
    forwarding->target = m.logger;

    m.partDatabase = std::make_shared<PartDatabase>();
    m.projectState = std::make_shared<ProjectState>(*m.partDatabase, *m.logger);
    m.projectStateViewModel = std::make_shared<ProjectStateViewModel>(*m.projectState, properties, *m.logger);

    m.uiUpdateManager = CreateUIUpdateManager(wakeUp);
    services.push_back(m.uiUpdateManager.get());
    // The same object serves as update manager and as the queue that the operation database and
    // the new-version service post to. A manager without the queue interface ends the build,
    // because both take the queue by reference.
    m.uiQueue = dynamic_cast<IUIUpdateQueue*>(m.uiUpdateManager.get());
    if (m.uiQueue == nullptr)
        throw std::logic_error("The UI update manager is no UI queue.");

    m.operationDatabase = std::make_shared<OperationDatabase>(*m.uiQueue, *m.logger, [] {
        ThreadManager::RegisterThread(ThreadManager::Worker);
    });
    m.commandManager = CreateCommandManager(context, *m.logger);
    services.push_back(m.commandManager.get());
    // The scene block's orientation indicator loads its pictures through the resource loader, which
    // depends on nothing else.
    m.resourceLoader = CreateResourceLoader();
    if (settings.createScene)
    {
        settings.createScene(m, properties);
        // The hook may decide to make no scene. Without one the state manager is the fourth
        // service in the list; with one it moves to the fifth place.
        if (m.scene)
            services.push_back(m.scene.get());
    }

    NetworkPreferences& network = m.preferences->GetNetworkPreferences();
    ProxySetting proxy;
    proxy.enabled = network.proxy_enabled.Get();
    proxy.host = network.proxy_host.Get();
    proxy.port = static_cast<std::uint16_t>(network.proxy_port.Get());
    proxy.username = network.proxy_username.Get();
    proxy.password = network.GetProxyPassword();
    m.networkService = CreateNetworkService(proxy);
    m.newVersionService =
        CreateNewVersionService(*m.networkService, m.applicationProperties->GetVersionMap(), *m.uiQueue);
    m.selectedPlatform = std::make_shared<PlatformInfo>();

    if (settings.createOnlineModels)
        settings.createOnlineModels(m, properties);
    std::function<void()> stopPrinter;
    if (settings.createPrinterClient)
        stopPrinter = settings.createPrinterClient(context, m, properties);
    // The printer block also makes the profile editor's client, which uses no interaction state.
    m.applicationStateManager = CreateApplicationStateManager();
    services.push_back(m.applicationStateManager.get());
    std::unique_ptr<IApplicationState> selection = std::make_unique<ApplicationStateSelection>(context);
    m.applicationStateManager->SetDefaultState(selection);
    // Closing the last window stops the build processor, then the profile editor; so does the context's
    // destruction, first of all, when no window closed. They are stopped once.
    m.stopChildren = [stopPrinter, journal = settings.stopJournal, editor = std::weak_ptr<Printer::IQuillmarkStub>(m.profileEditor),
                      stopped = std::make_shared<bool>(false)] {
        // The flag sits behind a shared pointer, so copies of this function share it: whichever
        // copy runs first stops the children and the others return here.
        if (*stopped)
            return;
        *stopped = true;
        if (stopPrinter)
            stopPrinter();
        if (journal)
            journal->push_back("build processor");
        // The weak pointer does not keep the editor alive, and when no printer hook made one it
        // locks to null and there is nothing to stop.
        if (auto const live = editor.lock())
            live->Stop();
        if (journal)
            journal->push_back("profile editor");
    };
    if (settings.createOperationPages && m.scene)
        settings.createOperationPages(context, m);
}

} // namespace

std::unique_ptr<ApplicationContext> CreateTrevBuilderContext(std::string const& applicationDirectory,
                                                             IPropertySet& properties, std::function<void()> wakeUp,
                                                             TrevBuilderContextSettings const& settings)
{
    // The callback borrows this function's arguments by reference, so it has to run inside the
    // context's constructor and must not be kept for later.
    return std::make_unique<ApplicationContext>(
        applicationDirectory,
        [&](ApplicationContext& context, ApplicationContext::Members& members, std::vector<IService*>& services) {
            Build(context, members, services, properties, wakeUp, settings);
        });
}
