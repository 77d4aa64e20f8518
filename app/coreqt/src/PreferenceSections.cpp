/*
 * Defines the groups of preferences with their keys and starting values. The constructors create
 * the properties through the _Add helpers, so the entries exist in the property map before a file
 * is loaded. OperationPreferences differs from the flat sections: it holds further sections below
 * its own map, owns them and forwards ValuesLoaded to them.
 */
#include "app/coreqt/PreferenceSections.h"

#include "app/core/OEM.h"

// GetMap() can be used in the initialisers because the base class, which creates the map, is built
// before the members.
FolderPreferences::FolderPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("folders", parent, sink), project_open(_AddString(GetMap(), "project_open", "")),
      project_save(_AddString(GetMap(), "project_save", "")), stl_import(_AddString(GetMap(), "stl_import", "")),
      gcode_export(_AddString(GetMap(), "gcode_export", "")),
      commlog_export(_AddString(GetMap(), "commlog_export", ""))
{
}

PrinterPreferences::PrinterPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("printer", parent, sink),
      selected_printer(_AddString(GetMap(), "selected_printer", "")),
      filament_color_0(_AddColor(GetMap(), "filament_color_0", TrevSDK::Common::Color(0.5f, 0.5f, 1.0f, 1.0f))),
      filament_color_1(_AddColor(GetMap(), "filament_color_1", TrevSDK::Common::Color(1.0f, 1.0f, 0.5f, 1.0f))),
      selected_connection(_AddString(GetMap(), "selected_connection", "")),
      temperature_0(_AddInteger(GetMap(), "temperature_0", 200)),
      temperature_1(_AddInteger(GetMap(), "temperature_1", 200)),
      temperature_bed(_AddInteger(GetMap(), "temperature_bed", 60))
{
}

// Index 1 reads the second nozzle; every other index, 2 included, falls back to temperature_0. The
// bed has no index and is reached through temperature_bed.
int PrinterPreferences::GetTemperature(std::size_t nozzle) const
{
    return nozzle == 1 ? temperature_1.Get() : temperature_0.Get();
}

// Unlike the getter this has no fallback: an index other than 0 or 1 changes nothing.
void PrinterPreferences::SetTemperature(std::size_t nozzle, int value)
{
    if (nozzle == 0)
        temperature_0.Set(value);
    else if (nozzle == 1)
        temperature_1.Set(value);
}

LoggingPreferences::LoggingPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("logging", parent, sink), directory(_AddString(GetMap(), "directory", ""))
{
}

ProfilesPreferences::ProfilesPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("profiles", parent, sink), material0(_AddString(GetMap(), "material0", "")),
      material1(_AddString(GetMap(), "material1", "")), slicing(_AddString(GetMap(), "slicing", "")),
      strategy(_AddString(GetMap(), "strategy", "")), support(_AddString(GetMap(), "support", ""))
{
}

// Maps a kind to its preference, or to null if the kind is unknown; the comparison is
// case-sensitive. "Material" and "Material0" name the same entry, so setting one changes the
// other. The result can be written to although the method is const, as the members are references.
PreferenceString* ProfilesPreferences::_ByKind(std::string const& kind) const
{
    if (kind == "Material" || kind == "Material0")
        return &material0;
    if (kind == "Material1")
        return &material1;
    if (kind == "Slicing")
        return &slicing;
    if (kind == "Strategy")
        return &strategy;
    if (kind == "Support")
        return &support;
    return nullptr;
}

// An unknown kind gives an empty string, the same as a known kind for which nothing was selected
// yet.
std::string ProfilesPreferences::GetSelectedProfile(std::string const& kind) const
{
    PreferenceString const* const selected = _ByKind(kind);
    return selected == nullptr ? std::string() : selected->Get();
}

void ProfilesPreferences::SetSelectedProfile(std::string const& kind, std::string const& name)
{
    // An unknown kind is ignored without a report.
    if (PreferenceString* const selected = _ByKind(kind))
        selected->Set(name);
}

NetworkPreferences::NetworkPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("network", parent, sink), proxy_enabled(_AddBoolean(GetMap(), "proxy_enabled", false)),
      proxy_host(_AddString(GetMap(), "proxy_host", "")), proxy_port(_AddInteger(GetMap(), "proxy_port", 0)),
      proxy_username(_AddString(GetMap(), "proxy_username", "")),
      proxy_password(_AddEncryptedString(GetMap(), "proxy_password", ""))
{
}

// Adds a string that the file holds encrypted while the map entry stays readable. The constructor
// uses it for proxy_password; the host and the user name go through _AddString and are not
// encrypted here.
PreferencePropertyEncryptedString& NetworkPreferences::_AddEncryptedString(IPropertyMap& map, std::string const& key,
                                                                           std::string const& value)
{
    return _AddProperty<PreferencePropertyEncryptedString>(map, key, value);
}

// The starting value is asked from the OEM data when the section is built, not fixed in the code
// like the others.
OEMPreferences::OEMPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("oem", parent, sink),
      file_extension(_AddString(GetMap(), "file_extension", OEM::_GetFileExtension()))
{
}

AutoplacementPreferences::AutoplacementPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("autoplacement", parent, sink),
      autoplace_on_import(_AddBoolean(GetMap(), "autoplace_on_import", true)),
      m_single_click(_AddBoolean(GetMap(), "m_single_click", true)),
      m_parts_all(_AddBoolean(GetMap(), "m_parts_all", true)), m_center(_AddBoolean(GetMap(), "m_center", true)),
      m_part_distance(_AddReal(GetMap(), "m_part_distance", 5.0)),
      m_platform_margin(_AddReal(GetMap(), "m_platform_margin", 15.0))
{
}

FixingPreferences::FixingPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("fixing", parent, sink),
      autofix_on_import(_AddBoolean(GetMap(), "autofix_on_import", true))
{
}

OperationPreferences::OperationPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink)
    : PreferencePropertySection("operations", parent, sink)
{
    _sections[Autoplacement] = std::make_unique<AutoplacementPreferences>(GetMap(), sink);
    // Passing false leaves ownership with _sections; with true the chapter would be deleted twice.
    // The child takes GetMap() as its parent, so its entries sit below "operations" in the map.
    Add(_sections[Autoplacement].get(), false);
    _sections[Fixing] = std::make_unique<FixingPreferences>(GetMap(), sink);
    Add(_sections[Fixing].get(), false);
}

// Gives null if the entry is missing or of another type; the constructor creates the entry under
// this key.
AutoplacementPreferences* OperationPreferences::GetAutoplacementPreferences() const
{
    auto const found = _sections.find(Autoplacement);
    return found == _sections.end() ? nullptr : dynamic_cast<AutoplacementPreferences*>(found->second.get());
}

FixingPreferences* OperationPreferences::GetFixingPreferences() const
{
    auto const found = _sections.find(Fixing);
    return found == _sections.end() ? nullptr : dynamic_cast<FixingPreferences*>(found->second.get());
}

void OperationPreferences::ValuesLoaded()
{
    PreferencePropertySection::ValuesLoaded();
    // The base class reaches only properties added to this section itself, so without the loop the
    // autoplacement and fixing preferences would not hear of a load.
    for (auto const& [chapter, section] : _sections)
        section->ValuesLoaded();
}
