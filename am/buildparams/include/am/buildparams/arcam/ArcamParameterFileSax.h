#pragma once
// The element handlers of the Arcam build-parameter file. Theme files named by path are resolved
// against the themes root that the reading handlers are given.

#include "am/buildparams/generic/TargetSax.h"
#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/arcam/ArcamBuildParameters.h"
#include "am/buildparams/generic/ParametersUnits.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace ArcamBuildParameters
{

using GenericBuildParameters::Units;

/// "Themes"/"RootPath", "UpdateThemefilesOnExport", "AbortOnInaccessibleThemefiles",
/// "ExportTrevQRX" ("Platform"/"ExportPlatform", "TrevSlices"/"ExportSlices"), then "GuiUnits".
class ParametersGeneralSax : public GenericBuildParameters::ParametersGeneralSax
{
public:
    ParametersGeneralSax(ParametersGeneral* target, Units units)
        : GenericBuildParameters::ParametersGeneralSax(target, units), m_target(target)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersGeneral* m_target;
};

/// "File": a path (read from the themes root) or the embedded form; "Content": Base64 bytes.
class ParametersThemeSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    static inline std::string const TAG_THEME_FILE_NAME = "File";
    static inline std::string const TAG_THEME_FILE_CONTENT = "Content";

    ParametersThemeSax(ParametersTheme* target, Units units, std::string themesRoot = {})
        : SaxUnitHelper(units), m_theme(target), m_themesRoot(std::move(themesRoot))
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersTheme* m_theme;
    std::string m_themesRoot;
};

/// The theme elements, then "Width", "Height", "Thickness", "Margin" and "Shape".
class ParametersThemeStartPlateSax : public ParametersThemeSax
{
public:
    ParametersThemeStartPlateSax(ParametersThemeStartPlate* target, Units units, std::string themesRoot = {})
        : ParametersThemeSax(target, units, std::move(themesRoot)), m_plate(target)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersThemeStartPlate* m_plate;
};

/// "Themes" holding one "Theme" per name; reading replaces the list.
class ProcessingPresetSax : public GenericBuildParameters::TargetSax<ProcessingPreset>
{
public:
    static inline std::string const TAG_THEME_NAME = "Theme";

    using TargetSax::TargetSax;
    void SetDefaults() override { m_target->themes.clear(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "PreSlicingProfile" (when pre-slicing is used) and "ThemeStartPlate".
class TotalBuildProfileNamedSax : public GenericBuildParameters::TargetSax<TotalBuildProfileNamed>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "DefaultProfiles", "PreSlicing", "Slicing", "ProcessingThemes", "ProcessingPresets",
/// "MaterialThemes".
class CategorySax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    CategorySax(Category* target, Units units, std::string themesRoot = {})
        : SaxUnitHelper(units), m_category(target), m_themesRoot(std::move(themesRoot))
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    Category* m_category;
    std::string m_themesRoot;
};

/// "GenericParameters" ("General", "StartPlateThemes", "DefaultProfiles"/"CategoryProfile") and
/// "Categories". Theme paths are read from the database's themes root at the handler's making.
class ParameterDatabaseSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    static inline std::string const ROOT_TAG_THEME = "Theme";

    ParameterDatabaseSax(ParameterDatabase* database, Units units)
        : SaxUnitHelper(units), m_database(database), m_themesRoot(database->GetThemesRootLocation())
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParameterDatabase* m_database;
    std::string m_themesRoot;
};

/// Marks the slicing, processing-theme, start-plate and material elements; valid when all four were
/// seen.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_slicing && m_processing && m_startPlate && m_material; }

private:
    bool m_slicing = false;
    bool m_processing = false;
    bool m_startPlate = false;
    bool m_material = false;
};

} // namespace ArcamBuildParameters
