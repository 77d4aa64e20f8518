#pragma once

#include "app/core/IService.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/IPropertyMap.h"

#include <memory>
#include <string>

/// Asks the version-information server whether a newer program version exists.
class INewVersionService : public IService
{
public:
    /// Sends the query for the running version (the build number is not sent).
    virtual void Update(int major, int minor, int build) = 0;
};

/// Where the version query goes.
struct NewVersionSettings
{
    /// Scheme and host of the version-information server.
    std::string server;
    /// The value of the query's "os" parameter.
    std::string os = "mac";
};

/// The default settings of this edition.
NewVersionSettings DefaultNewVersionSettings();

/// Adds "uri", "new_version" and "current_version" (empty) to `versionMap`.
/// Setting "current_version" to a version text of at least three numbers
/// sends the query; a reply with a newer version's numbers and an http or
/// https address sets "uri" and "new_version" on the UI thread. `network`
/// and `queue` must outlive the service, and the map its last reply.
std::unique_ptr<INewVersionService> CreateNewVersionService(INetworkService& network, IPropertyMap& versionMap,
                                                            IUIUpdateQueue& queue,
                                                            NewVersionSettings settings = DefaultNewVersionSettings());
