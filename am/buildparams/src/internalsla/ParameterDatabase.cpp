/*
 * Keeps the parameter database consistent around editing, loading, saving and checking documents.
 * Loading copies the current state as a reference, lets the SAX handler write straight into the
 * database, then checks the scan-area limits and copies strategy hatching into the hatching
 * profiles; a failed parse or check returns false to RestoreOnFailure. Categories add their own
 * profile lists to those of CategoryBase and resolve the names in a build profile into parameter
 * sets.
 */
#include "am/buildparams/internalsla/ParameterDatabase.h"

#include "../CheckDocument.h"
#include "../RestoreOnFailure.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/internalsla/ParameterDatabaseSax.h"

#include <stdexcept>

namespace TrevInternalSLABuildParameters
{

using namespace GenericBuildParameters;

namespace
{
// Two absent sets count as equal here, and a set against an absent one as different; *a is reached
// only when both exist.
template <class T> bool SameContent(std::shared_ptr<T> const& a, std::shared_ptr<T> const& b)
{
    return a && b ? *a == *b : !a && !b;
}
} // namespace

bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    return GenericBuildParameters::TotalBuildProfile::operator==(other) &&
           SameContent(buildStrategies, other.buildStrategies) && SameContent(recoating, other.recoating) &&
           SameContent(pylora, other.pylora) && SameContent(stlPlus, other.stlPlus);
}

Category::Category() : CategoryBase(Options(true, true, true, true))
{
    m_rootTag = g_root_tag;
}

bool Category::operator==(Category const& other) const
{
    return m_slicing == other.m_slicing && m_hatching == other.m_hatching && m_scanning == other.m_scanning &&
           m_profiles == other.m_profiles && Recoating == other.Recoating && StlPlus == other.StlPlus &&
           Pylora == other.Pylora;
}

void Category::MirrorStrategiesIntoHatching()
{
    // Without strategies the hatching profiles stay as they were.
    if (BuildStrategies.GetProfiles().empty())
        return;
    m_hatching.GetDefaultProfile() = BuildStrategies.GetDefaultProfile().hatching;
    // The cast to the base assigns just the ParametersHatching part, so whatever the named profile
    // adds to it is untouched.
    for (auto const& [name, strategy] : BuildStrategies.GetProfiles())
        static_cast<ParametersHatching&>(*m_hatching.GetProfile(name, true)) = strategy.hatching;
}

ISAXPersist* Category::_CreateSaxHandler(bool forLoading)
{
    // The copy has to be made before reading, since CategorySax clears profile lists as their tags
    // arrive; saving needs none.
    return new CategorySax(this, Units::Millimeter, forLoading ? std::make_unique<Category>(*this) : nullptr);
}

bool Category::_ComposeTotalBuildProfile(TotalBuildProfileNamed const& named, TotalBuildProfile& out) const
{
    CategoryBase::_ComposeTotalBuildProfile(named, out);
    out.buildStrategies = CopyOf(BuildStrategies, named.BuildStrategiesProfile);
    out.recoating = CopyOf(Recoating, named.RecoatingProfile);
    out.stlPlus = CopyOf(StlPlus, named.StlPlusProfile);
    out.pylora = CopyOf(Pylora.Profiles, named.PyloraProfile);
    if (out.pylora)
    {
        // A profile that leaves one of the two texts empty borrows it from the default profile: an
        // empty Version beside a filled ParameterFile gets the default Version and keeps its own
        // file.
        ParametersPylora const& fallback = Pylora.Profiles.GetDefaultProfile();
        if (out.pylora->Version.empty())
            out.pylora->Version = fallback.Version;
        if (out.pylora->ParameterFile.empty())
            out.pylora->ParameterFile = fallback.ParameterFile;
    }
    return true;
}

void Category::_Reset()
{
    CategoryBase::_Reset();
    Recoating.GetProfiles().clear();
    Pylora.Profiles.GetProfiles().clear();
    StlPlus.GetProfiles().clear();
}

bool Category::_RestoreOnFailure(std::function<bool()> const& load)
{
    return RestoreOnFailure(*this, load);
}

void ParameterDatabase::SetScanAreas(struct ParametersScanAreas::ScanAreas const& areas)
{
    // Checked before anything is assigned, so a throw leaves the database unchanged.
    if (areas.SplitX.size() > g_max_boundaries || areas.SplitY.size() > g_max_boundaries)
        throw std::invalid_argument("a scan-area division has at most 1024 boundaries per axis");
    if (&areas != &ScanAreas.ScanAreas)
        ScanAreas.ScanAreas = areas;
    // Boundaries cut an axis into one more piece than there are cuts: 2 in SplitX and 1 in SplitY
    // give 3 * 2 = 6 areas.
    unsigned long const n = (areas.SplitX.size() + 1) * (areas.SplitY.size() + 1);
    for (auto& [name, category] : Categories.GetProfiles())
        for (auto& [profileName, scanning] : category.GetScanning().GetProfiles())
            scanning.SetNrOfScanAreas(n);
}

bool ParameterDatabase::Save(std::string const& path)
{
    return SaveDocument(path, false, Category::g_root_tag,
                        [this] { return new ParameterDatabaseSax(this, Units::Millimeter, false); });
}

bool ParameterDatabase::Load(std::string const& path)
{
    return RestoreOnFailure(*this, [this, &path] {
        ParameterDatabase const reference(*this);
        bool sawCategories = false;
        bool const loaded = LoadDocument(path, Category::g_root_tag, [&] {
            return new ParameterDatabaseSax(this, Units::Millimeter, &reference, &sawCategories);
        });
        // The handler fills the splits without going through SetScanAreas, so the limit has to be
        // enforced here as well.
        if (!loaded || ScanAreas.ScanAreas.SplitX.size() > g_max_boundaries ||
            ScanAreas.ScanAreas.SplitY.size() > g_max_boundaries)
            return false;
        // Mirroring waits until the whole document is read, when strategies and hatching are both
        // final.
        if (sawCategories)
        {
            Categories.GetDefaultProfile().MirrorStrategiesIntoHatching();
            for (auto& [name, category] : Categories.GetProfiles())
                category.MirrorStrategiesIntoHatching();
        }
        return true;
    });
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    // The check object takes the place of a database handler, so no database is touched.
    ParameterDatabaseSaxTypeCheck check;
    return ParseWithCheck(path, Category::g_root_tag, check) && check.IsValid();
}

} // namespace TrevInternalSLABuildParameters
