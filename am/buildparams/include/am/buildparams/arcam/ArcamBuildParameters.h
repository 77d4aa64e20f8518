#pragma once
// The Arcam family: general settings (themes root, export switches), start-plate themes and categories
// (slicing, named pre-slicing profiles, processing themes, a processing preset, a material theme and
// the default selection). A theme is a machine file carried as its source path, an embedded copy, or
// both; theme files are resolved against a themes root.

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/generic/ParametersSlicing.h"
#include "am/buildparams/generic/ParametersUnits.h"

#include "am/common/properties/FileContent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ArcamBuildParameters
{

class ParametersGeneral : public GenericBuildParameters::ParametersGeneral
{
public:
    virtual ~ParametersGeneral() = default;
    /// The display units, the themes root and the default category; the flags take no part.
    bool operator==(ParametersGeneral const& other) const
    {
        return GenericBuildParameters::ParametersGeneral::operator==(other) && rootPath == other.rootPath &&
               defaultCategory == other.defaultCategory;
    }

    std::string defaultCategory;
    std::string rootPath; ///< absolute, or relative to the file location
    bool abortOnInaccessibleThemefiles = true;
    bool updateThemefilesOnExport = true;
    bool exportPlatform = false;
    bool exportSlices = false;
};

class ParametersTheme
{
public:
    virtual ~ParametersTheme() = default;
    /// The file names only.
    bool operator==(ParametersTheme const& other) const { return content == other.content; }

    TrevAM::FileContent content;
};

class ParametersThemeMaterial : public ParametersTheme
{
};
class ParametersThemeProcess : public ParametersTheme
{
};

class ParametersThemeStartPlate : public ParametersTheme
{
public:
    double width = 210.0;
    double height = 210.0;
    double thickness = 10.0;
    double margin = 5.0;
    std::string shape = "Square";
};

class ProcessingPreset
{
public:
    virtual ~ProcessingPreset() = default;
    bool operator==(ProcessingPreset const& other) const { return themes == other.themes; }

    std::vector<std::string> themes;
};

class TotalBuildProfileNamed
{
public:
    virtual ~TotalBuildProfileNamed() = default;
    /// The three names; the options take no part.
    bool operator==(TotalBuildProfileNamed const& other) const
    {
        return categoryName == other.categoryName && preSlicingProfileName == other.preSlicingProfileName &&
               startPlateThemeName == other.startPlateThemeName;
    }

    GenericBuildParameters::Options options{true, true, false, false};
    std::string categoryName;
    std::string preSlicingProfileName;
    std::string startPlateThemeName;
};

/// The largest theme file that is read.
inline constexpr std::uintmax_t g_max_theme_file_bytes = 64ull * 1024 * 1024;

class Category
{
public:
    Category();
    Category(Category const& other);
    Category& operator=(Category const& other);
    virtual ~Category() = default;

    /// Pre-slicing profiles, preset names, slicing, material theme, processing themes and total build
    /// profiles; general parameters, file location and options take no part.
    bool operator==(Category const& other) const;
    bool operator!=(Category const& other) const { return !(*this == other); }

    std::shared_ptr<ParametersGeneral> GetParametersGeneral() const { return general; }
    std::shared_ptr<GenericBuildParameters::ParametersSlicing> GetSlicing() const { return slicing; }
    std::shared_ptr<ProcessingPreset> GetAvailablePreset() const { return preset; }
    std::shared_ptr<ParametersThemeMaterial> GetAvailableThemesMaterial() const { return materialTheme; }
    void SetGeneralParameters(std::shared_ptr<ParametersGeneral> parameters) { general = std::move(parameters); }
    GenericBuildParameters::Options const& GetOptions() const { return options; }
    void SetFileLocation(std::string const& location) { fileLocation = location; }

    std::string GetThemesRootLocation() const;
    std::string GetAbsoluteThemeFileLocation(std::string const& path) const;
    /// Appends the named processing themes in name order, then the material theme.
    void GetAllThemeFiles(std::vector<ParametersTheme const*>& themes) const;
    void GetAllThemeFiles(std::vector<ParametersTheme*>& themes);
    /// Reloads every theme with a source path from its absolute location. True when all were read;
    /// otherwise the negation of updateThemefilesOnExport.
    bool MakeAllThemePathsAbsolute();
    bool AllThemesAreEmbedded() const;
    void ResetThemeFilesOriginalSources();
    /// Removes the named processing themes and pre-slicing profiles.
    void Reset();
    /// Sets `out.preSlicing` from this category's named pre-slicing profile; true.
    bool ComposeTotalBuildProfile(class TotalBuildProfile& out, TotalBuildProfileNamed const& named) const;

    std::shared_ptr<GenericBuildParameters::ParametersSlicing> slicing;
    std::shared_ptr<ProcessingPreset> preset;
    std::shared_ptr<ParametersThemeMaterial> materialTheme;
    GenericBuildParameters::NamedProfiles<ParametersThemeProcess> processThemes;
    GenericBuildParameters::NamedProfiles<GenericBuildParameters::ParametersPreSlicing> preSlicingProfiles;
    GenericBuildParameters::NamedProfiles<TotalBuildProfileNamed> totalBuildProfiles;
    std::shared_ptr<ParametersGeneral> general;
    std::string fileLocation;
    GenericBuildParameters::Options options{true, true, false, false};
};

class TotalBuildProfile
{
public:
    virtual ~TotalBuildProfile() = default;
    /// All three parts present on both sides: pre-slicing, category, start-plate file name.
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<Category> category;
    std::shared_ptr<GenericBuildParameters::ParametersPreSlicing> preSlicing;
    std::shared_ptr<ParametersThemeStartPlate> startPlate;
};

class ParameterDatabase
{
public:
    static inline std::string const g_root_tag = "ArcamBuildParameterFile";

    ParameterDatabase();
    /// A full copy: the general parameters are copied and shared with the copy's default category.
    ParameterDatabase(ParameterDatabase const& other);
    ParameterDatabase& operator=(ParameterDatabase const& other);
    virtual ~ParameterDatabase() = default;

    /// The categories, then the named start-plate themes.
    bool operator==(ParameterDatabase const& other) const
    {
        return categories == other.categories && startPlateThemes == other.startPlateThemes;
    }

    std::shared_ptr<ParametersGeneral> GetParametersGeneral() const { return general; }
    std::string const& GetDefaultCategory() const { return general->defaultCategory; }
    void SetDefaultCategory(std::string const& name) { general->defaultCategory = name; }
    /// Throws std::runtime_error "Category <name> was not found" for a name without a category.
    Category const& GetCategoryByName(std::string const& name) const;
    bool GetTotalBuildProfile(TotalBuildProfile& out, TotalBuildProfileNamed const& named) const
    {
        return _ComposeTotalBuildProfile(named, out);
    }
    void SetFileLocation(std::string const& location);
    std::string GetThemesRootLocation() const;
    std::string GetAbsoluteThemeFileLocation(std::string const& path) const;
    void GetAllThemeFiles(std::vector<ParametersTheme const*>& themes) const;
    void GetAllThemeFiles(std::vector<ParametersTheme*>& themes);
    void GetAllThemeFiles(std::vector<std::string>& sourcePaths) const;
    bool MakeAllThemePathsAbsolute();
    bool AllThemesAreEmbedded() const;
    void ResetThemeFilesOriginalSources();

    /// Writes the file (an archive with `archive`); true when written whole.
    bool Save(std::string const& path, bool archive);
    /// Reads the file; false for a file that cannot be read whole, and the database then holds what
    /// it held before.
    bool Load(std::string const& path);
    static bool IsValidFile(std::string const& path);

    std::string fileLocation;
    std::shared_ptr<ParametersGeneral> general;
    GenericBuildParameters::NamedProfiles<ParametersThemeStartPlate> startPlateThemes;
    GenericBuildParameters::NamedProfiles<Category> categories;
    std::string rootTag = g_root_tag;

protected:
    virtual bool _ComposeTotalBuildProfile(TotalBuildProfileNamed const& named, TotalBuildProfile& out) const;
    /// Removes the named start-plate themes and resets every named category.
    virtual void _Reset();
};

/// Embeds the theme file at `location` (already resolved) into `content` with `sourcePath` as its
/// source path. Only a regular file of at most g_max_theme_file_bytes is read; otherwise the theme
/// keeps the source path but no content, and the result is false.
bool LoadThemeFile(TrevAM::FileContent& content, std::string const& sourcePath, std::string const& location);

} // namespace ArcamBuildParameters
