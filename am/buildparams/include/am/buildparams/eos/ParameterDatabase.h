#pragma once
// The EOS family: the generic parameter database (pre-slicing and slicing in use) with post-processing
// profiles, parameter-set details, export options and a default selection, stored as
// "EOSBuildParameterFile".

#include "am/buildparams/eos/Parameters.h"
#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersUnits.h"
#include "am/buildparams/generic/TotalBuildProfile.h"

#include <memory>
#include <string>

namespace EOSBuildParameters
{

/// The generic pre-slicing and slicing names, three post-processing names, three exposure names and
/// the parameter-set details name.
class TotalBuildProfileNamed : public GenericBuildParameters::TotalBuildProfileNamed
{
public:
    TotalBuildProfileNamed()
        : GenericBuildParameters::TotalBuildProfileNamed(
              GenericBuildParameters::Options(true, true, false, false))
    {
    }
    virtual ~TotalBuildProfileNamed() = default;

    bool operator==(TotalBuildProfileNamed const& other) const
    {
        return GenericBuildParameters::TotalBuildProfileNamed::operator==(other) &&
               parameterSetDetailsProfile == other.parameterSetDetailsProfile &&
               postProcessProfileParts == other.postProcessProfileParts &&
               postProcessProfileSupportsWall == other.postProcessProfileSupportsWall &&
               postProcessProfileSupportsVolume == other.postProcessProfileSupportsVolume &&
               exposureProfileParts == other.exposureProfileParts &&
               exposureProfileSupportsWall == other.exposureProfileSupportsWall &&
               exposureProfileSupportsVolume == other.exposureProfileSupportsVolume;
    }
    bool operator!=(TotalBuildProfileNamed const& other) const { return !(*this == other); }

    std::string parameterSetDetailsProfile;       ///< "ParameterSetDetailsProfile"
    std::string postProcessProfileParts;          ///< "PostProcessEOSProfileParts"
    std::string postProcessProfileSupportsWall;   ///< "PostProcessEOSProfileSupportsWall"
    std::string postProcessProfileSupportsVolume; ///< "PostProcessEOSProfileSupportsVolume"
    std::string exposureProfileParts;             ///< "ExposureProfileParts", never resolved
    std::string exposureProfileSupportsWall;      ///< "ExposureProfilePartsSupportsWall", never resolved
    std::string exposureProfileSupportsVolume;    ///< "ExposureProfilePartsSupportsVolume", never resolved
};

class TotalBuildProfile : public GenericBuildParameters::TotalBuildProfile
{
public:
    ~TotalBuildProfile() override = default;

    /// The generic parts equal, then the post-processing profiles and the parameter-set details equal
    /// by content (an empty pointer equals only an empty one).
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<ParametersPostProcessEOS> postProcessParts;
    std::shared_ptr<ParametersPostProcessEOS> postProcessSupportsWall;
    std::shared_ptr<ParametersPostProcessEOS> postProcessSupportsVolume;
    std::shared_ptr<ParameterSetDetails> parameterSetDetails;
};

using DatabaseBase = GenericBuildParameters::ParameterDatabase<GenericBuildParameters::ParametersGeneral,
                                                               TotalBuildProfileNamed, TotalBuildProfile>;

class ParameterDatabase : public DatabaseBase
{
public:
    /// The default slicing profile has gap filling on (0.2 mm), unification off, contour filtering
    /// off and point reduction on (0.005 mm), in the internal units in force.
    ParameterDatabase();

    /// The generic sets, then the post-processing set, the export options and the parameter-set
    /// details set; the default selection takes no part.
    bool operator==(ParameterDatabase const& other) const;
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Whether `path` is an EOS file: the root "EOSBuildParameterFile" holding a post-processing group
    /// and a slicing group. False when the file cannot be parsed.
    static bool IsValidFile(std::string const& path);

    TotalBuildProfileNamed DefaultProfiles;
    GenericBuildParameters::NamedProfiles<ParametersPostProcessEOS> PostProcessEOS;
    ParametersExport Export;
    GenericBuildParameters::NamedProfiles<ParameterSetDetails> ParameterSetDetailsProfiles;

protected:
    ISAXPersist* _CreateSaxHandler(bool forLoading) override;
    /// The generic kinds, then the post-processing profiles (parts, support volumes, support walls)
    /// and the parameter-set details, each a fresh copy or empty. True.
    bool _ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                   TotalBuildProfile& out) const override;
    /// Also removes the named post-processing and parameter-set details profiles.
    void _Reset() override;
    bool _RestoreOnFailure(std::function<bool()> const& load) override;
};

} // namespace EOSBuildParameters
