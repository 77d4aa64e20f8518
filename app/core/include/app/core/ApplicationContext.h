#pragma once

#include "app/core/IApplicationContext.h"
#include "app/core/PartDatabase.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class ApplicationProperties;
namespace Printer
{
class IDuzedIzirovora;
class IQuillmarkStub;
class DuzedIzirovoraViewModel;
}
namespace ModelHarbor
{
class IModelHarbor;
class ModelHarborDatabase;
class ModelHarborViewModel;
} // namespace ModelHarbor
class IApplicationStateManager;
class ICommandManager;
class ILoggingContext;
class INetworkService;
class INewVersionService;
class IPreferenceRoot;
class IResourceLoader;
class IScene3D;
class IVisualizationModeModel;
class PartDatabaseListeners;
class SceneViewModel;
class IUINotificationService;
class IUIUpdateManager;
class IUIUpdateQueue;
class OperationDatabase;
class ProjectState;
class ProjectStateViewModel;
struct PlatformInfo;
class OperationPageFactoryQt;
class IOperationPageActivation;
class PrintPreviewContext;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The main program's application context: it owns every service, database and model of the program for
/// the whole run, and command handlers, pages and `main` read its members directly.
///
/// The members are made in declaration order by the program's builder and freed in reverse order; before
/// that, every part leaves the part database while all services still exist.
class ApplicationContext : public IApplicationContext
{
public:
    /// The owned members in creation order (freed in reverse order). Held as shared pointers so that this
    /// header needs no complete types; nobody else keeps them.
    struct Members
    {
        std::shared_ptr<ApplicationProperties> applicationProperties;
        std::shared_ptr<IPreferenceRoot> preferences;
        std::shared_ptr<ILoggingContext> loggingContext;
        std::shared_ptr<IUINotificationService> notificationService;
        std::shared_ptr<ICommandManager> commandManager;
        std::shared_ptr<IUIUpdateManager> uiUpdateManager;
        std::shared_ptr<IApplicationStateManager> applicationStateManager;
        std::shared_ptr<ProjectState> projectState;
        std::shared_ptr<PartDatabase> partDatabase;
        /// The 3D scene of the main view, the display-mode model and the listeners that tie the part database
        /// to them; absent in contexts without a scene (tests of models alone).
        std::shared_ptr<IScene3D> scene;
        std::shared_ptr<IVisualizationModeModel> visualizationModes;
        std::shared_ptr<PartDatabaseListeners> partListeners;
        std::shared_ptr<SceneViewModel> sceneViewModel;
        std::shared_ptr<OperationDatabase> operationDatabase;
        std::shared_ptr<IResourceLoader> resourceLoader;
        /// The build-processor client; absent in contexts without the printer library (tests of models alone).
        std::shared_ptr<Printer::IDuzedIzirovora> printerClient;
        /// The printer client's view models in the root property set; made with the printer client.
        std::shared_ptr<Printer::DuzedIzirovoraViewModel> printerViewModel;
        /// The print preview's model and view model, on the printer client's build parameters; made after
        /// the printer client's view models and freed before them.
        std::shared_ptr<PrintPreviewContext> printPreview;
        /// The profile editor's client; made with the printer client, whose build processor it refreshes.
        std::shared_ptr<Printer::IQuillmarkStub> profileEditor;
        std::shared_ptr<INetworkService> networkService;
        /// The online model service's client, its model store and its view model; absent in contexts
        /// without the online-models library.
        std::shared_ptr<ModelHarbor::IModelHarbor> modelHarbor;
        std::shared_ptr<ModelHarbor::ModelHarborDatabase> modelHarborDatabase;
        std::shared_ptr<ModelHarbor::ModelHarborViewModel> modelHarborViewModel;
        std::shared_ptr<INewVersionService> newVersionService;
        std::shared_ptr<ProjectStateViewModel> projectStateViewModel;
        /// The build volume of the selected printer (all 0 while none is selected); the printer client
        /// writes it when the selection changes.
        std::shared_ptr<PlatformInfo> selectedPlatform;
        /// The logging context's logger and the UI update manager seen as the UI queue (not owned).
        TrevSDK::Common::Logging::ILogger* logger = nullptr;
        IUIUpdateQueue* uiQueue = nullptr;
        /// Stops the child processes (the printer and profile-editor clients), in that order.
        std::function<void()> stopChildren;
        /// Run first at teardown, before the worker is stopped and drained: each ends what work on the
        /// worker may be waiting for, so that the wait does not hold the teardown (a poll of the online
        /// model service waiting for its reply).
        std::vector<std::function<void()>> endWaits;
        /// The QML type that builds the operations pane's pages and the manager that owns them; absent in
        /// contexts without a scene. Freed first of all members.
        std::shared_ptr<OperationPageFactoryQt> operationPageFactory;
        std::shared_ptr<IOperationPageActivation> operationPageManager;
    };
    /// Fills the members and the service list in order; what it made so far is freed when it throws.
    using Builder = std::function<void(ApplicationContext&, Members&, std::vector<IService*>&)>;

    /// A context holding only a part database (views tested on their own).
    ApplicationContext();
    /// The program's context, made by `build`; exceptions of `build` propagate.
    ApplicationContext(std::string applicationDirectory, Builder const& build);
    ~ApplicationContext() override;
    ApplicationContext(ApplicationContext const&) = delete;
    ApplicationContext& operator=(ApplicationContext const&) = delete;

    void OnApplicationClosed() override;
    std::vector<IService*> const& _GetServices() const override { return _services; }
    std::string GetApplicationDirectory() const override { return _applicationDirectory; }

    PartDatabase& GetPartDatabase() { return _Get(_members.partDatabase, "part database"); }
    OperationDatabase& GetOperationDatabase() { return _Get(_members.operationDatabase, "operation database"); }
    IPreferenceRoot& GetPreferences() { return _Get(_members.preferences, "preferences"); }
    ProjectState& GetProjectState() { return _Get(_members.projectState, "project state"); }
    ApplicationProperties& GetApplicationProperties()
    {
        return _Get(_members.applicationProperties, "application properties");
    }
    ICommandManager& GetCommandManager() { return _Get(_members.commandManager, "command manager"); }
    ILoggingContext& GetLoggingContext() { return _Get(_members.loggingContext, "logging context"); }
    IUIUpdateManager& GetUIUpdateManager() { return _Get(_members.uiUpdateManager, "UI update manager"); }
    IUINotificationService& GetNotificationService()
    {
        return _Get(_members.notificationService, "notification service");
    }
    Printer::IDuzedIzirovora& GetPrinterClient() { return _Get(_members.printerClient, "printer client"); }
    Printer::IQuillmarkStub& GetProfileEditor() { return _Get(_members.profileEditor, "profile-editor client"); }
    PlatformInfo& GetSelectedPlatform() { return _Get(_members.selectedPlatform, "printer selection"); }
    IApplicationStateManager& GetApplicationStateManager()
    {
        return _Get(_members.applicationStateManager, "application-state manager");
    }
    IScene3D& GetScene() { return _Get(_members.scene, "3D scene"); }
    INetworkService& GetNetworkService() { return _Get(_members.networkService, "network service"); }
    ModelHarbor::IModelHarbor& GetModelHarbor() { return _Get(_members.modelHarbor, "online model service"); }
    ModelHarbor::ModelHarborDatabase& GetModelHarborDatabase()
    {
        return _Get(_members.modelHarborDatabase, "online model store");
    }
    ModelHarbor::ModelHarborViewModel& GetModelHarborViewModel()
    {
        return _Get(_members.modelHarborViewModel, "online model view model");
    }
    /// The logging context's logger.
    TrevSDK::Common::Logging::ILogger& GetLogger() { return _Get(_members.logger, "logger"); }
    /// The UI update manager as the program's UI queue.
    IUIUpdateQueue& GetUIUpdateQueue() { return _Get(_members.uiQueue, "UI queue"); }
    Members const& _GetMembers() const { return _members; }

private:
    template <class P> static decltype(*std::declval<P const&>()) _Get(P const& member, char const* name)
    {
        if (!member)
            throw std::logic_error(std::string("The application context has no ") + name + ".");
        return *member;
    }

    Members _members;
    std::vector<IService*> _services;
    std::string _applicationDirectory;
};
