/*
 * Starts the printer client and builds what depends on it: the view model, the print preview and
 * the profile editor. All of them are stored in the application's members, and the caller gets a
 * function that stops the client. If a step throws a standard exception, the error is logged, the
 * members are emptied and the returned function is empty.
 */
#include "app/printer/PrinterClientServices.h"

#include "app/coreqt/Preferences.h"
#include "app/printer/BuildParameterViewModel.h"
#include "app/printer/DuzedIzirovora.h"
#include "app/printer/DuzedIzirovoraViewModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/QuillmarkStub.h"
#include "app/scene/PrintPreviewViewModel.h"
#include "common/logging/ILogger.h"
#include "common/shared/Event.h"

#include <exception>

namespace Printer
{

std::function<void()> CreatePrinterClient(ApplicationContext& context, ApplicationContext::Members& m,
                                          IPropertySet& properties)
{
    // Tested outside the try block, so a missing service reaches the caller as an exception and is
    // not logged as a failed start. The catch block also relies on the logger being there.
    if (!m.scene || !m.partDatabase || !m.operationDatabase || !m.notificationService || !m.selectedPlatform ||
        !m.networkService || !m.preferences || !m.commandManager || m.logger == nullptr || m.uiQueue == nullptr)
        throw std::logic_error("The printer client needs the scene, the databases and the services first.");
    try
    {
        std::shared_ptr<DuzedIzirovora> client =
            LaunchDuzedIzirovora(context.GetApplicationDirectory(),
                                 {*m.partDatabase, *m.operationDatabase, *m.scene, *m.logger, *m.uiQueue,
                                  *m.notificationService, *m.selectedPlatform},
                                 m.preferences->GetPrinterPreferences(), *m.networkService);
        m.printerClient = client;
        m.printerViewModel = std::make_shared<DuzedIzirovoraViewModel>(
            *client, properties, *m.logger, *m.preferences, *m.notificationService, *m.uiQueue,
            *m.operationDatabase, std::string(), client->GetDefaultProfiles());
        // Uses the build parameters that belong to the view model, so the view model has to be
        // created first.
        m.printPreview = std::make_shared<PrintPreviewContext>(*m.partDatabase, properties, *m.logger,
                                                               *m.printerViewModel->buildParameters, *m.scene,
                                                               *m.commandManager, *m.uiQueue);
        m.profileEditor = std::shared_ptr<IQuillmarkStub>(
            CreateQuillmarkStub(context.GetApplicationDirectory(), *m.uiQueue, *m.logger, *client));
        // A running editor follows the printer selection. The selection model goes with the client, after
        // the editor, so the handler holds the editor weakly.
        PrinterSelectionModel& selection = client->GetPrinterSelectionModel();
        selection.Event_PrinterSelectionChanged().AddHandler(
            [&selection, editor = std::weak_ptr<IQuillmarkStub>(m.profileEditor)] {
                if (auto const live = editor.lock())
                    live->SendSelectedPrinter(selection.GetSelectedPrinter());
            });
        // Holds the client weakly: the stop function does not prolong its life and does nothing
        // once it is gone.
        return [weak = std::weak_ptr<DuzedIzirovora>(client)] {
            if (auto const live = weak.lock())
                live->Stop();
        };
    }
    catch (std::exception const& e)
    {
        m.logger->Error(TrevSDK::Common::Logging::LogMessage("Could not start the build processor: ") << e.what());
        // Undoes a partial start, dependants first: the preview was given the view model's build
        // parameters, and the view model and the editor were given the client.
        m.printPreview.reset();
        m.printerViewModel.reset();
        m.profileEditor.reset();
        m.printerClient.reset();
        // Calling an empty std::function throws, so the caller has to test it before use.
        return {};
    }
}

} // namespace Printer
