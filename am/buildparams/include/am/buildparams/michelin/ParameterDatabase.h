#pragma once
// The Michelin family: the generic parameter database (pre-slicing and slicing in use) with hatching
// strategies, build profiles, strategy groups and a default selection, stored as
// "MichelinBuildParameterFile" and read also from the attribute form under "BuildProfilesRef".

#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersUnits.h"
#include "am/buildparams/generic/TotalBuildProfile.h"
#include "am/buildparams/michelin/Parameters.h"

#include <memory>
#include <string>

namespace MichelinBuildParameters
{

/// The generic pre-slicing and slicing names and the name of a build profile.
class TotalBuildProfileNamed : public GenericBuildParameters::TotalBuildProfileNamed
{
public:
    TotalBuildProfileNamed()
        : GenericBuildParameters::TotalBuildProfileNamed(
              GenericBuildParameters::Options(true, true, false, false))
    {
    }
    virtual ~TotalBuildProfileNamed() = default;

    std::string BuildProfile; ///< takes no part in the equality
};

class TotalBuildProfile : public GenericBuildParameters::TotalBuildProfile
{
public:
    ~TotalBuildProfile() override = default;
    /// A composed copy of the selected build profile, each instance with its own strategy copy.
    std::shared_ptr<ParametersBuild> BuildParameters;
};

using DatabaseBase = GenericBuildParameters::ParameterDatabase<GenericBuildParameters::ParametersGeneral,
                                                               TotalBuildProfileNamed, TotalBuildProfile>;

class ParameterDatabase : public DatabaseBase
{
public:
    ParameterDatabase();

    /// The generic equality; the family's own sets take no part.
    bool operator==(ParameterDatabase const& other) const { return DatabaseBase::operator==(other); }
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Whether `path` is a Michelin file: the root "MichelinBuildParameterFile" holding slicing,
    /// pre-slicing, hatching-strategy and build groups. False when the file cannot be parsed.
    static bool IsValidFile(std::string const& path);

    GenericBuildParameters::NamedProfiles<ParametersHatchingStrategy>& GetHatchingStrategy()
    {
        return HatchingStrategies;
    }
    GenericBuildParameters::NamedProfiles<ParametersHatchingStrategy> const& GetHatchingStrategy() const
    {
        return HatchingStrategies;
    }
    GenericBuildParameters::NamedProfiles<ParametersBuild>& GetBuild() { return Build; }
    GenericBuildParameters::NamedProfiles<ParametersBuild> const& GetBuild() const { return Build; }
    TotalBuildProfileNamed& GetDefaultProfiles() { return DefaultProfiles; }
    TotalBuildProfileNamed const& GetDefaultProfiles() const { return DefaultProfiles; }
    ParametersGroups& GetProfilesGroups() { return ProfilesGroups; }
    ParametersGroups const& GetProfilesGroups() const { return ProfilesGroups; }

    TotalBuildProfileNamed DefaultProfiles;
    ParametersGroups ProfilesGroups;
    GenericBuildParameters::NamedProfiles<ParametersHatchingStrategy> HatchingStrategies;
    GenericBuildParameters::NamedProfiles<ParametersBuild> Build;

protected:
    ISAXPersist* _CreateSaxHandler(bool forLoading) override;
    /// The generic kinds, then a copy of the build profile whose instances each get a fresh copy of
    /// the strategy they name. False when the build profile or a strategy is missing; the instances
    /// not resolved then hold no strategy.
    bool _ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                   TotalBuildProfile& out) const override;
    bool _RestoreOnFailure(std::function<bool()> const& load) override;
};

} // namespace MichelinBuildParameters
