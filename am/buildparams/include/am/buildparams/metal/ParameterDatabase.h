#pragma once
// The metal family: the generic parameter database with every profile kind in use plus named
// platform profiles, stored as "MetalBuildParameterFile".

#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersUnits.h"
#include "am/buildparams/generic/TotalBuildProfile.h"
#include "am/buildparams/metal/ParametersPlatform.h"

#include <memory>
#include <string>

namespace MetalBuildParameters
{

/// The five generic names (all kinds on) and the platform profile's name.
class TotalBuildProfileNamed : public GenericBuildParameters::TotalBuildProfileNamed
{
public:
    TotalBuildProfileNamed()
        : GenericBuildParameters::TotalBuildProfileNamed(
              GenericBuildParameters::Options(true, true, true, true))
    {
    }
    virtual ~TotalBuildProfileNamed() = default;

    bool operator==(TotalBuildProfileNamed const& other) const
    {
        return GenericBuildParameters::TotalBuildProfileNamed::operator==(other) &&
               platformProfileName == other.platformProfileName;
    }
    bool operator!=(TotalBuildProfileNamed const& other) const { return !(*this == other); }

    std::string platformProfileName; ///< "PlatformProfile"
};

class TotalBuildProfile : public GenericBuildParameters::TotalBuildProfile
{
public:
    ~TotalBuildProfile() override = default;

    /// The generic parts equal and the platform profiles equal by content (an empty pointer equals
    /// only an empty one).
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<ParametersPlatform> platform;
};

using DatabaseBase = GenericBuildParameters::ParameterDatabase<GenericBuildParameters::ParametersGeneral,
                                                               TotalBuildProfileNamed, TotalBuildProfile>;

class ParameterDatabase : public DatabaseBase
{
public:
    ParameterDatabase();

    /// The generic equality; the platform profiles take no part.
    bool operator==(ParameterDatabase const& other) const { return DatabaseBase::operator==(other); }
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Whether `path` is a metal build-parameter file: the root "MetalBuildParameterFile" holding a
    /// "General" element. False when the file cannot be parsed.
    static bool IsValidFile(std::string const& path);

    /// Completes the vector-sorting order of every hatching profile (named ones in name order, then
    /// the default one) with the vector types it lacks. Load runs it on every file it reads.
    void CompleteVectorTypes();

    /// The named platform profiles; a load that reads no platform group keeps them.
    GenericBuildParameters::NamedProfiles<ParametersPlatform> PlatformProfiles;

protected:
    ISAXPersist* _CreateSaxHandler(bool forLoading) override;
    /// Resolves the platform profile first (a fresh copy, or empty), then the generic kinds. True.
    bool _ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                   TotalBuildProfile& out) const override;
    bool _RestoreOnFailure(std::function<bool()> const& load) override;
    void _AfterLoading() override;
};

} // namespace MetalBuildParameters
