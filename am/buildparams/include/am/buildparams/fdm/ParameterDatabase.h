#pragma once
// The generic FDM parameter database: the general G-code section of the strategy and named profiles of
// four of its sections, saved and loaded as the document "GenericFDMParameterFile".

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/fdm/TotalStrategy.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

namespace GenericBuildParametersFDM
{

/// The four profile names from which a strategy is composed (all empty by default).
class TotalStrategyNamed
{
public:
    TotalStrategyNamed() = default;
    TotalStrategyNamed(TotalStrategyNamed const&) = default;
    TotalStrategyNamed& operator=(TotalStrategyNamed const&) = default;
    virtual ~TotalStrategyNamed() = default;

    /// The four names are equal, byte for byte.
    bool operator==(TotalStrategyNamed const&) const = default;

    std::string ProcessAndMaterialName;
    std::string ResolutionName;
    std::string ToolpathPartName;
    std::string SupportAndRaftName;
};

/// Named profiles of the material and process, resolution, toolpath and support sections, each with a
/// default profile, and the one general section. Used by one thread at a time.
class ParameterDatabase
{
public:
    ParameterDatabase() = default;
    ParameterDatabase(ParameterDatabase const&) = default;
    ParameterDatabase& operator=(ParameterDatabase const&) = default;
    virtual ~ParameterDatabase() = default;

    /// The root element name, the general section and the four collections (named profiles by name
    /// and value; the default profiles and the profile flags take no part).
    bool operator==(ParameterDatabase const& other) const;

    ParametersGeneral& GetGeneral() { return General; }
    ParametersGeneral const& GetGeneral() const { return General; }
    GenericBuildParameters::NamedProfiles<ParametersProcessAndMaterial>& GetProcessAndMaterial()
    {
        return ProcessAndMaterial;
    }
    GenericBuildParameters::NamedProfiles<ParametersProcessAndMaterial> const& GetProcessAndMaterial() const
    {
        return ProcessAndMaterial;
    }
    GenericBuildParameters::NamedProfiles<ParametersResolution>& GetResolution() { return Resolution; }
    GenericBuildParameters::NamedProfiles<ParametersResolution> const& GetResolution() const
    {
        return Resolution;
    }
    GenericBuildParameters::NamedProfiles<ParametersToolpathPart>& GetToolpathPart() { return ToolpathPart; }
    GenericBuildParameters::NamedProfiles<ParametersToolpathPart> const& GetToolpathPart() const
    {
        return ToolpathPart;
    }
    GenericBuildParameters::NamedProfiles<ParametersSupportAndRaft>& GetSupportAndRaft()
    {
        return SupportAndRaft;
    }
    GenericBuildParameters::NamedProfiles<ParametersSupportAndRaft> const& GetSupportAndRaft() const
    {
        return SupportAndRaft;
    }

    /// Fills `out` from the named profiles `names` (exact names) and the general section. A section
    /// whose name is not found gets the built-in defaults (not the database's default profile). True
    /// when all four names were found.
    bool ComposeTotalBuildProfile(TotalStrategyNamed const& names, TotalStrategy& out) const;

    /// Saves the database at `path`, as a zip container when `archive` is set, else as plain XML;
    /// distances in millimetres. True when the document was written and closed; an existing file is
    /// replaced only then.
    bool Save(std::string const& path, bool archive);
    /// Replaces the database by the document at `path`: the general section and the named profiles
    /// are emptied first, the default profiles keep what the file does not say. On failure (false:
    /// a missing, malformed or refused file, a root element other than FileRootName, a value that is
    /// not a number) the database keeps what it held before.
    bool Load(std::string const& path);

protected:
    /// A new root element handler over this database (millimetres); the argument is not used.
    virtual ISAXPersist* _CreateSaxHandler(bool forLoading);
    /// Empties the general section and the named profiles; the default profiles stay.
    virtual void _Reset();

    /// The root element name of the file.
    std::string FileRootName = "GenericFDMParameterFile";
    ParametersGeneral General;
    GenericBuildParameters::NamedProfiles<ParametersProcessAndMaterial> ProcessAndMaterial;
    GenericBuildParameters::NamedProfiles<ParametersResolution> Resolution;
    GenericBuildParameters::NamedProfiles<ParametersToolpathPart> ToolpathPart;
    GenericBuildParameters::NamedProfiles<ParametersSupportAndRaft> SupportAndRaft;
};

} // namespace GenericBuildParametersFDM
