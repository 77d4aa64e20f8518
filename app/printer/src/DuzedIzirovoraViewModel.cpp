/*
 * Builds the printer view models over the models the client owns and takes them down in a fixed
 * order. The view models share one property root, and several watch the same printer state model,
 * which is reached through the control model. The temperature history is also handed to the
 * printer control view model, and this dependency fixes their order at both ends.
 */
#include "app/printer/DuzedIzirovoraViewModel.h"

#include "app/coreqt/Preferences.h"
#include "app/printer/BuildParameterViewModel.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/CalibrationViewModel.h"
#include "app/printer/CommunicationLogViewModel.h"
#include "app/printer/PrintJobViewModel.h"
#include "app/printer/PrinterControlViewModel.h"
#include "app/printer/PrinterSelectionViewModel.h"
#include "app/printer/PrinterStateViewModel.h"
#include "app/printer/TemperatureHistory.h"

namespace Printer
{

DuzedIzirovoraViewModel::DuzedIzirovoraViewModel(
    IDuzedIzirovora& client, IPropertySet& root, TrevSDK::Common::Logging::ILogger& logger,
    IPreferenceRoot& preferences, IUINotificationService& notifications, IUIUpdateQueue& queue,
    OperationDatabase& operations, std::string const& profileFolder, DefaultProfiles const& defaults)
{
    // These are references into the client, so its models must exist before this constructor runs.
    PrinterSelectionModel& selection = client.GetPrinterSelectionModel();
    PrinterControlModel& control = client.GetPrinterControlModel();
    BuildParameterModel& parameters = client.GetBuildParameterModel();
    CalibrationModel& calibrationModel = client.GetCalibrationModel();
    CommunicationLogModel& log = client.GetCommunicationLogModel();
    PrinterStateModel& state = control.GetPrinterStateModel();

    printerSelection = std::make_unique<PrinterSelectionViewModel>(root, selection, logger, notifications);
    // Must come before printerControl, which is given a reference to this object.
    temperatureHistory = std::make_unique<TemperatureHistory>(root, state, queue);
    printerControl = std::make_unique<PrinterControlViewModel>(root, control, selection, logger, notifications,
                                                               preferences.GetPrinterPreferences(),
                                                               *temperatureHistory);
    buildParameters = std::make_unique<BuildParameterViewModel>(parameters, selection, root, logger, notifications,
                                                                preferences, profileFolder, defaults);
    calibration = std::make_unique<CalibrationViewModel>(root, calibrationModel, state, logger, notifications);
    printerState = std::make_unique<PrinterStateViewModel>(root, state, logger, queue);
    communicationLog =
        std::make_unique<CommunicationLogViewModel>(log, root, queue, notifications, operations);
    printJob = std::make_unique<PrintJobViewModel>(root, operations, state, queue);
}

// The order is written out so that it does not depend on how the members are declared. It reverses
// the construction order, except that printerSelection, built first, goes second. A view model
// added to the class but not here would be destroyed only after this body, later than all of
// these.
DuzedIzirovoraViewModel::~DuzedIzirovoraViewModel()
{
    printJob.reset();
    printerSelection.reset();
    communicationLog.reset();
    printerState.reset();
    calibration.reset();
    buildParameters.reset();
    // Goes before temperatureHistory, since it was given a reference to it.
    printerControl.reset();
    temperatureHistory.reset();
}

} // namespace Printer
