/*
 * Holds the Arcam parameter database in memory: general settings, start plate themes and
 * categories, each with its own profiles and themes. Loading and saving go through
 * ParameterDatabaseSax, and composing picks named parts out of the database into a separate
 * TotalBuildProfile. Theme files are located by joining the file location, the root path from the
 * general block and the theme's own path, with an absolute part overriding what stands before it.
 * The default category is handed the database's general block, so that link has to be set again
 * after each copy.
 */
#include "am/buildparams/arcam/ArcamBuildParameters.h"

#include "../RestoreOnFailure.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/arcam/ArcamParameterFileSax.h"
#include "common/string/StringConversion.h"

#include "../CheckDocument.h"

#include <boost/filesystem.hpp>

#include <stdexcept>

namespace ArcamBuildParameters
{

using namespace GenericBuildParameters;

namespace
{
// Makes a new object instead of sharing the pointer, so editing a copy leaves the source alone.
// Null stays null.
template <class T> std::shared_ptr<T> CopyOrNull(std::shared_ptr<T> const& source)
{
    return source ? std::make_shared<T>(*source) : nullptr;
}

// Either part is enough: on Windows "\themes" has only a root directory and "C:themes" only a root
// name, and neither should be joined to another folder.
bool IsAbsoluteLike(std::string const& path)
{
    boost::filesystem::path const p(path);
    return p.has_root_directory() || p.has_root_name();
}

// With file location "/jobs/a", a root path "themes" gives "/jobs/a/themes", "/themes" is taken as
// it is, and an empty root path gives "/jobs/a". A null general block counts as an empty root
// path.
std::string RootLocation(ParametersGeneral const* general, std::string const& fileLocation)
{
    std::string const rootPath = general ? general->rootPath : std::string();
    if (IsAbsoluteLike(rootPath))
        return rootPath;
    if (fileLocation.empty())
        return rootPath;
    if (rootPath.empty())
        return fileLocation;
    return (boost::filesystem::path(fileLocation) / rootPath).string();
}

std::string AbsoluteLocation(std::string const& root, std::string const& path)
{
    if (IsAbsoluteLike(path) || root.empty())
        return path;
    return (boost::filesystem::path(root) / path).string();
}

// Whether every theme of a category or database carries its content embedded.
template <class Owner> bool AllEmbedded(Owner const& owner)
{
    std::vector<ParametersTheme const*> themes;
    owner.GetAllThemeFiles(themes);
    for (ParametersTheme const* theme : themes)
        if (!theme->content.HasEmbeddedContent())
            return false;
    // An owner without themes also counts as fully embedded.
    return true;
}

// Forgets where the themes of a category or database were read from.
template <class Owner> void ResetSources(Owner& owner)
{
    std::vector<ParametersTheme*> themes;
    owner.GetAllThemeFiles(themes);
    for (ParametersTheme* theme : themes)
        theme->content.ResetSourcePath();
}

// Reloads one theme from its absolute location (a relative source path is joined to the themes root,
// also where it climbs above it). The embedded copy is replaced only by a file that could be read: a
// missing or unreadable file fails and keeps the bytes the theme holds.
bool ReloadTheme(ParametersTheme& theme, std::string const& root)
{
    // A theme without a source path has nothing to reload, which counts as success.
    std::string const source = theme.content.GetSourcePath();
    if (source.empty())
        return true;
    std::string const location = AbsoluteLocation(root, source);
    // The absolute path is stored before the file is checked, so it remains even when the reload
    // fails.
    theme.content._SetSourcePathOnly(location);
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(location, error) || error)
        return false;
    // The size is checked before any content is loaded, so a file above the limit is refused
    // without being read into memory.
    std::uintmax_t const size = boost::filesystem::file_size(location, error);
    if (error || size > g_max_theme_file_bytes)
        return false;
    return theme.content.SynchWithOriginalSource();
}
} // namespace

Category::Category()
    : slicing(std::make_shared<ParametersSlicing>()), preset(std::make_shared<ProcessingPreset>()),
      materialTheme(std::make_shared<ParametersThemeMaterial>())
{
}

// fileLocation is not taken over here; the copy constructor of ParameterDatabase sets it again for
// its categories.
Category::Category(Category const& other)
    : slicing(CopyOrNull(other.slicing)), preset(CopyOrNull(other.preset)),
      materialTheme(CopyOrNull(other.materialTheme)), processThemes(other.processThemes),
      preSlicingProfiles(other.preSlicingProfiles), totalBuildProfiles(other.totalBuildProfiles),
      general(CopyOrNull(other.general)), options(other.options)
{
}

Category& Category::operator=(Category const& other)
{
    if (this == &other)
        return *this;
    processThemes = other.processThemes;
    preSlicingProfiles = other.preSlicingProfiles;
    totalBuildProfiles = other.totalBuildProfiles;
    // A null block in the source keeps the block already held, whereas the copy constructor would
    // give null. The same goes for the three blocks below.
    if (other.general)
        general = CopyOrNull(other.general);
    if (other.slicing)
        slicing = CopyOrNull(other.slicing);
    if (other.preset)
        preset = CopyOrNull(other.preset);
    if (other.materialTheme)
        materialTheme = CopyOrNull(other.materialTheme);
    return *this;
}

bool Category::operator==(Category const& other) const
{
    // Two missing blocks are equal, and one missing block differs from a present one. The general
    // block and the options take no part in the comparison.
    auto same = [](auto const& a, auto const& b) { return a && b ? *a == *b : !a && !b; };
    return preSlicingProfiles == other.preSlicingProfiles && same(preset, other.preset) &&
           same(slicing, other.slicing) && same(materialTheme, other.materialTheme) &&
           processThemes == other.processThemes && totalBuildProfiles == other.totalBuildProfiles;
}

std::string Category::GetThemesRootLocation() const
{
    return RootLocation(general.get(), fileLocation);
}

std::string Category::GetAbsoluteThemeFileLocation(std::string const& path) const
{
    return AbsoluteLocation(GetThemesRootLocation(), path);
}

void Category::GetAllThemeFiles(std::vector<ParametersTheme const*>& themes) const
{
    // Entries are appended and the list is not cleared, because the database gathers the themes of
    // several categories in one list. The pointers refer into this category and become invalid
    // when its themes are removed.
    for (auto const& [name, theme] : processThemes.GetProfiles())
        themes.push_back(&theme);
    if (materialTheme)
        themes.push_back(materialTheme.get());
}

void Category::GetAllThemeFiles(std::vector<ParametersTheme*>& themes)
{
    for (auto& [name, theme] : processThemes.GetProfiles())
        themes.push_back(&theme);
    if (materialTheme)
        themes.push_back(materialTheme.get());
}

bool Category::MakeAllThemePathsAbsolute()
{
    std::vector<ParametersTheme*> themes;
    GetAllThemeFiles(themes);
    std::string const root = GetThemesRootLocation();
    bool success = true;
    // ReloadTheme stands on the left of && so that it runs for every theme; the other way round,
    // the first failure would skip the rest.
    for (ParametersTheme* theme : themes)
        success = ReloadTheme(*theme, root) && success;
    // A failed reload is reported only if the general block asks for theme files to be updated on
    // export; without a general block it is ignored.
    return success || !(general && general->updateThemefilesOnExport);
}

bool Category::AllThemesAreEmbedded() const
{
    return AllEmbedded(*this);
}

void Category::ResetThemeFilesOriginalSources()
{
    ResetSources(*this);
}

void Category::Reset()
{
    // Slicing, preset, material theme and total build profiles are left in place.
    processThemes.GetProfiles().clear();
    preSlicingProfiles.GetProfiles().clear();
}

bool Category::ComposeTotalBuildProfile(TotalBuildProfile& out, TotalBuildProfileNamed const& named) const
{
    // An unknown name is no error: the pre-slicing block becomes null and the result is still
    // true. The cast copies the parameters without the name of the profile.
    NamedProfile<ParametersPreSlicing> const* found = preSlicingProfiles.GetProfile(named.preSlicingProfileName);
    out.preSlicing = found ? std::make_shared<ParametersPreSlicing>(static_cast<ParametersPreSlicing const&>(*found))
                           : nullptr;
    return true;
}

bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    // All three blocks must be present on both sides, so two profiles that lack the same block
    // compare as unequal. Start plates are compared by theme content alone.
    return preSlicing && other.preSlicing && category && other.category && startPlate && other.startPlate &&
           *preSlicing == *other.preSlicing && *category == *other.category &&
           startPlate->content == other.startPlate->content;
}

ParameterDatabase::ParameterDatabase() : general(std::make_shared<ParametersGeneral>())
{
    // The category derives its themes root from the general block, so it is given the one the
    // database holds.
    categories.GetDefaultProfile().SetGeneralParameters(general);
}

ParameterDatabase::ParameterDatabase(ParameterDatabase const& other)
    : fileLocation(other.fileLocation), general(std::make_shared<ParametersGeneral>(*other.general)),
      startPlateThemes(other.startPlateThemes), categories(other.categories), rootTag(other.rootTag)
{
    // Copying a Category drops its file location, without which relative theme paths would no
    // longer resolve against the folder of the database.
    for (auto& [name, category] : categories.GetProfiles())
        category.fileLocation = other.categories.GetProfile(name)->fileLocation;
    categories.GetDefaultProfile().SetGeneralParameters(general);
}

ParameterDatabase& ParameterDatabase::operator=(ParameterDatabase const& other)
{
    if (this == &other)
        return *this;
    // All copying that builds the new state happens first, so an exception at this point leaves
    // the database unchanged.
    ParameterDatabase copy(other);
    fileLocation = std::move(copy.fileLocation);
    general = std::move(copy.general);
    startPlateThemes = std::move(copy.startPlateThemes);
    categories = std::move(copy.categories);
    rootTag = std::move(copy.rootTag);
    // The groups are assigned by copy, which gives the default category a general block of its own.
    categories.GetDefaultProfile().SetGeneralParameters(general);
    return *this;
}

Category const& ParameterDatabase::GetCategoryByName(std::string const& name) const
{
    // Unlike the composing method, which falls back to the default category, this lookup throws
    // for an unknown name.
    NamedProfile<Category> const* found = categories.GetProfile(name);
    if (found == nullptr)
        throw std::runtime_error("Category " + StringConversion::ConvertTrevStringToMultiByteString(name) +
                                 " was not found");
    return *found;
}

void ParameterDatabase::SetFileLocation(std::string const& location)
{
    // Categories keep their own copy of the location, so it has to be passed on to each of them.
    // Setting only the member here would leave their relative themes on the old folder.
    fileLocation = location;
    for (auto& [name, category] : categories.GetProfiles())
        category.SetFileLocation(location);
}

std::string ParameterDatabase::GetThemesRootLocation() const
{
    return RootLocation(general.get(), fileLocation);
}

std::string ParameterDatabase::GetAbsoluteThemeFileLocation(std::string const& path) const
{
    return AbsoluteLocation(GetThemesRootLocation(), path);
}

void ParameterDatabase::GetAllThemeFiles(std::vector<ParametersTheme const*>& themes) const
{
    for (auto const& [name, category] : categories.GetProfiles())
        category.GetAllThemeFiles(themes);
    for (auto const& [name, theme] : startPlateThemes.GetProfiles())
        themes.push_back(&theme);
}

void ParameterDatabase::GetAllThemeFiles(std::vector<ParametersTheme*>& themes)
{
    // This overload starts with an empty list, while the const one appends to what the caller
    // passes.
    themes.clear();
    for (auto& [name, category] : categories.GetProfiles())
        category.GetAllThemeFiles(themes);
    for (auto& [name, theme] : startPlateThemes.GetProfiles())
        themes.push_back(&theme);
}

void ParameterDatabase::GetAllThemeFiles(std::vector<std::string>& sourcePaths) const
{
    sourcePaths.clear();
    std::vector<ParametersTheme const*> themes;
    GetAllThemeFiles(themes);
    // The list has one entry per theme, in the order of the theme list; themes read from the same
    // file give repeated paths.
    for (ParametersTheme const* theme : themes)
        sourcePaths.push_back(theme->content.GetSourcePath());
}

bool ParameterDatabase::MakeAllThemePathsAbsolute()
{
    bool success = true;
    // Each category resolves its themes against its own root and has already applied its own
    // export flag to the result. Start plates below use the root of the database.
    for (auto& [name, category] : categories.GetProfiles())
        success = category.MakeAllThemePathsAbsolute() && success;
    std::string const root = GetThemesRootLocation();
    for (auto& [name, theme] : startPlateThemes.GetProfiles())
        success = ReloadTheme(theme, root) && success;
    return success || !general->updateThemefilesOnExport;
}

bool ParameterDatabase::AllThemesAreEmbedded() const
{
    return AllEmbedded(*this);
}

void ParameterDatabase::ResetThemeFilesOriginalSources()
{
    ResetSources(*this);
}

bool ParameterDatabase::_ComposeTotalBuildProfile(TotalBuildProfileNamed const& named, TotalBuildProfile& out) const
{
    NamedProfile<ParametersThemeStartPlate> const* plate = startPlateThemes.GetProfile(named.startPlateThemeName);
    out.startPlate = plate ? std::make_shared<ParametersThemeStartPlate>(
                                 static_cast<ParametersThemeStartPlate const&>(*plate))
                           : nullptr;
    NamedProfile<Category> const* category = categories.GetProfile(named.categoryName);
    // An unknown or empty category name falls back to the default category, so a category is
    // composed in either case. An unknown start plate gives null instead.
    Category const& chosen = category ? static_cast<Category const&>(*category) : categories.GetDefaultProfile();
    out.category = std::make_shared<Category>(chosen);
    return chosen.ComposeTotalBuildProfile(out, named);
}

void ParameterDatabase::_Reset()
{
    startPlateThemes.GetProfiles().clear();
    // The categories themselves remain; only their process themes and pre-slicing profiles are
    // emptied.
    for (auto& [name, category] : categories.GetProfiles())
        category.Reset();
}

bool ParameterDatabase::Save(std::string const& path, bool archive)
{
    return SaveDocument(path, archive, rootTag, [this] { return new ParameterDatabaseSax(this, Units::Millimeter); });
}

bool ParameterDatabase::Load(std::string const& path)
{
    return RestoreOnFailure(*this, [this, &path] {
        return LoadDocument(path, rootTag, [this] {
            // The reset sits in the factory and not ahead of LoadDocument, so the old contents are
            // emptied only once a handler is asked for. It also lies inside the RestoreOnFailure
            // callback.
            auto* handler = new ParameterDatabaseSax(this, Units::Millimeter);
            _Reset();
            return handler;
        });
    });
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    return ParseWithCheck(path, g_root_tag, check) && check.IsValid();
}

} // namespace ArcamBuildParameters
