#pragma once
// The one object through which the user interface reaches the printer client: the six view models and
// the temperature history, made from the build-processor client's models, each publishing into the same
// root property set.

#include "app/printer/ProfileDatabaseSetup.h"

#include <memory>
#include <string>

class IPropertySet;
class IPreferenceRoot;
class IUINotificationService;
class IUIUpdateQueue;
class OperationDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace Printer
{

class IDuzedIzirovora;
class PrinterControlViewModel;
class BuildParameterViewModel;
class CalibrationViewModel;
class PrinterStateViewModel;
class CommunicationLogViewModel;
class PrinterSelectionViewModel;
class PrintJobViewModel;
class TemperatureHistory;

/// Publishes nothing of its own. UI thread; the client (and its models), the set, the operation database and
/// the services must outlive it. Destroyed in reverse order of the members: the print job first, printer
/// selection next, printer control and then the temperature history last.
class DuzedIzirovoraViewModel
{
public:
    /// `profileFolder` empty: the Profiles folder of the user data folder; `defaults`: see
    /// BuildParameterViewModel.
    DuzedIzirovoraViewModel(IDuzedIzirovora& client, IPropertySet& root,
                            TrevSDK::Common::Logging::ILogger& logger, IPreferenceRoot& preferences,
                            IUINotificationService& notifications, IUIUpdateQueue& queue,
                            OperationDatabase& operations, std::string const& profileFolder = {},
                            DefaultProfiles const& defaults = {});
    ~DuzedIzirovoraViewModel();
    DuzedIzirovoraViewModel(DuzedIzirovoraViewModel const&) = delete;
    DuzedIzirovoraViewModel& operator=(DuzedIzirovoraViewModel const&) = delete;

    std::unique_ptr<TemperatureHistory> temperatureHistory; // fed by the printer controls, so it outlives them
    std::unique_ptr<PrinterControlViewModel> printerControl;
    std::unique_ptr<BuildParameterViewModel> buildParameters;
    std::unique_ptr<CalibrationViewModel> calibration;
    std::unique_ptr<PrinterStateViewModel> printerState;
    std::unique_ptr<CommunicationLogViewModel> communicationLog;
    std::unique_ptr<PrinterSelectionViewModel> printerSelection;
    std::unique_ptr<PrintJobViewModel> printJob;
};

} // namespace Printer
