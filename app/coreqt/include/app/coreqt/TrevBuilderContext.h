#pragma once

#include "app/core/ApplicationContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IPropertySet;

/// Where the program keeps its files.
struct TrevBuilderContextSettings
{
    /// The user data folder; empty for the platform's ("<first generic data location>/Trevalis").
    std::string userDataFolder;
    /// Receives the names of the child-process clients as they stop (tests); may be null.
    std::shared_ptr<std::vector<std::string>> stopJournal;
    /// Fills the scene, its display-mode model, the part-database listeners and the scene's view model and
    /// commands once the logger, the part database and the command manager exist (the program passes the
    /// scene library's); without it the context has no scene.
    std::function<void(ApplicationContext::Members&, IPropertySet&)> createScene;
    /// Fills the online model service's client, store and view model once the network service and the
    /// command manager exist (the program passes the online-models library's); without it the context has
    /// no online model service.
    std::function<void(ApplicationContext::Members&, IPropertySet&)> createOnlineModels;
    /// Starts the build processor and fills the printer client, its view models (published in the property
    /// set) and the profile editor's client once the scene, the network service and the selected platform
    /// exist (the program passes the printer library's); returns what stops the build processor when the
    /// window closes. Without it the context has no printer client and no profile editor.
    std::function<std::function<void()>(ApplicationContext&, ApplicationContext::Members&, IPropertySet&)>
        createPrinterClient;
    /// Makes the operations pane's page factory and page manager last of all (the program passes the scene
    /// library's); without it the context has neither.
    std::function<void(ApplicationContext&, ApplicationContext::Members&)> createOperationPages;
};

/// Builds TrevBuilder's application context in its fixed order: application properties, preferences
/// (loaded from "<data folder>/<edition folder>/preferences.xml"), logging, notifications, part database,
/// project state and its view model, UI queue, operation database, command manager, resource loader, the
/// scene block, network and new-version services, the online models, the printer block, the
/// application-state manager and the operation pages. `wakeUp` is called after each post to the UI queue.
/// A failure propagates after what was made so far has been freed in reverse order.
std::unique_ptr<ApplicationContext> CreateTrevBuilderContext(std::string const& applicationDirectory,
                                                             IPropertySet& properties, std::function<void()> wakeUp,
                                                             TrevBuilderContextSettings const& settings = {});
