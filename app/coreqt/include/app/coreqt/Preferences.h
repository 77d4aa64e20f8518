#pragma once

#include "app/coreqt/PreferenceSections.h"

#include <chrono>
#include <memory>
#include <string>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// A preference tree kept in a file.
class IPreference
{
public:
    /// Reads the file into the tree; values it does not reach keep what they hold.
    virtual void Load() = 0;
    /// Writes the tree to the file (atomically); false, logged as a warning, when it could not.
    virtual bool Save() = 0;
    virtual ~IPreference() = default;
};

/// The user's preferences: the sections under "general" in "preferences.xml".
class IPreferenceRoot : public IPreferenceSection, public IPreference
{
public:
    /// Throws std::bad_cast when a section is missing (never for a tree CreatePreferences built).
    virtual GeneralSettings& GetGeneralSettings() = 0;
    virtual FolderPreferences& GetFolderPreferences() = 0;
    virtual PrinterPreferences& GetPrinterPreferences() = 0;
    virtual LoggingPreferences& GetLoggingPreferences() = 0;
    virtual ProfilesPreferences& GetProfilesPreferences() = 0;
    virtual NetworkPreferences& GetNetworkPreferences() = 0;
    virtual OEMPreferences& GetOEMPreferences() = 0;
    virtual OperationPreferences& GetOperationPreferences() = 0;
};

/// How the preferences are kept.
struct PreferenceSettings
{
    /// A change is saved this long after it was made (changes in between are
    /// saved together), on the thread that made the tree, so that a crash
    /// keeps them. Needs a running Qt event loop.
    std::chrono::milliseconds saveDelay{500};
};

/// Builds every section with its defaults in `map` (sub-maps named like the
/// sections), loads the file at `path` and shows the loaded values. A file
/// that exists but does not load is first renamed to `path` + ".bad" (when
/// that fails, the tree is never saved over it). The tree is saved after
/// changes and when the root is destroyed; failed saves are logged as
/// warnings through `logger`, which must outlive the root.
std::unique_ptr<IPreferenceRoot> CreatePreferences(std::string const& path, IPropertyMap& map,
                                                   TrevSDK::Common::Logging::ILogger& logger,
                                                   PreferenceSettings const& settings = {});
