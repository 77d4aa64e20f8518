#pragma once
// The element handlers of the Michelin build-parameter files: the native element form that is
// written and read, the attribute form under "BuildProfilesRef" that is only read, and the file-type
// check.

#include "am/buildparams/generic/TargetSax.h"
#include "am/buildparams/generic/ParameterDatabaseSax.h"
#include "am/buildparams/michelin/ParameterDatabase.h"

#include <map>
#include <string>

namespace MichelinBuildParameters
{

/// One strategy: "General", "Hatchings" (with "Variation", "Compensation", "Interleaving") and
/// "Contour" (with "StartPointDislocation"). Leaves are read by name wherever they stand, the
/// dislocation values only directly inside "StartPointDislocation" and "Enabled" only directly inside
/// "Interleaving".
class ParametersHatchingStrategySax : public GenericBuildParameters::TargetSax<ParametersHatchingStrategy>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// One build profile: "MichelinID", "BrowsingAngle", "SkinInstances" and "ScanningStrategyInstances".
class ParametersBuildSax : public GenericBuildParameters::TargetSax<ParametersBuild>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "StrategyGroupAssignment" with one "StrategyGroup" per group; values before any group are ignored.
class ParametersGroupsSax : public GenericBuildParameters::TargetSax<ParametersGroups>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// The generic names, then "BuildProfile".
class TotalBuildProfileNamedSax : public GenericBuildParameters::ExtendedNamedSax<TotalBuildProfileNamed>
{
public:
    using ExtendedNamedSax::ExtendedNamedSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

using DatabaseSaxBase =
    GenericBuildParameters::ParameterDatabaseSax<GenericBuildParameters::ParametersGeneral,
                                                 TotalBuildProfileNamed, TotalBuildProfile>;

/// "DefaultProfiles", "ProfilesGroups", the generic groups, "HatchingStrategies" and "Build"; reads
/// "BuildProfilesRef" (also spelt "BuildPorfilesRef") through the attribute-form reader.
class ParameterDatabaseSax : public DatabaseSaxBase
{
public:
    ParameterDatabaseSax(ParameterDatabase* database, GenericBuildParameters::Units units)
        : DatabaseSaxBase(database, units), m_michelin(database)
    {
    }
    /// Gives the pre-slicing, strategy and build sets an entry "Default" when they have none.
    void SetDefaults() override;
    void InitAfterLoading() override { SetDefaults(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const override;
    ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const override;

private:
    ParameterDatabase* m_michelin;
};

/// The attribute form: build profiles with their scanning-strategy instances, and scanning strategies,
/// as attributes in micrometres. Strategy identifiers in the instances become names at the end of
/// "ScanningStrategyList". Instances before any named build profile are ignored.
class ParameterDatabaseSaxMichelinFormat : public ISAXPersistHelper,
                                           public GenericBuildParameters::SaxUnitHelper
{
public:
    ParameterDatabaseSaxMichelinFormat(ParameterDatabase* database, GenericBuildParameters::Units units)
        : SaxUnitHelper(units), m_database(database)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;

    /// Micrometres to internal units: v times the units per millimetre, halves away from zero, then
    /// divided by 1000 toward zero. False when `v` is not finite or the result does not fit 64 bits.
    static bool MicrometresToInternal(std::string const& text, std::int64_t& value);
    /// A height in micrometres: values above 1000000 (above 10000000000 taken as 100000000) are
    /// converted in units of 100 mm and scaled back.
    static bool HeightToInternal(std::string const& text, std::int64_t& value);

private:
    ParameterDatabase* m_database;
    ParametersBuild* m_currentBuildProfile = nullptr;
    std::map<std::string, std::string> m_strategyIdToName;
};

/// Notes the slicing, pre-slicing, hatching-strategy and build groups among the root's children.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_slicing && m_preSlicing && m_strategies && m_build; }

private:
    bool m_slicing = false;
    bool m_preSlicing = false;
    bool m_strategies = false;
    bool m_build = false;
};

} // namespace MichelinBuildParameters
