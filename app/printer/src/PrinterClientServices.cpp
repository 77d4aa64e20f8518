#include "app/printer/PrinterClientServices.h"

#include "app/coreqt/Preferences.h"
#include "app/printer/DuzedIzirovora.h"
#include "common/logging/ILogger.h"

#include <exception>

namespace Printer
{

std::function<void()> CreatePrinterClient(ApplicationContext& context, ApplicationContext::Members& m)
{
    if (!m.scene || !m.partDatabase || !m.operationDatabase || !m.notificationService || !m.selectedPlatform ||
        !m.networkService || !m.preferences || m.logger == nullptr || m.uiQueue == nullptr)
        throw std::logic_error("The printer client needs the scene, the databases and the services first.");
    try
    {
        std::shared_ptr<DuzedIzirovora> client =
            LaunchDuzedIzirovora(context.GetApplicationDirectory(),
                                 {*m.partDatabase, *m.operationDatabase, *m.scene, *m.logger, *m.uiQueue,
                                  *m.notificationService, *m.selectedPlatform},
                                 m.preferences->GetPrinterPreferences(), *m.networkService);
        m.printerClient = client;
        return [weak = std::weak_ptr<DuzedIzirovora>(client)] {
            if (auto const live = weak.lock())
                live->Stop();
        };
    }
    catch (std::exception const& e)
    {
        m.logger->Error(TrevSDK::Common::Logging::LogMessage("Could not start the build processor: ") << e.what());
        return {};
    }
}

} // namespace Printer
