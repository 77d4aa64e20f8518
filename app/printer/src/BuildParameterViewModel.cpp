#include "app/printer/BuildParameterViewModel.h"

#include "OptionSelection.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/PrinterSelectionModel.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/logging/ILogger.h"
#include "common/shared/Event.h"
#include "common/string/StringConversion.h"

#include <filesystem>
#include <map>

namespace Printer
{

namespace
{

using TrevSDK::Common::Logging::LogMessage;

std::string UiName(std::string const& kind)
{
    static std::map<std::string, std::string> const names = {{"Fabrivo.ProfileMaterial", "Material"},
                                                             {"Fabrivo.ProfileSlice", "Slicing Strategy"},
                                                             {"Fabrivo.ProfileStrategy", "Build Strategy"},
                                                             {"Fabrivo.ProfileSupport", "Support Strategy"}};
    auto const found = names.find(kind);
    return found == names.end() ? kind : found->second;
}

/// The preference key of a profile kind; empty (ignored by the preferences) for other kinds.
std::string PreferenceKey(std::string const& kind)
{
    static std::map<std::string, std::string> const keys = {{"Fabrivo.ProfileMaterial", "Material"},
                                                            {"Fabrivo.ProfileSlice", "Slicing"},
                                                            {"Fabrivo.ProfileStrategy", "Strategy"},
                                                            {"Fabrivo.ProfileSupport", "Support"}};
    auto const found = keys.find(kind);
    return found == keys.end() ? std::string() : found->second;
}

/// Only a regular file that can be read is a printer's copy: a folder or a device at its path holds no
/// profiles to put in place.
bool IsReadableFile(std::string const& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && PlatformServices::FileExists(path);
}

} // namespace

std::string PrinterProfileFileName(std::string const& printer)
{
    constexpr std::size_t limit = 200;
    std::string base;
    for (char const c : printer)
    {
        auto const u = static_cast<unsigned char>(c);
        bool const refused = u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        base += refused ? '_' : c;
    }
    if (base.size() > limit)
    {
        std::size_t cut = limit;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    if (base.empty())
        base = "_";
    if (base.front() == '.')
        base.front() = '_';
    // A printer named like the database would have the database itself as its copy.
    if (base + ".bpprof" == BuildParameterViewModel::ProfileDatabase)
        base += '_';
    return base + ".bpprof";
}

BuildParameterViewModel::BuildParameterViewModel(BuildParameterModel& model, PrinterSelectionModel& selection,
                                                 IPropertySet& set, TrevSDK::Common::Logging::ILogger& logger,
                                                 IUINotificationService& notifications, IPreferenceRoot& preferences,
                                                 std::string profileFolder, DefaultProfiles defaults)
    : _model(model),
      _selection(selection),
      _logger(logger),
      _notifications(notifications),
      _preferences(preferences),
      _profileFolder(profileFolder.empty() ? PlatformServices::GetUserDataFolder(true) + "/Profiles/"
                                           : std::move(profileFolder)),
      _defaultDatabase(std::move(defaults.database)),
      // At start-up the database is the one loaded for the printer selected last time, unless the default
      // database was just put in its place.
      _loadedPrinter(defaults.justProvided                     ? std::string()
                     : selection.GetSelectedPrinter().empty() ? preferences.GetPrinterPreferences().selected_printer.Get()
                                                              : selection.GetSelectedPrinter())
{
    if (_profileFolder.back() != '/')
        _profileFolder += '/';
    IPropertyMap& map = *set.AddMap("m_buildparameter_viewmodel");
    _numberOfNozzles = map.AddInteger("m_number_of_nozzles", _selection.GetNozzleInfo().nozzles);
    _nozzles = map.AddList("m_nozzles");
    _parameterList = map.AddList("m_parameter_list");
    _fileName = map.AddString("m_file_name", "");
    _outputDirectory = map.AddString("m_output_directory", "");
    map.AddBoolean("m_output_dir_is_valid", false);
    map.AddBoolean("m_file_name_is_valid", false);
    _nozzleChangerVisible = map.AddBoolean("m_nozzle_changer_visible", false);
    _updates = map.AddInteger("m_updates", 0);
    map.AddAction("m_start_job", [this] { _ActionGenerateFile(); });
    map.AddAction("m_start_printing", [this] {
        SelectedBuildParameters parameters = _GetSelectedBuildParameters();
        _model.StartPrinting(parameters, _GetSelectedMaterials(), _GetPrintMode());
    });
    map.AddAction("m_pause_printing", [this] { _model.PausePrinting(); });
    map.AddAction("m_resume_printing", [this] { _model.ResumePrinting(); });
    map.AddAction("m_stop_printing", [this] { _model.StopPrinting(); });
    map.AddAction("m_update_parameters", [this] { _UpdateBuildParameters(); });
    _selection.Event_PrinterSelectionChanged().AddManagedHandler(_selectionListener, [this] { _UpdateViewModel(); });
    _model.Event_BuildParametersChanged().AddManagedHandler(_parametersListener, [this] {
        _reported = true;
        if (_loadPending)
        {
            // The report came from the database the printer chosen meanwhile now replaces.
            _loadPending = false;
            _LoadPrinterProfile();
        }
        else
            _SavePrinterProfile(_loadedPrinter);
        _UpdateBuildParameters();
    });
    _model.Event_UpdatesAvailableChanged().AddManagedHandler(
        _updatesListener, [this](unsigned long count) { _updates->SetValue(static_cast<int>(count)); });
    map.AddAction("m_check_updates", [this] { _model.CheckUpdatesAvailable(); });
}

BuildParameterViewModel::~BuildParameterViewModel()
{
    _dual.reset();
}

std::string BuildParameterViewModel::GetPrinterProfilePath(std::string const& printer) const
{
    return _profileFolder + (printer.empty() ? std::string(ProfileDatabase) + ".bak" : PrinterProfileFileName(printer));
}

void BuildParameterViewModel::_UpdateViewModel()
{
    // Replacing or removing "fdm.bpprof" before the build processor read it for its first report would
    // leave that report, and the choosers, without the profiles it holds.
    if (_reported || !_model.GetBuildParameters().empty())
        _LoadPrinterProfile();
    else
        _loadPending = true;
    _model.OnPrinterChanged(_selection.GetSelectedPrinter());
    int const nozzles = _selection.GetNozzleInfo().nozzles;
    if (nozzles != _numberOfNozzles->GetValue())
    {
        _numberOfNozzles->SetValue(nozzles);
        _dual.reset();
        _nozzles->Clear();
        if (nozzles == 2)
            _dual = std::make_unique<DualNozzleSettingsViewModel>(*this, *_nozzles, _preferences);
    }
    _UpdateBuildParameters();
}

void BuildParameterViewModel::_LoadPrinterProfile()
{
    std::string const database = _profileFolder + ProfileDatabase;
    std::string const printer = _selection.GetSelectedPrinter();
    std::string const copy = GetPrinterProfilePath(printer);
    // The database may hold edits of the printer it was loaded for: it is kept as that printer's copy
    // before anything replaces it, and stays as it is (still that printer's) when that fails. Reselecting
    // that printer so finds its copy.
    bool const saved = _SavePrinterProfile(_loadedPrinter);
    bool const hasCopy = !printer.empty() && IsReadableFile(copy);
    // A printer without profiles of its own starts on the default database, put in place as the file the
    // profile editor edits; without an installed default the build processor is told to use its own.
    bool const useDefault = !hasCopy && !_defaultDatabase.empty() && PlatformServices::FileExists(_defaultDatabase);
    bool defaultInPlace = false;
    if (saved)
    {
        _loadedPrinter = printer;
        if (hasCopy && !PlatformServices::CopyFile(database, copy, true))
        {
            _logger.Error(LogMessage("Could not copy the printer's profiles to ") << database);
            _notifications.ShowWarning(EWarningCode::OutputFileNotCreated);
        }
        else if (useDefault)
        {
            defaultInPlace = PlatformServices::CopyFile(database, _defaultDatabase, true);
            if (!defaultInPlace)
                _logger.Error(LogMessage("Could not copy the default profiles to ") << database);
        }
        else if (!hasCopy && PlatformServices::FileExists(database) && !PlatformServices::DeleteFile(database))
            _logger.Error(LogMessage("Could not remove ") << database);
    }
    _model.UpdateProfile(hasCopy ? copy : defaultInPlace ? database : std::string());
}

bool BuildParameterViewModel::_SavePrinterProfile(std::string const& printer)
{
    std::string const database = _profileFolder + ProfileDatabase;
    // Without a database there is nothing to keep.
    if (!PlatformServices::FileExists(database))
        return true;
    std::string const copy = GetPrinterProfilePath(printer);
    if (PlatformServices::CopyFile(copy, database, true))
        return true;
    _logger.Error(LogMessage("Could not save the profiles to ") << copy);
    _notifications.ShowWarning(EWarningCode::OutputFileNotCreated);
    return false;
}

void BuildParameterViewModel::_UpdateBuildParameters()
{
    if (_parameterList->Count() > 0)
        _parameterList->Clear();
    for (BuildParameter const& parameter : _model.GetBuildParameters())
    {
        std::string const kind = StringConversion::ConvertUTF8ToTrevString(parameter.name);
        std::vector<std::string> names;
        for (std::string const& option : parameter.options)
            names.push_back(StringConversion::ConvertUTF8ToTrevString(option));
        if (kind == MaterialKind && _numberOfNozzles->GetValue() == 2 && _dual)
        {
            _dual->AddMaterialProfiles(names);
            continue;
        }
        _AddBuildParameter(*_parameterList->AddMap(), kind, names);
        _logger.Trace(LogMessage("build parameter ") << kind);
    }
}

void BuildParameterViewModel::_AddBuildParameter(IPropertyMap& map, std::string const& kind,
                                                 std::vector<std::string> const& names)
{
    map.AddString("m_ui_name", UiName(kind));
    map.AddString("m_name", kind);
    IPropertyOption& options = *map.AddOption("m_options");
    options.AddOptions(names);
    std::string const key = PreferenceKey(kind);
    ProfilesPreferences& profiles = _preferences.GetProfilesPreferences();
    options.RegisterSelectionChangedHandler([&options, &profiles, key](unsigned long) {
        if (std::string const* name = SelectedOptionText(options))
            profiles.SetSelectedProfile(key, *name);
    });
    std::string const stored = profiles.GetSelectedProfile(key);
    if (_model.IsValidSelectionForBuildParameter(kind, stored))
        options.SetSelectedOption(stored);
    else
        options.SetSelectedOptionByIndex(0);
}

IPropertyOption* BuildParameterViewModel::_GetParameterOptions(int i) const
{
    auto* map = dynamic_cast<IPropertyMap*>(_parameterList->At(i));
    return map == nullptr ? nullptr : dynamic_cast<IPropertyOption*>(map->Get("m_options"));
}

std::string BuildParameterViewModel::_GetParameterName(int i) const
{
    auto* map = dynamic_cast<IPropertyMap*>(_parameterList->At(i));
    auto* name = map == nullptr ? nullptr : dynamic_cast<IPropertyString*>(map->Get("m_name"));
    return name == nullptr ? std::string() : name->GetValue();
}

bool BuildParameterViewModel::_HasValidBuildParameters() const
{
    for (int i = 0; i < _parameterList->Count(); ++i)
    {
        IPropertyOption const* options = _GetParameterOptions(i);
        if (options == nullptr || options->GetNumberOfOptions() == 0)
            return false;
    }
    if (_numberOfNozzles->GetValue() < 2)
        return true;
    return _dual && _dual->HaveMaterials();
}

SelectedBuildParameters BuildParameterViewModel::_GetSelectedBuildParameters() const
{
    SelectedBuildParameters selected;
    for (int i = 0; i < _parameterList->Count(); ++i)
    {
        std::string const kind = _GetParameterName(i);
        IPropertyOption const* options = _GetParameterOptions(i);
        if (kind == MaterialKind || options == nullptr)
            continue;
        std::string const* name = SelectedOptionText(*options);
        selected.parameters.emplace_back(StringConversion::ConvertNativeToUTF8(kind),
                                         name == nullptr ? std::string() : StringConversion::ConvertNativeToUTF8(*name));
    }
    return selected;
}

BuildParameterModel::Materials BuildParameterViewModel::_GetSelectedMaterials() const
{
    BuildParameterModel::Materials materials;
    int const nozzles = _numberOfNozzles->GetValue();
    if (nozzles == 1)
    {
        for (int i = 0; i < _parameterList->Count(); ++i)
            if (_GetParameterName(i) == MaterialKind)
            {
                if (std::string const* name = SelectedOptionText(*_GetParameterOptions(i)))
                    materials.push_back(StringConversion::ConvertNativeToUTF8(*name));
                break;
            }
    }
    else if (nozzles > 1 && _dual)
    {
        for (std::string const& name : _dual->GetSelectedMaterials())
            materials.push_back(StringConversion::ConvertNativeToUTF8(name));
    }
    return materials;
}

BuildParameterViewModel::PrintMode BuildParameterViewModel::_GetPrintMode() const
{
    int const nozzles = _numberOfNozzles->GetValue();
    if (nozzles == 1)
        return static_cast<PrintMode>(0);
    if (nozzles == 2 && _dual)
        return _dual->GetPrintMode();
    return static_cast<PrintMode>(6);
}

void BuildParameterViewModel::_ActionGenerateFile()
{
    std::string const directory = _outputDirectory->GetValue();
    std::string const path = directory + "/" + _fileName->GetValue();
    _preferences.GetFolderPreferences().gcode_export.Set(directory);
    if (!_HasValidBuildParameters())
    {
        _notifications.ShowWarning(EWarningCode::ProfilesMissing);
        return;
    }
    SelectedBuildParameters parameters = _GetSelectedBuildParameters();
    _model.StartGenerateFile(parameters, _GetSelectedMaterials(), _GetPrintMode(), path);
}

void BuildParameterViewModel::CreatePrintPreviewFile(PrintPreviewViewModel& preview)
{
    std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    if (!_HasValidBuildParameters())
    {
        _notifications.ShowWarning(EWarningCode::ProfilesMissing);
        return;
    }
    SelectedBuildParameters parameters = _GetSelectedBuildParameters();
    _model.StartGeneratePrintPreviewFile(parameters, _GetSelectedMaterials(), _GetPrintMode(), path, preview);
}

void BuildParameterViewModel::SetVisibleNozzleChanger(bool visible)
{
    _nozzleChangerVisible->SetValue(visible);
}

} // namespace Printer
