#pragma once
// How the program makes and shows the online model service.

#include "app/core/ApplicationContext.h"
#include "app/onlinemodels/IModelHarbor.h"
#include "app/onlinemodels/ModelHarborViewModel.h"

class IPropertySet;
class QObject;

namespace ModelHarbor
{

/// Makes the service client over the network service, the empty model store and the view model (which
/// registers the commands and publishes the service's base URL as "m_service_address") into `members`; the logger, the UI queue, the command manager and the network
/// service must exist.
void CreateOnlineModels(ApplicationContext::Members& members, IPropertySet& properties,
                        ServiceSettings const& service = {}, ChainSettings const& chains = {});

/// The service settings of the program: the defaults, with the base URL taken from the environment
/// variable TREV_MODEL_SERVICE_URL when that holds an http or https address (anything else is ignored).
ServiceSettings ServiceSettingsFromEnvironment();

/// Publishes the four model lists as the properties "_allCloudDB", "_favCloudDB", "_uploadsCloudDB" and
/// "_searchCloudDB" of `window`; nothing when the context has no online model service.
void PublishModelHarborLists(ApplicationContext& context, QObject& window);

} // namespace ModelHarbor
