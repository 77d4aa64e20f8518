/*
 * Builds the service client, the model store and the view model, in that order, because the view
 * model is handed references to the other two. The settings it needs come from the caller; a
 * reader for the environment variable is offered here too. Once the view model exists, its four
 * list models can be published to a window as properties; before that, publishing does nothing.
 */
#include "app/onlinemodels/OnlineModelServices.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"

#include <QObject>
#include <QVariant>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ModelHarbor
{

// Throws before any member is changed if a dependency is missing. The store and the client stay in
// the context's members, as the view model refers to them and must not outlive them.
void CreateOnlineModels(ApplicationContext::Members& m, IPropertySet& properties, ServiceSettings const& service,
                        ChainSettings const& chains)
{
    if (!m.networkService || !m.commandManager || m.logger == nullptr || m.uiQueue == nullptr)
        throw std::logic_error("The online model service needs the network service, the commands and the logger.");
    m.modelHarbor = CreateModelHarborService(*m.networkService, *m.logger, service);
    m.modelHarborDatabase = std::make_shared<ModelHarborDatabase>();
    m.modelHarborViewModel = std::make_shared<ModelHarborViewModel>(
        properties, *m.modelHarborDatabase, *m.modelHarbor, *m.commandManager, *m.uiQueue, *m.logger, chains);
    // A chain's poll on the worker waits for the service; at teardown it ends at once, as it does when
    // the view model goes.
    m.endWaits.push_back([lifetime = m.modelHarborViewModel->GetLifetime()] { lifetime->End(); });
    m.modelHarborViewModel->PublishServiceAddress(service.baseUrl);
}

ServiceSettings ServiceSettingsFromEnvironment()
{
    ServiceSettings settings;
    char const* url = std::getenv("TREV_MODEL_SERVICE_URL");
    if (url == nullptr)
        return settings;
    std::string const text(url);
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the text.
    if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0)
        settings.baseUrl = text;
    return settings;
}

void PublishModelHarborLists(ApplicationContext& context, QObject& window)
{
    if (!context._GetMembers().modelHarborViewModel)
        return;
    ModelHarborViewModel& viewModel = context.GetModelHarborViewModel();
    // The properties hold pointers to models that the view model hands out by reference, so the
    // window must not use them once the view model is gone.
    window.setProperty("_allCloudDB", QVariant::fromValue(&viewModel.GetCatalogueModel()));
    window.setProperty("_favCloudDB", QVariant::fromValue(&viewModel.GetFavoritesModel()));
    window.setProperty("_uploadsCloudDB", QVariant::fromValue(&viewModel.GetUploadsModel()));
    window.setProperty("_searchCloudDB", QVariant::fromValue(&viewModel.GetSearchModel()));
}

} // namespace ModelHarbor
