#pragma once
// The internal SLA family: categories (the generic parameter database plus build strategies, pylora
// sets, recoating range lists and STL-plus profiles), a default category, the general options and the
// division of the machine field into scan areas, stored as "TrevInternalSLABuildParameterFile".

#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersStlPlus.h"
#include "am/buildparams/generic/TotalBuildProfile.h"
#include "am/buildparams/internalsla/Parameters.h"

#include "slices/processing/ParametersScanAreas.h"

#include <cstddef>
#include <memory>
#include <string>

namespace TrevInternalSLABuildParameters
{

class TotalBuildProfileNamed : public GenericBuildParameters::TotalBuildProfileNamed
{
public:
    TotalBuildProfileNamed()
        : GenericBuildParameters::TotalBuildProfileNamed(GenericBuildParameters::Options(true, true, true, true))
    {
    }
    virtual ~TotalBuildProfileNamed() = default;
    bool operator==(TotalBuildProfileNamed const& other) const
    {
        return GenericBuildParameters::TotalBuildProfileNamed::operator==(other) &&
               BuildStrategiesProfile == other.BuildStrategiesProfile &&
               RecoatingProfile == other.RecoatingProfile && PyloraProfile == other.PyloraProfile &&
               StlPlusProfile == other.StlPlusProfile;
    }

    std::string BuildStrategiesProfile;
    std::string RecoatingProfile;
    std::string PyloraProfile = "Default";
    std::string StlPlusProfile;
};

class TotalBuildProfile : public GenericBuildParameters::TotalBuildProfile
{
public:
    ~TotalBuildProfile() override = default;
    /// The generic parts, then the four family parts by content (an empty part equals only an empty
    /// one).
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<ParametersBuildStrategies> buildStrategies;
    std::shared_ptr<ParametersRecoating> recoating;
    std::shared_ptr<ParametersPylora> pylora;
    std::shared_ptr<GenericBuildParameters::ParametersStlPlus> stlPlus;
};

using CategoryBase =
    GenericBuildParameters::ParameterDatabase<ParametersCategoryGeneral, TotalBuildProfileNamed, TotalBuildProfile>;

class Category : public CategoryBase
{
public:
    static inline std::string const g_root_tag = "TrevInternalSLABuildParameterFile";

    Category();

    /// The named slicing, hatching, scanning, total-build, recoating, STL-plus and pylora profiles;
    /// pre-slicing, build strategies, defaults and the pylora master take no part.
    bool operator==(Category const& other) const;
    bool operator!=(Category const& other) const { return !(*this == other); }

    /// Removes the named profiles of every collection but the build strategies.
    void Clear() { _Reset(); }

    /// Sets the default hatching parameters and the hatching profile of each named build strategy to
    /// the strategies' hatching parameters (nothing when there is no named strategy).
    void MirrorStrategiesIntoHatching();

    GenericBuildParameters::NamedProfiles<ParametersBuildStrategies> BuildStrategies;
    MapPyloraParameters Pylora;
    GenericBuildParameters::NamedProfiles<ParametersRecoating> Recoating;
    GenericBuildParameters::NamedProfiles<GenericBuildParameters::ParametersStlPlus> StlPlus;

protected:
    ISAXPersist* _CreateSaxHandler(bool forLoading) override;
    bool _ComposeTotalBuildProfile(TotalBuildProfileNamed const& named, TotalBuildProfile& out) const override;
    void _Reset() override;
    bool _RestoreOnFailure(std::function<bool()> const& load) override;
};

class ParameterDatabase
{
public:
    /// The most boundaries a division may have on one axis.
    static constexpr std::size_t g_max_boundaries = 1024;

    ParameterDatabase() = default;
    virtual ~ParameterDatabase() = default;

    /// Stores the division and gives every named scanning profile of every named category
    /// (x boundaries + 1) * (y boundaries + 1) scan areas. Throws std::invalid_argument, changing
    /// nothing, for more than g_max_boundaries boundaries on an axis.
    void SetScanAreas(struct ParametersScanAreas::ScanAreas const& areas);

    /// Writes the file; true when it was written whole (an existing file is replaced only then).
    bool Save(std::string const& path);
    /// Reads the file; false for a file that cannot be read whole, a value that is not one or a
    /// division too large, and the database then holds what it held before.
    bool Load(std::string const& path);
    /// Whether `path` is a file of this family: the root element holding "Categories".
    static bool IsValidFile(std::string const& path);

    ParametersScanAreas ScanAreas;
    GenericBuildParameters::NamedProfiles<Category> Categories;
    ParametersGeneral General;
};

} // namespace TrevInternalSLABuildParameters
