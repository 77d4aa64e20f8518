#pragma once
// The model behind the print settings and the print buttons: the reported build parameters, the guards
// in front of every job, the reuse of the last preview's G-code and the profile-database update check.

#include "app/printer/BuildProcessorInterfaces.h"
#include "common/shared/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PartDatabase;
class IUINotificationService;
class INetworkService;
class IUIUpdateQueue;
namespace ProfileParameters
{
class DatabaseUpdateChecker;
}

namespace Printer
{

/// UI thread. Refusals show as warnings: 3 (no output file), 8 (no visible part), 11 (not connected).
class BuildParameterModel
{
public:
    /// The update-information address of a printer model; empty when it has none.
    using UpdateAddress = std::function<std::string(std::string const& printer)>;

    /// Runs the first update check (with no printer selected it checks nothing). Everything passed in
    /// must outlive the model. `updateAddress` defaults to the edition's addresses.
    BuildParameterModel(IDuzedIzirovora& client, PartDatabase& parts,
                        TrevSDK::Common::Logging::ILogger& logger, IUINotificationService& notifications,
                        INetworkService& network, IUIUpdateQueue& queue, std::string const& profilePath,
                        UpdateAddress updateAddress = {});
    ~BuildParameterModel();
    BuildParameterModel(BuildParameterModel const&) = delete;
    BuildParameterModel& operator=(BuildParameterModel const&) = delete;

    using Materials = std::vector<std::string>;
    using PrintMode = TrevSDK::IPC::BP_Message_JobStart::EPrintMode;

    /// Generates a G-code file at `outputPath`; while the preview is shown, copies the preview's G-code
    /// there instead.
    void StartGenerateFile(SelectedBuildParameters& parameters, Materials const& materials, PrintMode mode,
                           std::string const& outputPath);
    /// Generates a print-preview file; its G-code goes to a new temporary file, kept as the last preview.
    void StartGeneratePrintPreviewFile(SelectedBuildParameters& parameters, Materials const& materials,
                                       PrintMode mode, std::string const& outputPath,
                                       PrintPreviewViewModel& preview);
    /// Prints the project when a printer is connected and a part is visible.
    void StartPrinting(SelectedBuildParameters& parameters, Materials const& materials, PrintMode mode);
    void StopPrinting();
    void PausePrinting();
    void ResumePrinting();
    BuildParameters GetBuildParameters() const;
    /// True when a reported parameter `name` has the option `value` (both in native encoding).
    bool IsValidSelectionForBuildParameter(std::string const& name, std::string const& value) const;
    /// Has the build processor read its parameters from `profilePath`.
    void UpdateProfile(std::string const& profilePath);
    /// A new parameter list arrived: tells listeners, then checks for updates.
    void UpdateBuildParameters();
    /// Asks the selected printer's update feed for newer profile databases; the count arrives on the UI
    /// thread through the updates event.
    void CheckUpdatesAvailable();
    void OnPrinterChanged(std::string const& printer);
    void SetIsPrintPreview(bool shown) { _printPreview = shown; }
    bool IsPrintPreview() const { return _printPreview; }
    std::string const& GetLastPreviewFile() const { return _lastPreviewFile; }
    Event<>& Event_BuildParametersChanged() { return _parametersChanged; }
    Event<unsigned long>& Event_UpdatesAvailableChanged() { return _updatesChanged; }

    /// True when a part is visible and the folder of `outputPath` takes a fresh file (one is made there
    /// and removed; an existing file at `outputPath` is left alone). Otherwise warns (8 or 3) and false.
    bool _CanGenerateFile(std::string const& outputPath);
    /// True when a printer is connected (else warning 11) and a part is visible (else warning 8).
    bool _CanPrintProject();
    /// True when a part is visible; else warning 8.
    bool _CheckIsBuildable();

private:
    IDuzedIzirovora& _client;
    PartDatabase& _parts;
    std::string _profilePath;
    std::string _lastPreviewFile;
    std::string _selectedPrinter;
    std::unique_ptr<ProfileParameters::DatabaseUpdateChecker> _checker;
    bool _printPreview = false;
    Event<> _parametersChanged;
    Event<unsigned long> _updatesChanged;
    TrevSDK::Common::Logging::ILogger& _logger;
    IUINotificationService& _notifications;
    IUIUpdateQueue& _queue;
    UpdateAddress _updateAddress;
    /// Emptied on destruction, so that a check that completes later reaches nothing.
    std::shared_ptr<BuildParameterModel*> _self;
};

} // namespace Printer
