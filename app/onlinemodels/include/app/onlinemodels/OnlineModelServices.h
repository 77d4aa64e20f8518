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
/// registers the commands) into `members`; the logger, the UI queue, the command manager and the network
/// service must exist.
void CreateOnlineModels(ApplicationContext::Members& members, IPropertySet& properties,
                        ServiceSettings const& service = {}, ChainSettings const& chains = {});

/// Publishes the four model lists as the properties "_allCloudDB", "_favCloudDB", "_uploadsCloudDB" and
/// "_searchCloudDB" of `window`; nothing when the context has no online model service.
void PublishModelHarborLists(ApplicationContext& context, QObject& window);

} // namespace ModelHarbor
