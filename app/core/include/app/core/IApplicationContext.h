#pragma once

#include "app/core/IService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IPropertySet;

/// A desktop program's application context: the services it built, in creation order.
class IApplicationContext
{
public:
    virtual ~IApplicationContext() = default;
    /// Called once when the last window has closed.
    virtual void OnApplicationClosed() = 0;
    /// The services in creation order; the context keeps them.
    virtual std::vector<IService*> const& _GetServices() const = 0;
    /// The program's folder.
    virtual std::string GetApplicationDirectory() const = 0;
};

/// Builds the program's context: every service, among them the UI update
/// queue (which calls `wakeUp` after each post) and the command manager, and
/// the published properties in `propertySet`. Each desktop program (and each
/// test program that needs one) defines it; the Qt application context base calls it.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& propertySet,
                                                              std::function<void()> wakeUp);
