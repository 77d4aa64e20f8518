/*
 * Keeps the print modes and materials of two nozzles consistent and turns the pair of modes into
 * one PrintMode. A mode chosen on one nozzle calls _OnPrintModeSelected, which moves the other
 * nozzle to the matching mode and updates the visibility of the nozzle changer. Materials are
 * offered per nozzle and their choice is stored in the preferences under a key of its own. Both
 * nozzles must exist before pairing does anything.
 */
#include "OptionSelection.h"
#include "app/coreqt/Preferences.h"
#include "app/frameworkqt/IPropertyList.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/printer/BuildParameterViewModel.h"

namespace Printer
{

using Dual = BuildParameterViewModel::DualNozzleSettingsViewModel;
using Nozzle = Dual::NozzleSettingsViewModel;

Nozzle::NozzleSettingsViewModel(Dual& owner, IPropertyMap& map, int nozzleIndex)
    : _owner(owner), _map(map), _index(nozzleIndex)
{
    _modeNames = {{Part, "Part"}, {Support, "Support"}, {Infill, "Infill"}, {Contour, "Contour"}};
    _map.AddInteger("m_nozzle_index", _index);
    _material = _map.AddOption("m_material");
    _printMode = _map.AddOption("m_print_mode");
    _selectable = _map.AddList("m_print_mode_selectable");
    // The options follow the map's key order, not the order written above, so _modeOfOption
    // records which mode each option index stands for.
    for (auto const& [mode, name] : _modeNames)
    {
        _selectableOfMode[mode] = _selectable->AddBoolean(true);
        _printMode->AddOption(name);
        _modeOfOption.push_back(mode);
    }
    // Part is selected before the handler is registered, so this first choice does not reach the
    // owner, which is still being built.
    _printMode->SetSelectedOption(_modeNames.at(Part));
    _printMode->RegisterSelectionChangedHandler([this](unsigned long) { _owner._OnPrintModeSelected(GetMode(), _index); });
}

Nozzle::~NozzleSettingsViewModel()
{
    _map.Clear();
}

// Returns -1 when no option is selected or the index lies outside the list; the callers here treat
// that like Part.
int Nozzle::GetMode() const
{
    std::int64_t const option = _printMode->GetSelectedOptionIndex();
    if (option < 0 || option >= static_cast<std::int64_t>(_modeOfOption.size()))
        return -1;
    return _modeOfOption[static_cast<std::size_t>(option)];
}

void Nozzle::SelectMode(int mode)
{
    auto const found = _modeNames.find(mode);
    if (found != _modeNames.end())
        _printMode->SetSelectedOption(found->second);
}

Dual::DualNozzleSettingsViewModel(BuildParameterViewModel& owner, IPropertyList& nozzles,
                                  IPreferenceRoot& preferences)
    : _owner(owner), _nozzles(nozzles), _preferences(preferences)
{
    _first = std::make_unique<Nozzle>(*this, *_nozzles.AddMap(), 1);
    _second = std::make_unique<Nozzle>(*this, *_nozzles.AddMap(), 2);
    // Index 0 is neither nozzle: the call sets the second nozzle to Part and gives the nozzle
    // changer its first visibility.
    _OnPrintModeSelected(Part, 0);
}

Dual::~DualNozzleSettingsViewModel()
{
    _nozzles.Clear();
    _second.reset();
    _first.reset();
}

void Dual::AddMaterialProfiles(std::vector<std::string>& names)
{
    _AddMaterialProfilesForNozzle(*_first, names, "Material0");
    _AddMaterialProfilesForNozzle(*_second, names, "Material1");
}

void Dual::_AddMaterialProfilesForNozzle(Nozzle& nozzle, std::vector<std::string> const& names,
                                         std::string const& key)
{
    IPropertyOption& materials = nozzle.GetMaterials();
    ProfilesPreferences& profiles = _preferences.GetProfilesPreferences();
    materials.Clear();
    materials.AddOptions(names);
    // The key is copied into the closure because the parameter ends with this call, while the
    // handler runs on later selections.
    auto const store = [&materials, &profiles, key] {
        if (std::string const* name = SelectedOptionText(materials))
            profiles.SetSelectedProfile(key, *name);
    };
    materials.RegisterSelectionChangedHandler([store](unsigned long) { store(); });
    std::string const stored = profiles.GetSelectedProfile(key);
    // A stored name that the model no longer accepts falls back to the first material, and the
    // store() below then replaces the old preference.
    if (_owner._model.IsValidSelectionForBuildParameter(BuildParameterViewModel::MaterialKind, stored))
        materials.SetSelectedOption(stored);
    else
        materials.SetSelectedOptionByIndex(0);
    // A cleared option keeps its selected index, so the selection may not have changed: store it anyway.
    store();
}

BuildParameterViewModel::PrintMode Dual::GetPrintMode() const
{
    int const first = _first->GetMode();
    int const second = _second->GetMode();
    // The first nozzle decides, and the second counts only when the first is at Part or has no
    // selection. Part with Part gives 1, Part with Support 2, Support on the first 3, Contour 4
    // and Infill 5; what remains, such as Part with Infill, gives 6.
    int mode = 6;
    switch (first)
    {
    case Support: mode = 3; break;
    case Infill: mode = 5; break;
    case Contour: mode = 4; break;
    case Part:
    case -1: mode = second == -1 || second == Part ? 1 : second == Support ? 2 : 6; break;
    default: mode = 6; break;
    }
    return static_cast<PrintMode>(mode);
}

std::vector<std::string> Dual::GetSelectedMaterials() const
{
    // A nozzle without a selected material is left out, so the result may hold fewer than two
    // names and a position in it does not tell the nozzle.
    std::vector<std::string> materials;
    for (Nozzle const* nozzle : {_first.get(), _second.get()})
        if (std::string const* name = SelectedOptionText(nozzle->GetMaterials()))
            materials.push_back(*name);
    return materials;
}

bool Dual::HaveMaterials() const
{
    return _first->GetMaterials().GetNumberOfOptions() > 0 && _second->GetMaterials().GetNumberOfOptions() > 0;
}

void Dual::_OnPrintModeSelected(int mode, int nozzleIndex)
{
    // The other nozzle follows without pairing back: its own rule would undo the choice just made (Support
    // next to a nozzle that is not at Part would turn both to Part).
    if (!_first || !_second || _pairing)
        return;
    Nozzle& other = nozzleIndex == 2 ? *_first : *_second;
    _pairing = true;
    // Part and Support need Part beside them, while Infill and Contour go together. Choosing
    // Infill on nozzle 2 sets nozzle 1 to Contour, and GetPrintMode then returns 4.
    switch (mode)
    {
    case Part:
    case Support: other.SelectMode(Part); break;
    case Infill: other.SelectMode(Contour); break;
    case Contour: other.SelectMode(Infill); break;
    default: break;
    }
    _pairing = false;
    auto const isPart = [](int m) { return m == Part || m == -1; };
    _owner.SetVisibleNozzleChanger(isPart(_first->GetMode()) && isPart(_second->GetMode()));
}

} // namespace Printer
