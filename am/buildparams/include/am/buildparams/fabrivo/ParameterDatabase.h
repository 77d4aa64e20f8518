#pragma once
// The printer family's profile database: machine settings, the default profile names and four groups
// of named profiles, loaded from and saved to the profile file ".bpprof" (root
// "FabrivoBuildParameterFile" in "urn:Trevalis").

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/buildparams/generic/ParametersUnits.h"

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>

namespace FabrivoBuildParameters
{

/// Used by one thread at a time; the const operations only read.
class ParameterDatabase
{
public:
    /// The built-in profiles: every group's Default is its constructor defaults (the slicing Default
    /// also with a point-reduction tolerance of 0.05 mm), no named profiles, empty default names.
    ParameterDatabase();
    ParameterDatabase(ParameterDatabase const&) = default;
    ParameterDatabase& operator=(ParameterDatabase const&) = default;
    virtual ~ParameterDatabase() = default;

    GenericBuildParameters::ParametersGeneral& GetParametersGeneral() { return m_general; }
    GenericBuildParameters::ParametersGeneral const& GetParametersGeneral() const { return m_general; }
    ParametersMachineSettings& GetMachineSettings() { return m_machineSettings; }
    ParametersMachineSettings const& GetMachineSettings() const { return m_machineSettings; }
    TotalBuildProfileNamed& GetDefaultProfiles() { return m_defaultProfiles; }
    TotalBuildProfileNamed const& GetDefaultProfiles() const { return m_defaultProfiles; }
    GenericBuildParameters::NamedProfiles<TotalBuildProfileNamed>& GetProfiles() { return m_profiles; }
    GenericBuildParameters::NamedProfiles<TotalBuildProfileNamed> const& GetProfiles() const
    {
        return m_profiles;
    }
    GenericBuildParameters::NamedProfiles<ParametersSlicing>& GetSlicing() { return m_slicing; }
    GenericBuildParameters::NamedProfiles<ParametersSlicing> const& GetSlicing() const { return m_slicing; }
    GenericBuildParameters::NamedProfiles<ParametersStrategy>& GetStrategy() { return m_strategy; }
    GenericBuildParameters::NamedProfiles<ParametersStrategy> const& GetStrategy() const
    {
        return m_strategy;
    }
    GenericBuildParameters::NamedProfiles<ParametersMaterial>& GetMaterial() { return m_material; }
    GenericBuildParameters::NamedProfiles<ParametersMaterial> const& GetMaterial() const
    {
        return m_material;
    }
    GenericBuildParameters::NamedProfiles<ParametersSupportStrategies>& GetSupport() { return m_support; }
    GenericBuildParameters::NamedProfiles<ParametersSupportStrategies> const& GetSupport() const
    {
        return m_support;
    }

    /// Fills all five sets of `profile` with fresh copies: the machine settings, and for each kind the
    /// named profile of exactly that name, else that kind's constructor defaults (never the group's
    /// Default). The sets `profile` held before are released, not changed. Always true.
    bool ComposeTotalBuildProfile(TotalBuildProfileNamed const& names, TotalBuildProfile& profile) const;

    /// Resets the machine settings and empties the four groups, then reads the profile file at `path`
    /// (plain XML or archive) over them; what the file lacks keeps its value (group Defaults and the
    /// default names survive a file without them). False for a missing, unreadable or malformed file,
    /// a document of another kind (a root element other than the database's) or a value that is not a
    /// number: the database is then exactly as it was before the call.
    bool Load(std::string const& path);
    /// Writes the profile file at `path`, as an archive when `archive` is set, else as plain XML;
    /// distances in millimetres. True only when the whole document was written and closed; an
    /// existing file is replaced only then and stays as it was otherwise.
    bool Save(std::string const& path, bool archive) const;
    /// Whether the file at `path` is a profile file: its root element "FabrivoBuildParameterFile" has a
    /// child "MachineSettings" and a child "Slicing". False for a file that cannot be read or parsed.
    static bool IsValidFile(std::string const& path);

    /// The machine settings and the four groups equal (groups by name and value of their profiles).
    bool operator==(ParameterDatabase const& other) const;
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

protected:
    /// A new root element handler over this database, distances in millimetres; the argument is
    /// not used.
    virtual std::shared_ptr<ISAXPersist> _CreateSaxHandler(bool forLoading);
    /// Machine settings to their defaults, the four groups' named profiles removed; the Defaults,
    /// the default names, the total-profile group and the general parameters stay.
    virtual void _Reset();

private:
    static constexpr char const* DefaultRootName = "FabrivoBuildParameterFile";
    std::string m_rootName = DefaultRootName;
    ParametersMachineSettings m_machineSettings;
    TotalBuildProfileNamed m_defaultProfiles;
    GenericBuildParameters::NamedProfiles<TotalBuildProfileNamed> m_profiles;
    GenericBuildParameters::NamedProfiles<ParametersSlicing> m_slicing;
    GenericBuildParameters::NamedProfiles<ParametersStrategy> m_strategy;
    GenericBuildParameters::NamedProfiles<ParametersMaterial> m_material;
    GenericBuildParameters::NamedProfiles<ParametersSupportStrategies> m_support;
    GenericBuildParameters::ParametersGeneral m_general;
};

} // namespace FabrivoBuildParameters
