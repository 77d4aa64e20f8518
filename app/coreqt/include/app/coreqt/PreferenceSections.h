#pragma once

#include "app/coreqt/PreferenceSection.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

/// The folders the file dialogs last used.
class FolderPreferences final : public PreferencePropertySection
{
public:
    FolderPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    PreferenceString& project_open;
    PreferenceString& project_save;
    PreferenceString& stl_import;
    PreferenceString& gcode_export;
    PreferenceString& commlog_export;
};

/// The selected printer, its connection, filament colours and temperatures.
class PrinterPreferences final : public PreferencePropertySection
{
public:
    PrinterPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    /// "temperature_1" for nozzle 1, "temperature_0" for any other.
    int GetTemperature(std::size_t nozzle) const;
    /// Sets the temperature of nozzle 0 or 1; other indices are ignored.
    void SetTemperature(std::size_t nozzle, int value);

    PreferenceString& selected_printer;
    PreferenceColor& filament_color_0;
    PreferenceColor& filament_color_1;
    PreferenceString& selected_connection;
    PreferenceInteger& temperature_0;
    PreferenceInteger& temperature_1;
    PreferenceInteger& temperature_bed;
};

/// Where the log files go.
class LoggingPreferences final : public PreferencePropertySection
{
public:
    LoggingPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    std::string GetDirectory() const { return directory.Get(); }
    void SetDirectory(std::string const& value) { directory.Set(value); }
    bool HasDirectory() const { return !directory.Get().empty(); }

    PreferenceString& directory;
};

/// The selected build-parameter profile of each kind.
class ProfilesPreferences final : public PreferencePropertySection
{
public:
    ProfilesPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    std::string GetMaterial0() const { return material0.Get(); }
    void SetMaterial0(std::string const& value) { material0.Set(value); }
    std::string GetMaterial1() const { return material1.Get(); }
    void SetMaterial1(std::string const& value) { material1.Set(value); }
    std::string GetSlicing() const { return slicing.Get(); }
    void SetSlicing(std::string const& value) { slicing.Set(value); }
    std::string GetStrategy() const { return strategy.Get(); }
    void SetStrategy(std::string const& value) { strategy.Set(value); }
    std::string GetSupport() const { return support.Get(); }
    void SetSupport(std::string const& value) { support.Set(value); }
    /// By kind ("Material", "Material0", "Material1", "Slicing", "Strategy",
    /// "Support", exact case); empty for any other kind.
    std::string GetSelectedProfile(std::string const& kind) const;
    /// By kind as above; any other kind does nothing.
    void SetSelectedProfile(std::string const& kind, std::string const& name);

    PreferenceString& material0;
    PreferenceString& material1;
    PreferenceString& slicing;
    PreferenceString& strategy;
    PreferenceString& support;

private:
    PreferenceString* _ByKind(std::string const& kind) const;
};

/// The proxy of the network service; the password is stored encrypted.
class NetworkPreferences final : public PreferencePropertySection
{
public:
    NetworkPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    /// The plain proxy password.
    std::string GetProxyPassword() const { return proxy_password.Get(); }

    PreferenceBool& proxy_enabled;
    PreferenceString& proxy_host;
    PreferenceInteger& proxy_port;
    PreferenceString& proxy_username;
    PreferencePropertyEncryptedString& proxy_password;

private:
    PreferencePropertyEncryptedString& _AddEncryptedString(IPropertyMap& map, std::string const& key,
                                                           std::string const& value);
};

/// The edition's values.
class OEMPreferences final : public PreferencePropertySection
{
public:
    OEMPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    PreferenceString& file_extension;
};

/// The automatic placement of parts.
class AutoplacementPreferences final : public PreferencePropertySection
{
public:
    AutoplacementPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    PreferenceBool& autoplace_on_import;
    PreferenceBool& m_single_click;
    PreferenceBool& m_parts_all;
    PreferenceBool& m_center;
    PreferenceReal& m_part_distance;
    PreferenceReal& m_platform_margin;
};

/// The automatic repair of imported meshes.
class FixingPreferences final : public PreferencePropertySection
{
public:
    FixingPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    PreferenceBool& autofix_on_import;
};

/// The operations' sections: autoplacement and fixing.
class OperationPreferences final : public PreferencePropertySection
{
public:
    enum OperationsChapters
    {
        Autoplacement = 0,
        Fixing = 1,
    };

    OperationPreferences(IPropertyMap& parent, PreferenceChangeSink const* sink = nullptr);
    /// Null when absent.
    AutoplacementPreferences* GetAutoplacementPreferences() const;
    FixingPreferences* GetFixingPreferences() const;
    /// Its own (empty) list, then autoplacement, then fixing.
    void ValuesLoaded() override;

private:
    std::map<OperationsChapters, std::unique_ptr<PreferencePropertySection>> _sections;
};
