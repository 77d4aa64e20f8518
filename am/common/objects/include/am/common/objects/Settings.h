#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

namespace TrevAM
{

/// Switches for diagnosing the slicer and the project reader, read once per process from
/// "TrevAM-DebugSettings.xml" in the process's temporary folder. A missing or unreadable file
/// leaves the defaults.
class DebugSettings : public ISAXPersist
{
public:
    struct Export
    {
        bool slicesTrevQRX = false; ///< "Export" / "SlicesTrevQRX"
    };
    struct SliceModules
    {
        bool base = false;       ///< "SliceModules" / "Base"
        bool assemblies = false; ///< "SliceModules" / "Assemblies"
        bool textures = false;   ///< "SliceModules" / "Textures"
        bool structures = false; ///< "SliceModules" / "Structures"
        bool labels = false;     ///< "SliceModules" / "Labels"
        bool graphs = false;     ///< "SliceModules" / "Graphs"
    };
    struct SliceOptions
    {
        bool forceGraph2Points = false;          ///< "SliceOptions" / "ForceGraph2Points"
        bool forceGraph2Vectors = false;         ///< "SliceOptions" / "ForceGraph2Vectors"
        bool forceGraph2Contours = false;        ///< "SliceOptions" / "ForceGraph2Contours"
        std::int64_t forceGraphDiameter = 10000; ///< "SliceOptions" / "ForceGraphDiameter"
    };

    /// The settings of the file in the temporary folder (see GetDebugSettingsPath); the defaults
    /// when there is no temporary folder.
    DebugSettings();
    /// The settings of the file at `path`.
    explicit DebugSettings(std::string path);

    /// Resets, then reads the file; false when it could not be read (values read before the
    /// failure stay).
    bool _Read();
    /// Clears replaceComponents.
    void _Reset();
    /// Writes the settings to the path as plain UTF-16 XML under the root "Trev:DebugSettings";
    /// false when the file could not be written completely.
    bool _Write() const;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::string path;               ///< the settings file
    bool replaceComponents = false; ///< "ReplaceComponentsByPreprocessedAtLoadTime"
    Export exports;                 ///< the "Export" group
    SliceModules sliceModules;      ///< the "SliceModules" group
    SliceOptions sliceOptions;      ///< the "SliceOptions" group
};

/// Settings read once per process from "TrevAM-StaticSettings.xml" in the temporary folder.
class StaticSettings : public ISAXPersist
{
public:
    /// The settings of the file in the temporary folder (see GetStaticSettingsPath); the defaults
    /// when there is no temporary folder.
    StaticSettings();
    /// The settings of the file at `path`.
    explicit StaticSettings(std::string path);

    bool _Read();
    void _Reset();
    bool _Write() const;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::string path;               ///< the settings file
    bool replaceComponents = false; ///< "ReplaceComponentsByPreprocessedAtLoadTime"
};

/// The temporary folder, "/" and "TrevAM-DebugSettings.xml".
std::string GetDebugSettingsPath();
/// The temporary folder, "/" and "TrevAM-StaticSettings.xml".
std::string GetStaticSettingsPath();

/// The process-wide debug settings, read at the first call (thread-safe) and only read after.
DebugSettings const& GetDebugSettings();
/// The process-wide static settings, read at the first call (thread-safe) and only read after.
StaticSettings const& GetStaticSettings();

} // namespace TrevAM
