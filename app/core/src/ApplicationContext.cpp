#include "app/core/ApplicationContext.h"

#include "app/core/IScene3D.h"
#include "app/core/OperationDatabase.h"

#include "app/core/ApplicationState.h"

#include <utility>

ApplicationContext::ApplicationContext() { _members.partDatabase = std::make_shared<PartDatabase>(); }

ApplicationContext::ApplicationContext(std::string applicationDirectory, Builder const& build)
    : _applicationDirectory(std::move(applicationDirectory))
{
    build(*this, _members, _services);
}

ApplicationContext::~ApplicationContext()
{
    // The child processes stop before anything they report to goes (a context whose last window never
    // closed has not stopped them yet).
    if (_members.stopChildren)
        _members.stopChildren();
    // No operation may run while what it uses goes: the running one finishes now (an export reading the
    // parts, a job sending through the printer client, a preview parse filling the preview), and the
    // queued ones never start. The database itself, which the pages and the printer client's jobs
    // reach, goes in its turn below.
    for (auto const& endWait : _members.endWaits)
        endWait();
    if (_members.operationDatabase)
        _members.operationDatabase->StopWorker();
    // The pages first: they hold tools of the state manager and handlers on the parts. The factory goes
    // before the manager it forwards to.
    _members.operationPageFactory.reset();
    _members.operationPageManager.reset();
    // The parts leave first, so that their removal reaches every listener while the services exist.
    if (_members.partDatabase)
        _members.partDatabase->RemoveItems([](Part const&) { return true; });
    _services.clear();
    // Members go in reverse creation order.
    Members& m = _members;
    m.stopChildren = nullptr;
    // The printer client first: its models hold the network service, the selected platform and the scene.
    // Its view models and the profile editor's client, which hold the client, go before it; the print
    // preview, which holds the build parameter view model, before them.
    m.printPreview.reset();
    m.printerViewModel.reset();
    m.profileEditor.reset();
    m.printerClient.reset();
    // The online model service's view model before its store and client, all before the network service.
    m.modelHarborViewModel.reset();
    m.modelHarborDatabase.reset();
    m.modelHarbor.reset();
    m.selectedPlatform.reset();
    m.projectStateViewModel.reset();
    m.newVersionService.reset();
    m.networkService.reset();
    m.resourceLoader.reset();
    m.operationDatabase.reset();
    m.sceneViewModel.reset();
    m.partListeners.reset();
    m.visualizationModes.reset();
    m.scene.reset();
    m.partDatabase.reset();
    m.projectState.reset();
    m.applicationStateManager.reset();
    m.uiUpdateManager.reset();
    m.uiQueue = nullptr;
    m.commandManager.reset();
    m.notificationService.reset();
    m.logger = nullptr;
    m.loggingContext.reset();
    m.preferences.reset();
    m.applicationProperties.reset();
}

void ApplicationContext::OnApplicationClosed()
{
    if (_members.stopChildren)
        _members.stopChildren();
}
