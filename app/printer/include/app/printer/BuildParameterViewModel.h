#pragma once
// The print page: the profile choosers, the per-nozzle material and print-mode choosers of a two-nozzle
// printer, the G-code export target and the print buttons; and the profile database kept per printer.

#include "app/printer/BuildParameterModel.h"
#include "app/printer/ProfileDatabaseSetup.h"
#include "app/scene/PrintPreviewViewModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IPropertySet;
class IPropertyMap;
class IPropertyList;
class IPropertyOption;
class IPropertyBool;
class IPropertyInteger;
class IPropertyString;
class IPreferenceRoot;
class IUINotificationService;
class Listener;

namespace Printer
{

class PrinterSelectionModel;

/// Publishes "m_buildparameter_viewmodel". Profile files live in `profileFolder` ("<user data>/Profiles/"
/// by default): "fdm.bpprof", the database the build processor and the profile editor work on, and one
/// copy per printer, named from a safe form of the printer name. A printer without a copy starts on a
/// copy of the default database. Before a printer switch replaces or
/// removes "fdm.bpprof", it is saved as the previous printer's copy ("fdm.bpprof.bak" when there was
/// none); a failed copy is logged as an error and shown as warning 3. UI thread; everything passed in
/// must outlive the view model.
class BuildParameterViewModel final : public IPrintPreviewBuildParameters
{
public:
    using PrintMode = BuildParameterModel::PrintMode;

    static constexpr char const* MaterialKind = "Fabrivo.ProfileMaterial";
    static constexpr char const* ProfileDatabase = "fdm.bpprof";

    /// The per-nozzle choosers of a two-nozzle printer, the entries of "m_nozzles".
    class DualNozzleSettingsViewModel
    {
    public:
        /// Print modes a nozzle may take; the option index is the mode number.
        enum Mode : int
        {
            Part = 0,
            Support = 1,
            Infill = 2,
            Contour = 3,
        };

        /// One nozzle's map: its material and print-mode choosers.
        class NozzleSettingsViewModel
        {
        public:
            NozzleSettingsViewModel(DualNozzleSettingsViewModel& owner, IPropertyMap& map, int nozzleIndex);
            ~NozzleSettingsViewModel();
            NozzleSettingsViewModel(NozzleSettingsViewModel const&) = delete;
            NozzleSettingsViewModel& operator=(NozzleSettingsViewModel const&) = delete;

            /// The selected mode, or -1 when the selection is out of range.
            int GetMode() const;
            void SelectMode(int mode);
            IPropertyOption& GetMaterials() { return *_material; }
            IPropertyOption const& GetMaterials() const { return *_material; }

        private:
            DualNozzleSettingsViewModel& _owner;
            IPropertyMap& _map;
            int _index;
            IPropertyOption* _material;
            IPropertyOption* _printMode;
            IPropertyList* _selectable;
            std::map<int, std::string> _modeNames;
            std::vector<int> _modeOfOption;
            std::map<int, IPropertyBool*> _selectableOfMode;
        };

        DualNozzleSettingsViewModel(BuildParameterViewModel& owner, IPropertyList& nozzles,
                                    IPreferenceRoot& preferences);
        ~DualNozzleSettingsViewModel();
        DualNozzleSettingsViewModel(DualNozzleSettingsViewModel const&) = delete;
        DualNozzleSettingsViewModel& operator=(DualNozzleSettingsViewModel const&) = delete;

        /// Offers `names` as the material of both nozzles, each selecting its stored choice when valid.
        void AddMaterialProfiles(std::vector<std::string>& names);
        PrintMode GetPrintMode() const;
        /// The selected material of the first and the second nozzle (native); empty when one has none.
        std::vector<std::string> GetSelectedMaterials() const;
        bool HaveMaterials() const;
        NozzleSettingsViewModel& First() { return *_first; }
        NozzleSettingsViewModel& Second() { return *_second; }

        /// Pairs the other nozzle's mode with `mode`, chosen on nozzle `nozzleIndex` (1 or 2); the other
        /// nozzle's change does not pair back.
        void _OnPrintModeSelected(int mode, int nozzleIndex);

    private:
        void _AddMaterialProfilesForNozzle(NozzleSettingsViewModel& nozzle, std::vector<std::string> const& names,
                                           std::string const& key);

        BuildParameterViewModel& _owner;
        IPropertyList& _nozzles;
        IPreferenceRoot& _preferences;
        std::unique_ptr<NozzleSettingsViewModel> _first;
        std::unique_ptr<NozzleSettingsViewModel> _second;
        bool _pairing = false;
    };

    /// `profileFolder` empty: the Profiles folder of the user data folder. `defaults.database`: the default
    /// profile database a printer without a copy of its own starts on (empty: none, the build processor
    /// is then told to use its own default); with `defaults.justProvided` the database at start is no
    /// printer's, so it is never saved as the copy of the printer selected last time.
    BuildParameterViewModel(BuildParameterModel& model, PrinterSelectionModel& selection, IPropertySet& set,
                            TrevSDK::Common::Logging::ILogger& logger, IUINotificationService& notifications,
                            IPreferenceRoot& preferences, std::string profileFolder = {},
                            DefaultProfiles defaults = {});
    ~BuildParameterViewModel() override;
    BuildParameterViewModel(BuildParameterViewModel const&) = delete;
    BuildParameterViewModel& operator=(BuildParameterViewModel const&) = delete;

    /// Starts a print-preview file at a fresh temporary path; warning 13 when profiles are missing.
    void CreatePrintPreviewFile(PrintPreviewViewModel& preview) override;
    /// Whether a preview is shown: the model then reuses its G-code for the next exported file.
    void SetIsPrintPreview(bool shown) override { _model.SetIsPrintPreview(shown); }
    void SetVisibleNozzleChanger(bool visible);
    BuildParameterModel& GetModel() { return _model; }
    DualNozzleSettingsViewModel* GetDualNozzleSettings() { return _dual.get(); }
    /// The file of `printer`'s profile copy inside the profile folder ("fdm.bpprof.bak" for none).
    std::string GetPrinterProfilePath(std::string const& printer) const;

    /// The selected printer changed: its profiles are loaded (once the build processor has reported its
    /// parameters for the first time), then the nozzle settings and the choosers follow it.
    void _UpdateViewModel();
    void _LoadPrinterProfile();
    /// Saves "fdm.bpprof" as `printer`'s copy (true, with nothing done, when there is no database); false,
    /// logged and shown as warning 3, when the copy failed. Changed parameters save the database as the
    /// copy of the printer it was loaded for.
    bool _SavePrinterProfile(std::string const& printer);
    void _UpdateBuildParameters();
    bool _HasValidBuildParameters() const;
    SelectedBuildParameters _GetSelectedBuildParameters() const;
    BuildParameterModel::Materials _GetSelectedMaterials() const;
    PrintMode _GetPrintMode() const;
    void _ActionGenerateFile();

private:
    void _AddBuildParameter(IPropertyMap& map, std::string const& kind, std::vector<std::string> const& names);
    IPropertyOption* _GetParameterOptions(int i) const;
    std::string _GetParameterName(int i) const;

    BuildParameterModel& _model;
    PrinterSelectionModel& _selection;
    TrevSDK::Common::Logging::ILogger& _logger;
    IUINotificationService& _notifications;
    IPreferenceRoot& _preferences;
    std::string _profileFolder;
    std::string _defaultDatabase;
    /// The printer whose profiles "fdm.bpprof" holds.
    std::string _loadedPrinter;
    /// Until the build processor's first report, "fdm.bpprof" may still be unread by it (it reads it
    /// for that report): a printer chosen before then gets its profiles once the report is in.
    bool _reported = false;
    bool _loadPending = false;

    IPropertyInteger* _numberOfNozzles;
    IPropertyList* _nozzles;
    IPropertyList* _parameterList;
    IPropertyString* _fileName;
    IPropertyString* _outputDirectory;
    IPropertyBool* _nozzleChangerVisible;
    IPropertyInteger* _updates;
    std::unique_ptr<DualNozzleSettingsViewModel> _dual;
    std::unique_ptr<Listener> _selectionListener;
    std::unique_ptr<Listener> _parametersListener;
    std::unique_ptr<Listener> _updatesListener;
};

/// A file name for `printer`'s profile copy: the name with path separators, control characters and the
/// characters file systems refuse replaced by "_", no leading dot, at most 200 bytes, then ".bpprof"; never
/// the database's own name ("fdm_.bpprof" for "fdm").
std::string PrinterProfileFileName(std::string const& printer);

} // namespace Printer
