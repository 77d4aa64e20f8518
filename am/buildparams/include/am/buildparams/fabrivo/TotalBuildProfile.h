#pragma once
// One profile of each kind, ready for processing, the names from which it is composed, and the
// property keys under which the chosen names travel on a platform and its parts.

#include "am/buildparams/fabrivo/ParametersMachineSettings.h"
#include "am/buildparams/fabrivo/ProfileParameters.h"

#include <memory>
#include <string>

namespace FabrivoBuildParameters
{

/// The five sets of one processing run. A composed profile shares nothing with the database.
class TotalBuildProfile
{
public:
    virtual ~TotalBuildProfile() = default;

    /// The five pointed-to sets equal; false when a pointer on either side is null.
    bool operator==(TotalBuildProfile const& other) const;

    std::shared_ptr<ParametersMachineSettings> MachineSettings;
    std::shared_ptr<ParametersSlicing> Slicing;
    std::shared_ptr<ParametersMaterial> Material;
    std::shared_ptr<ParametersStrategy> Strategy;
    std::shared_ptr<ParametersSupportStrategies> Support;
};

/// The names of one profile of each kind; an empty or unknown name means the built-in defaults.
class TotalBuildProfileNamed
{
public:
    virtual ~TotalBuildProfileNamed() = default;

    bool operator==(TotalBuildProfileNamed const&) const = default;

    std::string SlicingProfile;
    std::string BuildStrategyProfile;
    std::string MaterialProfile;
    std::string SupportStrategyProfile;
};

/// Keys of the persistent properties that name the chosen profiles, and of the per-part nozzle
/// choice ("Nozzle 1" or "Nozzle 2").
namespace Properties
{
inline constexpr char const* ProfileSlice = "Fabrivo.ProfileSlice";
inline constexpr char const* ProfileMaterial = "Fabrivo.ProfileMaterial";
inline constexpr char const* ProfileStrategy = "Fabrivo.ProfileStrategy";
inline constexpr char const* ProfileSupport = "Fabrivo.ProfileSupport";
inline constexpr char const* SelectedNozzle = "Fabrivo.SelectedNozzle";
} // namespace Properties

} // namespace FabrivoBuildParameters
